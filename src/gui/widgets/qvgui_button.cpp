/*
 * Draws a button that is either plain or a toggle, and turns mouse, key and focus events into
 * presses and clicks. Input leads to setPressed, which emits the down and up signals, and to
 * click, which tells the parent, plays the sound and emits the clicked signal. Pressed is the
 * state they share: draw picks the pane, image, sprite and caption position by it. Textures and
 * sprite banks are held by reference count until they are replaced or the destructor drops them.
 * The signals are entered in the binding registry under the element's name and must leave it
 * before the button dies.
 */
#include "gui/widgets/qvgui_button.h"

#include "core/process_values.h"
#include "gui/toolkit/held_reference.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/widgets/qvgui_data_texture.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/text/wide_text.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISpriteBank.h>
#include <ITexture.h>
#include <IVideoDriver.h>

namespace qvgui
{

using irr::core::rect;
using irr::video::ITexture;
using irr::video::SColor;

namespace
{

constexpr s32 kClickSoundCategory = 3;

constexpr NamedSlot kButtonSlots[] = {slotOf<setImageC>(), slotOf<setPressedImageC>(),
                                      slotOf<setDisabledImageC>(), slotOf<setHoveredImageC>()};

rect<s32> wholeImage(const ITexture* texture)
{
    const irr::core::dimension2du size = texture->getOriginalSize();
    return rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

// An empty rectangle still passes isValid, so the area must be at least 1 too. The product is
// taken in 64 bits, as 70000 by 70000 would overflow an s32.
bool isUsableRect(const rect<s32>& area)
{
    return area.isValid() && static_cast<long long>(area.getWidth()) * area.getHeight() >= 1;
}

bool isActivationKey(irr::EKEY_CODE key)
{
    return key == irr::KEY_RETURN || key == irr::KEY_SPACE;
}

} // namespace

QVGUIButton::QVGUIButton(IElementEnvironment* environment, IGUIElement* parent, s32 id, bool noClip,
                         const rect<s32>& rectangle)
    : IQVGUIButton(environment, parent, id, rectangle)
{
    // Set before updateAbsolutePosition, which needs NoClip to work out the clipping rectangle.
    NoClip = noClip;
    updateAbsolutePosition();
    setInheritTint(true);
    setTint(getBaseTint());
    Cursor = kHighlightedArrowCursor;
    setTabStop(true);
    setTabOrder(-1);

    // The first registration of a name wins, so every button may offer them.
    getBindingRegistry().AddSlots(kButtonSlots);
}

QVGUIButton::~QVGUIButton()
{
    // Each field holds its own reference even where two name one texture, as after a first
    // setImage, which fills both Image and PressedImage. That texture is dropped twice here, once
    // for each field.
    for (ITexture* texture : {Image, DisabledImage, PressedImage, HoveredImage})
        if (texture)
            texture->drop();
    if (SpriteBank)
        SpriteBank->drop();
    if (AtlasSpriteBank)
        AtlasSpriteBank->drop();
    // The element's destructor forgets only its own signals.
    BindingRegistry& registry = getBindingRegistry();
    // The registry holds pointers to these members, so the entries must go before the members do.
    // RegisteredName is the name used at registration, which still fits if IdName has changed
    // since.
    registry.RemoveSignal({RegisteredName, "button_clicked"}, &button_clicked);
    registry.RemoveSignal({RegisteredName, "button_down"}, &button_down);
    registry.RemoveSignal({RegisteredName, "button_up"}, &button_up);
}

// --- images and sprites -----------------------------------------------------------------------------------

void QVGUIButton::storeImage(ITexture*& field, rect<s32>& area, ITexture* image, const rect<s32>* sourceRect)
{
    // With neither a rectangle nor an image the area keeps its former value; draw tests the
    // texture before it uses the area, so the leftover is not looked at.
    replaceHeld(field, image);
    if (sourceRect)
        area = *sourceRect;
    else if (image)
        area = wholeImage(image);
}

void QVGUIButton::setImage(ITexture* image, const rect<s32>& sourceRect)
{
    storeImage(Image, ImageRect, image, &sourceRect);
    // The first image serves as the pressed one as well. After that PressedImage is set, so a
    // second setImage changes only Image: with A and then B, the raised button shows B and the
    // pressed one A.
    if (!PressedImage)
        setPressedImage(Image, sourceRect);
}

void QVGUIButton::setImage(ITexture* image)
{
    storeImage(Image, ImageRect, image, nullptr);
    if (!PressedImage)
        setPressedImage(Image);
}

void QVGUIButton::setPressedImage(ITexture* image, const rect<s32>& sourceRect)
{
    storeImage(PressedImage, PressedImageRect, image, &sourceRect);
}

void QVGUIButton::setPressedImage(ITexture* image)
{
    storeImage(PressedImage, PressedImageRect, image, nullptr);
}

void QVGUIButton::setDisabledImage(ITexture* image, const rect<s32>& sourceRect)
{
    storeImage(DisabledImage, DisabledImageRect, image, &sourceRect);
}

void QVGUIButton::setDisabledImage(ITexture* image)
{
    storeImage(DisabledImage, DisabledImageRect, image, nullptr);
}

void QVGUIButton::setHoveredImage(ITexture* image, const rect<s32>& sourceRect)
{
    storeImage(HoveredImage, HoveredImageRect, image, &sourceRect);
}

void QVGUIButton::setHoveredImage(ITexture* image)
{
    storeImage(HoveredImage, HoveredImageRect, image, nullptr);
}

ITexture* QVGUIButton::loadTexture(const stringw& path) const
{
    return loadDataTexture(Services, path, "QVGUIButton");
}

void QVGUIButton::setImage(const stringw& path)
{
    setImage(loadTexture(path));
}

void QVGUIButton::setPressedImage(const stringw& path)
{
    setPressedImage(loadTexture(path));
}

void QVGUIButton::setDisabledImage(const stringw& path)
{
    setDisabledImage(loadTexture(path));
}

void QVGUIButton::setHoveredImage(const stringw& path)
{
    setHoveredImage(loadTexture(path));
}

void QVGUIButton::setSpriteBank(irr::gui::IGUISpriteBank* bank)
{
    replaceHeld(SpriteBank, bank);
}

void QVGUIButton::setAtlasSpriteBank(QVGUISpriteBank* bank)
{
    replaceHeld(AtlasSpriteBank, bank);
}

void QVGUIButton::setSprite(s32 state, s32 index, SColor color, bool loop)
{
    if (state < 0 || state >= irr::gui::EGBS_COUNT)
        return;
    ButtonSprite& sprite = ButtonSprites[state];
    // Without a bank the index becomes -1, which drawSprites skips, so a bank has to be set before
    // the sprites are.
    if (!SpriteBank && !AtlasSpriteBank)
    {
        sprite.Index = -1;
        return;
    }
    sprite.Index = index;
    sprite.Color = color;
    sprite.Loop = loop;
}

irr::gui::IGUIFont* QVGUIButton::getActiveFont() const
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

// --- state and input --------------------------------------------------------------------------------------

void QVGUIButton::setPressed(bool pressed)
{
    // Signals, click time and cursor change only with the state. A repeated call, such as a
    // release after the loss of focus already let the button up, emits nothing.
    if (pressed == Pressed)
        return;
    ClickTime = static_cast<irr::u64>(GameClock);
    Pressed = pressed;
    ICursorSelector* cursor = Services->getCursorSelector();
    if (cursor)
        cursor->SetCursor(Pressed ? kHighlightedArrowCursor : Cursor);
    if (Pressed)
        button_down.emit();
    else
        button_up.emit();
}

void QVGUIButton::click()
{
    // Members are read after this call, so the button has to live through whatever the parent does
    // in answer.
    notifyParent(irr::gui::EGET_BUTTON_CLICKED);
    if (!SoundClick.empty())
        if (ISoundPlayer* sound = Services->getSoundPlayer())
            sound->PlaySoundFile(SoundClick, kClickSoundCategory, ISoundPlayer::kDefaultVolume);
    button_clicked.emit();
}

bool QVGUIButton::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    // Only the left button's press and release concern a button.
    if (mouse.Event != irr::EMIE_LMOUSE_PRESSED_DOWN && mouse.Event != irr::EMIE_LMOUSE_LEFT_UP)
        return false;
    const irr::core::position2di point(mouse.X, mouse.Y);
    const bool inside = AbsoluteClippingRect.isPointInside(point);
    if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
    {
        // A press elsewhere while the button has the focus gives the focus up, and the false
        // result leaves the press for others to handle.
        if (Services->hasFocus(this) && !inside)
        {
            Services->removeFocus(this);
            return false;
        }
        // A toggle does not react until the release, so a press dragged off it leaves its state
        // alone.
        if (!IsPushButton)
            setPressed(true);
        Services->setFocus(this);
        return true;
    }
    // Left button released.
    const bool wasPressed = Pressed;
    // Releasing outside cancels: a plain button comes up without a click, a toggle keeps its
    // state.
    if (!inside)
    {
        if (!IsPushButton)
            setPressed(false);
        return true;
    }
    bool clicked = false;
    if (!IsPushButton)
    {
        setPressed(false);
        // wasPressed was read before the line above cleared the state. A release whose press began
        // elsewhere finds it false and is no click.
        clicked = wasPressed && Parent;
    }
    else
    {
        setPressed(!wasPressed);
        // The parent may set the state again (a radio group keeps its selected member pressed).
        notifyParent(EGET_BUTTON_TOGGLED);
        // Compared after the parent had its say. When the pressed member of a group is clicked, it
        // goes up, the parent presses it again, the state equals wasPressed, and no click follows.
        clicked = Pressed != wasPressed;
    }
    if (clicked)
    {
        ClickShift = mouse.Shift;
        ClickControl = mouse.Control;
        click();
    }
    return true;
}

bool QVGUIButton::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    if (key.PressedDown)
    {
        if (isActivationKey(key.Key))
        {
            if (!IsPushButton)
            {
                setPressed(true);
            }
            else
            {
                setPressed(!Pressed);
                notifyParent(EGET_BUTTON_TOGGLED);
            }
            return true;
        }
        // Escape takes back a press that has not been released yet. The later release of the key
        // or mouse button then finds Pressed false and does not click.
        if (key.Key == irr::KEY_ESCAPE && Pressed && !IsPushButton)
        {
            setPressed(false);
            return true;
        }
        return false;
    }
    // A plain button clicks when the key comes up. A toggle has already changed on the way down,
    // and clicks here only if that left it pressed.
    if (isActivationKey(key.Key) && Pressed)
    {
        if (!IsPushButton)
            setPressed(false);
        if (Parent)
        {
            // Cleared so that the modifiers of an earlier mouse click are not taken for those of
            // this one.
            ClickShift = false;
            ClickControl = false;
            click();
        }
        return true;
    }
    return false;
}

bool QVGUIButton::OnEvent(const irr::SEvent& event)
{
    // A click may close the dialog that holds this button; the dispatch holds it until it returns.
    return dispatchInput(event);
}

bool QVGUIButton::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    if (gui.Caller != this)
        return false;
    // In Irrlicht an element refuses the focus by answering this event with true.
    if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUSED && !AllowFocus)
        return true;
    // The release may now go to another element, so a plain button comes up here instead of
    // staying down. A toggle's pressed state is its value and outlasts the focus.
    if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && !IsPushButton)
        setPressed(false);
    return false;
}

// --- drawing ----------------------------------------------------------------------------------------------

void QVGUIButton::drawCentred(ITexture* image, const rect<s32>& source, bool alpha)
{
    const rect<s32>& r = AbsoluteRect;
    // The image is centred at its own size, not stretched: on a button from X 10 to 110, a source
    // 32 wide starts at 60 - 16 = 44. The clipping rectangle cuts off what sticks out.
    const irr::core::position2di position(
        (r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2 - source.getWidth() / 2,
        (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2 - source.getHeight() / 2);
    Services->getEngineEnvironment()->getVideoDriver()->draw2DImage(
        image, position, source, &AbsoluteClippingRect, tintColor(Tint), alpha);
}

void QVGUIButton::drawSprites(irr::gui::EGUI_BUTTON_STATE state)
{
    const ButtonSprite& sprite = ButtonSprites[state];
    if (sprite.Index == -1)
        return;
    const SColor color = applyTint(sprite.Color, Tint);
    const irr::u32 start = static_cast<irr::u32>(ClickTime);
    const irr::u32 now = static_cast<irr::u32>(GameClock);
    // Both banks can be set at once. The plain one draws at the centre; the atlas one gets the
    // whole rectangle and is drawn second, so it lies on top.
    if (SpriteBank)
        SpriteBank->draw2DSprite(static_cast<irr::u32>(sprite.Index), AbsoluteRect.getCenter(),
                                 &AbsoluteClippingRect, color, start, now, sprite.Loop, true);
    if (AtlasSpriteBank)
        AtlasSpriteBank->draw2DSpriteInRect(static_cast<irr::u32>(sprite.Index), AbsoluteRect,
                                            &AbsoluteClippingRect, color, start, now, sprite.Loop, true);
}

void QVGUIButton::draw()
{
    if (!IsVisible)
        return;
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (DrawBorder)
    {
        // The environment keeps the cast of the skin it last gave, instead of a cast per draw.
        auto* toolkitSkin = Services->getToolkitSkinOfType(kImageSkinType);
        if (toolkitSkin && Pressed)
            toolkitSkin->draw3DButtonPanePressed(this, AbsoluteRect, &AbsoluteClippingRect, Tint);
        else if (toolkitSkin)
            toolkitSkin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect, Tint);
        else if (skin && Pressed)
            skin->draw3DButtonPanePressed(this, AbsoluteRect, &AbsoluteClippingRect);
        else if (skin)
            skin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect);
    }
    // A disabled button without an image of its own falls through to the others. A pressed one
    // without a pressed image shows none, as Image is only for the raised state.
    if (!isEnabled() && DisabledImage)
        drawCentred(DisabledImage, DisabledImageRect, UseAlphaChannel);
    else if (Pressed && PressedImage)
        drawCentred(PressedImage, PressedImageRect, UseAlphaChannel);
    else if (!Pressed && Image)
        drawCentred(Image, ImageRect, UseAlphaChannel);

    if (Pressed)
    {
        drawSprites(irr::gui::EGBS_BUTTON_DOWN);
    }
    else if (Services->getHovered() != this)
    {
        drawSprites(irr::gui::EGBS_BUTTON_UP);
    }
    else if (HoveredImage)
    {
        // Over the normal image, in place of the sprites.
        drawCentred(HoveredImage, HoveredImageRect, true);
    }
    else
    {
        // Without a sprite for hovering the raised one stays, so it does not vanish under the
        // pointer.
        drawSprites(ButtonSprites[irr::gui::EGBS_BUTTON_MOUSE_OVER].Index >= 0
                        ? irr::gui::EGBS_BUTTON_MOUSE_OVER
                        : irr::gui::EGBS_BUTTON_UP);
    }

    if (Text.empty() || !skin)
        return;
    irr::gui::IGUIFont* font = getActiveFont();
    if (!font)
        return;
    rect<s32> captionRect = AbsoluteRect;
    // The caption is centred vertically, so moving the top by 2 moves the text by 1: on a button
    // from 100 to 120 the middle goes from 110 to 111.
    if (Pressed)
        captionRect.UpperLeftCorner.Y += 2;
    const SColor color = UseOverrideTextColor ? OverrideTextColor
                                              : skin->getColor(isEnabled() ? irr::gui::EGDC_BUTTON_TEXT
                                                                           : irr::gui::EGDC_GRAY_TEXT);
    font->draw(Text, captionRect, applyTint(color, Tint), true, true, &AbsoluteClippingRect);
}

// --- signals and attributes -------------------------------------------------------------------------------

void QVGUIButton::registerSignals()
{
    if (!IdName.empty())
    {
        BindingRegistry& registry = getBindingRegistry();
        const std::string name = IdName.c_str();
        RegisteredName = name;
        registry.AddSignal({name, "button_clicked"}, &button_clicked);
        registry.AddSignal({name, "button_down"}, &button_down);
        registry.AddSignal({name, "button_up"}, &button_up);
    }
    QVGUIElement::registerSignals();
}

// Works with the present IdName, so it has to run before the name changes; entries made under
// another name are not reached from here.
void QVGUIButton::unregisterSignals()
{
    BindingRegistry& registry = getBindingRegistry();
    const std::string name = IdName.c_str();
    registry.RemoveSignal({name, "button_clicked"}, &button_clicked);
    registry.RemoveSignal({name, "button_down"}, &button_down);
    registry.RemoveSignal({name, "button_up"}, &button_up);
    QVGUIElement::unregisterSignals();
}

void QVGUIButton::serializeAttributes(irr::io::IAttributes* out,
                                      irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", IsPushButton);
    // A plain button is down only while it is held, so its state is not saved, and loading sets it
    // to up.
    if (IsPushButton)
        out->addBool("Pressed", Pressed);
    out->addTexture("Image", Image);
    out->addRect("ImageRect", ImageRect);
    out->addTexture("PressedImage", PressedImage);
    out->addRect("PressedImageRect", PressedImageRect);
    out->addTexture("DisabledImage", DisabledImage);
    out->addRect("DisabledImageRect", DisabledImageRect);
    out->addBool("Border", DrawBorder);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addBool("IsFlashing", IsFlashing);
    out->addBool("EnabledOverrideTextColor", UseOverrideTextColor);
    out->addColor("OverrideTextColor", OverrideTextColor);
    out->addString("SoundClick", SoundClick.c_str());
    // Read on load, so written too: a saved layout keeps them.
    out->addRect("HoveredImageRect", HoveredImageRect);
    out->addTexture("HoveredImage", HoveredImage);
    out->addBool("AllowFocus", AllowFocus);
}

void QVGUIButton::deserializeAttributes(irr::io::IAttributes* in,
                                        irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    IsPushButton = in->getAttributeAsBool("PushButton");
    // Set directly and not through setPressed, so loading a layout emits no down or up signal and
    // leaves the click time alone.
    Pressed = IsPushButton && in->getAttributeAsBool("Pressed");

    auto readImage = [&](const c8* rectName, const c8* textureName, auto setWithRect, auto setWhole)
    {
        const rect<s32> area = in->getAttributeAsRect(rectName);
        ITexture* texture = in->getAttributeAsTexture(textureName);
        // An empty rectangle, as a layout without one gives, stands for the whole texture.
        if (isUsableRect(area))
            (this->*setWithRect)(texture, area);
        else
            (this->*setWhole)(texture);
    };
    using WithRect = void (QVGUIButton::*)(ITexture*, const rect<s32>&);
    using Whole = void (QVGUIButton::*)(ITexture*);
    // Comes before the pressed image: setImage fills PressedImage if there is none yet, and a
    // pressed image named in the layout then replaces it.
    readImage("ImageRect", "Image", static_cast<WithRect>(&QVGUIButton::setImage),
              static_cast<Whole>(&QVGUIButton::setImage));
    // A layout that names only "Image" keeps it as the pressed image, as setImage made it.
    if (in->existsAttribute("PressedImage") && in->getAttributeAsTexture("PressedImage"))
        readImage("PressedImageRect", "PressedImage", static_cast<WithRect>(&QVGUIButton::setPressedImage),
                  static_cast<Whole>(&QVGUIButton::setPressedImage));
    readImage("DisabledImageRect", "DisabledImage", static_cast<WithRect>(&QVGUIButton::setDisabledImage),
              static_cast<Whole>(&QVGUIButton::setDisabledImage));
    readImage("HoveredImageRect", "HoveredImage", static_cast<WithRect>(&QVGUIButton::setHoveredImage),
              static_cast<Whole>(&QVGUIButton::setHoveredImage));

    setDrawBorder(in->getAttributeAsBool("Border"));
    UseAlphaChannel = in->getAttributeAsBool("UseAlphaChannel");
    setIsFlashing(in->getAttributeAsBool("IsFlashing"));
    UseOverrideTextColor = in->getAttributeAsBool("EnabledOverrideTextColor");
    OverrideTextColor = in->getAttributeAsColor("OverrideTextColor");
    setAllowFocus(in->getAttributeAsBool("AllowFocus"));
    updateAbsolutePosition();
    SoundClick = in->getAttributeAsString("SoundClick");
}

} // namespace qvgui
