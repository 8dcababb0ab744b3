/*
 * Checks a check box and the two kinds of group that keep one member selected, using simulated
 * input and a shared log of parent events and signals. The check box tests cover the order of
 * notifications, cancelled presses, silent changes from code and both ways of drawing. The group
 * tests cover automatic selection, clicks, removal, row layout and loading. Clicks also move the
 * focus, so the click tests filter focus entries out before comparing.
 */
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/choices/qvgui_radio_groups.h"

#include "support/engine_log.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::QVGUICheckBox;

namespace
{

// The parent's log without the focus events (0 and 1) that pressing and releasing cause.
std::vector<std::string> withoutFocus(const std::vector<std::string>& log)
{
    std::vector<std::string> kept;
    // Compares the last two characters, so "sound:7" and "group:37" stay while "sound:0" goes. The
    // length test comes first because size() - 2 would wrap round for a shorter line.
    for (const std::string& line : log)
        if (line.size() < 2 || (line.substr(line.size() - 2) != ":0" && line.substr(line.size() - 2) != ":1"))
            kept.push_back(line);
    return kept;
}

// Places an unchecked box at (10, 10) to (110, 30) in a recording parent and watches its three
// signals, so a toggle shows up as one parent event and two signals.
class CheckBoxTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    CheckBoxTest()
    {
        parent = new EventRecordingParent(environment(), recti(0, 0, 400, 300), log);
        parent->drop();
        box = environment().addCustomCheckBox(false, recti(10, 10, 110, 30), parent, -1, L"Sound");
        box->setIdName("sound");
        watch(box->value_changed, "value");
        watch(box->checkbox_checked, "checked");
        watch(box->checkbox_unchecked, "unchecked");
    }

    EventRecordingParent* parent;
    QVGUICheckBox* box;
};

// The parent hears of the change first, then the signal that carries the new value, then the one
// signal that matches the new state; the opposite state signal stays quiet.
TEST_F(CheckBoxTest, AClickTellsTheParentThenTheValueThenTheStateSignal)
{
    click(20, 20);
    EXPECT_EQ(withoutFocus(log), (std::vector<std::string>{"sound:7", "value true", "checked"}));
    log.clear();
    click(20, 20);
    EXPECT_EQ(withoutFocus(log), (std::vector<std::string>{"sound:7", "value false", "unchecked"}));
}

TEST_F(CheckBoxTest, APressReleasedOutsideOrEscapedChangesNothing)
{
    click(20, 20, 300, 200);
    EXPECT_FALSE(box->isChecked());
    environment().setFocus(box);
    key(irr::KEY_SPACE, true);
    EXPECT_TRUE(box->isPressed());
    // Escape drops the press begun with Space, so the release that follows finds nothing to
    // toggle.
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_SPACE, false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(withoutFocus(log).empty());
    // Return toggles at its release.
    key(irr::KEY_RETURN, true);
    key(irr::KEY_RETURN, false);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(CheckBoxTest, SetValueIsSilentAndReadsTrueInAnyCase)
{
    // The expected values alternate, so each row has to change the state; a text that was simply
    // ignored would fail. The empty log afterwards shows that setting a value from code notifies
    // nobody.
    for (const auto& [text, checked] : std::vector<std::pair<const wchar_t*, bool>>{
             {L"TRUE", true}, {L"yes", false}, {L"True", true}, {L"", false}})
    {
        box->setValue(text);
        EXPECT_EQ(box->isChecked(), checked);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(CheckBoxTest, DrawsTheSkinBoxUntilALayoutGivesIcons)
{
    box->setChecked(true);
    environment().drawAll();
    EXPECT_EQ(skin->operations(), (std::vector<std::string>{"sunkenPane", "icon10"}));
    // The box is a square of 10 pixels centred in the element's height: the middle of 10 to 30 is
    // 20, giving 15 to 25. The caption starts 5 pixels after its right edge, at 25.
    EXPECT_EQ(skin->calls[0].rect, recti(10, 15, 20, 25));
    EXPECT_EQ(font->drawn.back().text, L"Sound");
    EXPECT_EQ(font->drawn.back().rect.UpperLeftCorner.X, 25);

    // Missing icon attributes read 0, not -1: the box is drawn from sprites (here there is no bank).
    auto* attributes = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    attributes->addBool("Checked", true);
    // Must exist before the attributes are read, since it has to catch the error about the sprite
    // bank that cannot be found.
    EngineLog engineLog(toolkit.device.device);
    attributes->addString("IconBankName", "missing.xml");
    box->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(box->getIconChecked(), 0);
    EXPECT_EQ(box->getIconUnchecked(), 0);
    EXPECT_EQ(engineLog.Count(irr::ELL_ERROR, "QVGUICheckBox::deserializeAttributes Got no sprite bank for"),
              1);
    // Forgets the first drawing. With icon indexes of 0 the skin's box is no longer used, and
    // without a bank there are no sprites either, so no skin call follows.
    skin->calls.clear();
    environment().drawAll();
    EXPECT_TRUE(skin->calls.empty());
}

// --- radio groups ---------------------------------------------------------------------------------------

class RadioGroupTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    RadioGroupTest()
    {
        parent = new EventRecordingParent(environment(), recti(0, 0, 400, 300), log);
        parent->absorbed = {5}; // the members' clicks stop at the parent
        parent->drop();
        group = new qvgui::QVGUIRadioButtonGroup(&environment(), parent);
        group->drop();
        group->setIdName("group");
    }

    // Names each member after its caption, so log entries such as "Two:33" tell which member sent
    // them.
    qvgui::IQVGUIButton* add(const wchar_t* caption)
    {
        qvgui::IQVGUIButton* button = group->addMember(caption, -1);
        button->setIdName(qvgui::narrow(caption));
        return button;
    }

    EventRecordingParent* parent;
    qvgui::QVGUIRadioButtonGroup* group;
};

// Adding to an empty group selects the new member and sends event 37 once, marked as automatic. A
// second member changes neither the selection nor the log.
TEST_F(RadioGroupTest, TheFirstMemberIsSelectedAutomaticallyAndWhite)
{
    qvgui::IQVGUIButton* first = add(L"One");
    EXPECT_EQ(log, (std::vector<std::string>{"group:37"}));
    EXPECT_TRUE(group->isAutoActivateEvent());
    EXPECT_TRUE(first->isPressed());
    EXPECT_TRUE(first->isPushButton());
    add(L"Two");
    EXPECT_EQ(group->getSelectedIndex(), 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RadioGroupTest, ClicksMoveTheSelectionButNeverReleaseTheSelectedMember)
{
    // The manual layout keeps the positions set below, which the clicks rely on; the automatic one
    // would arrange the members itself.
    group->setLayout(qvgui::QVGUIRadioButtonGroup::Manual);
    qvgui::IQVGUIButton* one = add(L"One");
    qvgui::IQVGUIButton* two = add(L"Two");
    one->setRelativePosition(recti(0, 0, 40, 20));
    two->setRelativePosition(recti(50, 0, 90, 20));
    watch(one->button_clicked, "one clicked");
    watch(two->button_clicked, "two clicked");
    log.clear();
    click(10, 10); // the selected one: pressed again, no click
    EXPECT_TRUE(one->isPressed());
    EXPECT_TRUE(withoutFocus(log).empty());
    log.clear();
    click(60, 10);
    EXPECT_EQ(group->getSelectedIndex(), 1);
    EXPECT_FALSE(one->isPressed());
    EXPECT_FALSE(group->isAutoActivateEvent());
    // The group announces its new selection before the clicked member reports its toggle and
    // click. This change came from the user, so it no longer counts as automatic.
    EXPECT_EQ(withoutFocus(log), (std::vector<std::string>{"group:37", "Two:33", "Two:5", "two clicked"}));
    // Out of range selects nothing.
    group->setSelectedIndex(-1);
    group->setSelectedIndex(2);
    EXPECT_EQ(group->getSelectedIndex(), 1);
}

// Removing the selected first member moves B to index 0 and selects it, with one automatic event.
// With automatic activation off, removing B leaves C unselected and the index at -1. An index past
// the end makes the removal return false.
TEST_F(RadioGroupTest, RemovingTheSelectedMemberSelectsANeighbourUnlessAutoActivationIsOff)
{
    add(L"A");
    add(L"B");
    add(L"C");
    log.clear();
    group->removeMember(0);
    EXPECT_EQ(group->getSelectedIndex(), 0);
    EXPECT_STREQ(group->getMember(0)->getText(), L"B");
    EXPECT_TRUE(group->isAutoActivateEvent());
    EXPECT_EQ(log, (std::vector<std::string>{"group:37"}));
    group->disableAutoActivate();
    group->removeMember(0);
    EXPECT_EQ(group->getSelectedIndex(), -1);
    EXPECT_FALSE(group->removeMember(5));
}

TEST_F(RadioGroupTest, TheAutomaticLayoutFillsJustifiedRows)
{
    // Rows share the height and buttons share the width, with gaps of 4. In the first case (100 -
    // 4) / 2 = 48 per row leaves buttons 44 high, and (150 - 4) / 2 = 73 per column leaves them 69
    // wide. In the last case the rows keep 12 and run past the group's bottom edge.
    struct Case
    {
        recti area;
        irr::s32 minLines;
        std::vector<recti> places;
    };
    // Captions of 6 characters: 48 wide, 60 with the padding; the font is 12 high.
    const Case cases[] = {
        // Two fit in the first row (4 + 64 + 64 = 132), one in the second; balancing moves nothing.
        {recti(0, 0, 150, 100), 0, {recti(4, 4, 73, 48), recti(77, 4, 146, 48), recti(4, 52, 146, 96)}},
        // Minimum two rows: the balancing moves the second button down.
        {recti(0, 0, 400, 40), 2, {recti(4, 4, 396, 18), recti(4, 22, 396, 36)}},
        // Too short a group keeps the caption height.
        {recti(0, 0, 150, 10), 0, {recti(4, 4, 73, 16), recti(77, 4, 146, 16), recti(4, 20, 146, 32)}},
    };
    for (const Case& c : cases)
    {
        // The same group serves all cases, so old members go first, and line count and area are
        // set before the new ones arrive.
        group->removeAllMembers();
        group->setMinNumberOfLines(c.minLines);
        group->setRelativePosition(c.area);
        for (std::size_t i = 0; i < c.places.size(); ++i)
            add(L"Option");
        // Positions are compared only after the last member is in, because the rows depend on how
        // many there are.
        for (std::size_t i = 0; i < c.places.size(); ++i)
            EXPECT_EQ(group->getMember(static_cast<irr::u32>(i))->getRelativePosition(), c.places[i])
                << "case " << (&c - cases) << " member " << i;
    }
}

// Loads from an empty set of attributes: existing members are removed, and the missing entries
// leave the layout at -1 and automatic activation off.
TEST_F(RadioGroupTest, LoadingALayoutEmptiesTheGroupAndAMissingLayoutTurnsTheAutomaticOneOff)
{
    add(L"A");
    auto* attributes = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    group->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(group->getMemberCount(), 0u);
    EXPECT_EQ(group->getLayout(), -1);
    EXPECT_FALSE(group->getAutoActivate());
}

// The first member becomes checked on joining, before the watchers are attached. Clicking b then
// unchecks a silently: the log holds the group's event, the event of b and its signal, but no "a
// unchecked". The entry ":7" has no name before the colon because the boxes were given no id name.
TEST(RadioCheckBoxGroup, KeepsOneCheckedAndOnlyTheClickedMemberSignals)
{
    WidgetEnvironment gui;
    auto* parent = new EventRecordingParent(gui.environment(), recti(0, 0, 400, 300), gui.log);
    parent->drop();
    auto* group = new qvgui::QVGUIRadioCheckBoxGroup(&gui.environment(), parent);
    group->drop();
    group->setIdName("group");
    QVGUICheckBox* a = gui.environment().addCustomCheckBox(false, recti(0, 0, 50, 20), nullptr, -1, L"a");
    QVGUICheckBox* b = gui.environment().addCustomCheckBox(false, recti(0, 30, 50, 50), nullptr, -1, L"b");
    group->addMember(a);
    group->addMember(b);
    EXPECT_TRUE(a->isChecked());
    gui.watch(a->checkbox_unchecked, "a unchecked");
    gui.watch(a->checkbox_checked, "a checked");
    gui.watch(b->checkbox_checked, "b checked");
    gui.log.clear();
    gui.click(10, 40);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(withoutFocus(gui.log), (std::vector<std::string>{"group:38", ":7", "b checked"}));
    // Clicking the checked member keeps it checked.
    gui.log.clear();
    gui.click(10, 40);
    EXPECT_TRUE(b->isChecked());
    // The signal fires again although nothing changed, but neither the group's event nor the box's
    // own event 7 is repeated.
    EXPECT_EQ(withoutFocus(gui.log), (std::vector<std::string>{"b checked"}));
}

} // namespace
