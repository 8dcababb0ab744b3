// A bar showing a fraction from 0 to 1: an empty image with the filled image cut to the fraction over it
// (from the left, or from the bottom when vertical), or without images the image skin's own progress bar;
// a bold caption and a second one after it, an icon margin, and a dynamic width that follows the caption
// and collapses to the margin on a button click. A left release over it is "button_clicked".
#pragma once

#include "gui/text/kept_text.h"
#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class QVGUIProgressBar : public QVGUIElement
{
public:
    static constexpr s32 kType = 137;
    static constexpr s32 kCaptionGap = 5;

    QVGUIProgressBar(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                     const irr::core::recti& rectangle);
    ~QVGUIProgressBar() override;

    void setEmptyImage(irr::video::ITexture* image, const irr::core::recti& source);
    // The whole texture; none changes nothing.
    void setEmptyImage(irr::video::ITexture* image);
    void setFilledImage(irr::video::ITexture* image, const irr::core::recti& source);
    void setFilledImage(irr::video::ITexture* image);

    f32 getProgress() const { return Progress; }
    void setProgress(f32 progress) { Progress = progress; }
    // What is drawn: the fraction kept to 0 ... 1, not-a-number as 0.
    f32 getShownProgress() const;
    bool isVertical() const { return Vertical; }
    void setVertical(bool on) { Vertical = on; }
    bool isDynamic() const { return Dynamic; }
    bool isCollapsed() const { return Collapsed; }
    s32 getIconWidth() const { return IconWidth; }
    irr::video::SColor getTextColor() const { return TextColor; }
    const stringw& getSecondaryText() const { return SecondaryText; }
    irr::video::ITexture* getEmptyImage() const { return EmptyImage; }
    const irr::core::recti& getEmptyImageRect() const { return EmptyImageRect; }
    const irr::core::recti& getFilledImageRect() const { return FilledImageRect; }
    // The part of the filled image drawn for the shown fraction, and where its upper-left corner goes.
    irr::core::recti filledSource(irr::core::position2di& destination) const;

    void setValue(const stringw& value) override;
    void setColor(const stringw& colors) override;
    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    sigslot::signal0 clicked;

private:
    void drawImages();
    void drawCaptions();
    // Moves the right edge to the left edge plus the width, and lays the parent out again.
    void resizeTo(s32 width);

    bool Vertical = false;
    f32 Progress = 1.f;
    irr::video::ITexture* EmptyImage = nullptr;
    irr::video::ITexture* FilledImage = nullptr;
    irr::core::recti EmptyImageRect;
    irr::core::recti FilledImageRect;
    irr::video::SColor TextColor;
    stringw SecondaryText;
    // The captions as last laid out: most frames draw the same ones.
    KeptText Caption;
    KeptText SecondaryCaption;
    bool Dynamic = false;
    bool Collapsed = false;
    s32 IconWidth = 0;
};

} // namespace qvgui
