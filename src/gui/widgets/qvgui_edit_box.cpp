/*
 * Edits a text shown in a frame as one line, several lines, a masked password or a grouped number.
 * Keys and mouse move CursorPos and the two marks or change Text; an edit ends in finishChange,
 * which clears the marks, rebuilds the lines and reports the change. BrokenText and its start
 * positions are derived from Text, the font and the frame width, so they are rebuilt when one of
 * these changes. setTextRect leaves its result in the shared CurrentTextRect, which hit testing,
 * scrolling and drawing each overwrite, so it must be called again before the rectangle is read
 * for another line.
 */
#include "gui/widgets/qvgui_edit_box.h"

#include "core/number_text.h"
#include "core/profiler.h"
#include "core/process_values.h"
#include "core/utf8.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/profiled_step.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/text/line_breaker.h"
#include "gui/text/wide_text.h"

#include <IGUIFont.h>
#include <IOSOperator.h>
#include <IVideoDriver.h>

#include <cmath>
#include <limits>
#include <string>

namespace qvgui
{

namespace
{

constexpr s32 kCaretCursor = 5;
// Taken off the frame's width before lines are wrapped: a frame 200 wide wraps at 194.
constexpr s32 kBreakMargin = 6;
// The product skin's first colour after the engine's.
constexpr s32 kFocusedEditBoxColor = 21;
constexpr const char* kDrawMark = "(RenderGui)->customEditBox->draw->1";
// The draw's steps: scrolling, frame, font check, line setup, colours, lines, caret line, caret, end.
constexpr const char* kDrawStepMarks[] = {
    "(RenderGui)->customEditBox->draw->1.0", "(RenderGui)->customEditBox->draw->1.1",
    "(RenderGui)->customEditBox->draw->1.2", "(RenderGui)->customEditBox->draw->1.3",
    "(RenderGui)->customEditBox->draw->1.4", "(RenderGui)->customEditBox->draw->1.5",
    "(RenderGui)->customEditBox->draw->1.6", "(RenderGui)->customEditBox->draw->1.7",
    "(RenderGui)->customEditBox->draw->1.8"};

// Accepts the ten ASCII digits alone, so that regroup can subtract L'0' and get a value from 0 to
// 9.
bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Commas are decoration that regroup puts back, so the number is parsed without them: "1,234"
// becomes "1234".
stringw withoutCommas(const stringw& text)
{
    stringw stripped;
    for (u32 i = 0; i < text.size(); ++i)
        if (text[i] != L',')
            stripped += text[i];
    return stripped;
}

} // namespace

QVGUIEditBox::QVGUIEditBox(const stringw& text, bool border, bool noBackgroundFill,
                           QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const irr::core::recti& rectangle)
    : IQVGUIEditBox(kType, environment, parent, id, rectangle), Environment(environment), Border(border),
      NoBackgroundFill(noBackgroundFill), FrameRect(rectangle)
{
    Text = text;
    Cursor = kCaretCursor;
    setClipboard(environment->getOSOperator());
    setTabStop(true);
    setTabOrder(-1);
    irr::gui::IGUISkin* skin = environment->getSkin();
    // Keeps the text clear of the border. With a skin text distance of 2 each edge moves in by 3,
    // which makes the frame 6 narrower and 6 lower.
    if (Border && skin)
    {
        const s32 dx = skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_X) + 1;
        const s32 dy = skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_Y) + 1;
        FrameRect.UpperLeftCorner += irr::core::position2di(dx, dy);
        FrameRect.LowerRightCorner -= irr::core::position2di(dx, dy);
    }
    // Sets the colour's value without touching OverrideColorEnabled, so this alone does not
    // recolour the text.
    if (skin)
        OverrideColor = skin->getColor(irr::gui::EGDC_3D_SHADOW);
    // Must follow the frame setup above, because the wrap width is taken from FrameRect.
    breakText();
    // A box created with text reports it as a change from the empty string, so the parent can get
    // an event while the box is still being constructed.
    if (!Text.empty())
        notifyChange(L"");
}

QVGUIEditBox::~QVGUIEditBox()
{
    // Gives back the reference the box holds on the clipboard.
    if (Clipboard)
        Clipboard->drop();
    // The element's destructor forgets only its own signals: a box closed with its window, without
    // unregisterSignals, must not leave "value_entered" pointing at freed memory.
    getBindingRegistry().RemoveSignal({RegisteredName, "value_entered"}, &valueEntered);
}

void QVGUIEditBox::setClipboard(irr::IOSOperator* clipboard)
{
    replaceHeld(Clipboard, clipboard);
}

// --- settings ----------------------------------------------------------------------------------------

void QVGUIEditBox::setOverrideColor(irr::video::SColor color)
{
    OverrideColor = color;
    // Setting a colour also turns it on. To store one without using it, call
    // enableOverrideColor(false) afterwards, as the attribute loading does.
    OverrideColorEnabled = true;
}

void QVGUIEditBox::setTextAlignment(s32 horizontal, s32 vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
}

void QVGUIEditBox::setWordWrap(bool on)
{
    WordWrap = on;
    breakText();
}

// Switching the mode off changes the flag alone: the mask character and the single-line settings
// made when it was switched on stay as they are.
void QVGUIEditBox::setPasswordBox(bool on, wchar_t passwordChar)
{
    PasswordBox = on;
    if (!on)
        return;
    PasswordChar = passwordChar;
    setMultiLine(false);
    setWordWrap(false);
    // Comes last, because breakText, which setWordWrap runs, returns early outside line mode and
    // would leave the old lines standing.
    BrokenText.clear();
}

// A max of 0 means no limit. A longer text is cut at once without a change report: with a max of
// 4, "abcdef" becomes "abcd" and a caret at 6 is pulled back to 4.
void QVGUIEditBox::setMax(u32 max)
{
    MaxChars = max;
    if (MaxChars != 0 && Text.size() > MaxChars)
        Text = Text.subString(0, static_cast<s32>(MaxChars));
    CursorPos = irr::core::min_(CursorPos, static_cast<s32>(Text.size()));
}

// A position past the end is ignored, not clamped. A position equal to the text's size is valid
// and stands behind the last character.
void QVGUIEditBox::setCursorPos(u32 position)
{
    if (position <= Text.size())
        CursorPos = static_cast<s32>(position);
}

// Caret, marks and horizontal scroll refer to the old text and start again at 0. The report comes
// last, so a handler finds the new text and its lines in place.
void QVGUIEditBox::setText(const stringw& text)
{
    const stringw before = Text;
    Text = text;
    CursorPos = HScrollPos = MarkBegin = MarkEnd = 0;
    breakText();
    notifyChange(before);
}

// Takes the colour as hexadecimal text and ignores it while the override is off, so this can
// change an override colour but not switch one on.
void QVGUIEditBox::setColor(const stringw& color)
{
    if (OverrideColorEnabled)
        setOverrideColor(irr::video::SColor(readHexNumber(color)));
}

void QVGUIEditBox::setFont(s32 font)
{
    QVGUIElement::setFont(font);
    // Line breaks depend on glyph widths, so a new font needs new lines.
    breakText();
}

void QVGUIEditBox::makeFocus()
{
    Environment->setFocus(this);
}

void QVGUIEditBox::updateAbsolutePosition()
{
    // The base call computes AbsoluteRect, from which the frame and then the wrap width are taken,
    // so it has to come first.
    QVGUIElement::updateAbsolutePosition();
    FrameRect = AbsoluteRect;
    breakText();
}

// Looks the font up on each call, so a font exchanged in the skin is noticed. Returns null without
// a skin, and callers must test for that.
irr::gui::IGUIFont* QVGUIEditBox::activeFont() const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

// --- signals -----------------------------------------------------------------------------------------

void QVGUIEditBox::registerSignals()
{
    // The registry finds signals by the box's name, so a box without a name registers neither of
    // its own.
    if (!IdName.empty())
    {
        BindingRegistry& registry = getBindingRegistry();
        registry.AddSignal({IdName.c_str(), "value_changed"}, &value_changed);
        registry.AddSignal({IdName.c_str(), "value_entered"}, &valueEntered);
    }
    QVGUIElement::registerSignals();
}

void QVGUIEditBox::unregisterSignals()
{
    getBindingRegistry().RemoveSignal({IdName.c_str(), "value_entered"}, &valueEntered);
    QVGUIElement::unregisterSignals();
}

// Reports a change if the text really differs from the one before the edit: pasting "ab" over a
// selected "ab" stays silent. The parent hears first, then the signal, which carries the new text.
void QVGUIEditBox::notifyChange(const stringw& before)
{
    if (Text == before || SilentChanges)
        return;
    // A handler may remove the box.
    const HeldReference alive(this);
    notifyParent(irr::gui::EGET_EDITBOX_CHANGED);
    value_changed.emit(Text);
}

// Common end of an edit. The marks index the old text and go first; the lines are rebuilt before
// the report, so that a handler asking for line positions gets those of the new text.
void QVGUIEditBox::finishChange(const stringw& before)
{
    clearMarks();
    breakText();
    notifyChange(before);
}

void QVGUIEditBox::sendEnter()
{
    // The parent may remove the box while handling the enter event, and the signal below is a
    // member of the box.
    const HeldReference alive(this);
    notifyParent(irr::gui::EGET_EDITBOX_ENTER);
    valueEntered.emit();
}

// --- lines -------------------------------------------------------------------------------------------

// Works on a copy of the text: a CR LF pair counts as one break, and the stored text is left alone.
void QVGUIEditBox::breakText()
{
    // Outside line mode, or without a skin, the old lines stay as they are, so readers such as
    // setTextRect check linesMode() before they use BrokenText.
    if (!linesMode() || !Environment->getSkin())
        return;
    BrokenText.clear();
    BrokenTextPositions.clear();
    irr::gui::IGUIFont* font = activeFont();
    if (!font)
        return;
    // Lets draw notice that the font has changed since the lines were measured.
    LastBreakFont = font;

    // The breaker fills both arrays in step: entry i of the positions is the index in Text at
    // which line i starts. Caret and hit-test code relies on this pairing.
    LineBreaker breaker(font, FrameRect.getWidth() - kBreakMargin, WordWrap, BrokenText,
                        &BrokenTextPositions);
    const s32 size = static_cast<s32>(Text.size());
    for (s32 i = 0; i < size; ++i)
    {
        wchar_t c = Text[i];
        bool lineBreak = false;
        if (c == L'\r' || c == L'\n')
        {
            // The LF of a CR LF pair belongs to the CR's break; it starts no line of its own.
            if (c == L'\n' && i > 0 && Text[i - 1] == L'\r')
            {
                // In "a\r\nb" the CR at 1 ends its line and names 2 as the next start. The LF at 2
                // then moves that start to 3, where the "b" stands, so the line does not begin
                // with half a break.
                if (MultiLine)
                    breaker.startLineAt(i + 1);
                continue;
            }
            // In a box that wraps words but is not multi-line, a break character ends no line and
            // merely counts as a blank.
            lineBreak = MultiLine;
            c = L' ';
        }

        // The text's last character ends the last word: the word is placed, and the character follows it
        // as a blank (it is never wrapped on its own).
        if (c == L' ' || c == 0 || i == size - 1)
        {
            breaker.placeWord();
            breaker.addBlank(c);
            if (lineBreak)
                breaker.endLine(i + 1);
        }
        else
            breaker.addToWord(c, i);
    }
    // Line lengths are used as caret positions, so blanks at a line's end must be kept or the
    // caret could not stand behind them.
    breaker.finish(LineBreaker::TrailingBlanks::Kept);
}

// Computes where one line is drawn and leaves it in CurrentTextRect, in screen coordinates: first
// aligned within the frame, then moved by the scroll offsets, then shifted to the frame's corner.
// In line mode the line must be a valid index into BrokenText.
void QVGUIEditBox::setTextRect(s32 line)
{
    irr::gui::IGUIFont* font = activeFont();
    if (!font)
        return;
    irr::core::dimension2du size;
    u32 lineCount = 1;
    if (linesMode() && !BrokenText.empty())
    {
        lineCount = BrokenText.size();
        size = font->getDimension(BrokenText[static_cast<u32>(line)].c_str());
    }
    else
    {
        size = font->getDimension(Text.c_str());
        // The text is drawn vertically centred in its rectangle, so a single line gets the height
        // of the whole box.
        size.Height = static_cast<u32>(AbsoluteRect.getHeight());
    }
    const s32 width = static_cast<s32>(size.Width);
    const s32 height = static_cast<s32>(size.Height) + font->getKerningHeight();
    const s32 frameWidth = FrameRect.getWidth();
    const s32 frameHeight = FrameRect.getHeight();

    switch (HAlign)
    {
    case irr::gui::EGUIA_CENTER:
        // Both halves are rounded down, so an odd width loses a pixel: 41 in a frame of 100 spans
        // 30 to 70.
        CurrentTextRect.UpperLeftCorner.X = frameWidth / 2 - width / 2;
        CurrentTextRect.LowerRightCorner.X = frameWidth / 2 + width / 2;
        break;
    case irr::gui::EGUIA_LOWERRIGHT:
        CurrentTextRect.UpperLeftCorner.X = frameWidth - width;
        CurrentTextRect.LowerRightCorner.X = frameWidth;
        break;
    default:
        CurrentTextRect.UpperLeftCorner.X = 0;
        CurrentTextRect.LowerRightCorner.X = width;
    }
    const s32 lines = static_cast<s32>(lineCount);
    switch (VAlign)
    {
    case irr::gui::EGUIA_CENTER:
        CurrentTextRect.UpperLeftCorner.Y = frameHeight / 2 - (lines * height) / 2 + height * line;
        break;
    case irr::gui::EGUIA_LOWERRIGHT:
        CurrentTextRect.UpperLeftCorner.Y = frameHeight - lines * height + height * line;
        break;
    default:
        CurrentTextRect.UpperLeftCorner.Y = height * line;
    }
    CurrentTextRect.UpperLeftCorner.X -= HScrollPos;
    CurrentTextRect.LowerRightCorner.X -= HScrollPos;
    CurrentTextRect.UpperLeftCorner.Y -= VScrollPos;
    // Derived from the top edge after scrolling, so the vertical offset must not be subtracted
    // here again.
    CurrentTextRect.LowerRightCorner.Y = CurrentTextRect.UpperLeftCorner.Y + height;
    CurrentTextRect += FrameRect.UpperLeftCorner;
}

s32 QVGUIEditBox::getLineFromPos(s32 position) const
{
    if (!linesMode() || BrokenTextPositions.empty())
        return 0;
    u32 line = 0;
    while (line < BrokenTextPositions.size() && BrokenTextPositions[line] <= position)
        ++line;
    return static_cast<s32>(line) - 1 < 0 ? 0 : static_cast<s32>(line) - 1;
}

// Turns a screen point into an index in Text. As a side effect CurrentTextRect is left on the line
// that was hit, which the final measurement needs.
s32 QVGUIEditBox::getCursorPosAt(s32 x, s32 y)
{
    irr::gui::IGUIFont* font = activeFont();
    if (!font)
        return 0;
    // Shifts the point to the right, so a click close to a glyph's right edge puts the caret
    // behind that glyph.
    x += 3;
    const u32 lineCount = linesMode() && !BrokenText.empty() ? BrokenText.size() : 1;
    const stringw* text = nullptr;
    s32 start = 0;
    for (u32 i = 0; i < lineCount; ++i)
    {
        setTextRect(static_cast<s32>(i));
        // A point above the first line or below the last is pulled onto that line, so such a click
        // still finds a text position.
        if (i == 0 && y < CurrentTextRect.UpperLeftCorner.Y)
            y = CurrentTextRect.UpperLeftCorner.Y;
        if (i == lineCount - 1 && y > CurrentTextRect.LowerRightCorner.Y)
            y = CurrentTextRect.LowerRightCorner.Y;
        if (y >= CurrentTextRect.UpperLeftCorner.Y && y <= CurrentTextRect.LowerRightCorner.Y)
        {
            text = lineCount > 1 || linesMode() ? &BrokenText[i] : &Text;
            start = linesMode() ? BrokenTextPositions[i] : 0;
            break;
        }
    }
    if (!text)
        return -1;
    x = irr::core::max_(x, CurrentTextRect.UpperLeftCorner.X);
    stringw measured = *text;
    // Measures what is on screen: the mask character's width differs from those of the hidden
    // letters.
    if (PasswordBox)
        for (u32 i = 0; i < measured.size(); ++i)
            measured[i] = PasswordChar;
    const s32 index = font->getCharacterFromPos(measured.c_str(), x - CurrentTextRect.UpperLeftCorner.X);
    // The font answers -1 when the point lies to the right of the last glyph; the caret then goes
    // to the line's end.
    return start + (index == -1 ? static_cast<s32>(text->size()) : index);
}

// Lays out the lines one after another and grows a rectangle around them. It ignores the frame's
// size, so the result can be larger than the box, and it leaves CurrentTextRect on the last line
// measured.
irr::core::dimension2du QVGUIEditBox::getTextDimension()
{
    setTextRect(0);
    irr::core::recti spanned = CurrentTextRect;
    for (u32 i = 1; i < BrokenText.size(); ++i)
    {
        setTextRect(static_cast<s32>(i));
        spanned.addInternalPoint(CurrentTextRect.UpperLeftCorner);
        spanned.addInternalPoint(CurrentTextRect.LowerRightCorner);
    }
    return {static_cast<u32>(spanned.getWidth()), static_cast<u32>(spanned.getHeight())};
}

// --- numeric mode ------------------------------------------------------------------------------------

bool QVGUIEditBox::acceptsNumericChar(wchar_t c) const
{
    if (isDigit(c))
        return true;
    // A second point is not stopped here. regroup ends the fraction at the first character that is
    // no digit, so "1.2." becomes "1.2" again.
    if (c == L'.')
        return NumericAllowDecimal;
    // A minus may stand at the front and nowhere else. With a selection it is the selection's
    // start that counts, because the typed character will replace it.
    if (c == L'-')
        return NumericAllowNegative && (hasSelection() ? selectionStart() == 0 : CursorPos == 0);
    return false;
}

// Describes a caret by the digits in front of it, which stays meaningful while commas come and go:
// position 3 in "1,234" has two digits before it.
s32 QVGUIEditBox::digitsBefore(s32 position) const
{
    s32 digits = 0;
    for (s32 i = 0; i < position && i < static_cast<s32>(Text.size()); ++i)
        if (isDigit(Text[i]))
            ++digits;
    return digits;
}

// Rewrites Text as a number with thousands commas and places the caret by digit count. False means
// that the number does not fit into 64 bits; Text and CursorPos are then untouched and the caller
// must restore what it had before its edit.
bool QVGUIEditBox::regroup(s32 caretDigit)
{
    if (Text.empty())
        return true;
    const stringw number = withoutCommas(Text);
    if (number.empty())
        return true;

    // Blanks, a sign and the integer's digits; with decimals allowed, "." and the digits after it stay.
    u32 i = 0;
    while (i < number.size() && (number[i] == L' ' || number[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == L'-' || number[i] == L'+'))
        negative = number[i++] == L'-';
    unsigned long long magnitude = 0;
    // The negative range reaches one further than the positive one, so a minus sign raises the
    // limit by one.
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + (negative ? 1 : 0);
    for (; i < number.size() && isDigit(number[i]); ++i)
    {
        const unsigned digit = static_cast<unsigned>(number[i] - L'0');
        // Tested before multiplying, so the sum cannot overflow. With a limit of 127 and a
        // magnitude of 12, digit 8 gives (127 - 8) / 10 = 11 and is refused, while digit 7 gives
        // 12 and passes.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    stringw fraction;
    // The fraction is copied as text and not computed, so "1.50" keeps its zero and "12." keeps
    // its point while the user goes on typing.
    if (NumericAllowDecimal && i < number.size() && number[i] == L'.')
        for (fraction = L"."; ++i < number.size() && isDigit(number[i]);)
            fraction += number[i];

    // Negates in unsigned arithmetic, which wraps as defined. This also reaches the smallest long
    // long, whose magnitude has no positive signed counterpart.
    const long long value =
        negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    stringw grouped = widen(FormatThousands(value).c_str());
    // Zero has no sign as an integer, and without this line the minus would vanish while "-0.5" is
    // being typed.
    if (negative && magnitude == 0)
        grouped = L"-0";
    grouped += fraction;
    if (grouped != Text)
        Text = grouped;

    // Puts the caret in front of the digit numbered caretDigit, counted from 0, or at the end if
    // there are fewer digits. In "12,345" a caretDigit of 3 gives position 4.
    s32 digit = 0;
    CursorPos = static_cast<s32>(Text.size());
    for (u32 k = 0; k < Text.size(); ++k)
        if (isDigit(Text[k]) && digit++ == caretDigit)
        {
            CursorPos = static_cast<s32>(k);
            break;
        }
    return true;
}

// Deletes around the commas, regroups, and restores the old text if the result does not fit. It
// returns true on every path, so the key counts as used even when there was nothing to delete.
bool QVGUIEditBox::numericDelete(bool backward)
{
    const stringw before = Text;
    const s32 cursorBefore = CursorPos;
    // Counted before anything is erased. The digits in front of the caret or selection survive the
    // edit, so this count still finds the caret's place after regrouping.
    s32 digits = digitsBefore(hasSelection() ? selectionStart() : CursorPos);
    if (hasSelection())
    {
        eraseSelection();
        if (Text == before)
            return true;
    }
    else if (backward)
    {
        // Steps over commas to the character before them. In "1,234" with the caret at 2, the
        // comma at 1 is skipped and the "1" goes; regrouping then gives "234" with the caret at 0.
        s32 at = CursorPos - 1;
        while (at >= 0 && Text[at] == L',')
            --at;
        if (at < 0)
            return true;
        // Erasing a point or a sign leaves the number of digits before the caret as it was.
        if (isDigit(Text[at]) && digits > 0)
            --digits;
        Text.erase(at);
        CursorPos = at;
    }
    else
    {
        s32 at = CursorPos;
        while (at < static_cast<s32>(Text.size()) && Text[at] == L',')
            ++at;
        if (at >= static_cast<s32>(Text.size()))
            return true;
        Text.erase(at);
    }
    CursorPos = irr::core::min_(CursorPos, static_cast<s32>(Text.size()));
    // Deleting can make a number too large: without its point, a fraction joins the integer
    // digits. The deletion is then undone as a whole.
    if (!regroup(digits))
    {
        Text = before;
        CursorPos = cursorBefore;
        return true;
    }
    finishChange(before);
    return true;
}

// --- editing -----------------------------------------------------------------------------------------

void QVGUIEditBox::eraseSelection()
{
    const s32 start = selectionStart();
    const s32 end = selectionEnd();
    Text = Text.subString(0, start) + Text.subString(end, static_cast<s32>(Text.size()) - end);
    // The marks still describe the removed text at this point; they stay until the caller's
    // finishChange clears them.
    CursorPos = start;
}

// Builds the new text without storing it, so that paste can check its length first. Inserting "XY"
// into "hello" with 1 to 3 selected gives "hXYlo" and a caret of 3.
stringw QVGUIEditBox::withInserted(const stringw& inserted, s32& caret) const
{
    const s32 start = hasSelection() ? selectionStart() : CursorPos;
    const s32 end = hasSelection() ? selectionEnd() : CursorPos;
    // Start and end must be read before this write, because inputChar passes CursorPos itself as
    // the caret.
    caret = start + static_cast<s32>(inserted.size());
    return Text.subString(0, start) + inserted + Text.subString(end, static_cast<s32>(Text.size()) - end);
}

// The first mark may lie behind the second: moving with Shift keeps MarkBegin as the fixed end and
// moves MarkEnd in either direction.
void QVGUIEditBox::setTextMarks(s32 begin, s32 end)
{
    MarkBegin = begin;
    MarkEnd = end;
}

void QVGUIEditBox::inputChar(wchar_t c)
{
    // The key handler sends each key it has no case for to this method, and a key that produces no
    // character arrives as 0.
    if (!isEnabled() || c == 0)
        return;
    if (NumericOnly && !acceptsNumericChar(c))
        return;
    const stringw before = Text;
    const s32 cursorBefore = CursorPos;
    // A typed digit counts as standing before the caret, so the caret ends up behind it: a 5 typed
    // at the end of "1,234" gives 5 digits and the end of "12,345".
    const s32 digits =
        NumericOnly ? digitsBefore(hasSelection() ? selectionStart() : CursorPos) + (isDigit(c) ? 1 : 0) : 0;

    if (MaxChars == 0 || Text.size() < MaxChars)
        Text = withInserted(stringw(&c, 1), CursorPos);

    if (NumericOnly)
    {
        const stringw number = withoutCommas(Text);
        // A number may start as a bare sign or point. regroup would turn "-" into "-0" at once, so
        // these beginnings are left as typed.
        const bool partial = number.empty() || number == L"-" || number == L"." || number == L"-.";
        if (!partial && !regroup(digits))
        {
            // A number past the 64-bit range is refused whole.
            Text = before;
            CursorPos = cursorBefore;
            return;
        }
    }
    finishChange(before);
}

void QVGUIEditBox::copySelection()
{
    if (PasswordBox || !Clipboard || !hasSelection())
        return;
    const stringw selected = Text.subString(selectionStart(), selectionEnd() - selectionStart());
    // Text crosses the clipboard as UTF-8; paste converts it back the same way.
    Clipboard->copyToClipboard(WideToUtf8(std::wstring_view(selected.c_str(), selected.size())).c_str());
}

void QVGUIEditBox::paste()
{
    if (!isEnabled() || !Clipboard)
        return;
    const stringw before = Text;
    const c8* clipboardText = Clipboard->getTextFromClipboard();
    if (clipboardText)
    {
        stringw pasted = Utf8ToWide(clipboardText).c_str();
        // Keeps the digits of the pasted text and drops the rest, including sign, point and
        // commas: "-1,250.75" is inserted as "125075".
        if (NumericOnly)
        {
            stringw digits;
            for (u32 i = 0; i < pasted.size(); ++i)
                if (isDigit(pasted[i]))
                    digits += pasted[i];
            pasted = digits;
        }
        s32 caret = CursorPos;
        const stringw result = withInserted(pasted, caret);
        // A paste that would exceed the limit is refused whole, not cut to fit.
        if (MaxChars == 0 || result.size() <= MaxChars)
        {
            Text = result;
            CursorPos = caret;
        }
    }
    // Runs even when nothing was inserted: the selection is cleared in that case too, and an
    // unchanged text is not reported.
    finishChange(before);
}

// With a selection both keys remove just that. Without one, backspace takes the character before
// the caret and moves the caret back, while delete takes the one at the caret; at the text's edge
// nothing is erased.
void QVGUIEditBox::deleteAtCaret(bool backward)
{
    const stringw before = Text;
    if (hasSelection())
        eraseSelection();
    else if (backward && CursorPos > 0)
        Text.erase(--CursorPos);
    else if (!backward && CursorPos < static_cast<s32>(Text.size()))
        Text.erase(CursorPos);
    CursorPos = irr::core::clamp(CursorPos, 0, static_cast<s32>(Text.size()));
    finishChange(before);
}

void QVGUIEditBox::moveVertically(bool up, bool shift)
{
    // An existing selection keeps its end fixed when moving up and its start when moving down.
    const s32 anchor = hasSelection() ? (up ? selectionEnd() : selectionStart()) : CursorPos;
    const s32 line = getLineFromPos(CursorPos);
    const s32 target = up ? line - 1 : line + 1;
    if (target >= 0 && target < static_cast<s32>(BrokenText.size()))
    {
        const s32 column = CursorPos - BrokenTextPositions[line];
        const s32 start = BrokenTextPositions[target];
        const s32 length = static_cast<s32>(BrokenText[target].size());
        // On a shorter line the caret goes in front of its last character. From column 8 to a line
        // of 5 characters starting at 10 it lands on 14, as 15 may already be the start of the
        // following line.
        CursorPos = length < column ? start + length - 1 : start + column;
    }
    if (shift)
        setTextMarks(anchor, CursorPos);
    else
        clearMarks();
}

// Returns true for keys the box has used. Tab, Escape, paging and function keys return false and
// so stay available to others.
bool QVGUIEditBox::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    if (!key.PressedDown || !IsVisible)
        return false;
    const s32 length = static_cast<s32>(Text.size());

    // Control combinations are settled entirely in this block; an unknown one returns false and
    // does not reach inputChar as text.
    if (key.Control)
    {
        switch (key.Key)
        {
        case irr::KEY_KEY_A:
            setTextMarks(0, length);
            return true;
        case irr::KEY_KEY_C:
            copySelection();
            return true;
        case irr::KEY_KEY_X:
            copySelection();
            // A password box copies nothing, so cutting there would destroy the text without
            // leaving it on the clipboard.
            if (isEnabled() && !PasswordBox && hasSelection())
            {
                const stringw before = Text;
                eraseSelection();
                finishChange(before);
            }
            return true;
        case irr::KEY_KEY_V:
            paste();
            return true;
        case irr::KEY_HOME:
            // The marks are set before the caret moves, because its old position is the other end
            // of the selection.
            if (key.Shift)
                setTextMarks(0, CursorPos);
            else
                clearMarks();
            CursorPos = 0;
            return true;
        case irr::KEY_END:
            // The caret goes where the selection ends: the end of the text.
            if (key.Shift)
                setTextMarks(CursorPos, length);
            else
                clearMarks();
            CursorPos = length;
            return true;
        default:
            return false;
        }
    }

    switch (key.Key)
    {
    case irr::KEY_END:
    case irr::KEY_HOME:
    {
        s32 target = key.Key == irr::KEY_END ? length : 0;
        if (linesMode() && !BrokenText.empty())
        {
            const s32 line = getLineFromPos(CursorPos);
            target = BrokenTextPositions[line];
            if (key.Key == irr::KEY_END)
            {
                target += static_cast<s32>(BrokenText[line].size());
                // A line counts its break as a character, so its end lies behind the break, on the
                // next line. In "ab\ncd" the first line gives 3; Text[2] is the break, and the
                // caret goes to 2.
                if (target > 0 && target <= length &&
                    (Text[target - 1] == L'\r' || Text[target - 1] == L'\n'))
                    --target;
            }
        }
        // An existing selection keeps its MarkBegin as the fixed end; a new one starts at the old
        // caret.
        if (key.Shift)
            setTextMarks(hasSelection() ? MarkBegin : CursorPos, target);
        else
            clearMarks();
        CursorPos = target;
        return true;
    }
    case irr::KEY_RETURN:
        // In a multi-line box Return is text, so the enter event and signal are not sent from
        // here.
        if (MultiLine)
            inputChar(L'\n');
        else
            sendEnter();
        return true;
    case irr::KEY_LEFT:
        // With Shift held at the start of the text neither branch runs, so the selection stays as
        // it is.
        if (key.Shift && CursorPos > 0)
            setTextMarks(hasSelection() ? MarkBegin : CursorPos, CursorPos - 1);
        else if (!key.Shift)
            clearMarks();
        if (CursorPos > 0)
            --CursorPos;
        return true;
    case irr::KEY_RIGHT:
        if (key.Shift && CursorPos < length)
            setTextMarks(hasSelection() ? MarkBegin : CursorPos, CursorPos + 1);
        else if (!key.Shift)
            clearMarks();
        if (CursorPos < length)
            ++CursorPos;
        return true;
    case irr::KEY_UP:
    case irr::KEY_DOWN:
        // With a single line there is nowhere to go, so the key is left to others. Wrapped text
        // counts as several lines once it has really been broken.
        if (!MultiLine && !(WordWrap && BrokenText.size() > 1))
            return false;
        moveVertically(key.Key == irr::KEY_UP, key.Shift);
        return true;
    case irr::KEY_BACK:
    case irr::KEY_DELETE:
        // A disabled or empty box changes nothing but still uses up the key.
        if (isEnabled() && !Text.empty())
        {
            if (NumericOnly)
                return numericDelete(key.Key == irr::KEY_BACK);
            deleteAtCaret(key.Key == irr::KEY_BACK);
        }
        return true;
    case irr::KEY_TAB:
    case irr::KEY_SHIFT:
    case irr::KEY_LSHIFT:
    case irr::KEY_RSHIFT:
    case irr::KEY_ESCAPE:
    case irr::KEY_PRIOR:
    case irr::KEY_NEXT:
        return false;
    default:
        if (key.Key >= irr::KEY_F1 && key.Key <= irr::KEY_F24)
            return false;
        inputChar(key.Char);
        return true;
    }
}

// MouseMarking ties the events together: a press sets it, moves drag MarkEnd while it is set, and
// a release with the focus ends it and frees the mouse.
bool QVGUIEditBox::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    const bool focused = Environment->hasFocus(this);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_LEFT_UP:
        if (focused)
        {
            CursorPos = getCursorPosAt(mouse.X, mouse.Y);
            if (MouseMarking)
            {
                MarkEnd = CursorPos;
                MouseMarking = false;
                Environment->releaseMouse(this);
            }
        }
        return true;
    case irr::EMIE_MOUSE_MOVED:
        if (!MouseMarking)
            return false;
        CursorPos = MarkEnd = getCursorPosAt(mouse.X, mouse.Y);
        return true;
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        // A press that arrives before the box has the focus sets both marks to the caret. This
        // selection is empty, and a drag can widen it.
        if (!focused)
        {
            MouseMarking = true;
            CursorPos = getCursorPosAt(mouse.X, mouse.Y);
            setTextMarks(CursorPos, CursorPos);
            return true;
        }
        else
        {
            irr::core::position2di point(mouse.X, mouse.Y);
            // The point is first pulled into the visible rectangle, so a press beyond an edge
            // counts as one on that edge.
            point.X = irr::core::clamp(point.X, AbsoluteClippingRect.UpperLeftCorner.X,
                                       AbsoluteClippingRect.LowerRightCorner.X);
            point.Y = irr::core::clamp(point.Y, AbsoluteClippingRect.UpperLeftCorner.Y,
                                       AbsoluteClippingRect.LowerRightCorner.Y);
            CursorPos = getCursorPosAt(point.X, point.Y);
            // If marking is still on, MarkBegin stays where it was and the press extends the
            // selection instead of starting a new one.
            if (!MouseMarking)
            {
                MarkBegin = CursorPos;
                MouseMarking = true;
                Environment->captureMouse(this);
            }
            MarkEnd = CursorPos;
            return false;
        }
    default:
        return false;
    }
}

bool QVGUIEditBox::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

bool QVGUIEditBox::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    // A release is handled only while the box has the focus, so a drag must be ended here when the
    // focus goes. Focus events of other elements pass through untouched.
    if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && gui.Caller == this)
    {
        MouseMarking = false;
        clearMarks();
    }
    return false;
}

// --- drawing -----------------------------------------------------------------------------------------

f32 QVGUIEditBox::caretAlpha(long long clockMs)
{
    // One blink lasts 1000 ms, as the factor is 2 pi / 1000: alpha is 0.9 at 0 ms and 0.1 at 500
    // ms. The remainder is taken in integers first, since a large clock value would lose its
    // milliseconds in a float.
    return 0.5f + 0.4f * std::cos(0.006283184f * static_cast<f32>(clockMs % 1000));
}

// Chooses offsets that bring the caret into the frame, and returns to 0 in a direction where the
// caret fits without scrolling.
void QVGUIEditBox::calculateScrollPos()
{
    if (!AutoScroll)
        return;
    const s32 caretLine = getLineFromPos(CursorPos);
    setTextRect(caretLine);
    irr::gui::IGUIFont* font = activeFont();
    if (!WordWrap && font)
    {
        const bool ownLine = MultiLine && !BrokenText.empty();
        const stringw& line = ownLine ? BrokenText[static_cast<u32>(caretLine)] : Text;
        const s32 lineStart = ownLine ? BrokenTextPositions[static_cast<u32>(caretLine)] : 0;
        const s32 upToCaret = irr::core::clamp(CursorPos - lineStart, 0, static_cast<s32>(line.size()));
        // setTextRect has already subtracted the scroll offset. Adding it back gives the caret's
        // place without scrolling, so the new offset replaces the old one instead of piling up on
        // it.
        const s32 start =
            CurrentTextRect.UpperLeftCorner.X + HScrollPos + textWidth(font, line.subString(0, upToCaret));
        const s32 end = start + 1;
        if (FrameRect.LowerRightCorner.X < end)
            HScrollPos = end - FrameRect.LowerRightCorner.X;
        else if (FrameRect.UpperLeftCorner.X > start)
            HScrollPos = start - FrameRect.UpperLeftCorner.X;
        else
            HScrollPos = 0;
    }
    // Works on unscrolled edges too. With an offset of 10, an unscrolled line bottom of 130 stands
    // in CurrentTextRect as 120; for a frame bottom of 100 the offset becomes 10 + 20 = 30.
    if (FrameRect.LowerRightCorner.Y < CurrentTextRect.LowerRightCorner.Y + VScrollPos)
        VScrollPos += CurrentTextRect.LowerRightCorner.Y - FrameRect.LowerRightCorner.Y;
    else if (FrameRect.UpperLeftCorner.Y > CurrentTextRect.UpperLeftCorner.Y + VScrollPos)
        VScrollPos = CurrentTextRect.UpperLeftCorner.Y - FrameRect.UpperLeftCorner.Y + VScrollPos;
    else
        VScrollPos = 0;
}

void QVGUIEditBox::draw()
{
    if (!IsVisible)
        return;
    ProfiledStep whole(profiler::IsEnabled() ? kDrawMark : nullptr);
    ProfiledSteps steps;

    steps.next(kDrawStepMarks[0]);
    const bool focused = Environment->hasFocus(this);
    irr::gui::IGUISkin* skin = Environment->getSkinOfType(kImageSkinType);
    // Comes before any line is placed, because setTextRect builds the scroll offsets into its
    // rectangles.
    calculateScrollPos();

    steps.next(kDrawStepMarks[1]);
    FrameRect = AbsoluteRect;
    if (skin && Border)
    {
        const auto frameColor =
            focused ? static_cast<irr::gui::EGUI_DEFAULT_COLOR>(kFocusedEditBoxColor) : irr::gui::EGDC_WINDOW;
        // The toolkit's skin takes the tint as an extra argument; the engine's interface has none,
        // so a plain skin draws the pane untinted.
        if (auto* toolkitSkin = Environment->getToolkitSkinOfType(kImageSkinType))
            toolkitSkin->draw3DSunkenPane(this, skin->getColor(frameColor), true, !NoBackgroundFill,
                                          FrameRect, &AbsoluteClippingRect, Tint);
        else
            skin->draw3DSunkenPane(this, skin->getColor(frameColor), true, !NoBackgroundFill, FrameRect,
                                   &AbsoluteClippingRect);
        // The pane covers the whole box. The frame shrinks to the text area after it is drawn, and
        // the clip rectangle below is taken from that smaller frame.
        const s32 dx = skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_X) + 1;
        const s32 dy = skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_Y) + 1;
        FrameRect.UpperLeftCorner += irr::core::position2di(dx, dy);
        FrameRect.LowerRightCorner -= irr::core::position2di(dx, dy);
    }
    irr::core::recti localClip = FrameRect;
    localClip.clipAgainst(AbsoluteClippingRect);

    steps.next(kDrawStepMarks[2]);
    irr::gui::IGUIFont* font = activeFont();
    if (!skin || !font)
        return;
    // Lines measured with another font would wrap in the wrong places.
    if (font != LastBreakFont)
        breakText();

    steps.next(kDrawStepMarks[3]);
    const bool ml = linesMode() && !PasswordBox && !BrokenText.empty();
    const s32 lo = selectionStart();
    const s32 hi = selectionEnd();
    const s32 firstSelected = ml ? getLineFromPos(lo) : 0;
    // Counts the first and last selected line alike, hence the plus one: a selection within one
    // line gives 1.
    const s32 selectedCount = ml ? getLineFromPos(hi) - firstSelected + 1 : 1;
    const s32 lineCount = ml ? static_cast<s32>(BrokenText.size()) : 1;
    const bool placeholder = Text.empty() && !PlaceholderText.empty();
    const bool savedOverride = OverrideColorEnabled;
    const irr::video::SColor savedColor = OverrideColor;
    const irr::core::recti savedRect = CurrentTextRect;

    stringw drawnLine;
    s32 drawnStart = 0;
    if (!Text.empty() || placeholder)
    {
        steps.next(kDrawStepMarks[4]);
        // The grey of a disabled box is lent to the override colour for the length of the loop,
        // unless the box has an override colour of its own. The saved values are put back
        // afterwards.
        if (!isEnabled() && !OverrideColorEnabled)
        {
            OverrideColorEnabled = true;
            OverrideColor = skin->getColor(irr::gui::EGDC_GRAY_TEXT);
        }
        steps.next(kDrawStepMarks[5]);
        const stringw& source = placeholder ? PlaceholderText : Text;
        for (s32 i = 0; i < lineCount; ++i)
        {
            setTextRect(i);
            if (PasswordBox)
            {
                drawnLine = stringw();
                // One mask character for each character of the text, so caret and selection
                // indices fit the masked line unchanged.
                for (u32 k = 0; k < source.size(); ++k)
                    drawnLine += PasswordChar;
                drawnStart = 0;
            }
            else if (ml)
            {
                drawnLine = BrokenText[static_cast<u32>(i)];
                drawnStart = BrokenTextPositions[static_cast<u32>(i)];
            }
            else
            {
                drawnLine = source;
                drawnStart = 0;
            }

            // A placeholder is no text of the box: it has its own colour choice and skips the
            // selection code below.
            if (placeholder)
            {
                const irr::video::SColor color =
                    OverrideColorEnabled ? OverrideColor : skin->getColor(irr::gui::EGDC_GRAY_TEXT);
                font->draw(drawnLine, CurrentTextRect, applyTint(color, Tint), false, true, &localClip);
                CurrentTextRect = savedRect;
                continue;
            }
            const irr::video::SColor color =
                OverrideColorEnabled ? OverrideColor : skin->getColor(irr::gui::EGDC_BUTTON_TEXT);
            font->draw(drawnLine, CurrentTextRect, applyTint(color, Tint), false, true, &localClip);

            // The line has been drawn in full already. Its selected part now gets a highlight and
            // is drawn once more on top in the selection's text colour.
            if (focused && lo != hi && i >= firstSelected && i < firstSelected + selectedCount)
            {
                s32 from = 0;
                s32 to = static_cast<s32>(drawnLine.size());
                // The first and last selected lines are cut, those in between are taken whole. A
                // selection from 3 to 12 over lines starting at 0 and 8 covers the first from 3 to
                // its end and the second from 0 to 4.
                if (i == firstSelected)
                    from = irr::core::clamp(lo - drawnStart, 0, to);
                if (i == firstSelected + selectedCount - 1)
                    to = irr::core::clamp(hi - drawnStart, from, to);
                const s32 left = CurrentTextRect.UpperLeftCorner.X;
                irr::core::recti selection = CurrentTextRect;
                selection.UpperLeftCorner.X = left + textWidth(font, drawnLine.subString(0, from));
                selection.LowerRightCorner.X = left + textWidth(font, drawnLine.subString(0, to));
                if (auto* toolkitSkin = dynamic_cast<IQVGUISkin*>(skin))
                    toolkitSkin->draw2DRectangle(this,
                                                 applyTint(skin->getColor(irr::gui::EGDC_HIGH_LIGHT), Tint),
                                                 selection, &localClip);
                if (to > from)
                {
                    const irr::video::SColor selectedColor =
                        OverrideColorEnabled ? OverrideColor : skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT);
                    font->draw(drawnLine.subString(from, to - from), selection,
                               applyTint(selectedColor, Tint), false, true, &localClip);
                }
            }
        }
        OverrideColorEnabled = savedOverride;
        OverrideColor = savedColor;
    }

    if (focused)
    {
        steps.next(kDrawStepMarks[6]);
        s32 caretLine = 0;
        if (ml)
        {
            // The loop leaves its last line in drawnLine, so the caret's own line has to be
            // fetched again.
            caretLine = getLineFromPos(CursorPos);
            drawnLine = BrokenText[static_cast<u32>(caretLine)];
            drawnStart = BrokenTextPositions[static_cast<u32>(caretLine)];
        }
        else if (drawnLine.empty() && !PasswordBox)
            drawnLine = Text;
        const s32 upToCaret = irr::core::clamp(CursorPos - drawnStart, 0, static_cast<s32>(drawnLine.size()));
        const s32 x = textWidth(font, drawnLine.subString(0, upToCaret));
        steps.next(kDrawStepMarks[7]);
        setTextRect(caretLine);
        const s32 h = static_cast<s32>(font->getDimension(L"M").Height);
        // Makes the caret as tall as an "M" and centres it on the line. For a line from 0 to 20
        // and a height of 16, e is -2 and the caret runs from 2 to 18.
        const s32 e = (CurrentTextRect.UpperLeftCorner.Y + h - CurrentTextRect.LowerRightCorner.Y) / 2;
        const irr::core::recti caret(
            CurrentTextRect.UpperLeftCorner.X + x, CurrentTextRect.UpperLeftCorner.Y - e,
            CurrentTextRect.UpperLeftCorner.X + x + 1, CurrentTextRect.LowerRightCorner.Y + e);
        const auto alpha = static_cast<u32>(caretAlpha(GameClock) * 255.f);
        if (irr::video::IVideoDriver* driver = Environment->getVideoDriver())
            driver->draw2DRectangle(irr::video::SColor(alpha, 255, 255, 255), caret, &localClip);
    }
    steps.next(kDrawStepMarks[8]);
}

// --- layout attributes -------------------------------------------------------------------------------

void QVGUIEditBox::serializeAttributes(irr::io::IAttributes* out,
                                       irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addColor("OverrideColor", OverrideColor);
    out->addInt("MaxChars", static_cast<s32>(MaxChars));
    out->addBool("WordWrap", WordWrap);
    out->addBool("MultiLine", MultiLine);
    out->addBool("AutoScroll", AutoScroll);
    out->addBool("PasswordBox", PasswordBox);
    // Written as a string of one character. Loading takes the first character back and falls back
    // to "*" when the string is empty.
    out->addString("PasswordChar", stringw(&PasswordChar, 1).c_str());
    out->addEnum("HTextAlign", HAlign, irr::gui::GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, irr::gui::GUIAlignmentNames);
    out->addString("PlaceholderText", PlaceholderText.c_str());
    out->addBool("NumericOnly", NumericOnly);
    out->addBool("NumericAllowNegative", NumericAllowNegative);
    out->addBool("NumericAllowDecimal", NumericAllowDecimal);
}

void QVGUIEditBox::deserializeAttributes(irr::io::IAttributes* in,
                                         irr::io::SAttributeReadWriteOptions* options)
{
    // The caption arrives through setText; loading it is no change by the user.
    SilentChanges = true;
    QVGUIElement::deserializeAttributes(in, options);
    SilentChanges = false;
    // setOverrideColor turns the override on, so the stored switch has to be applied after it.
    setOverrideColor(in->getAttributeAsColor("OverrideColor"));
    enableOverrideColor(in->getAttributeAsBool("OverrideColorEnabled"));
    // The base class has already loaded the caption, so one that is too long is cut here.
    setMax(static_cast<u32>(in->getAttributeAsInt("MaxChars")));
    setWordWrap(in->getAttributeAsBool("WordWrap"));
    setMultiLine(in->getAttributeAsBool("MultiLine"));
    setAutoScroll(in->getAttributeAsBool("AutoScroll"));
    const stringw passwordChar = in->getAttributeAsStringW("PasswordChar");
    // Follows the wrap and multi-line settings, because password mode switches both off and would
    // otherwise be overruled by them.
    setPasswordBox(in->getAttributeAsBool("PasswordBox"), passwordChar.empty() ? L'*' : passwordChar[0]);
    const s32 vertical = in->getAttributeAsEnumeration("VTextAlign", irr::gui::GUIAlignmentNames);
    setTextAlignment(in->getAttributeAsEnumeration("HTextAlign", irr::gui::GUIAlignmentNames), vertical);
    setPlaceholderText(in->getAttributeAsStringW("PlaceholderText"));
    NumericOnly = in->getAttributeAsBool("NumericOnly");
    NumericAllowNegative = in->getAttributeAsBool("NumericAllowNegative");
    NumericAllowDecimal = in->getAttributeAsBool("NumericAllowDecimal");

    if (!NumericOnly)
        return;
    // Digits only; with decimals allowed the first "." stays too.
    const stringw before = Text;
    // A loaded "1,234.5" becomes "1234.5" with decimals allowed and "12345" without.
    stringw kept;
    bool point = false;
    for (u32 i = 0; i < Text.size(); ++i)
        if (isDigit(Text[i]) || (NumericAllowDecimal && Text[i] == L'.' && !point))
        {
            point = point || Text[i] == L'.';
            kept += Text[i];
        }
    if (kept == before)
        return;
    Text = kept;
    // The old caret position belonged to the unfiltered text. Unlike the loading above, this
    // correction is reported, since SilentChanges is off again.
    CursorPos = static_cast<s32>(Text.size());
    notifyChange(before);
    breakText();
}

} // namespace qvgui
