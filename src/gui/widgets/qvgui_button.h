// The toolkit's button: a skin pane, an image and animated sprites per state and a centred caption. It
// reports a click to its parent, with its click sound and the signal "button_clicked"; a push button
// toggles at every completed click.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <IGUIButton.h>

namespace irr::gui
{
// Declared without their headers, since this header uses them through pointers; code that calls
// into a sprite bank or font must include the engine's header itself.
class IGUISpriteBank;
class IGUIFont;
} // namespace irr::gui

namespace qvgui
{

class QVGUISpriteBank;

// Handed to QVGUIElement by the interface's constructor, so a class derived from IQVGUIButton
// cannot pick another type number.
constexpr s32 kButtonType = 100;

// Abstract face of the button. Its own data is the three signals; everything else is reached
// through virtual setters and getters, so code that knows this type alone can configure a button
// and connect to its clicks.
class IQVGUIButton : public QVGUIElement
{
public:
    IQVGUIButton(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                 const irr::core::rect<s32>& rectangle)
        : QVGUIElement(kButtonType, environment, parent, id, rectangle)
    {
    }

    virtual void setImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) = 0;
    virtual void setImage(irr::video::ITexture* image) = 0;
    virtual void setPressedImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) = 0;
    virtual void setPressedImage(irr::video::ITexture* image) = 0;
    virtual void setSpriteBank(irr::gui::IGUISpriteBank* bank) = 0;
    virtual void setAtlasSpriteBank(QVGUISpriteBank* bank) = 0;
    // The state is a position in the implementation's sprite array and the index a position in a
    // sprite bank, so the two must not be swapped.
    virtual void setSprite(s32 state, s32 index, irr::video::SColor color, bool loop) = 0;
    virtual void setIsPushButton(bool isPushButton) = 0;
    virtual void setPressed(bool pressed) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool useAlphaChannel) = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual bool isPushButton() const = 0;
    virtual void setDrawBorder(bool border) = 0;
    virtual bool isDrawingBorder() const = 0;
    virtual irr::gui::IGUIFont* getActiveFont() const = 0;
    virtual void setDisabledImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) = 0;
    virtual void setDisabledImage(irr::video::ITexture* image) = 0;
    virtual void setIsFlashing(bool flashing) = 0;
    virtual bool isFlashing() const = 0;
    virtual bool isClickShiftDown() const = 0;
    virtual bool isClickControlDown() const = 0;
    virtual void setOverrideTextColor(irr::video::SColor color) = 0;
    virtual void enableOverrideTextColor(bool enable) = 0;

    // Carries no arguments, so a handler asks isClickShiftDown() and isClickControlDown() for the
    // modifiers. It is also emitted by trigger(), so receiving it does not prove that a mouse or
    // key press came before.
    sigslot::signal0 button_clicked;
    sigslot::signal0 button_down;
    sigslot::signal0 button_up;
};

class QVGUIButton : public IQVGUIButton
{
public:
    // What one button state shows. The default index of -1 lies below any array position, which
    // keeps a state that was never set apart from one that uses sprite 0.
    struct ButtonSprite
    {
        s32 Index = -1;
        irr::video::SColor Color;
        bool Loop = false;
    };

    QVGUIButton(IElementEnvironment* environment, IGUIElement* parent, s32 id, bool noClip,
                const irr::core::rect<s32>& rectangle);
    ~QVGUIButton() override;

    using IQVGUIButton::setDisabledImage;
    using IQVGUIButton::setImage;
    using IQVGUIButton::setPressedImage;
    void setImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) override;
    void setImage(irr::video::ITexture* image) override;
    void setPressedImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) override;
    void setPressedImage(irr::video::ITexture* image) override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    void setAtlasSpriteBank(QVGUISpriteBank* bank) override;
    void setSprite(s32 state, s32 index, irr::video::SColor color, bool loop) override;
    // Changes the mode and leaves Pressed alone: a button that is down during the switch stays
    // down, while isHeldDown() changes its answer at once.
    void setIsPushButton(bool isPushButton) override { IsPushButton = isPushButton; }
    void setPressed(bool pressed) override;
    bool isPressed() const override { return Pressed; }
    void setUseAlphaChannel(bool useAlphaChannel) override { UseAlphaChannel = useAlphaChannel; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    bool isPushButton() const override { return IsPushButton; }
    void setDrawBorder(bool border) override { DrawBorder = border; }
    bool isDrawingBorder() const override { return DrawBorder; }
    irr::gui::IGUIFont* getActiveFont() const override;
    void setDisabledImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect) override;
    void setDisabledImage(irr::video::ITexture* image) override;
    void setIsFlashing(bool flashing) override { IsFlashing = flashing; }
    bool isFlashing() const override { return IsFlashing; }
    bool isClickShiftDown() const override { return ClickShift; }
    bool isClickControlDown() const override { return ClickControl; }
    // Stores the colour without turning it on; enableOverrideTextColor(true) is needed as well.
    // The edit box differs here, as its setOverrideColor does both.
    void setOverrideTextColor(irr::video::SColor color) override { OverrideTextColor = color; }
    void enableOverrideTextColor(bool enable) override { UseOverrideTextColor = enable; }

    // By a path inside the data folder, through the video driver's texture cache; a path that loads
    // nothing (or is refused) clears the image.
    void setImage(const stringw& path);
    void setPressedImage(const stringw& path);
    void setDisabledImage(const stringw& path);
    // Hovered images are not part of IQVGUIButton, so a caller needs the concrete class to set or
    // read them.
    void setHoveredImage(const stringw& path);
    void setHoveredImage(irr::video::ITexture* image, const irr::core::rect<s32>& sourceRect);
    void setHoveredImage(irr::video::ITexture* image);
    // The field starts false, so a button that should take the focus has to be told so.
    void setAllowFocus(bool allow) { AllowFocus = allow; }

    bool OnEvent(const irr::SEvent& event) override;
    // A held normal button sees every mouse event, so releasing it outside can release it.
    bool isHeldDown() const override { return Pressed && !IsPushButton; }
    void draw() override;
    // "button_clicked" alone: no state change, no parent event, no sound.
    void trigger() override { button_clicked.emit(); }
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Refers to the member itself, so a later setSoundClick changes what an earlier caller sees;
    // copy the string to keep the old name.
    const stringc& getSoundClick() const { return SoundClick; }
    void setSoundClick(const stringc& sound) { SoundClick = sound; }
    // The state indexes the array directly and must lie between 0 and EGBS_COUNT - 1. The
    // reference points into the button and must not outlive it.
    const ButtonSprite& getSprite(s32 state) const { return ButtonSprites[state]; }
    // The image getters add no reference, so a caller that keeps the pointer needs its own grab().
    // Null means that no image is set.
    irr::video::ITexture* getImage() const { return Image; }
    irr::video::ITexture* getPressedImage() const { return PressedImage; }
    irr::video::ITexture* getDisabledImage() const { return DisabledImage; }
    irr::video::ITexture* getHoveredImage() const { return HoveredImage; }
    const irr::core::rect<s32>& getImageRect() const { return ImageRect; }
    const irr::core::rect<s32>& getPressedImageRect() const { return PressedImageRect; }
    bool getAllowFocus() const { return AllowFocus; }

private:
    // Parent event, click sound, "button_clicked"; the caller holds a reference across it.
    void click();
    // These three override virtual hooks of the base class. Being private, they are reached
    // through the base's dispatch and not by users of the button.
    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    // Takes the image and its source rectangle as arguments instead of reading the fields, so one
    // routine can serve the pair of whichever state is shown.
    void drawCentred(irr::video::ITexture* image, const irr::core::rect<s32>& source, bool alpha);
    void drawSprites(irr::gui::EGUI_BUTTON_STATE state);
    // Stores a texture and its rectangle: a null texture leaves the rectangle unless one is given.
    void storeImage(irr::video::ITexture*& field, irr::core::rect<s32>& rect, irr::video::ITexture* image,
                    const irr::core::rect<s32>* sourceRect);
    // Const, so it cannot store the texture; it returns it, and the caller decides which image
    // field receives it.
    irr::video::ITexture* loadTexture(const stringw& path) const;

    // Means two things, depending on IsPushButton: for a push button it is the toggle state and
    // outlasts the mouse press, for a normal button it says that the button is being held right
    // now.
    bool Pressed = false;
    bool IsPushButton = false;
    bool UseAlphaChannel = false;
    bool IsFlashing = false;
    bool AllowFocus = false;
    bool DrawBorder = true;
    irr::u64 ClickTime = 0;
    bool ClickShift = false;
    bool ClickControl = false;
    // Two independent banks of unrelated types, both null until their setters are called, so code
    // that draws sprites has to test the one it uses.
    irr::gui::IGUISpriteBank* SpriteBank = nullptr;
    QVGUISpriteBank* AtlasSpriteBank = nullptr;
    // Gates the colour below. The colour stays stored while this is false, so turning it on again
    // brings the same colour back.
    bool UseOverrideTextColor = false;
    irr::video::SColor OverrideTextColor;
    // One slot per engine button state, indexed by the EGUI_BUTTON_STATE value. The size comes
    // from the engine's enum, so the array follows it.
    ButtonSprite ButtonSprites[irr::gui::EGBS_COUNT];
    irr::video::ITexture* Image = nullptr;
    irr::video::ITexture* PressedImage = nullptr;
    irr::video::ITexture* HoveredImage = nullptr;
    irr::video::ITexture* DisabledImage = nullptr;
    // Each rectangle belongs to the image of the same name. Because clearing an image can leave
    // its old rectangle behind, a rectangle says nothing about whether there is an image; test the
    // pointer for that.
    irr::core::rect<s32> ImageRect{0, 0, 0, 0};
    irr::core::rect<s32> PressedImageRect{0, 0, 0, 0};
    irr::core::rect<s32> DisabledImageRect{0, 0, 0, 0};
    irr::core::rect<s32> HoveredImageRect{0, 0, 0, 0};
    stringc SoundClick;
};

// The button's named slots: one wide-string file path each.
QVGUI_SLOT_CONNECTOR(setImage, QVGUIButton, &QVGUIButton::setImage, const stringw&)
QVGUI_SLOT_CONNECTOR(setPressedImage, QVGUIButton, &QVGUIButton::setPressedImage, const stringw&)
QVGUI_SLOT_CONNECTOR(setDisabledImage, QVGUIButton, &QVGUIButton::setDisabledImage, const stringw&)
QVGUI_SLOT_CONNECTOR(setHoveredImage, QVGUIButton, &QVGUIButton::setHoveredImage, const stringw&)

} // namespace qvgui
