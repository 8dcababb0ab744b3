/*
 * Tests the list box and the combo box built on it: line breaking, selection by mouse, wheel and
 * keys, the drop-down list, attributes and reported changes. Each fixture puts its widget under a
 * parent that records the events reaching it, and the combo box fixture also logs four signals as
 * a label and a value. Order matters in both logs, since whole sequences are compared. Setters
 * change the choice without a report, while user input reports it. Pixel values rest on a
 * fixed-width test font with rows of 16 pixels.
 */
#include "gui/widgets/lists/qvgui_combo_box.h"
#include "gui/widgets/lists/qvgui_list_box.h"

#include "core/process_values.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_static_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;

namespace
{

// Turns the toolkit's strings into standard ones, so that a list of lines can be compared with a
// literal list in a single expectation.
std::vector<std::wstring> LineTexts(const std::vector<stringw>& lines)
{
    std::vector<std::wstring> texts;
    for (const stringw& line : lines)
        texts.push_back(line.c_str());
    return texts;
}

// The list is 100 by 64 at the origin: lines are 16 high (the 12-pixel font plus 4), the scroll bar 16
// wide, so items break at 93 pixels (11 characters) while everything fits.
class ListBoxTest : public ::testing::Test
{
protected:
    ListBoxTest()
    {
        // Process-wide, so the destructor puts it back to 0 for the tests that follow.
        GameClock = 50000;
        widgets.skin->setSize(irr::gui::EGDS_SCROLLBAR_SIZE, 16);
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        parent->drop();
        // The ids matter: an event is recorded as the sender's id, a colon and the event number,
        // and the registry finds a list's signals by the same id.
        parent->setIdName("parent");
        list = widgets.environment().addCustomListBox(recti(0, 0, 100, 64), parent, -1, true, false);
        list->setIdName("list");
    }
    ~ListBoxTest() override { GameClock = 0; }

    WidgetEnvironment widgets;
    std::vector<std::string> events;
    EventRecordingParent* parent;
    QVGUIListBox* list;
};

// A character is 8 pixels wide, so 11 characters (88) fit into 93 and 12 (96) do not. "one two
// three" has 13 and breaks before "three", while "three four" has 10 and fits.
TEST_F(ListBoxTest, PlainItemsBreakAtLineBreaksAndWithWordWrapAtTheWidth)
{
    using Lines = std::vector<std::wstring>;
    struct Case
    {
        const wchar_t* text;
        bool wrap;
        Lines lines;
    };
    const Case cases[] = {
        // Without word wrap only line breaks cut; a CR LF pair is one break.
        {L"one two three four", false, {L"one two three four"}},
        {L"one\r\ntwo\rthree", false, {L"one ", L"two ", L"three"}},
        // With it, words move to the next line whole; the blank before them stays behind.
        {L"one two three four", true, {L"one two", L"three four"}},
        // A word wider than the line is cut where it overflows (the line before it ends first).
        {L"abcdefghijklmn", true, {L"", L"abcdefghijk", L"lmn"}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty list, so its item is number 0, and the wrap mode is set
        // before the item is added.
        list->clear();
        list->setWordWrap(c.wrap);
        list->addItem(c.text);
        EXPECT_EQ(LineTexts(list->getItemLines(0)), c.lines) << c.text;
    }
    // Without word wrap the widest line still counts for the content width: 15 characters plus 7.
    list->clear();
    list->setWordWrap(false);
    // The longer line decides: 15 * 8 + 7 = 127, although the list itself is only 100 wide.
    list->addItem(L"aaaaaaaaaaaaaaa\nbb");
    EXPECT_EQ(list->getContentWidth(), 127);
}

TEST_F(ListBoxTest, AClickSelectsTheItemWhoseLinesLieUnderThePointer)
{
    list->setWordWrap(true);
    // Two items of three lines each (48 pixels): y 52 from the top lies in the second.
    list->addItem(L"aaa\nbbb\nccc");
    list->addItem(L"ddd\neee\nfff");
    widgets.press(position2di(20, 52));
    // The press alone chooses nothing; the item is picked on the release. The first item covers y
    // 0 to 48, so 52 is in the second one's first line.
    EXPECT_EQ(list->getSelected(), -1);
    widgets.release(position2di(20, 52));
    EXPECT_EQ(list->getSelected(), 1);
    // The focus came with the press; the choice is reported on the release.
    EXPECT_EQ(events, (std::vector<std::string>{"list:" + std::to_string(irr::gui::EGET_ELEMENT_FOCUSED),
                                                "list:" + std::to_string(irr::gui::EGET_LISTBOX_CHANGED)}));
}

TEST_F(ListBoxTest, AttributesLoadBackWithTheBackgroundAndTheItemColours)
{
    // The bar separates items, so the one at the end adds a third, empty item, which has to
    // survive the round trip as well.
    list->setText(stringw(L"a|b|"));
    list->setItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT, irr::video::SColor(255, 1, 2, 3));
    auto* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    list->serializeAttributes(attributes);
    QVGUIListBox* copy = widgets.environment().addCustomListBox(recti(0, 0, 100, 64), parent);
    copy->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_TRUE(copy->isDrawBackground());
    ASSERT_EQ(copy->getItemCount(), 3u);
    EXPECT_STREQ(copy->getListItem(2), L"");
    EXPECT_TRUE(copy->hasItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT));
    EXPECT_EQ(copy->getItemOverrideColor(1, irr::gui::EGUI_LBC_TEXT), irr::video::SColor(255, 1, 2, 3));
    EXPECT_STREQ(copy->getTypeName(), "customListBox");
}

TEST_F(ListBoxTest, AListThatGoesTakesItsSignalsOutOfTheRegistry)
{
    BindingRegistry& registry = widgets.environment().getBindingRegistry();
    list->registerSignals();
    // Shows that the signal was registered in the first place; otherwise the null results after
    // the removal would prove nothing.
    EXPECT_NE(registry.FindSignal({"list", "item_selected_index"}), nullptr);
    list->remove();
    EXPECT_EQ(registry.FindSignal({"list", "item_selected_index"}), nullptr);
    EXPECT_EQ(registry.FindSignal({"list", "selection_changed"}), nullptr);
}

// --- combo box ---------------------------------------------------------------------------------------------

class ComboBoxTest : public ::testing::Test
{
protected:
    ComboBoxTest()
    {
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        parent->drop();
        parent->setIdName("parent");
        combo = widgets.environment().addCustomComboBox(recti(10, 10, 110, 30), parent);
        combo->setIdName("combo");
        // The four labels tell the signals apart in the one shared log, which also keeps the order
        // in which they were emitted.
        widgets.watch(combo->item_selected_text, "text");
        widgets.watch(combo->value_changed, "value");
        widgets.watch(combo->item_selected_index, "index");
        widgets.watch(combo->item_selected_data, "data");
    }

    // Wheel and Key hand their event straight to the combo box, so neither the focus nor the
    // pointer's position decides who gets it.
    void Wheel(float value)
    {
        irr::SEvent event = MouseEvent(irr::EMIE_MOUSE_WHEEL, 20, 20);
        event.MouseInput.Wheel = value;
        combo->OnEvent(event);
    }
    void Key(irr::EKEY_CODE key, bool pressed = true)
    {
        irr::SEvent event = KeyEvent(key);
        event.KeyInput.PressedDown = pressed;
        combo->OnEvent(event);
    }

    WidgetEnvironment widgets;
    std::vector<std::string> events;
    EventRecordingParent* parent;
    QVGUIComboBox* combo;
};

const std::string kComboChanged = "combo:" + std::to_string(irr::gui::EGET_COMBO_BOX_CHANGED);

TEST_F(ComboBoxTest, ItemsAndTheChoiceFollowTheSettersSilently)
{
    combo->addItem(L"A");
    combo->addItem(L"B");
    // The first item added to an empty combo box becomes the choice.
    EXPECT_EQ(combo->getSelected(), 0);
    EXPECT_STREQ(combo->getSelectedText()->getText(), L"A");

    // With two items, index 2 is out of range. Filling in three items afterwards does not bring it
    // back: the choice is the first one.
    combo->setSelected(2);
    combo->setText(stringw(L"A|B|C"));
    EXPECT_EQ(combo->getSelected(), 0);
    // The index is given as text, and the leading blank does no harm.
    combo->setSelectedIndex(L" 2");
    // New items keep the chosen index while it is in range: 2 is still valid among these four.
    // With the two items set next it is not, and the choice falls back to 0.
    combo->setText(stringw(L"X|Y|Z|"));
    EXPECT_EQ(combo->getItemCount(), 4u);
    EXPECT_EQ(combo->getSelected(), 2);
    combo->setText(stringw(L"A|B"));
    EXPECT_EQ(combo->getSelected(), 0);
    combo->setUserData(L"d0|d1|d2");
    EXPECT_EQ(combo->getItemData(1), stringw(L"d1"));
    // Asking beyond the last item gives an empty string.
    EXPECT_EQ(combo->getItemData(5), stringw());

    // Removing an item before the chosen one keeps that item chosen; removing the chosen one clears it.
    combo->setText(stringw(L"A|B|C"));
    combo->setSelected(2);
    // The items behind the removed one move up, so the choice goes from 2 to 1 and still means
    // "C".
    combo->removeItem(0);
    EXPECT_EQ(combo->getSelected(), 1);
    EXPECT_STREQ(combo->getText(), L"C");
    combo->removeItem(1);
    EXPECT_EQ(combo->getSelected(), -1);
    EXPECT_EQ(combo->getText(), nullptr);
    combo->setSelected(7);
    EXPECT_EQ(combo->getSelected(), -1);
    // Neither log has an entry after all the calls above: no setter reports.
    EXPECT_TRUE(widgets.log.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboBoxTest, TheWheelAndKeysReportChangedChoicesInOrder)
{
    combo->setText(stringw(L"A|B|C"));
    combo->setUserData(L"a|b|c");
    // A negative turn moves one item down, from A to B, and emits text, value, index and data in
    // this order.
    Wheel(-1.f);
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"text B", "value B", "index 1", "data b"}));
    EXPECT_EQ(events, std::vector<std::string>{kComboChanged});
    widgets.log.clear();
    // Three inputs but one report: End goes to C, the last item, and the key and the wheel after
    // it change nothing and so stay silent.
    Key(irr::KEY_END);
    Key(irr::KEY_DOWN);
    Wheel(-1.f);
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"text C", "value C", "index 2", "data c"}));
    combo->setMouseWheelDisabled(true);
    Wheel(1.f);
    EXPECT_EQ(combo->getSelected(), 2);

    combo->clear();
    widgets.log.clear();
    // An empty combo box has nothing to move to, so the choice stays at -1.
    Key(irr::KEY_NEXT);
    EXPECT_EQ(combo->getSelected(), -1);
    EXPECT_TRUE(widgets.log.empty());
}

TEST_F(ComboBoxTest, WithoutAParentNothingIsReported)
{
    QVGUIComboBox* orphan = widgets.environment().addCustomComboBox(recti(0, 0, 100, 20), parent);
    // Holds the combo box beyond its removal from the parent, which would otherwise release it;
    // the drop at the end gives this reference back.
    orphan->grab();
    orphan->remove();
    widgets.watch(orphan->item_selected_text, "orphan");
    orphan->setText(stringw(L"A|B"));
    irr::SEvent event = KeyEvent(irr::KEY_DOWN);
    orphan->OnEvent(event);
    EXPECT_EQ(orphan->getSelected(), 1);
    EXPECT_TRUE(widgets.log.empty());
    orphan->drop();
}

TEST_F(ComboBoxTest, TheOpenListIsAtMostFiveRowsAndChoosingInItReports)
{
    // No items: one row of the 12-pixel font plus 4.
    Key(irr::KEY_RETURN, false);
    ASSERT_NE(combo->getListBox(), nullptr);
    EXPECT_EQ(combo->getListBox()->getRelativePosition(), recti(0, 20, 100, 36));
    Key(irr::KEY_ESCAPE);
    EXPECT_EQ(combo->getListBox(), nullptr);

    combo->setText(stringw(L"1|2|3|4|5|6"));
    combo->setSelected(3);
    widgets.environment().drawAll();
    combo->OnEvent(GuiEvent(irr::gui::EGET_BUTTON_CLICKED, combo->getListButton()));
    QVGUIListBox* list = combo->getListBox();
    ASSERT_NE(list, nullptr);
    // Six items would need 96 pixels; five rows of 16 give 80, so the list runs from 20 to 100
    // below the button row.
    EXPECT_EQ(list->getRelativePosition(), recti(0, 20, 100, 100));
    EXPECT_EQ(list->getItemCount(), 6u);
    EXPECT_EQ(list->getSelected(), 3);
    EXPECT_TRUE(widgets.environment().hasFocus(list));

    // Choosing the chosen item again still reports it; the list closes and the focus comes back.
    list->setSelected(3);
    // The list is closed while this event is handled, so the list pointer must not be used
    // afterwards.
    combo->OnEvent(GuiEvent(irr::gui::EGET_LISTBOX_SELECTED_AGAIN, list));
    EXPECT_EQ(combo->getListBox(), nullptr);
    EXPECT_TRUE(widgets.environment().hasFocus(combo));
    // Text 4 is the item at index 3, counted from zero. No user data was set, and the item's data
    // reads "0".
    EXPECT_EQ(widgets.log, (std::vector<std::string>{"text 4", "value 4", "index 3", "data 0"}));
    widgets.environment().drawAll();
}

TEST_F(ComboBoxTest, AttributesRoundTripAndAnOutOfRangeChoiceLoadsAsNone)
{
    combo->setText(stringw(L"A|B|C"));
    combo->setSelected(1);
    combo->setMouseWheelDisabled(true);
    auto* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    combo->serializeAttributes(attributes);
    QVGUIComboBox* copy = widgets.environment().addCustomComboBox(recti(0, 0, 100, 20), parent);
    copy->deserializeAttributes(attributes);
    EXPECT_EQ(copy->getItemCount(), 3u);
    EXPECT_EQ(copy->getSelected(), 1);
    EXPECT_TRUE(copy->isMouseWheelDisabled());
    EXPECT_EQ(copy->getItemData(0), stringw(L"0"));

    // Reuses the saved attributes with only two items and a choice of 3. Loading drops such a
    // choice to none, whereas setText falls back to the first item.
    attributes->setAttribute("Selected", 3);
    irr::core::array<stringw> two;
    two.push_back(L"x");
    two.push_back(L"y");
    attributes->setAttribute("Items", two);
    copy->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(copy->getSelected(), -1);
    EXPECT_EQ(copy->getText(), nullptr);
    // The copy took the original's place (10, 10, 110, 30); its button is 16 wide, 2 inside the right edge.
    EXPECT_EQ(copy->getListButton()->getAbsolutePosition(), recti(92, 12, 108, 28));
}

TEST(ComboBoxArrow, TheDropDownButtonShowsTheSpriteTheSkinNamesForTheDownArrow)
{
    WidgetEnvironment widgets;
    auto* skin = new QVGUIQuorvaneSkin(widgets.environment().getVideoDriver());
    skin->setSpriteBank(widgets.environment().addEmptySpriteBank("arrows"));
    skin->setIcon(static_cast<irr::gui::EGUI_DEFAULT_ICON>(kIconCursorDown), 230);
    // The skin is complete and current before the combo box is created, so its button can take the
    // arrow icon from it.
    widgets.environment().setSkin(skin);
    skin->drop();
    QVGUIComboBox* combo = widgets.environment().addCustomComboBox(recti(0, 0, 100, 20), nullptr);
    auto* button = dynamic_cast<QVGUIButton*>(combo->getListButton());
    ASSERT_NE(button, nullptr);
    // The bank is empty, so only the index is compared: both button states must carry the 230 set
    // on the skin.
    for (const auto state : {irr::gui::EGBS_BUTTON_UP, irr::gui::EGBS_BUTTON_DOWN})
        EXPECT_EQ(button->getSprite(state).Index, 230) << state;
}

} // namespace
