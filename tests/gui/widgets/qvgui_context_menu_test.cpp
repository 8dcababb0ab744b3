/*
 * Runs context menus, a menu bar and tool bars inside a test environment and checks their
 * geometry, highlighting, signals, focus handling, layout attributes and drawing. The fixture puts
 * a hidden menu under a recording parent that covers the root. Watched signals and the parent's
 * events go into one shared log, so tests can compare their order. Mouse input mostly enters
 * through the environment, which picks the receiver by focus and capture, so a popup has to be
 * opened before a move or release can reach it. Expected positions follow from fixed sizes: 3
 * pixels above the first item, 12 for a text row, 10 for a separator and 5 below the last.
 */
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/menus/qvgui_menu.h"
#include "gui/widgets/menus/qvgui_tool_bar.h"
#include "gui/widgets/qvgui_button.h"

#include "support/fake_texture.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::position2di;
using irr::core::recti;
using qvgui::QVGUIContextMenu;

namespace
{

// What the recording parent writes after the sender's name when an item is chosen. The number
// comes from the enum, so the expected line follows it if the toolkit's values shift.
const std::string kItemSelected = ":" + std::to_string(static_cast<int>(irr::gui::EGET_MENU_ITEM_SELECTED));

// The environment is a base class, so it is complete before the constructor body runs and
// environment() can be used there. Each test gets its own environment and log.
class ContextMenuTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ContextMenuTest()
    {
        // The root is 640 by 480.
        parent = new EventRecordingParent(environment(), recti(0, 0, 640, 480), log);
        parent->setIdName("parent");
        // The element tree holds a reference of its own, so the one from new is given up here and
        // the pointer stays good while the parent is in the tree.
        parent->drop();
        menu = environment().addCustomContextMenu(recti(0, 0, 100, 100), parent, -1);
        menu->setIdName("menu");
        // popup() toggles, so the menu has to start hidden; on a visible menu the first call would
        // close it.
        menu->setVisible(false);
    }

    // Items A (3 to 15), a separator (15 to 25), B disabled (25 to 37), C auto-checking (37 to 49).
    void fill()
    {
        menu->setText(L"A|-|B|C");
        // Later items move down on each removal, so index 1 names the "-" text, then B, then C.
        // Only A is left, and the real separator and the items with flags go in behind it.
        menu->removeItem(1);
        menu->removeItem(1);
        menu->removeItem(1);
        menu->addSeparator();
        menu->addItem(L"B", 2, false);
        // The flags after the command id read enabled, no sub-menu, unchecked, auto-checking.
        menu->addItem(L"C", 3, true, false, false, true);
        // The separator takes a piece as well, which is why C, at index 3, gets "c".
        menu->setUserData(L"a|sep|b|c");
        // Hidden when it loses the focus, so the fixture's pointer stays good.
        menu->setCloseHandling(QVGUIContextMenu::kCloseHide);
        // Connected after the list is built, so only what a test does afterwards reaches the log.
        watch(menu->item_selected_text, "text");
        watch(menu->item_selected_index, "index");
        watch(menu->item_selected_data, "data");
        watch(menu->selection_changed, "changed");
    }

    // Takes screen coordinates: with the filled menu at (100, 100), C covers y 137 to 149. The
    // event goes through the environment instead of straight to the menu, so capture and focus are
    // tested too.
    void moveTo(irr::s32 x, irr::s32 y)
    {
        environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, x, y));
    }

    // Both pointers are borrowed from the tree. A test that lets the menu be removed must grab it
    // first.
    EventRecordingParent* parent;
    QVGUIContextMenu* menu;
};

// Height is 3 + 12 for each item + 5, except that an empty list gives 10. Width is the widest text
// + 40 but at least 100: "Go" needs only 16 + 40 = 56 and still gets 100.
TEST_F(ContextMenuTest, SizesFollowTheItems)
{
    struct Case
    {
        const wchar_t* items;
        irr::s32 width;
        irr::s32 height;
    };
    const Case cases[] = {
        {L"", 100, 10},             // no items
        {L"Go", 100, 3 + 12 + 5},   // one short item
        {L"ABCDEFGH", 64 + 40, 20}, // wider than 60: text width + 40
        {L"A|B|C", 100, 3 + 36 + 5},
    };
    for (const Case& c : cases)
    {
        // One menu takes all the rows in turn, so the last row also shows the width shrinking from
        // 104 back to 100.
        menu->setText(c.items);
        EXPECT_EQ(menu->getRelativePosition().getWidth(), c.width) << qvgui::narrow(c.items).c_str();
        EXPECT_EQ(menu->getRelativePosition().getHeight(), c.height) << qvgui::narrow(c.items).c_str();
    }
    menu->setText(L"A");
    menu->addSeparator();
    // A separator spans the menu's full width and adds 10 to the height, less than a text row.
    EXPECT_EQ(menu->getItem(1).Dim, irr::core::dimension2di(100, 10));
    EXPECT_EQ(menu->getRelativePosition().getHeight(), 3 + 12 + 10 + 5);
}

TEST_F(ContextMenuTest, SetTextKeepsEmptyPiecesAndUserDataFillsAsFarAsBothGo)
{
    menu->setText(L"A||B");
    ASSERT_EQ(menu->getItemCount(), 3u);
    EXPECT_STREQ(menu->getItemText(1), L"");
    EXPECT_STREQ(menu->getItemTextID(2), L"B");
    // A trailing bar makes a last, empty item, while an empty string makes no item at all.
    menu->setText(L"A|");
    EXPECT_EQ(menu->getItemCount(), 2u);
    menu->setText(L"");
    EXPECT_EQ(menu->getItemCount(), 0u);
    menu->setText(L"A|B|C");
    // The user data below has two pieces for three items. The third item must keep its own data
    // and not be blanked.
    menu->setItemData(2, L"kept");
    menu->setUserData(L"1|2");
    EXPECT_EQ(menu->getItemData(0), L"1");
    EXPECT_EQ(menu->getItemData(1), L"2");
    EXPECT_EQ(menu->getItemData(2), L"kept");
}

TEST_F(ContextMenuTest, SlotTextsReadAnIndexAndTheExactFlagTrue)
{
    menu->setText(L"A|B");
    struct Case
    {
        const wchar_t* text;
        bool checked;
    };
    // The rows build on each other: a "true" row sets the flag so that the next row has something
    // to clear or leave alone. "1|True" and "1|1" clear it, since only the exact word "true"
    // counts as set. "1" has too few pieces and "9|false" names no item, so both leave item 1 as
    // it was; "x|true" goes to item 0.
    const Case cases[] = {{L"1|true", true}, {L"1|True", false}, {L"1|true", true}, {L"1|1", false},
                          {L"1|true", true}, {L"1", true},       {L"x|true", true}, {L"9|false", true}};
    for (const Case& c : cases)
    {
        menu->setItemChecked(irr::core::stringw(c.text));
        EXPECT_EQ(menu->isItemChecked(1), c.checked) << qvgui::narrow(c.text).c_str();
    }
    // An unreadable index reads 0.
    EXPECT_TRUE(menu->isItemChecked(0));
    // A space before the index does not stop it from being read as 1.
    menu->setItemEnabled(irr::core::stringw(L" 1|false"));
    EXPECT_FALSE(menu->isItemEnabled(1));
    // A negative index is ignored and does not fall back to item 0, unlike text that is not a
    // number.
    menu->setItemVisible(irr::core::stringw(L"-1|false"));
    EXPECT_TRUE(menu->isItemVisible(0));
}

TEST_F(ContextMenuTest, ChoosingAnItemFlipsItsAutoCheckThenSignalsThenTellsTheParent)
{
    fill();
    menu->popupAt(100, 100);
    ASSERT_TRUE(menu->isVisible());
    moveTo(150, 140); // C
    EXPECT_EQ(menu->getSelectedItem(), 3);
    // Cleared before the press, so the list compared below shows that press and release together
    // make exactly one choice.
    log.clear();
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 150, 140));
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 150, 140));
    EXPECT_TRUE(menu->isItemChecked(3));
    // The four signals come before the parent's line, so slots have already run when the parent
    // hears of the choice. The check mark has flipped by then too, so a slot can read the new
    // state.
    EXPECT_EQ(log,
              (std::vector<std::string>{"text C", "index 3", "data c", "changed", "menu" + kItemSelected}));
    // The choice ends the menu's focus, which hides it (CloseHandling 4).
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getParent(), parent);
}

TEST_F(ContextMenuTest, ASeparatorOrADisabledItemIsNeverChosen)
{
    fill();
    menu->popupAt(100, 100);
    // With the menu at y 100, 118 falls on the separator (115 to 125) and 130 on the disabled B
    // (125 to 137).
    for (const position2di& point : {position2di(150, 118), position2di(150, 130)})
    {
        moveTo(point.X, point.Y);
        // sendClick judges the highlighted item, which is why the move comes first. It answers 2
        // when the point is inside but the item cannot be chosen, and 0 when the point is outside
        // or nothing is highlighted.
        EXPECT_EQ(menu->sendClick(point), 2u);
    }
    log.clear();
    // A release on a disabled item is swallowed and leaves the menu open, whereas a real choice
    // would close it.
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 150, 130));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->sendClick(position2di(10, 10)), 0u);
}

TEST_F(ContextMenuTest, AHighlightOutsideStaysButAPressThereClosesTheMenuAndIsConsumed)
{
    fill();
    // The parent lies beneath the point pressed below. With mouse logging on, a press that got
    // past the menu would show in the log, so an empty log proves it was consumed.
    parent->logMouse = true;
    menu->popupAt(100, 100);
    moveTo(150, 110);
    // The filled menu is 54 high and ends at y 154, so this point is well outside; the highlight
    // stays on A all the same.
    moveTo(150, 300);
    EXPECT_EQ(menu->getSelectedItem(), 0);
    log.clear();
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 150, 300));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(log.empty());
}

TEST_F(ContextMenuTest, AChangedItemListClearsTheHighlight)
{
    fill();
    menu->popupAt(100, 100);
    moveTo(150, 110);
    ASSERT_EQ(menu->getSelectedItem(), 0);
    // The separator moves up into A's place, 3 to 13, so the point at 10 still lies over an item.
    // A highlight left at 0 would now name the separator and make sendClick answer 2.
    menu->removeItem(0);
    EXPECT_EQ(menu->getSelectedItem(), -1);
    // A release that follows chooses nothing: the item now in that place was never pointed at.
    EXPECT_EQ(menu->sendClick(position2di(150, 110)), 0u);
}

TEST_F(ContextMenuTest, PopupTogglesKeepsTheMenuOnScreenAndCapturesTheMouse)
{
    fill();
    // Negative coordinates are read as numbers and then pulled back to the screen's corner.
    menu->popup(L"-20|-30");
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->getAbsolutePosition().UpperLeftCorner, position2di(0, 0));
    // The capture is what brings presses outside the menu to it, so that it can close itself.
    EXPECT_EQ(environment().getInput().getInputInterceptor(), menu);
    EXPECT_TRUE(environment().hasFocus(menu));
    // The second call hides the menu and gives the capture back, yet still moves it. The menu is
    // 100 by 54, so being kept on screen puts its upper left corner at (540, 426) and not at (600,
    // 470).
    menu->popup(L"600|470");
    EXPECT_FALSE(menu->isVisible());
    // The toolkit keeps the whole menu on the screen (the element's moveInto).
    EXPECT_TRUE(recti(0, 0, 640, 480).isRectCollided(menu->getAbsolutePosition()));
    EXPECT_EQ(menu->getAbsolutePosition().LowerRightCorner, position2di(640, 480));
    EXPECT_EQ(environment().getInput().getInputInterceptor(), nullptr);
    menu->popup(L"5"); // too few pieces
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ContextMenuTest, LosingTheFocusAppliesEachCloseHandlingBit)
{
    fill();
    // The environment's focus reference goes in every case; bit 2 drops one more, bit 1 the parent's.
    struct Case
    {
        irr::s32 handling;
        bool visible;
        bool inTree;
        irr::s32 referencesLost;
    };
    // The columns are handling, still visible, still in the tree and references lost. Handling 0
    // loses only the focus reference, and 4 hides the menu without costing another one.
    const Case cases[] = {{0, true, true, 1}, {4, false, true, 1}, {2, true, true, 2}, {1, true, false, 2}};
    for (const Case& c : cases)
    {
        QVGUIContextMenu* popup = environment().addCustomContextMenu(recti(0, 0, 100, 100), parent, -1);
        popup->setCloseHandling(c.handling);
        popup->setVisible(false);
        popup->popupAt(50, 50);
        // Two extra references keep the popup readable after the focus is gone: one for the test
        // itself and one that handling 2 may use up. They are taken before the count is read, so
        // they do not alter the difference.
        popup->grab();
        popup->grab();
        const irr::s32 before = popup->getReferenceCount();
        environment().removeFocus(popup);
        EXPECT_EQ(popup->isVisible(), c.visible) << c.handling;
        EXPECT_EQ(popup->getParent() == parent, c.inTree) << c.handling;
        EXPECT_EQ(before - popup->getReferenceCount(), c.referencesLost) << c.handling;
        // Handling 1 has already taken the popup out of its parent; in the other cases the test
        // must do it.
        if (c.inTree)
            popup->remove();
        popup->drop();
        // With the drop handling, closing has used up one of the two grabs, so a second drop would
        // be one too many. In the other cases both are still owed.
        if (c.handling != QVGUIContextMenu::kCloseDrop)
            popup->drop();
    }
}

TEST_F(ContextMenuTest, AnItemMadeWithASubMenuOpensItAndGetSubMenuAnswersIt)
{
    menu->setText(L"A");
    menu->setCloseHandling(QVGUIContextMenu::kCloseHide);
    const irr::u32 index = menu->addItem(L"More", 7, true, true);
    QVGUIContextMenu* sub = menu->getSubMenu(index);
    ASSERT_NE(sub, nullptr);
    // Without data of its own, an item answers its command id as text.
    EXPECT_EQ(menu->getItemData(index), L"7");
    EXPECT_EQ(menu->getSubMenu(0), nullptr);
    sub->addItem(L"Inner", 70);
    watch(sub->item_selected_text, "sub text");
    watch(menu->item_selected_text, "menu text");
    menu->popupAt(100, 100);
    moveTo(150, 120); // More
    EXPECT_TRUE(sub->isVisible());
    // The sub-menu opens at the right edge less 5.
    EXPECT_EQ(sub->getRelativePosition().UpperLeftCorner, position2di(95, 15));
    // Opening the sub-menu hands it the capture, so the next events go there first.
    EXPECT_EQ(environment().getInput().getInputInterceptor(), sub);
    // On screen the sub-menu starts at (195, 115), so Inner covers y 118 to 130. An x of 210 is
    // past the holding menu's right edge at 200, so the point belongs to the sub-menu alone.
    moveTo(210, 120); // Inner
    log.clear();
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 210, 120));
    EXPECT_EQ(log.front(), "sub text Inner");
    // The item that holds the sub-menu is not reported as chosen; the signal comes only from the
    // menu whose item was clicked.
    EXPECT_EQ(std::count(log.begin(), log.end(), "menu text More"), 0);
    // The choice took the focus from the menu that holds the sub-menu, which closed both.
    EXPECT_FALSE(menu->isVisible());
    // Moving back to A closes the sub-menu.
    menu->popupAt(100, 100);
    moveTo(150, 120);
    moveTo(150, 106);
    EXPECT_FALSE(sub->isVisible());
}

// A sub-menu read from a layout that leaves out "NoClip", as the shipped layouts do: a press on its item
// beside the menu that holds it chooses the item (clipped to that menu, the press counted as outside and
// closed both). A layout's explicit flag still holds.
TEST_F(ContextMenuTest, ASubMenuReadFromALayoutTakesAPressBesideItsMenu)
{
    menu->setText(L"Transfer To");
    menu->setUserData(L"10");
    menu->setCloseHandling(QVGUIContextMenu::kCloseHide);
    auto* layout = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    layout->addBool("Enabled", true);
    // The item is named by its data, not by its index: "10" finds the item at index 0 of the
    // parent menu and ties the list to it.
    layout->addString("ParentItem", L"10");
    layout->addInt("CloseHandling", QVGUIContextMenu::kCloseHide);
    layout->addInt("ItemCount", 1);
    layout->addString("Text0", L"Spare");
    QVGUIContextMenu* list = environment().addCustomContextMenu(recti(0, 0, 100, 100), menu, -1);
    list->deserializeAttributes(layout);
    ASSERT_EQ(menu->getSubMenu(0), list);
    watch(list->item_selected_index, "list index");

    menu->popupAt(100, 100);
    moveTo(150, 106); // Transfer To
    ASSERT_TRUE(list->isVisible());
    // Eleven characters make the holding menu 88 + 40 = 128 wide, so it ends at x 228 and this
    // point is outside it.
    moveTo(250, 106); // Spare, right of the menu
    log.clear();
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 250, 106));
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 250, 106));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "list index 0");
    EXPECT_FALSE(menu->isVisible());

    // The same layout is read a second time, now with the flag written out, and the written value
    // must win.
    layout->addBool("NoClip", false);
    list->deserializeAttributes(layout);
    EXPECT_FALSE(list->isNotClipped());
    layout->drop();
}

TEST_F(ContextMenuTest, ASubMenuPastTheRightEdgeOpensOnTheLeft)
{
    menu->addItem(L"More", 7, true, true);
    menu->popupAt(560, 100);
    // The empty sub-menu is 100 by 10 and starts at its item's top, y 3. Opened to the right it
    // would need 195 pixels from the menu's left edge, more than the screen has left, so it ends
    // at that edge instead.
    EXPECT_EQ(menu->getSubMenu(0)->getRelativePosition(), recti(-100, 3, 0, 13));
}

TEST_F(ContextMenuTest, LayoutAttributesRoundTripWithSubMenusAndMissingCloseHandlingIsZero)
{
    menu->setText(L"A|B");
    menu->addSeparator();
    menu->setItemTextID(0, L"id_a");
    menu->setItemChecked(1, true);
    menu->addItem(L"More", 7, true, true);
    auto* out = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    menu->getSubMenu(3)->serializeAttributes(out);
    // A sub-menu saves the data of the item it hangs on, which is how loading finds that item
    // again.
    EXPECT_EQ(out->getAttributeAsStringW("ParentItem"), L"7");
    // The same attribute set is used again, so the sub-menu's entries must go before the menu
    // writes its own.
    out->clear();
    menu->serializeAttributes(out);
    EXPECT_EQ(out->getAttributeAsInt("ItemCount"), 4);
    // The separator counts as one of the four items but writes no text.
    EXPECT_FALSE(out->existsAttribute("Text2"));
    // An out-of-range value: 9 is read back as 4, the hide handling, and not as 9.
    out->setAttribute("CloseHandling", 9);

    QVGUIContextMenu* copy = environment().addCustomContextMenu(recti(0, 0, 10, 10), parent, -1);
    copy->deserializeAttributes(out);
    EXPECT_EQ(copy->getCloseHandling(), 4);
    ASSERT_EQ(copy->getItemCount(), 4u);
    EXPECT_STREQ(copy->getItemTextID(0), L"id_a");
    EXPECT_TRUE(copy->isItemChecked(1));
    EXPECT_TRUE(copy->getItem(2).IsSeparator);
    EXPECT_EQ(copy->getItemCommandId(3), 7);
    out->clear();
    // Reading an empty set resets the handling to 0; the 4 from the first reading is not kept.
    copy->deserializeAttributes(out);
    EXPECT_EQ(copy->getCloseHandling(), 0);
    out->drop();
}

TEST_F(ContextMenuTest, DrawsThePaneTheSeparatorAndTheHighlightInTheirColours)
{
    fill();
    menu->popupAt(100, 100);
    moveTo(150, 110);
    // Cleared after the popup and the move, so only the one frame drawn below is recorded.
    skin->calls.clear();
    font->drawn.clear();
    environment().drawAll();
    // An assert, because the checks below index into the calls and a shorter list would be read
    // past its end.
    ASSERT_EQ(skin->operations(),
              (std::vector<std::string>{"menuPane", "rectangle", "rectangle", "rectangle"}));
    EXPECT_EQ(skin->calls[1].color, skin->getColor(irr::gui::EGDC_HIGH_LIGHT));
    // The highlight is inset by 5 on each side and covers A's row, 103 to 115. The separator's two
    // one-pixel lines start 3 below its top at 115.
    EXPECT_EQ(skin->calls[1].rect, recti(105, 103, 195, 115));
    EXPECT_EQ(skin->calls[2].rect, recti(105, 118, 195, 119));
    EXPECT_EQ(skin->calls[3].rect, recti(105, 119, 195, 120));
    // The separator draws no text, so the second entry belongs to B, grey because it is disabled.
    // Texts start 20 pixels in from the menu's left edge.
    ASSERT_EQ(font->drawn.size(), 3u);
    EXPECT_EQ(font->drawn[0].color, skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT));
    EXPECT_EQ(font->drawn[0].rect.UpperLeftCorner.X, 120);
    EXPECT_EQ(font->drawn[1].color, skin->getColor(irr::gui::EGDC_GRAY_TEXT));
}

// --- menu bar -------------------------------------------------------------------------------------------

class MenuBarTest : public ContextMenuTest
{
protected:
    MenuBarTest()
    {
        bar = environment().addCustomMenu(parent, -1);
        bar->addItem(L"File", 1, true, true); // 32 + 20 wide
        bar->addSeparator();                  // no width
        bar->addItem(L"Edit", 2, true, true);
        // The separator takes index 1, so Edit and its sub-menu are found at 2.
        bar->getSubMenu(0)->addItem(L"Open", 10);
        bar->getSubMenu(2)->addItem(L"Copy", 20);
    }

    qvgui::QVGUIMenu* bar;
};

TEST_F(MenuBarTest, SpansItsParentAndPlacesItemsAndSubMenus)
{
    EXPECT_EQ(bar->getRelativePosition(), recti(0, 0, 640, 17));
    // In a bar PosY holds the offset along x. Edit starts at 52: 52 for File and 0 for the
    // separator. Its sub-menu hangs from the same x, right below the 17 pixel high bar.
    EXPECT_EQ(bar->getItem(0).PosY, 0);
    EXPECT_EQ(bar->getItem(0).Dim.Width, 52);
    EXPECT_EQ(bar->getItem(1).Dim.Width, 0);
    EXPECT_EQ(bar->getItem(2).PosY, 52);
    EXPECT_EQ(bar->getSubMenu(2)->getRelativePosition().UpperLeftCorner, position2di(52, 17));
    EXPECT_FALSE(bar->isVisible() && environment().getInput().getInputInterceptor() == bar);
    // Without a parent it is as wide as its items.
    qvgui::QVGUIMenu* loose = environment().addCustomMenu();
    loose->addItem(L"File", 1);
    // remove() gives up the tree's reference, so this grab keeps the bar alive until the drop at
    // the end. The size must be worked out again after the parent is gone.
    loose->grab();
    loose->remove();
    loose->recalculateSize();
    EXPECT_EQ(loose->getRelativePosition().getWidth(), 52);
    loose->drop();
}

TEST_F(MenuBarTest, APressOpensMovingSwitchesWhileOpenAndAPressAgainCloses)
{
    // Before anything is open, moving only highlights.
    environment().setFocus(bar);
    // Edit spans x 52 to 104 and File x 0 to 52, so 70 is on Edit and the presses at 10 are on
    // File.
    moveTo(70, 5);
    EXPECT_EQ(bar->getSelectedItem(), 2);
    EXPECT_FALSE(bar->hasOpenSubMenu());
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 5));
    EXPECT_TRUE(bar->getSubMenu(0)->isVisible());
    moveTo(70, 5);
    EXPECT_FALSE(bar->getSubMenu(0)->isVisible());
    EXPECT_TRUE(bar->getSubMenu(2)->isVisible());
    // Choosing in the sub-menu reports there and closes.
    watch(bar->getSubMenu(2)->item_selected_text, "chosen");
    // The sub-menu starts at (52, 17), which puts Copy at y 20 to 32.
    moveTo(80, 25);
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 80, 25));
    EXPECT_NE(std::find(log.begin(), log.end(), "chosen Copy"), log.end());
    EXPECT_FALSE(bar->hasOpenSubMenu());
    // Unlike a popup, the bar itself stays on screen when a choice closes its sub-menu.
    EXPECT_TRUE(bar->isVisible());
    // Opened again, a press on the bar closes the open sub-menu.
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 5));
    ASSERT_TRUE(bar->hasOpenSubMenu());
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 5));
    EXPECT_FALSE(bar->hasOpenSubMenu());
}

TEST_F(MenuBarTest, LosingTheFocusClosesAndClearsTheHighlight)
{
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 5));
    ASSERT_TRUE(bar->hasOpenSubMenu());
    // Losing the focus must not take the bar out of its parent, as a popup's close handling can.
    environment().removeFocus(bar);
    EXPECT_FALSE(bar->hasOpenSubMenu());
    EXPECT_EQ(bar->getSelectedItem(), -1);
    EXPECT_EQ(bar->getParent(), parent);
}

// --- tool bar -------------------------------------------------------------------------------------------

TEST_F(ContextMenuTest, ToolBarsStackBelowFullWidthStripsAndPlaceTheirButtons)
{
    qvgui::QVGUIToolBar* first = environment().addCustomToolBar(parent);
    qvgui::QVGUIToolBar* second = environment().addCustomToolBar(parent);
    const irr::s32 height = skin->getSize(irr::gui::EGDS_MENU_HEIGHT);
    EXPECT_EQ(first->getRelativePosition(), recti(0, 0, 640, height));
    EXPECT_EQ(second->getRelativePosition(), recti(0, height, 640, 2 * height));
    // A full-width strip of a parent away from the screen's left edge does not count.
    auto* inner = new EventRecordingParent(environment(), recti(10, 0, 210, 100), log);
    inner->drop();
    environment().addCustomToolBar(inner);
    EXPECT_EQ(environment().addCustomToolBar(inner)->getRelativePosition().UpperLeftCorner.Y, 0);

    FakeTexture* icon = new FakeTexture("icon.png", 16, 16);
    qvgui::QVGUIButton* a = first->addButton(1, L"", L"tip", icon, nullptr, true, true);
    qvgui::QVGUIButton* b = first->addButton(2, L"", L"", icon);
    // A button with an icon is 16 + 8 wide and 16 + 6 high. The next one starts 3 pixels past its
    // right edge: 32 + 3 = 35.
    EXPECT_EQ(a->getRelativePosition(), recti(8, 2, 32, 24));
    EXPECT_EQ(b->getRelativePosition(), recti(35, 2, 59, 24));
    EXPECT_TRUE(a->isPushButton());
    EXPECT_TRUE(a->isAlphaChannelUsed());
    EXPECT_EQ(a->getToolTipText(), L"tip");
    // A caption-only button is sized from its caption: 2 characters of 8 by 12.
    qvgui::QVGUIButton* c = first->addButton(3, L"Go", L"");
    EXPECT_EQ(c->getRelativePosition(), recti(62, 2, 86, 20));
    // This is the last button's right edge, without the gap of 3 that the next button will add.
    EXPECT_EQ(first->getButtonX(), 86);
    icon->drop();

    // Presses on the bar's empty parts reach nothing beneath.
    parent->logMouse = true;
    log.clear();
    // The last button ends at x 86, so 300 is on the bare bar.
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 300, 5));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("mouse:", 0) == 0; }),
              0);
}

} // namespace
