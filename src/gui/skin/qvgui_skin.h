// The toolkit's skins: the engine's skin interface plus a tinted form of every draw operation, so a widget
// can fade or colour what the skin draws for it.
#pragma once

#include <IGUISkin.h>

namespace qvgui
{

// Skin type numbers beyond the engine's own.
constexpr irr::s32 kQuorvaneSkinType = 4;
constexpr irr::s32 kImageSkinType = 5;

// Icon numbers of the product's skins beyond the engine's 23: the arrows (their pressed forms follow
// four places later).
constexpr irr::s32 kIconCursorUp = 25;
constexpr irr::s32 kIconCursorDown = 26;
constexpr irr::s32 kIconCursorLeft = 27;
constexpr irr::s32 kIconCursorRight = 28;

class IQVGUISkin : public irr::gui::IGUISkin
{
public:
    // The engine's forms draw untinted.
    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                  const irr::core::recti* clip = nullptr) override;
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                 const irr::core::recti* clip = nullptr) override;
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor background, bool flat,
                          bool fillBackground, const irr::core::recti& rect,
                          const irr::core::recti* clip = nullptr) override;
    // The client-area output is not written.
    irr::core::recti draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                            irr::video::SColor titleBarColor, const irr::core::recti& rect,
                                            const irr::core::recti* clip = nullptr,
                                            irr::core::recti* checkClientArea = nullptr) override;
    void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                        const irr::core::recti* clip = nullptr) override;
    void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                       const irr::core::recti* clip = nullptr) override;
    void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::recti& rect,
                         const irr::core::recti* clip = nullptr,
                         irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
    void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                       const irr::core::recti& rect, const irr::core::recti* clip = nullptr,
                       irr::s32 tabHeight = -1,
                       irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32 startTime = 0, irr::u32 currentTime = 0,
                  bool loop = false, const irr::core::recti* clip = nullptr) override;
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::recti& rect, const irr::core::recti* clip = nullptr) override;

    // The tinted forms.

    virtual void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                          const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    virtual void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                         const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    virtual void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor background, bool flat,
                                  bool fillBackground, const irr::core::recti& rect,
                                  const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    // The rectangle of the title bar. The background is filled with the window's colour when one is given,
    // as the caller tinted it (the window tints its colour itself, so that a fallback drawing untinted
    // still fades it), else with the skin's own.
    virtual irr::core::recti draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                                    irr::video::SColor titleBarColor,
                                                    const irr::core::recti& rect,
                                                    const irr::core::recti* clip,
                                                    const irr::video::SColor* background,
                                                    const irr::video::SColorf& tint) = 0;
    virtual void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    virtual void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                               const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    virtual void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::recti& rect,
                                 const irr::core::recti* clip, irr::gui::EGUI_ALIGNMENT alignment,
                                 const irr::video::SColorf& tint) = 0;
    virtual void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                               const irr::core::recti& rect, const irr::core::recti* clip, irr::s32 tabHeight,
                               irr::gui::EGUI_ALIGNMENT alignment, const irr::video::SColorf& tint) = 0;
    virtual void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                          const irr::core::position2di position, irr::u32 startTime, irr::u32 currentTime,
                          bool loop, const irr::core::recti* clip, const irr::video::SColorf& tint) = 0;
    virtual void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                                 const irr::core::recti& rect, const irr::core::recti* clip,
                                 const irr::video::SColorf& tint) = 0;
};

// What the skins read of a toolkit window to draw its frame; the window element implements it.
class IQVGUIWindowFrame
{
public:
    // 0 no border, 1 border, 2 glow without border; other values draw the border.
    virtual irr::s32 getBorderStyle() const = 0;
    virtual bool getDrawBackground() const = 0;

protected:
    ~IQVGUIWindowFrame() = default;
};

} // namespace qvgui
