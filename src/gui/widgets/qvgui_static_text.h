// A label: the element's text in the skin's font of its font type, optionally on a background and in a
// sunken border, aligned, word-wrapped, scrolled by its own vertical bar or moved sideways as a ticker.
// Lines are laid out lazily: only after the text, size, wrap mode or font changed.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>
#include <irrArray.h>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

class QVGUIEnvironment;
class QVGUIScrollBar;

class IQVGUIStaticText : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual void setOverrideColor(irr::video::SColor color) = 0;
    virtual const irr::video::SColor& getOverrideColor() const = 0;
    virtual void enableOverrideColor(bool on) = 0;
    virtual bool isOverrideColorEnabled() const = 0;
    virtual void setBackgroundColor(irr::video::SColor color) = 0;
    virtual void clearBackgroundColor() = 0;
    virtual void setDrawBackground(bool on) = 0;
    virtual void setDrawBorder(bool on) = 0;
    virtual void setTextAlignment(s32 horizontal, s32 vertical) = 0;
    virtual void setWordWrap(bool on) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    virtual s32 getTextHeight() = 0;
    virtual s32 getTextWidth() = 0;
    virtual u32 getLineCount() = 0;
    virtual irr::gui::IGUIFont* getActiveFont() const = 0;
    virtual void setAnimateText(bool on) = 0;
    virtual bool isAutoScroll() const = 0;
    virtual void setAutoScroll(bool on) = 0;
};

class QVGUIStaticText : public IQVGUIStaticText
{
public:
    static constexpr s32 kType = 116;

    QVGUIStaticText(const stringw& text, bool border, QVGUIEnvironment* environment, IGUIElement* parent,
                    s32 id, const irr::core::recti& rectangle, bool background);
    ~QVGUIStaticText() override;

    void setOverrideColor(irr::video::SColor color) override;
    const irr::video::SColor& getOverrideColor() const override { return OverrideColor; }
    void enableOverrideColor(bool on) override { OverrideColorEnabled = on; }
    bool isOverrideColorEnabled() const override { return OverrideColorEnabled; }
    void setBackgroundColor(irr::video::SColor color) override;
    void clearBackgroundColor() override { OverrideBgColorEnabled = false; }
    void setDrawBackground(bool on) override { Background = on; }
    void setDrawBorder(bool on) override { Border = on; }
    void setTextAlignment(s32 horizontal, s32 vertical) override;
    void setWordWrap(bool on) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    s32 getTextHeight() override;
    s32 getTextWidth() override;
    u32 getLineCount() override;
    irr::gui::IGUIFont* getActiveFont() const override;
    void setAnimateText(bool on) override { AnimateText = on; }
    bool isAutoScroll() const override { return AutoScroll; }
    void setAutoScroll(bool on) override { AutoScroll = on; }

    // A hexadecimal ARGB number ("ff102030", "0x..."); no digits give transparent black.
    void setBackgroundOverrideColor(const stringw& text);
    s32 getScrollPosition() const;
    void setScrollPosition(s32 position);

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    void setText(const wchar_t* text) override { setText(stringw(text)); }
    void setFont(s32 font) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    const irr::core::array<stringw>& getBrokenText() const { return BrokenText; }
    const irr::video::SColor& getBackgroundColor() const { return BgColor; }
    bool isBackgroundColorEnabled() const { return OverrideBgColorEnabled; }
    QVGUIScrollBar* getScrollBar() const { return ScrollBar; }
    // Whether the left button went down on the text since the flag was last cleared.
    bool getWasClicked() const { return WasClicked; }
    void clearWasClicked() { WasClicked = false; }

private:
    void updateTextLayout(bool force);
    void breakText(s32 width);
    s32 textHeightOf(u32 lines) const;
    irr::video::SColor textColor() const;
    void drawSingleLine(irr::gui::IGUIFont* font, irr::core::recti frame);
    void drawWrapped(irr::gui::IGUIFont* font, const irr::core::recti& frame, u32 firstLine, s32 pixelOffset);

    QVGUIEnvironment* Environment;
    bool Border;
    s32 HAlign = irr::gui::EGUIA_UPPERLEFT;
    s32 VAlign = irr::gui::EGUIA_UPPERLEFT;
    bool OverrideColorEnabled = false;
    bool OverrideBgColorEnabled = false;
    bool WordWrap = false;
    bool Background;
    bool AnimateText = false;
    s32 LineHeight = 0;
    s32 KerningHeight = 0;
    bool AutoScroll = false;
    irr::video::SColor OverrideColor{101, 255, 255, 255};
    irr::video::SColor BgColor{101, 210, 210, 210};
    irr::gui::IGUIFont* LastBreakFont = nullptr;
    QVGUIScrollBar* ScrollBar = nullptr;
    irr::core::array<stringw> BrokenText;
    s32 BreakWidth = 0;
    bool NeedsLayout = true;
    bool WasClicked = false;
};

} // namespace qvgui
