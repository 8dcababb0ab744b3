// The environment's one hover-help pane: a title, an optional body and an optional picture beside the
// pointer or at a requested point, fading in to 0.85 alpha in 400 ms and out in 120 ms. It never takes
// mouse input. The environment creates it under its root on first use and drives it through
// IQVGUITooltip.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_input.h"

#include <cstdint>

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class QVGUIEnvironment;
class QVGUIStaticText;

class QVGUITooltip : public QVGUIElement, public IQVGUITooltip
{
public:
    static constexpr s32 kType = 143;
    static constexpr std::uint64_t kShowFadeMs = 400;
    static constexpr std::uint64_t kHideFadeMs = 120;
    static constexpr f32 kShownAlpha = 0.85f;
    // Texts wrap at this width.
    static constexpr s32 kTextWidth = 300;
    static constexpr s32 kMargin = 8;
    // How far beyond its half size the pane's centre lies from the point.
    static constexpr s32 kDistance = 20;
    // How far the pane keeps clear of the pointer.
    static constexpr s32 kPointerClearance = 5;

    QVGUITooltip(QVGUIEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUITooltip() override;

    using QVGUIElement::setText;
    void setText(const stringw& text) override;
    void setBodyText(const stringw& text);
    void setImage(irr::video::ITexture* image);
    // Lays out when the content changed, then chooses the pane's rectangle around the point: inside the
    // hint rectangle when one is given, else the first of eight places around the point that fits on the
    // screen, else with its lower-right corner on the point.
    void place(irr::core::position2di point, const irr::core::recti* hint, bool fromMouse, bool exact);
    void startFade(bool show) override;
    // A running fade reaches its end state on the next frame.
    void retimeFade();
    void updateFade();

    void draw() override;
    bool isPointInside(const irr::core::position2di& point) const override;

    // IQVGUITooltip, for the environment's input.
    irr::gui::IGUIElement* getElement() override { return this; }
    void setTooltipText(const stringw& text) override { setText(text); }
    void setTooltipBodyText(const stringw& text) override { setBodyText(text); }
    void setTooltipImage(irr::video::ITexture* image) override { setImage(image); }
    void place(const irr::core::position2di& position, const irr::core::recti& anchor, bool atMouse,
               bool flag) override
    {
        place(position, &anchor, atMouse, flag);
    }
    void endFade() override { retimeFade(); }
    void refreshOwnToolTip(const irr::core::position2di& position) override;

    QVGUIStaticText* getTitleLabel() const { return TitleLabel; }
    QVGUIStaticText* getBodyLabel() const { return BodyLabel; }
    const irr::core::recti& getImageFrameRect() const { return ImageFrameRect; }
    const irr::core::recti& getImageRect() const { return ImageRect; }
    s32 getContentWidth() const { return ContentWidth; }
    s32 getContentHeight() const { return ContentHeight; }
    bool isFading() const { return Fading; }

private:
    void layoutContent();
    void applyLayout();
    void layOutIfDirty();

    QVGUIEnvironment* Environment;
    QVGUIStaticText* TitleLabel = nullptr;
    QVGUIStaticText* BodyLabel = nullptr;
    stringw BodyText;
    irr::video::ITexture* Image = nullptr;
    irr::core::recti ImageFrameRect;
    irr::core::recti ImageRect;
    irr::core::recti TitleRect;
    irr::core::recti BodyRect;
    s32 ContentWidth = 0;
    s32 ContentHeight = 0;
    bool LayoutDirty = true;
    bool Fading = false;
    std::uint64_t FadeStart = 0;
    std::uint64_t FadeDuration = 0;
    f32 FadeStartAlpha = 0.f;
    bool FadeShowing = false;
};

} // namespace qvgui
