// The toolkit's text-entry field: one line or several, with caret, mouse and keyboard selection, the
// clipboard (UTF-8), a length limit, password and placeholder display, and a numeric mode that keeps the
// number grouped with commas. User changes reach the parent as EGET_EDITBOX_CHANGED, then "value_changed";
// Return in a one-line box sends EGET_EDITBOX_ENTER, then "value_entered".
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>
#include <irrArray.h>

namespace irr
{
class IOSOperator;
}
namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

class QVGUIEnvironment;

class IQVGUIEditBox : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual void setOverrideColor(irr::video::SColor color) = 0;
    virtual void enableOverrideColor(bool on) = 0;
    virtual void setDrawBorder(bool on) = 0;
    virtual void setTextAlignment(s32 horizontal, s32 vertical) = 0;
    virtual void setWordWrap(bool on) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    virtual void setMultiLine(bool on) = 0;
    virtual bool isMultiLineEnabled() const = 0;
    virtual void setAutoScroll(bool on) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    virtual void setPlaceholderText(const stringw& text) = 0;
    virtual void setPasswordBox(bool on, wchar_t passwordChar = L'*') = 0;
    virtual bool isPasswordBox() const = 0;
    virtual irr::core::dimension2du getTextDimension() = 0;
    virtual void setMax(u32 max) = 0;
    virtual u32 getMax() const = 0;
    virtual void setCursorPos(u32 position) = 0;

    sigslot::signal0 valueEntered;
};

class QVGUIEditBox : public IQVGUIEditBox
{
public:
    static constexpr s32 kType = 105;

    QVGUIEditBox(const stringw& text, bool border, bool noBackgroundFill, QVGUIEnvironment* environment,
                 IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUIEditBox() override;

    void setOverrideColor(irr::video::SColor color) override;
    void enableOverrideColor(bool on) override { OverrideColorEnabled = on; }
    void setDrawBorder(bool on) override { Border = on; }
    void setTextAlignment(s32 horizontal, s32 vertical) override;
    void setWordWrap(bool on) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    void setMultiLine(bool on) override { MultiLine = on; }
    bool isMultiLineEnabled() const override { return MultiLine; }
    void setAutoScroll(bool on) override { AutoScroll = on; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    void setPlaceholderText(const stringw& text) override { PlaceholderText = text; }
    void setPasswordBox(bool on, wchar_t passwordChar = L'*') override;
    bool isPasswordBox() const override { return PasswordBox; }
    irr::core::dimension2du getTextDimension() override;
    void setMax(u32 max) override;
    u32 getMax() const override { return MaxChars; }
    void setCursorPos(u32 position) override;

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void makeFocus() override;
    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    void setText(const wchar_t* text) override { setText(stringw(text)); }
    void setColor(const stringw& color) override;
    void setMultiline(const stringw& multiline) override { setMultiLine(multiline == L"true"); }
    void setFont(s32 font) override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    void setNumericOnly(bool on) { NumericOnly = on; }
    void setNumericAllowNegative(bool on) { NumericAllowNegative = on; }
    void setNumericAllowDecimal(bool on) { NumericAllowDecimal = on; }
    s32 getCursorPos() const { return CursorPos; }
    s32 getMarkBegin() const { return MarkBegin; }
    s32 getMarkEnd() const { return MarkEnd; }
    const irr::video::SColor& getOverrideColor() const { return OverrideColor; }
    bool isOverrideColorEnabled() const { return OverrideColorEnabled; }
    const irr::core::array<stringw>& getBrokenText() const { return BrokenText; }
    // The clipboard service; the environment's OS operator unless replaced. Null: no clipboard.
    void setClipboard(irr::IOSOperator* clipboard);
    // The caret's alpha at a game-clock time: it pulses once a second between 0.1 and 0.9.
    static f32 caretAlpha(long long clockMs);

private:
    irr::gui::IGUIFont* activeFont() const;
    bool linesMode() const { return WordWrap || MultiLine; }
    bool hasSelection() const { return MarkBegin != MarkEnd; }
    s32 selectionStart() const { return irr::core::min_(MarkBegin, MarkEnd); }
    s32 selectionEnd() const { return irr::core::max_(MarkBegin, MarkEnd); }
    void clearMarks() { MarkBegin = MarkEnd = 0; }
    // Removes the selected characters and puts the caret where they began.
    void eraseSelection();
    // The text with the selection (or nothing, at the caret) replaced; caret gets the position after it.
    stringw withInserted(const stringw& inserted, s32& caret) const;
    void setTextMarks(s32 begin, s32 end);

    void breakText();
    void setTextRect(s32 line);
    s32 getLineFromPos(s32 position) const;
    s32 getCursorPosAt(s32 x, s32 y);
    void calculateScrollPos();

    // The parent's event and "value_changed", when the text differs from the one before the edit.
    void notifyChange(const stringw& before);
    // Marks cleared, then the notification and the lines.
    void finishChange(const stringw& before);
    void sendEnter();

    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    void inputChar(wchar_t c);
    void copySelection();
    void paste();
    // Backspace or Delete: the selection, else the character before or at the caret.
    void deleteAtCaret(bool backward);
    void moveVertically(bool up, bool shift);
    bool numericDelete(bool backward);

    bool acceptsNumericChar(wchar_t c) const;
    s32 digitsBefore(s32 position) const;
    // Regroups the number with commas and puts the caret before digit number caretDigit; false when the
    // integer part does not fit in 64 bits (the caller puts the old text back).
    bool regroup(s32 caretDigit);

    QVGUIEnvironment* Environment;
    bool NumericOnly = false;
    bool NumericAllowNegative = false;
    bool NumericAllowDecimal = false;
    bool MouseMarking = false;
    bool Border;
    bool NoBackgroundFill;
    bool OverrideColorEnabled = false;
    s32 MarkBegin = 0;
    s32 MarkEnd = 0;
    irr::video::SColor OverrideColor{101, 255, 255, 255};
    irr::gui::IGUIFont* LastBreakFont = nullptr;
    irr::IOSOperator* Clipboard = nullptr;
    s32 CursorPos = 0;
    s32 HScrollPos = 0;
    s32 VScrollPos = 0;
    u32 MaxChars = 0;
    bool WordWrap = false;
    bool MultiLine = false;
    bool AutoScroll = true;
    bool PasswordBox = false;
    wchar_t PasswordChar = L'*';
    s32 HAlign = irr::gui::EGUIA_UPPERLEFT;
    s32 VAlign = irr::gui::EGUIA_CENTER;
    irr::core::array<stringw> BrokenText;
    irr::core::array<s32> BrokenTextPositions;
    irr::core::recti CurrentTextRect{0, 0, 1, 1};
    irr::core::recti FrameRect;
    stringw PlaceholderText;
    bool SilentChanges = false;
};

} // namespace qvgui
