// The quantity entry: its value in thousands groups, keystroke scripts of the editing (values, the current
// group, one result), a click that puts a group in, and the widget's layout and closing.
#include "hud/quantity_entry.h"
#include "hud/quantity_value.h"

#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"

#include <Keycodes.h>
#include <gtest/gtest.h>

#include <string>

using qvgui::quantentry::QuantityEdit;
using qvgui::quantentry::QuantityValue;
using qvgui::quantentry::QVGUIQuantityEntry;
namespace quantentry = qvgui::quantentry;

namespace
{

TEST(QuantityValueTest, GroupsReadWriteAndFormat)
{
    QuantityValue value(1'234'567);
    EXPECT_EQ(value.digits(), 7);
    EXPECT_EQ(value.groupCount(), 3);
    EXPECT_EQ(value.getGroup(0), 567);
    EXPECT_EQ(value.getGroup(2), 1);
    EXPECT_EQ(value.getGroup(3), 0);
    EXPECT_EQ(value.formatWithCommas(), L"1,234,567");
    EXPECT_EQ(value.formatGroup(2, QuantityValue::kPadAll), L"001");
    EXPECT_EQ(value.formatGroup(2, QuantityValue::kPadAllButHighest), L"1");

    value.setGroup(1, 5);
    EXPECT_EQ(value.value(), 1'005'567);
    value.setGroup(0, 1200); // carries into the thousands
    EXPECT_EQ(value.value(), 1'006'200);
    value.removeGroup(1);
    EXPECT_EQ(value.value(), 1'200);
    EXPECT_EQ(QuantityValue(0).groupCount(), 1);
    EXPECT_EQ(QuantityValue(0).digits(), 0);
    EXPECT_EQ(QuantityValue(-5'000).formatWithCommas(), L"-5,000");

    // Groups past the sixth neither divide by zero nor change anything.
    QuantityValue big(7);
    big.setGroup(6, 1);
    big.removeGroup(7);
    EXPECT_EQ(big.value(), 7);
    EXPECT_EQ(quantentry::PowerOfTen(19), 0);
    EXPECT_EQ(quantentry::SaturatingMultiply(quantentry::kQuantityLimit, 1000), quantentry::kQuantityLimit);
}

// A key script: characters type themselves; the tokens in braces name keys.

void Type(QuantityEdit& edit, const std::wstring& script, bool shift = false, bool control = false)
{
    for (size_t i = 0; i < script.size(); ++i)
    {
        // A frame is drawn between two keys.
        edit.refreshShownGroups();
        edit.enforceRange();
        int32_t key = 0;
        wchar_t character = script[i];
        if (character == L'<')
            key = irr::KEY_BACK, character = 0;
        else if (character == L'\n')
            key = irr::KEY_RETURN, character = 0;
        else if (character == L'^')
            key = irr::KEY_UP, character = 0;
        else if (character == L'P')
            key = irr::KEY_PRIOR, character = 0;
        else if (character == L'E')
            key = irr::KEY_ESCAPE, character = 0;
        else if (character == L'D')
            key = irr::KEY_DELETE, character = 0;
        else if (character == L'L')
            key = irr::KEY_LEFT, character = 0;
        edit.keyPressed(key, character, shift, control);
    }
    edit.refreshShownGroups();
    edit.enforceRange();
}

TEST(QuantityEditTest, KeystrokeScripts)
{
    struct Case
    {
        int64_t initial;
        int64_t maximum;
        std::wstring script;
        int64_t value;
        int32_t group;
    };
    const Case cases[] = {
        {77, -1, L"1234\n", 1'234, 0},          // the first digit replaces the initial value
        {77, -1, L"123,4\n", 1'234, 0},         // a comma takes the path of a fourth digit
        {0, -1, L"5,1\n", 501, 0},              // 5,000 divided by 100 with the caret after 50
        {0, -1, L"5k", 5'000, 1},               // the thousands group is selected
        {5'000'000, -1, L"m", 5'000'000, 2},     // only selects the millions
        {5'000, -1, L"m", 5'000'000'000, 2},     // multiplies
        {5'000, 2'000'000, L"m", 2'000'000, 2},   // held to the maximum at the next draw
        {999'999, -1, L"t", 1'000'000'000'000'000, 4}, // saturates at 10^15
        {5, -1, L"k", 5'000, 1},
        {1'000, -1, L"kP", 11'000, 1},           // Page Up on the thousands adds 10,000
        {12, -1, L"<\n", 1, 0},                   // Backspace deletes the last digit
        {0, -1, L"12EE", 0, 0},                   // Escape drops the typed digits (the fresh edit zeroed it)
        {3'000'000, -1, L"k<<<<\n", 3'000, 1},    // an empty group goes: 3,000,000 -> 3,000
        {7, -1, L"<<\n", 0, 0},                   // the only group stays
        {0, -1, L"12LL<\n", 12, 0},               // Backspace at the start of the group does nothing
        {500, 1'000, L"9999\n", 1'000, 0},        // typed past the maximum: the maximum
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.script.begin(), c.script.end()));
        QuantityEdit edit(c.initial, -1, c.maximum);
        Type(edit, c.script);
        EXPECT_EQ(edit.value(), c.value);
        EXPECT_EQ(edit.currentGroup(), c.group);
    }
}

TEST(QuantityEditTest, StepsWithModifiers)
{
    QuantityEdit shifted(0, -1, -1);
    Type(shifted, L"^", true);
    EXPECT_EQ(shifted.value(), 10);
    QuantityEdit controlled(0, -1, -1);
    Type(controlled, L"k^", false, true);
    EXPECT_EQ(controlled.value(), 100'000);
    // Without a minimum the value may go negative; with one it stops there.
    QuantityEdit free(0, -1, -1);
    free.keyPressed(irr::KEY_DOWN, 0, false, false);
    EXPECT_EQ(free.value(), -1);
    QuantityEdit floored(0, 0, -1);
    floored.keyPressed(irr::KEY_DOWN, 0, false, false);
    EXPECT_EQ(floored.value(), 0);
    // Typed and stepped values never overflow.
    QuantityEdit huge(quantentry::kQuantityLimit, -1, -1);
    for (int i = 0; i < 5; ++i)
        huge.keyPressed(irr::KEY_PRIOR, 0, false, true);
    EXPECT_EQ(huge.value(), quantentry::kQuantityLimit);
}

TEST(QuantityEditTest, ClosesOnceWithOneResult)
{
    QuantityEdit edit(0, 0, 100);
    int closes = 0;
    int32_t last = 0;
    edit.setCloser([&](quantentry::Result result) { ++closes, last = result; });
    Type(edit, L"42");
    edit.keyPressed(irr::KEY_RETURN, 0, true, false); // Shift+Return commits without closing
    EXPECT_EQ(edit.value(), 42);
    EXPECT_FALSE(edit.editing());
    EXPECT_EQ(closes, 0);
    Type(edit, L"\nE");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(last, quantentry::kConfirmed);
    EXPECT_EQ(edit.result(), quantentry::kConfirmed);
}

TEST(QuantityEditTest, GroupSlotsFollowTheMaximum)
{
    EXPECT_EQ(QuantityEdit(0, -1, -1).groupSlots(), 6);
    EXPECT_EQ(QuantityEdit(0, -1, 999).groupSlots(), 2);
    EXPECT_EQ(QuantityEdit(0, -1, 1'000).groupSlots(), 3);
    // A maximum above 10^15 is held there, and no seventh group is offered.
    const QuantityEdit largest(0, -1, 5'000'000'000'000'000'000);
    EXPECT_EQ(largest.maximum(), quantentry::kLargestMaximum);
    EXPECT_EQ(largest.groupSlots(), 6);
}

TEST(QuantityEditTest, AClickLeftOfTheGroupsPutsInAHighestGroup)
{
    QuantityEdit edit(5, -1, -1);
    edit.refreshShownGroups();
    edit.setHover(quantentry::kHoverLeftOfGroups, 0, -1);
    edit.leftPressed();
    EXPECT_EQ(edit.currentGroup(), 1);
    EXPECT_TRUE(edit.editing());
    edit.refreshShownGroups();
    EXPECT_EQ(edit.shownGroups(), 2);
    EXPECT_EQ(edit.groupText(0), L"005");
    Type(edit, L"7\n");
    EXPECT_EQ(edit.value(), 7'005);

    // With every slot used nothing goes in.
    QuantityEdit full(123'456'789'012'345'678, -1, -1);
    full.refreshShownGroups();
    full.setHover(quantentry::kHoverLeftOfGroups, 0, -1);
    EXPECT_EQ(full.insertionGroup(), -1);
    full.leftPressed();
    EXPECT_EQ(full.value(), 123'456'789'012'345'678);
}

class QuantityEntryTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ~QuantityEntryTest() override { environment().clear(); }

    std::vector<int64_t> results;
};

TEST_F(QuantityEntryTest, LaysOutItsButtonsAndClosesThroughConfirm)
{
    auto* entry = quantentry::OpenQuantityEntry(environment(), nullptr, 9'000, 0, 5'000, L"credits",
                                                L"Give how many credits to Ann?", L"Send",
                                                [&](bool confirmed, int64_t value)
                                                {
                                                    results.push_back(confirmed ? value : -1);
                                                });
    entry->grab();
    entry->layOut();
    // Grown around the parent's centre to its minimum size, four buttons in a row of 328.
    EXPECT_EQ(entry->getRelativePosition().getWidth(), entry->minimumSize().Width);
    EXPECT_GE(entry->minimumSize().Width, 328 + 32);
    EXPECT_STREQ(entry->confirmButton()->getText(), L"Send");
    EXPECT_STREQ(entry->cancelButton()->getText(), L"Cancel");
    ASSERT_NE(entry->minButton(), nullptr);
    ASSERT_NE(entry->maxButton(), nullptr);
    EXPECT_LT(entry->minButton()->getRelativePosition().UpperLeftCorner.X,
              entry->confirmButton()->getRelativePosition().UpperLeftCorner.X);

    // An initial value above the maximum shows as the maximum from the first frame.
    entry->edit().enforceRange();
    EXPECT_EQ(entry->value(), 5'000);

    irr::SEvent click{};
    click.EventType = irr::EET_GUI_EVENT;
    click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    click.GUIEvent.Caller = entry->confirmButton();
    entry->OnEvent(click);
    click.GUIEvent.Caller = entry->cancelButton();
    entry->OnEvent(click);
    EXPECT_EQ(results, (std::vector<int64_t>{5'000}));
    EXPECT_EQ(entry->getParent(), nullptr);
    entry->drop();
}

TEST_F(QuantityEntryTest, HitTestFindsTheGroupsAndTheirSurroundings)
{
    auto* entry = quantentry::OpenQuantityEntry(environment(), nullptr, 12'345, -1, -1, L"items", L"", nullptr, {});
    entry->layOut();
    ASSERT_EQ(entry->groupLayouts().size(), 2u);
    const irr::core::position2di origin = entry->getAbsolutePosition().UpperLeftCorner;
    const auto& units = entry->groupLayouts()[0];
    EXPECT_GT(units.group.UpperLeftCorner.X, entry->groupLayouts()[1].group.UpperLeftCorner.X);
    EXPECT_EQ(entry->hitTest(origin + units.text.getCenter())[0], quantentry::kHoverGroupText);
    EXPECT_EQ(entry->hitTest(origin + entry->groupLayouts()[1].commaGap.getCenter())[0], quantentry::kHoverCommaGap);
    EXPECT_EQ(entry->hitTest(origin + entry->digitsArea().UpperLeftCorner + irr::core::position2di(1, 1))[0],
              quantentry::kHoverLeftOfGroups);
    EXPECT_EQ(entry->hitTest(origin + irr::core::position2di(units.group.getCenter().X, units.group.UpperLeftCorner.Y - 30))[0],
              quantentry::kHoverWheelZone);
    // No prompt: its text stays hidden.
    EXPECT_FALSE(entry->promptText()->isVisible());
    // Closed by code while only its parent holds it: it goes, and nothing touches it afterwards.
    const irr::u32 before = environment().getRootGUIElement()->getChildren().size();
    entry->edit().keyPressed(irr::KEY_RETURN, 0, false, false);
    EXPECT_EQ(environment().getRootGUIElement()->getChildren().size(), before - 1);
}

} // namespace
