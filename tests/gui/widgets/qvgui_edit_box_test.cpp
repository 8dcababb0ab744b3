/*
 * Sends keys, mouse events and clipboard content to an edit box and checks its text, caret, marks
 * and notifications. The parent's events and the box's signals go into one log, so their order can
 * be compared: the parent hears of a change first, then the signal fires. Build() has to run
 * before the other helpers, as there is no box until then, and it empties the log. Keys go
 * straight to the box's event handler, so most tests need no focus; those on capture, drawing and
 * profiling set it.
 */
#include "gui/widgets/qvgui_edit_box.h"

#include "core/profiler.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit_environment.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::recti;

namespace
{

// Records what the box tells its parent.
class ParentRecorder : public QVGUIContainer
{
public:
    using QVGUIContainer::QVGUIContainer;
    // Every GUI event other than the enter one is logged as "changed", whatever its type.
    // Returning false leaves the event unconsumed.
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_GUI_EVENT)
            log->push_back(event.GUIEvent.EventType == irr::gui::EGET_EDITBOX_ENTER ? L"enter" : L"changed");
        return false;
    }
    // Borrowed from the fixture and used without a null test, so it has to be set before the first
    // GUI event arrives.
    std::vector<std::wstring>* log = nullptr;
};

class EditBoxTest : public ::testing::Test, public sigslot::has_slots<>
{
public:
    // Public, because each test body is a class derived from the fixture and C++ does not let it
    // form &EditBoxTest::OnChanged for a protected member.
    void OnChanged(const stringw& text) { log.push_back(L"value " + std::wstring(text.c_str())); }
    void OnEntered() { log.push_back(L"entered"); }

protected:
    EditBoxTest()
    {
        parent = new ParentRecorder(toolkit.environment, nullptr, recti(0, 0, 400, 400));
        parent->log = &log;
        parent->drop();
    }
    ~EditBoxTest() override { clipboard->drop(); }

    // No border: the text starts at x 0; characters are 8 pixels wide.
    QVGUIEditBox* Build(const wchar_t* text = L"")
    {
        // Each call makes another box and points `box` at it. An earlier one stays in the parent
        // until it is removed, as the numeric test does after each row.
        box = toolkit.environment->addCustomEditBox(text, recti(0, 0, 200, 20), false, false, parent);
        box->setClipboard(clipboard);
        box->value_changed.connect(this, &EditBoxTest::OnChanged);
        box->valueEntered.connect(this, &EditBoxTest::OnEntered);
        // Nothing sent while the box was being made may count in a test.
        log.clear();
        return box;
    }
    // Answers whether the box consumed the key.
    bool Key(irr::EKEY_CODE key, bool shift = false, bool control = false)
    {
        return box->OnEvent(KeyEvent(key, shift, control));
    }
    // Every character is sent with the same key code, so the box has to go by Char alone. The
    // final zero ends the loop, so an empty text sends nothing.
    void Type(const wchar_t* text)
    {
        for (; *text; ++text)
        {
            irr::SEvent event = KeyEvent(irr::KEY_KEY_Z);
            event.KeyInput.Char = *text;
            box->OnEvent(event);
        }
    }
    stringw Text() const { return box->getText(); }

    // Has to be declared before the two members below that are initialised from it, since members
    // are built in the order of their declaration.
    WidgetEnvironment widgets;
    ToolkitEnvironment& toolkit = widgets.toolkit;
    FixedWidthFont* font = widgets.font;
    ClipboardDouble* clipboard = new ClipboardDouble;
    ParentRecorder* parent = nullptr;
    QVGUIEditBox* box = nullptr;
    std::vector<std::wstring> log;
};

TEST_F(EditBoxTest, TypingEditingAndTheNotificationsThatFollow)
{
    Build();
    Type(L"hello");
    EXPECT_EQ(Text(), L"hello");
    EXPECT_EQ(box->getCursorPos(), 5);
    // Five characters give two lines each, "changed" and then the value, so the last pair is at 8
    // and 9.
    EXPECT_EQ(log.size(), 10u);
    EXPECT_EQ(log[8], L"changed");
    EXPECT_EQ(log[9], L"value hello");

    log.clear();
    // The caret goes from 5 to 4, so Backspace removes the character at index 3, the second l.
    Key(irr::KEY_LEFT);
    Key(irr::KEY_BACK);
    EXPECT_EQ(Text(), L"helo");
    Key(irr::KEY_HOME);
    Key(irr::KEY_DELETE);
    EXPECT_EQ(Text(), L"elo");
    EXPECT_EQ(box->getCursorPos(), 0);
    // Backspace at the start removes nothing and reports nothing.
    Key(irr::KEY_BACK);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"changed", L"value helo", L"changed", L"value elo"}));

    // Return in a one-line box enters without changing the text.
    log.clear();
    EXPECT_TRUE(Key(irr::KEY_RETURN));
    EXPECT_EQ(Text(), L"elo");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"enter", L"entered"}));
    box->setMultiLine(true);
    log.clear();
    // The caret is still at 0 from the Home key, so the line break goes in front of the text.
    Key(irr::KEY_RETURN);
    EXPECT_EQ(Text(), L"\nelo");
    EXPECT_EQ(log.back(), L"value \nelo");

    // Keys the box leaves alone.
    for (irr::EKEY_CODE key : {irr::KEY_TAB, irr::KEY_ESCAPE, irr::KEY_PRIOR, irr::KEY_F5})
        EXPECT_FALSE(Key(key)) << key;
}

TEST_F(EditBoxTest, SelectionByKeys)
{
    Build(L"abcdef");
    box->setCursorPos(2);
    Key(irr::KEY_RIGHT, true);
    Key(irr::KEY_RIGHT, true);
    EXPECT_EQ(box->getMarkBegin(), 2);
    EXPECT_EQ(box->getMarkEnd(), 4);
    EXPECT_EQ(box->getCursorPos(), 4);
    // Typing replaces the marked "cd", and the caret ends after the new character: 2 + 1 = 3.
    Type(L"X");
    EXPECT_EQ(Text(), L"abXef");
    EXPECT_EQ(box->getCursorPos(), 3);

    Key(irr::KEY_END, true);
    EXPECT_EQ(box->getMarkBegin(), 3);
    EXPECT_EQ(box->getMarkEnd(), 5);
    // A move without Shift collapses the selection.
    Key(irr::KEY_LEFT);
    EXPECT_EQ(box->getMarkBegin(), box->getMarkEnd());

    // Ctrl+Shift+End selects to the end and leaves the caret there.
    box->setCursorPos(1);
    Key(irr::KEY_END, true, true);
    EXPECT_EQ(box->getMarkBegin(), 1);
    EXPECT_EQ(box->getMarkEnd(), 5);
    EXPECT_EQ(box->getCursorPos(), 5);
    // The new selection runs from the caret at 5, not from the old begin mark at 1, so it covers
    // the whole text.
    Key(irr::KEY_HOME, true, true);
    EXPECT_EQ(box->getMarkBegin(), 0);
    EXPECT_EQ(box->getMarkEnd(), 5);
    EXPECT_EQ(box->getCursorPos(), 0);

    Key(irr::KEY_KEY_A, false, true);
    Key(irr::KEY_DELETE);
    EXPECT_EQ(Text(), L"");
}

TEST_F(EditBoxTest, ClipboardCarriesUtf8)
{
    Build(L"caf\u00e9 \u6f22");
    Key(irr::KEY_KEY_A, false, true);
    Key(irr::KEY_KEY_C, false, true);
    // Six characters become nine bytes: the é takes two and the last character three.
    EXPECT_EQ(clipboard->content, "caf\xC3\xA9 \xE6\xBC\xA2");

    // Copying left the selection in place, so the cut takes the whole text without another Ctrl+A.
    Key(irr::KEY_KEY_X, false, true);
    EXPECT_EQ(Text(), L"");
    clipboard->content = "\xC3\xB8l";
    Key(irr::KEY_KEY_V, false, true);
    EXPECT_EQ(Text(), L"\u00f8l");
    // The caret counts characters, not bytes: three pasted bytes make two characters.
    EXPECT_EQ(box->getCursorPos(), 2);

    // An empty clipboard changes nothing, so it reports nothing.
    clipboard->content.clear();
    log.clear();
    Key(irr::KEY_KEY_V, false, true);
    EXPECT_TRUE(log.empty());

    // A password box gives nothing away.
    box->setPasswordBox(true, L'#');
    clipboard->content = "kept";
    Key(irr::KEY_KEY_A, false, true);
    Key(irr::KEY_KEY_C, false, true);
    // The earlier content stays as it was; a refused copy does not empty the clipboard either.
    EXPECT_EQ(clipboard->content, "kept");
}

TEST_F(EditBoxTest, LengthLimitDropsWholeInputWithoutReporting)
{
    Build(L"abc");
    box->setMax(3);
    box->setCursorPos(3);
    Type(L"d");
    EXPECT_EQ(Text(), L"abc");
    clipboard->content = "x";
    Key(irr::KEY_KEY_V, false, true);
    EXPECT_EQ(Text(), L"abc");
    EXPECT_TRUE(log.empty());
    // Lowering the limit cuts the text already there, whereas input past the limit is refused.
    box->setMax(2);
    EXPECT_EQ(Text(), L"ab");
}

TEST_F(EditBoxTest, NumericModeGroupsDigits)
{
    struct Case
    {
        const wchar_t* typed;
        bool negative, decimal;
        const wchar_t* text;
    };
    // A minus counts only at the front and only when negatives are allowed, so "5-" gives 5.
    // Without decimals the point is skipped and the digits run on: "1.5" becomes 15. The largest
    // signed 64-bit value ends in 807 and the smallest in 808, so each of the two long rows loses
    // its final 9.
    const Case cases[] = {
        {L"1234", false, false, L"1,234"},
        {L"12a3", false, false, L"123"},
        {L"-5", true, false, L"-5"},
        {L"-", true, false, L"-"},
        {L"5-", true, false, L"5"},
        {L"-5", false, false, L"5"},
        {L"1.", false, true, L"1."},
        {L"1234.56", false, true, L"1,234.56"},
        {L"1.5", false, false, L"15"},
        // Past the 64-bit range the last digit is refused instead of wrapping round.
        {L"92233720368547758079", false, false, L"9,223,372,036,854,775,807"},
        {L"-92233720368547758089", true, false, L"-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
    {
        Build();
        box->setNumericOnly(true);
        box->setNumericAllowNegative(c.negative);
        box->setNumericAllowDecimal(c.decimal);
        Type(c.typed);
        EXPECT_EQ(Text(), c.text) << stringc(c.typed).c_str();
        // The caret position includes the commas: after "1234" it is 5, the length of "1,234".
        EXPECT_EQ(box->getCursorPos(), static_cast<s32>(Text().size())) << stringc(c.typed).c_str();
        box->remove();
    }
}

TEST_F(EditBoxTest, NumericCaretAndDeletionFollowTheDigits)
{
    Build();
    box->setNumericOnly(true);
    Type(L"1234");
    box->setCursorPos(2); // after the comma, before the 2
    Type(L"5");
    EXPECT_EQ(Text(), L"15,234");
    // The caret keeps the same digits to its right. With "234" still after it, it lands behind the
    // new comma, at 3.
    EXPECT_EQ(box->getCursorPos(), 3);

    box->setText(L"1,234");
    // Removing only the comma would change nothing, as grouping would put it back. Backspace
    // therefore takes the digit before it, the 1, and Delete in the next case takes the digit
    // after it, the 2.
    box->setCursorPos(2); // after the comma
    Key(irr::KEY_BACK);
    EXPECT_EQ(Text(), L"234");
    EXPECT_EQ(box->getCursorPos(), 0);

    box->setText(L"1,234");
    box->setCursorPos(1); // before the comma
    Key(irr::KEY_DELETE);
    EXPECT_EQ(Text(), L"134");

    clipboard->content = "a1b2c3";
    box->setText(L"");
    Key(irr::KEY_KEY_V, false, true);
    EXPECT_EQ(Text(), L"123");
}

TEST_F(EditBoxTest, MouseSelectsAndHoldsTheCaptureWhileFocused)
{
    Build(L"abcdefgh");
    // A press on an unfocused box places caret and marks and starts a selection, without the capture.
    EXPECT_TRUE(box->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 21, 10)));
    EXPECT_EQ(box->getCursorPos(), 3);
    EXPECT_EQ(toolkit.environment->getInput().getInputInterceptor(), nullptr);
    toolkit.environment->setFocus(box);
    // The selection started by the press at 3 goes on, although the focus only came in between.
    box->OnEvent(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 45, 10));
    EXPECT_EQ(box->getMarkBegin(), 3);
    EXPECT_EQ(box->getMarkEnd(), 6);

    // On the focused box a drag selects and holds the capture.
    box->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 5, 10));
    EXPECT_EQ(toolkit.environment->getInput().getInputInterceptor(), box);
    box->OnEvent(MouseEvent(irr::EMIE_MOUSE_MOVED, 37, 10));
    EXPECT_EQ(box->getMarkBegin(), 1);
    EXPECT_EQ(box->getMarkEnd(), 5);
    // Released far outside: the selection ends at the text's end and the capture is given back.
    box->OnEvent(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 390, 10));
    EXPECT_EQ(box->getMarkEnd(), 8);
    EXPECT_EQ(toolkit.environment->getInput().getInputInterceptor(), nullptr);

    // Losing the focus collapses the selection, so no marks are left on an inactive box.
    toolkit.environment->removeFocus(box);
    EXPECT_EQ(box->getMarkBegin(), box->getMarkEnd());
}

TEST_F(EditBoxTest, MultiLineKeysMoveBetweenLines)
{
    Build();
    box->setMultiLine(true);
    box->setText(L"first\r\nsecond\nx");
    EXPECT_EQ(box->getBrokenText().size(), 3u);
    // Breaking worked on a copy.
    EXPECT_EQ(Text(), L"first\r\nsecond\nx");
    // "second" starts at index 7, because the \r and the \n each count as a character. Down keeps
    // the column: 7 + 3 = 10. End stops at 13, before the line break.
    box->setCursorPos(3);
    Key(irr::KEY_DOWN);
    EXPECT_EQ(box->getCursorPos(), 10);
    Key(irr::KEY_END);
    EXPECT_EQ(box->getCursorPos(), 13);
    Key(irr::KEY_HOME, true);
    EXPECT_EQ(box->getCursorPos(), 7);
    // The begin mark stays where the selection started, behind the caret now at 7, so begin must
    // not be taken for the lower of the two marks.
    EXPECT_EQ(box->getMarkBegin(), 13);
    Key(irr::KEY_UP);
    EXPECT_EQ(box->getCursorPos(), 0);
}

TEST_F(EditBoxTest, SlotsAndAttributes)
{
    Build(L"12ab3");
    box->setColor(L"ff102030");
    // Setting a colour does not switch the override on; that takes the separate call below.
    EXPECT_FALSE(box->isOverrideColorEnabled());
    box->enableOverrideColor(true);
    box->setColor(L"ff102030");
    // The text holds alpha, red, green and blue as pairs of hex digits: 10, 20 and 30 are 16, 32
    // and 48.
    EXPECT_EQ(box->getOverrideColor(), irr::video::SColor(255, 16, 32, 48));
    // Only the exact lower-case word switches the mode on.
    box->setMultiline(L"True");
    EXPECT_FALSE(box->isMultiLineEnabled());
    box->setMultiline(L"true");
    EXPECT_TRUE(box->isMultiLineEnabled());

    box->setPlaceholderText(L"name");
    box->setMax(9);
    box->setNumericOnly(true);
    box->setNumericAllowDecimal(true);
    auto* saved = new QVGUIAttributes(toolkit.device.driver());
    box->serializeAttributes(saved);
    auto* loaded = static_cast<QVGUIEditBox*>(toolkit.environment->addGUIElement("customEditBox", parent));
    ASSERT_NE(loaded, nullptr);
    // connect takes a single class type from both the object and the method. Here `this` is the
    // test's own derived class, so it is cast to the fixture.
    loaded->value_changed.connect(static_cast<EditBoxTest*>(this), &EditBoxTest::OnChanged);
    log.clear();
    loaded->deserializeAttributes(saved);
    saved->drop();
    EXPECT_EQ(loaded->getMax(), 9u);
    EXPECT_TRUE(loaded->isMultiLineEnabled());
    EXPECT_TRUE(loaded->isOverrideColorEnabled());
    // Loading numeric mode keeps the digits only.
    EXPECT_EQ(stringw(loaded->getText()), L"123");
    // The whole loading reports once, with the filtered text, and not once for each attribute.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"changed", L"value 123"}));
}

TEST_F(EditBoxTest, DrawsPasswordCharactersAndAPulsingCaret)
{
    Build(L"abc");
    box->setPasswordBox(true, L'#');
    toolkit.environment->setFocus(box);
    box->draw();
    ASSERT_FALSE(font->drawn.empty());
    EXPECT_EQ(font->drawn[0].text, L"###");

    font->drawn.clear();
    box->setText(L"");
    box->setPlaceholderText(L"pw");
    box->draw();
    ASSERT_FALSE(font->drawn.empty());
    // The placeholder of a password box is masked as well, one character for one.
    EXPECT_EQ(font->drawn[0].text, L"##");

    // The caret fades from 0.9 to 0.1 between these two times.
    EXPECT_NEAR(QVGUIEditBox::caretAlpha(3000), 0.9f, 1e-4f);
    EXPECT_NEAR(QVGUIEditBox::caretAlpha(3500), 0.1f, 1e-4f);
}

TEST_F(EditBoxTest, DrawMarksItsWholeAndEveryStepOnceWhileProfiling)
{
    Build(L"abc");
    toolkit.environment->setFocus(box);
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    // Reset after switching on, so the counts below come from the one draw that follows.
    profiler::ResetAll();
    box->draw();
    const std::string prefix = "(RenderGui)->customEditBox->draw->1";
    EXPECT_EQ(profiler::GetTimer(prefix).starts, 1);
    for (int step = 0; step <= 8; ++step)
    {
        // The whole has the bare prefix as its name, and the nine steps add ".0" to ".8" to it.
        const profiler::Timer& timer = profiler::GetTimer(prefix + "." + std::to_string(step));
        // EXPECT does not leave the test on a failure, so the profiler is still put back at the
        // end.
        EXPECT_EQ(timer.starts, 1) << step;
        EXPECT_NE(timer.stopInstant, 0) << step << " is still open";
    }
    // The profiler's state is not part of the fixture, so it is switched off and paused again for
    // the tests that follow.
    profiler::ResetAll();
    profiler::SetEnabled(false);
    profiler::SetPaused(true);
}

TEST_F(EditBoxTest, AHandlerMayRemoveTheBox)
{
    struct Remover : sigslot::has_slots<>
    {
        IGUIElement* element = nullptr;
        // Takes the box out of its parent while the box is still in the middle of sending this
        // very signal.
        void OnValue(const stringw&) { element->remove(); }
    } remover;
    Build();
    remover.element = box;
    box->value_changed.connect(&remover, &Remover::OnValue);
    // One character only: the box may be gone afterwards, and a second would be sent through the
    // same pointer.
    Type(L"a");
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(EditBoxTest, ABoxDestroyedWithoutUnregisteringLeavesNoEntryBehind)
{
    Build();
    // The entries are filed under this name, so it is set before the signals are registered.
    box->setIdName("nameBox");
    box->registerSignals();
    BindingRegistry& registry = toolkit.environment->getBindingRegistry();
    // Shows that the entry was there; without that, the null answers below would prove nothing.
    ASSERT_EQ(registry.FindSignal({"nameBox", "value_entered"}), &box->valueEntered);
    // Closed with its window: destroyed without unregisterSignals.
    box->remove();
    // The signal is a member of the box, so an entry that outlived the box would point into freed
    // memory.
    EXPECT_EQ(registry.FindSignal({"nameBox", "value_entered"}), nullptr);
    EXPECT_EQ(registry.FindSignal({"nameBox", "value_changed"}), nullptr);
}

} // namespace
