#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/choices/qvgui_tab_control.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::QVGUITab;
using qvgui::QVGUITabControl;

namespace
{

// Captions are 8 pixels a character plus the extra width of 20; headers start at x 2 and run from y 2 to
// 24 (the skin's button height plus 2).
class TabControlTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    TabControlTest()
    {
        control = environment().addCustomTabControl(recti(0, 0, 200, 100));
        control->setIdName("tabs");
    }

    void watchSignals()
    {
        watch(control->item_last_selected_text, "last text");
        watch(control->item_last_selected_index, "last index");
        watch(control->item_last_selected_data, "last data");
        watch(control->item_selected_text, "text");
        watch(control->item_selected_index, "index");
        watch(control->item_selected_data, "data");
        watch(control->selection_changed, "changed");
    }

    std::vector<bool> visibility() const
    {
        std::vector<bool> shown;
        for (irr::s32 i = 0; i < control->getTabCount(); ++i)
            shown.push_back(control->getTab(i)->isVisible());
        return shown;
    }

    QVGUITabControl* control;
};

TEST_F(TabControlTest, SetTextRebuildsTheTabsAndTakesTheOldPagesAway)
{
    control->setText(L"A|B||D");
    ASSERT_EQ(control->getTabCount(), 4);
    EXPECT_STREQ(control->getTab(2)->getText(), L"");
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(control->getTab(1)->getRelativePosition(), recti(1, 22, 199, 99));
    control->setActiveTab(3);
    control->setText(L"X|Y");
    // The old active index is beyond the new count: the first stays active.
    EXPECT_EQ(control->getActiveTab(), 0);
    // Two scroll buttons and the two new pages: the old pages do not pile up.
    EXPECT_EQ(control->getChildren().size(), 4u);
    control->setText(L"");
    EXPECT_EQ(control->getTabCount(), 0);
    EXPECT_EQ(control->getActiveTab(), -1);
    EXPECT_EQ(control->getChildren().size(), 2u);
}

TEST_F(TabControlTest, SetValueSwitchesSilentlyAndAFailedSwitchChangesNothing)
{
    control->setText(L"A|B|C");
    watchSignals();
    control->setValue(L"2");
    EXPECT_EQ(control->getActiveTab(), 2);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(control->setActiveTab(9));
    control->setValue(L"9");
    EXPECT_EQ(control->getActiveTab(), 2);
    control->setActiveTabByCaption(L"B");
    EXPECT_EQ(control->getActiveTab(), 1);
    control->setActiveTabByCaption(L"b");
    EXPECT_EQ(control->getActiveTab(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TabControlTest, AHeaderClickReportsTheOldTabThenTheNewOne)
{
    control->setText(L"One|Two");
    control->setUserData(L"first|second");
    watchSignals();
    click(60, 10); // Two: 46 to 88
    EXPECT_EQ(log, (std::vector<std::string>{"last text One", "last index 0", "last data first", "text Two",
                                             "index 1", "data second", "changed"}));
    log.clear();
    click(60, 10); // the active one again: all seven, both describing it
    EXPECT_EQ(log.front(), "last text Two");
    EXPECT_EQ(log.size(), 7u);
    log.clear();
    click(60, 50);  // below the headers
    click(150, 10); // beside them
    EXPECT_TRUE(log.empty());
}

TEST_F(TabControlTest, ScrollButtonsAppearWhenTheHeadersOverflowAndMoveTheFirstHeader)
{
    control->setText(L"Tab0|Tab1|Tab2|Tab3|Tab4|Tab5");
    ASSERT_TRUE(control->isScrollControl());
    environment().drawAll();
    EXPECT_TRUE(control->getDownButton()->isVisible());
    EXPECT_TRUE(control->getDownButton()->isEnabled());
    EXPECT_FALSE(control->getUpButton()->isVisible());
    auto clicked = [&](qvgui::IQVGUIButton* button)
    {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = button;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        EXPECT_TRUE(control->OnEvent(event));
    };
    for (int i = 0; i < 5; ++i)
        clicked(control->getDownButton());
    // It stops once the rest fits beside the buttons (three headers of 52 in 200 - 40).
    EXPECT_EQ(control->getCurrentScrollTabIndex(), 3);
    EXPECT_TRUE(control->getUpButton()->isVisible());
    EXPECT_FALSE(control->getDownButton()->isVisible());
    for (int i = 0; i < 5; ++i)
        clicked(control->getUpButton());
    EXPECT_EQ(control->getCurrentScrollTabIndex(), 0);
}

TEST_F(TabControlTest, ClickingACutHeaderScrollsUntilItFits)
{
    control->setText(L"Tab0|Tab1|Tab2|Tab3|Tab4|Tab5");
    environment().drawAll();
    // The row ends at 200 - 40: Tab2 (106 to 158) fits, Tab3 starts at 158 and is cut.
    click(159, 10);
    EXPECT_EQ(control->getActiveTab(), 3);
    // One header a frame: from the second the row ends 80 before the edge (both buttons shown), so Tab3 fits
    // only as the second header.
    for (int frame = 0; frame < 5; ++frame)
        environment().drawAll();
    EXPECT_EQ(control->getCurrentScrollTabIndex(), 2);
}

TEST_F(TabControlTest, HeaderTooltipsFollowThePointer)
{
    control->setText(L"One|Two|Three");
    control->getTab(2)->setToolTipText(L"kept");
    control->setTooltips(L"first|second");
    EXPECT_EQ(control->getTab(2)->getToolTipText(), L"kept");
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 10, 10));
    EXPECT_EQ(control->getToolTipText(), L"first");
    // Over another header the old tooltip is cleared first, then the new one taken.
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 60, 10));
    EXPECT_EQ(control->getToolTipText(), L"");
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 61, 10));
    EXPECT_EQ(control->getToolTipText(), L"second");
}

TEST_F(TabControlTest, ATabWithABrokenGuardWordIsNeverUsed)
{
    control->setText(L"One|Two");
    QVGUITab* tab = static_cast<QVGUITab*>(control->getTab(1));
    ASSERT_TRUE(tab->isValid());
    tab->breakGuard(2, 0);
    EXPECT_FALSE(tab->isValid());
    EXPECT_EQ(control->getTab(1), nullptr);
    watchSignals();
    click(60, 10);
    EXPECT_TRUE(log.empty());
    tab->breakGuard(2, 0x55555555u);
    EXPECT_EQ(control->getTab(1), tab);
}

TEST_F(TabControlTest, RemovingTheActiveTabShowsANeighbour)
{
    control->setText(L"A|B|C");
    control->removeTab(0);
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_STREQ(control->getTab(0)->getText(), L"B");
    EXPECT_TRUE(control->getTab(0)->isVisible());
    control->setActiveTab(1);
    control->removeTab(0); // before the active one: the same page stays
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_STREQ(control->getTab(0)->getText(), L"C");
    EXPECT_TRUE(control->getTab(0)->isVisible());
    control->removeTab(0);
    EXPECT_EQ(control->getActiveTab(), -1);
    control->removeTab(4);
}

TEST_F(TabControlTest, InsertingATabWhoseNumberIsTakenMovesTheHolderToTheEnd)
{
    control->setText(L"A|B");
    QVGUITab* placed = environment().addCustomTab(recti(0, 0, 10, 10), control);
    placed->setNumber(0);
    control->addTab(placed);
    EXPECT_EQ(control->getTab(0), placed);
    EXPECT_STREQ(control->getTab(2)->getText(), L"A");
    EXPECT_EQ(static_cast<QVGUITab*>(control->getTab(2))->getNumber(), 2);
    // Cleared, a tab the layout placed stays a child, hidden.
    control->clear();
    EXPECT_EQ(placed->getParent(), control);
    EXPECT_FALSE(placed->isVisible());
}

TEST_F(TabControlTest, ALoadedTabAddsItselfAndMissingColoursReadZero)
{
    auto* attributes = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    attributes->addBool("Visible", true);
    QVGUITab* tab = environment().addCustomTab(recti(0, 0, 10, 10), control);
    tab->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(control->getTab(0), tab);
    EXPECT_EQ(control->getActiveTab(), 0);
    EXPECT_EQ(tab->getTextColor(), irr::video::SColor(0));
    EXPECT_EQ(tab->getIconIndex(), 0);
}

TEST_F(TabControlTest, IconTabsAreRebuiltFromTheIconSlot)
{
    control->setIcons(L"3|x|5");
    ASSERT_EQ(control->getTabCount(), 3);
    EXPECT_EQ(static_cast<QVGUITab*>(control->getTab(0))->getIconIndex(), 3);
    EXPECT_EQ(static_cast<QVGUITab*>(control->getTab(1))->getIconIndex(), 0);
    // Without an icon bank the header is as wide as an empty caption.
    EXPECT_EQ(control->headerWidth(2), 20);
}

} // namespace
