// The action button: a square widget of the flight view that holds only looks (images per state, a tag
// image, two progress bars, three labels) and finds what it shows and does through its ActionTag in the
// ActionRegistry, anew on every frame and event, so an interface may be replaced or die at any time.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>

#include <cstdint>
#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

class IActionInterface;
class QVGUIEnvironment;
class QVGUISpriteBank;
class QVGUIStaticText;

constexpr s32 kActionButtonType = 133;

// The x positions of the black dividers that cut a bar into segments (none for fewer than two).
std::vector<s32> SegmentDividers(s32 barLeft, s32 barWidth, s32 segments);
// Where a progress bar of a size stands in a button: centred horizontally, offset from the top.
irr::core::recti ProgressBarRect(const irr::core::recti& button, const irr::core::dimension2di& bar, s32 offset);
// The tint with a colour blended in: each non-zero channel of the colour averages with the tint's.
irr::video::SColorf BlendIntoTint(const irr::video::SColorf& tint, irr::video::SColor color);

class QVGUIActionButton : public QVGUIElement
{
public:
    QVGUIActionButton(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle,
                      bool noClip = false);
    ~QVGUIActionButton() override;

    // The interface bound now, or none.
    IActionInterface* boundInterface() const;

    void setImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setImage(irr::video::ITexture* image);
    void setPressedImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setPressedImage(irr::video::ITexture* image);
    void setDisabledImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setDisabledImage(irr::video::ITexture* image);
    void setHoverImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setHoverImage(irr::video::ITexture* image);
    void setActiveImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setActiveImage(irr::video::ITexture* image);
    void setActiveImageReady(irr::video::ITexture* image);
    void setTagImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setTagImage(irr::video::ITexture* image);
    irr::video::ITexture* getTagImage() const { return Tag.texture; }
    void setProgressEmptyImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setProgressEmptyImage(irr::video::ITexture* image);
    void setProgressFilledImage(irr::video::ITexture* image, const irr::core::recti& sourceRect);
    void setProgressFilledImage(irr::video::ITexture* image);
    void setProgressEmptyImage2(irr::video::ITexture* image);
    void setProgressFilledImage2(irr::video::ITexture* image);
    void setSpriteBank(QVGUISpriteBank* bank);
    // A sprite per engine button state; without a bank the index stored is -1.
    void setSprite(s32 state, s32 index, irr::video::SColor color, bool loop);

    void setIsPushButton(bool on) { IsPushButton = on; }
    bool isPushButton() const { return IsPushButton; }
    bool isPressed() const { return Pressed; }
    // A change stores the game clock and emits "button_down" or "button_up"; the same value does nothing.
    void setPressed(bool pressed);
    void setDrawBorder(bool on) { DrawBorder = on; }
    bool isDrawingBorder() const { return DrawBorder; }
    void setUseAlphaChannel(bool on) { UseAlphaChannel = on; }
    bool isAlphaChannelUsed() const { return UseAlphaChannel; }
    void setOverrideTextColor(irr::video::SColor color) { OverrideTextColor = color; }
    void enableOverrideTextColor(bool on) { UseOverrideTextColor = on; }
    irr::gui::IGUIFont* getActiveFont() const;
    void setForcedHover(bool on) { ForcedHover = on; }

    const irr::core::stringc& getActionTag() const { return ActionTag; }
    void setActionTag(const irr::core::stringc& tag)
    {
        ActionTag = tag;
        ++TagChanges;
    }
    // The local active flag, which decides the active look only while no interface is bound.
    bool toggleActiveState();
    void toggleActiveStateSlot() { toggleActiveState(); }
    void enableActiveState() { LocalActive = true; }
    void disableActiveState() { LocalActive = false; }
    bool isLocallyActive() const { return LocalActive; }

    // Labels as the last frame set them (tests and owners read them).
    QVGUIStaticText* topLeftLabel() const { return TopLeft; }
    QVGUIStaticText* topRightLabel() const { return TopRight; }
    QVGUIStaticText* bottomLabel() const { return Bottom; }

    bool OnEvent(const irr::SEvent& event) override;
    bool isHeldDown() const override { return Pressed && !IsPushButton; }
    void draw() override;
    // "button_clicked", then the interface's activate.
    void trigger() override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    sigslot::signal0 button_clicked;
    sigslot::signal0 button_right_clicked;
    sigslot::signal0 button_down;
    sigslot::signal0 button_up;

private:
    struct Image
    {
        irr::video::ITexture* texture = nullptr;
        irr::core::recti rect{0, 0, 0, 0};
    };
    struct Sprite
    {
        s32 index = -1;
        irr::video::SColor color;
        bool loop = false;
    };

    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    // Parent's clicked event, "button_clicked", the interface's activate.
    void click();
    void storeImage(Image& image, irr::video::ITexture* texture, const irr::core::recti* sourceRect);
    void drawImage(const Image& image, const irr::core::recti& area, const irr::video::SColorf& tint) const;
    // The skin is the environment's of the image skin type.
    void drawLabelsAndIcon(IActionInterface* action, irr::core::recti& iconArea, irr::gui::IGUISkin* skin);
    void drawProgressBars(IActionInterface* action, s32 segments);
    void refreshToolTipFrom(IActionInterface* action);

    // The toolkit's environment (sprite banks, labels); none under another environment.
    QVGUIEnvironment* Toolkit = nullptr;
    bool Pressed = false;
    bool IsPushButton = false;
    bool UseAlphaChannel = false;
    bool LocalActive = false;
    bool DrawBorder = true;
    irr::u64 PressTime = 0;
    f32 Progress = 0.5f;
    f32 Progress2 = 0.5f;
    QVGUISpriteBank* SpriteBank = nullptr;
    Sprite Sprites[6];
    bool UseOverrideTextColor = false;
    irr::video::SColor OverrideTextColor{255, 255, 255, 255};
    irr::core::stringc ActionTag;
    // Counts the settings of the tag, so that a frame need not compare the tag itself.
    std::uint64_t TagChanges = 0;
    // The interface the tag found, with the tag's setting and the registry's generation it was found under.
    struct BoundAction
    {
        IActionInterface* action = nullptr;
        std::uint64_t tagChanges = 0;
        std::uint64_t generation = 0;
    };
    mutable BoundAction Bound;
    Image Normal, PressedImg, Hover, Disabled, Active, Tag, ProgressEmpty, ProgressFilled;
    irr::video::ITexture* ActiveImageReady = nullptr;
    irr::video::ITexture* ProgressEmptyImage2 = nullptr;
    irr::video::ITexture* ProgressFilledImage2 = nullptr;
    irr::video::SColorf HoverTint{1.f, 1.f, 1.f, 1.f};
    irr::video::SColorf ProgressTint{1.f, 1.f, 1.f, 1.f};
    irr::video::SColorf ProgressTint2{1.f, 1.f, 1.f, 1.f};
    bool DrawSecondProgressBar = false;
    bool AlignImageTopLeft = false;
    bool ForcedHover = false;
    QVGUIStaticText* TopLeft = nullptr;
    QVGUIStaticText* TopRight = nullptr;
    QVGUIStaticText* Bottom = nullptr;
    irr::core::recti BottomTextRectOverride{0, 0, 0, 0};
    bool HasBottomTextRectOverride = false;
    s32 ProgressBarOffset = 0;
    s32 ProgressBarOffset2 = 0;
    irr::u64 NextToolTipRefresh = 0;
    // The skin font's line height and the font it was measured with.
    irr::gui::IGUIFont* LineHeightFont = nullptr;
    s32 LineHeight = 0;
};

QVGUI_SLOT_CONNECTOR(toggleActiveState, QVGUIActionButton, &QVGUIActionButton::toggleActiveStateSlot)
QVGUI_SLOT_CONNECTOR(enableActiveState, QVGUIActionButton, &QVGUIActionButton::enableActiveState)
QVGUI_SLOT_CONNECTOR(disableActiveState, QVGUIActionButton, &QVGUIActionButton::disableActiveState)

} // namespace qvgui
