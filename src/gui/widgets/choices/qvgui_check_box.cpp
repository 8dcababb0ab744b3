/*
 * Turns mouse and key input into a checked state, reports the change and draws the box with its
 * caption. While the box is enabled, OnEvent offers input to onMouse and onKey; a press only arms
 * Pressed, and a release while armed leads to toggle. Losing the focus disarms it. Drawing reads
 * the same Checked and Pressed fields and uses a sprite when the icon index for the current state
 * is not negative, otherwise the skin's own pane and tick.
 */
#include "gui/widgets/choices/qvgui_check_box.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISpriteBank.h>

namespace qvgui
{

using irr::core::recti;

QVGUICheckBox::QVGUICheckBox(bool checked, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                             const recti& rectangle)
    : IQVGUICheckBox(environment, parent, id, rectangle), Checked(checked)
{
    setTabStop(true);
    setTabOrder(-1);
}

QVGUICheckBox::~QVGUICheckBox()
{
    // SpriteBank is a counted reference, so it is given back here.
    if (SpriteBank)
        SpriteBank->drop();
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
}

void QVGUICheckBox::setSpriteBank(const stringc& name)
{
    // The name is kept even if no bank is found, so that it is still written out and
    // deserializeAttributes can tell an unknown bank from none at all.
    IconBankName = name;
    irr::gui::IGUIEnvironment* engine = Services->getEngineEnvironment();
    irr::gui::IGUISpriteBank* bank = nullptr;
    if (!name.empty() && engine)
        bank = engine->getSpriteBank(name.c_str());
    replaceHeld(SpriteBank, bank);
}

void QVGUICheckBox::setValue(const stringw& value)
{
    Checked = value.equals_ignore_case(L"true");
}

void QVGUICheckBox::toggle()
{
    // The parent or a connected slot may remove this box while it is being told; the reference
    // keeps the object alive until the last emit.
    HeldReference hold(this);
    Checked = !Checked;
    notifyParent(irr::gui::EGET_CHECKBOX_CHANGED);
    // Checked is read again after the parent's turn. In a radio group, a click on the selected box
    // flips it to false, the group sets it back to true, and "true" and checkbox_checked go out.
    value_changed.emit(Checked ? L"true" : L"false");
    if (Checked)
        checkbox_checked.emit();
    else
        checkbox_unchecked.emit();
}

bool QVGUICheckBox::onMouse(const irr::SEvent::SMouseInput& mouse)
{
    if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
    {
        Pressed = true;
        // The sprite or tick animation in draw starts from this time.
        CheckTime = static_cast<irr::u64>(GameClock);
        Services->setFocus(this);
        return true;
    }
    if (mouse.Event == irr::EMIE_LMOUSE_LEFT_UP)
    {
        HeldReference hold(this);
        // Copied first, because removeFocus can lead to a focus-lost event, and OnEvent clears
        // Pressed on it.
        const bool wasPressed = Pressed;
        Services->removeFocus(this);
        Pressed = false;
        // The clipping rectangle is tested, so a release over a part of the box that is cut off
        // from view does not toggle it. The release is consumed either way.
        if (wasPressed && Parent && AbsoluteClippingRect.isPointInside({mouse.X, mouse.Y}))
            toggle();
        return true;
    }
    return false;
}

bool QVGUICheckBox::onKey(const irr::SEvent::SKeyInput& key)
{
    const bool activation = key.Key == irr::KEY_RETURN || key.Key == irr::KEY_SPACE;
    // A repeated key-down merely arms again; the state changes once, on the release.
    if (key.PressedDown && activation)
    {
        Pressed = true;
        return true;
    }
    // Escape calls off a toggle under way: after Space down and Escape, letting go of Space finds
    // Pressed false and changes nothing.
    if (key.PressedDown && key.Key == irr::KEY_ESCAPE && Pressed)
    {
        Pressed = false;
        return true;
    }
    if (!key.PressedDown && activation && Pressed)
    {
        Pressed = false;
        if (Parent)
            toggle();
        return true;
    }
    return false;
}

bool QVGUICheckBox::OnEvent(const irr::SEvent& event)
{
    if (isEnabled())
    {
        if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && onMouse(event.MouseInput))
            return true;
        if (event.EventType == irr::EET_KEY_INPUT_EVENT && onKey(event.KeyInput))
            return true;
        // Without this, a release arriving after the focus has moved away would still toggle the
        // box. The event goes on to the base class.
        if (event.EventType == irr::EET_GUI_EVENT &&
            event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Pressed = false;
    }
    return QVGUIElement::OnEvent(event);
}

void QVGUICheckBox::draw()
{
    if (!IsVisible)
        return;
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;
    const irr::video::SColorf& tint = getTint();
    const s32 size = skin->getSize(irr::gui::EGDS_CHECK_BOX_WIDTH);
    // Centres the box vertically: an element 30 high with a box of 20 starts it 5 below the top
    // edge.
    const s32 top = AbsoluteRect.UpperLeftCorner.Y + (AbsoluteRect.getHeight() - size) / 2;
    const recti box(AbsoluteRect.UpperLeftCorner.X, top, AbsoluteRect.UpperLeftCorner.X + size, top + size);
    const irr::u32 now = static_cast<irr::u32>(GameClock);

    const s32 icon = Checked ? IconChecked : IconUnchecked;
    if (icon >= 0)
    {
        // The box's own bank goes before the skin's. With neither, no sprite is drawn but the
        // caption still is.
        irr::gui::IGUISpriteBank* bank = SpriteBank ? SpriteBank : skin->getSpriteBank();
        const irr::gui::EGUI_DEFAULT_COLOR colour =
            !Pressed && isEnabled() ? irr::gui::EGDC_ICON : irr::gui::EGDC_ICON_HIGH_LIGHT;
        if (bank)
            bank->draw2DSprite(static_cast<u32>(icon), box.getCenter(), &AbsoluteClippingRect,
                               applyTint(skin->getColor(colour), tint), static_cast<irr::u32>(CheckTime), now,
                               false, true);
    }
    else
    {
        skin->draw3DSunkenPane(
            this,
            applyTint(skin->getColor(Pressed ? irr::gui::EGDC_3D_FACE : irr::gui::EGDC_ACTIVE_CAPTION), tint),
            false, true, box, &AbsoluteClippingRect, tint);
        if (Checked)
            skin->drawIcon(this, irr::gui::EGDI_CHECK_BOX_CHECKED, box.getCenter(),
                           static_cast<irr::u32>(CheckTime), now, false, &AbsoluteClippingRect, tint);
    }

    if (Text.empty())
        return;
    irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_DEFAULT);
    if (!font)
        return;
    recti caption = AbsoluteRect;
    // The caption starts 5 pixels to the right of the box.
    caption.UpperLeftCorner.X += size + 5;
    const irr::gui::EGUI_DEFAULT_COLOR colour =
        isEnabled() ? irr::gui::EGDC_BUTTON_TEXT : irr::gui::EGDC_GRAY_TEXT;
    font->draw(Text, caption, applyTint(skin->getColor(colour), tint), false, true, &AbsoluteClippingRect);
}

void QVGUICheckBox::registerSignals()
{
    if (!IdName.empty())
    {
        // The name is remembered because the destructor must remove the signals under the name
        // they were added with, even if IdName has changed since.
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIElement::registerSignals();
}

void QVGUICheckBox::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

void QVGUICheckBox::serializeAttributes(irr::io::IAttributes* out,
                                        irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Checked", Checked);
    out->addInt("IconChecked", IconChecked);
    out->addInt("IconUnchecked", IconUnchecked);
    out->addString("IconBankName", IconBankName.c_str());
}

void QVGUICheckBox::deserializeAttributes(irr::io::IAttributes* in,
                                          irr::io::SAttributeReadWriteOptions* options)
{
    Pressed = false;
    Checked = in->getAttributeAsBool("Checked");
    CheckTime = 0;
    IconChecked = in->getAttributeAsInt("IconChecked");
    IconUnchecked = in->getAttributeAsInt("IconUnchecked");
    setSpriteBank(in->getAttributeAsString("IconBankName"));
    // A name without a bank means the lookup failed; it is logged and the box falls back to the
    // skin's bank when drawn.
    if (!IconBankName.empty() && !SpriteBank)
        if (auto* environment = dynamic_cast<QVGUIEnvironment*>(Services))
            environment->log("QVGUICheckBox::deserializeAttributes Got no sprite bank for",
                             IconBankName.c_str(), irr::ELL_ERROR);
    QVGUIElement::deserializeAttributes(in, options);
}

} // namespace qvgui
