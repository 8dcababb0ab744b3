/*
 * Maps an integer from 0 to Max onto a thumb that travels along a track, and maps mouse positions
 * back to values. Mouse, keyboard, text and attribute loading all change the value through
 * setValue, which clamps it, optionally reports the change and places the thumb again. ThumbRect
 * is derived from the layout, the range and the value, and serves both drawing and hit testing, so
 * it has to be refreshed when any of these changes. A drag lives in Dragging and GrabValue between
 * press and release.
 */
#include "gui/widgets/values/qvgui_slider.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUISkin.h>

#include <algorithm>

namespace qvgui
{

using irr::core::recti;

QVGUISlider::QVGUISlider(IElementEnvironment* environment, IGUIElement* parent)
    : QVGUIElement(kType, environment, parent, -1, recti(0, 0, 100, 100))
{
    // The call below resolves to this class's own updateAbsolutePosition, which places the thumb
    // again once the base layout is done.
    updateThumb();
    updateAbsolutePosition();
}

// The thumb's length along the track is a share of the slider's thickness: a horizontal slider 20
// high with factor 0.5 has a thumb 10 long.
s32 QVGUISlider::thumbLength() const
{
    const s32 thickness = Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
    return static_cast<s32>(static_cast<f32>(thickness) * ThumbFactor);
}

// Pixels of travel for one step of value. The thumb's own length is taken off, so that at Max it
// ends flush with the track: 200 long, thumb 10 and Max 95 give 190 / 95 = 2.
f32 QVGUISlider::unitSize() const
{
    if (Max == 0)
        return 0.f;
    const s32 length = Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight();
    return static_cast<f32>(length - thumbLength()) / static_cast<f32>(Max);
}

void QVGUISlider::updateThumb()
{
    // With 2 pixels per step and a thumb 10 long, value 30 puts the thumb at 60 to 70 from the
    // track's start.
    const s32 offset = static_cast<s32>(unitSize() * static_cast<f32>(Value));
    const s32 t = thumbLength();
    ThumbRect = AbsoluteRect;
    if (Horizontal)
    {
        ThumbRect.UpperLeftCorner.X = AbsoluteRect.UpperLeftCorner.X + offset;
        ThumbRect.LowerRightCorner.X = ThumbRect.UpperLeftCorner.X + t;
    }
    else
    {
        ThumbRect.UpperLeftCorner.Y = AbsoluteRect.UpperLeftCorner.Y + offset;
        ThumbRect.LowerRightCorner.Y = ThumbRect.UpperLeftCorner.Y + t;
    }
}

// The inverse of updateThumb, measured at the thumb's middle: at 2 pixels per step and a thumb of
// 10, a point 65 along gives (65 - 5) / 2 = 30. The result may lie outside 0 to Max, and setValue
// clamps it.
s32 QVGUISlider::valueAt(irr::core::position2di point) const
{
    const f32 u = unitSize();
    // Covers Max 0 and a thumb as long as the track, either of which would otherwise divide by
    // zero.
    if (u == 0.f)
        return 0;
    const f32 half = static_cast<f32>(static_cast<s32>(static_cast<f32>(thumbLength()) * 0.5f));
    const f32 along = Horizontal ? static_cast<f32>(point.X - AbsoluteRect.UpperLeftCorner.X)
                                 : static_cast<f32>(point.Y - AbsoluteRect.UpperLeftCorner.Y);
    return static_cast<s32>((along - half) * (1.f / u));
}

void QVGUISlider::setMax(s32 max)
{
    // Never negative, because std::clamp in setValue needs its upper bound to be at least 0.
    // Lowering the maximum below the value pulls the value down and reports it.
    Max = max > 0 ? max : 0;
    setValue(Value, true);
}

void QVGUISlider::setSmallStep(s32 step)
{
    SmallStep = step > 0 ? step : kFallbackSmallStep;
}

void QVGUISlider::setValue(s32 value, bool notify)
{
    const s32 clamped = std::clamp(value, 0, Max);
    if (clamped != Value)
    {
        Value = clamped;
        // Both reports need a parent. Value is already stored when they go out, and the signal's
        // text is built after notifyParent, so it carries any value the parent's handler has set
        // meanwhile.
        if (notify && Parent)
        {
            notifyParent(EGET_SLIDER_CHANGED);
            value_changed.emit(stringw(Value));
        }
    }
    // Runs even when the value is unchanged, since setMax alters the scale without necessarily
    // altering the value.
    updateThumb();
}

void QVGUISlider::setHorizontal(bool on)
{
    Horizontal = on;
    updateAbsolutePosition();
}

void QVGUISlider::setText(const stringw& text)
{
    // Silent, so a value arriving as text does not emit value_changed.
    setValue(readInteger(text), false);
}

void QVGUISlider::updateAbsolutePosition()
{
    // The base goes first because the thumb is computed from the rectangles it refreshes.
    QVGUIElement::updateAbsolutePosition();
    updateThumb();
}

// --- input -------------------------------------------------------------------------------------------------

bool QVGUISlider::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

bool QVGUISlider::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    // A drag cannot outlive the focus. Returning false leaves the event unclaimed.
    if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && gui.Caller == this)
        Dragging = false;
    return false;
}

bool QVGUISlider::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    // A drag whose button went up where the slider did not see it ends at the next event.
    if (Dragging && !mouse.isLeftPressed() && mouse.Event != irr::EMIE_LMOUSE_LEFT_UP)
        Dragging = false;
    const irr::core::position2di p(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
    {
        // A press outside the visible part gives up the focus and is left for others.
        if (!AbsoluteClippingRect.isPointInside(p))
        {
            if (Services->hasFocus(this))
                Services->removeFocus(this);
            return false;
        }
        Services->setFocus(this);
        if (ThumbRect.isPointInside(p))
        {
            Dragging = true;
            // Grabbing the thumb does not move it; only the value under the pointer is noted. A
            // thumb at value 30 taken one step off its middle stores 31.
            GrabValue = valueAt(p);
            return true;
        }
        const s32 v = valueAt(p);
        // A negative BigStep jumps straight to the pressed place. Otherwise the value goes one
        // step towards it: from 30 with BigStep 10, a press at 80 gives 40.
        if (BigStep < 0)
            setValue(v, true);
        else if (v > Value)
            setValue(Value + BigStep, true);
        else if (v < Value)
            setValue(Value - BigStep, true);
        return true;
    }
    case irr::EMIE_LMOUSE_LEFT_UP:
        Dragging = false;
        return true;
    case irr::EMIE_MOUSE_MOVED:
    {
        if (!Dragging)
            return false;
        const s32 old = Value;
        setValue(valueAt(p) + old - GrabValue, true);
        // Advances by the change actually made, which keeps the pointer's offset from the thumb
        // even at the limits. With value 30 grabbed at 31, moving to 40 gives 39 and GrabValue 40.
        // Moving on to 120 stops at Max 95 with GrabValue 96, so coming back to 90 gives 89.
        GrabValue += Value - old;
        return true;
    }
    default:
        return false;
    }
}

bool QVGUISlider::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    if (!key.PressedDown)
        return false;
    switch (key.Key)
    {
    // Page Up and Home both go to the start, as Page Down and End go to the end; BigStep plays no
    // part in the keys.
    case irr::KEY_PRIOR:
    case irr::KEY_HOME:
        setValue(0, true);
        return true;
    case irr::KEY_NEXT:
    case irr::KEY_END:
        setValue(Max, true);
        return true;
    case irr::KEY_LEFT:
    case irr::KEY_UP:
        setValue(Value - SmallStep, true);
        return true;
    case irr::KEY_RIGHT:
    case irr::KEY_DOWN:
        setValue(Value + SmallStep, true);
        return true;
    default:
        return false;
    }
}

// --- drawing -----------------------------------------------------------------------------------------------

void QVGUISlider::draw()
{
    if (!IsVisible)
        return;
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    // The cast of a null skin is null too, so the one test below covers both a missing skin and
    // one of another kind.
    auto* tinted = dynamic_cast<IQVGUISkin*>(skin);
    if (!tinted)
        return;
    const recti& r = AbsoluteRect;
    if (DrawBackground)
        tinted->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_SCROLLBAR), r, &AbsoluteClippingRect, Tint);
    recti groove = r;
    if (Horizontal)
    {
        // The groove is three pixels across the middle: for a height of 20 from y 0, m is 10 and
        // the groove runs from 9 to 12. The min and max keep it inside a very thin slider.
        const s32 m = r.UpperLeftCorner.Y + static_cast<s32>(static_cast<f32>(r.getHeight()) * 0.5f);
        groove.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, m - 1);
        groove.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, m + 2);
    }
    else
    {
        const s32 m = r.UpperLeftCorner.X + static_cast<s32>(static_cast<f32>(r.getWidth()) * 0.5f);
        groove.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, m - 1);
        groove.LowerRightCorner.X = std::min(r.LowerRightCorner.X, m + 2);
    }
    tinted->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_INACTIVE_BORDER), true, true, groove,
                             &AbsoluteClippingRect, Tint);
    // With no range there is nothing to move, so only the track is drawn.
    if (Max == 0)
        return;
    if (Dragging)
        tinted->draw3DButtonPanePressed(this, ThumbRect, &AbsoluteClippingRect, Tint);
    else
        tinted->draw3DButtonPaneStandard(this, ThumbRect, &AbsoluteClippingRect, Tint);
}

// --- attributes --------------------------------------------------------------------------------------------

void QVGUISlider::serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Background", DrawBackground);
    out->addBool("Horizontal", Horizontal);
    out->addInt("Value", Value);
    out->addInt("Max", Max);
    out->addInt("SmallStep", SmallStep);
    out->addInt("BigStep", BigStep);
    out->addFloat("FactorThumbWaist", ThumbFactor);
}

void QVGUISlider::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    DrawBackground = in->getAttributeAsBool("Background");
    Horizontal = in->getAttributeAsBool("Horizontal");
    // Max has to be loaded before Value, which is clamped to it: with an old Max of 10, a stored
    // value of 50 would otherwise be cut to 10.
    setMax(in->getAttributeAsInt("Max"));
    setValue(in->getAttributeAsInt("Value"), false);
    setSmallStep(in->getAttributeAsInt("SmallStep"));
    // Taken without a limit because a negative step has its own meaning in onMouseInput.
    BigStep = in->getAttributeAsInt("BigStep");
    ThumbFactor = in->getAttributeAsFloat("FactorThumbWaist");
    // GrabValue was measured on the previous scale, so a drag in progress is dropped.
    Dragging = false;
}

} // namespace qvgui
