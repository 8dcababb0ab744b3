/*
 * Maps a position between 0 and Max to a thumb on the track and back. The setters change the value
 * silently and refresh the thumb; the input handlers and draw call reportChange afterwards, which
 * tells the parent and the signal. A press on the thumb drags it directly, while a press on the
 * track sets DesiredPos, and draw then pages towards it as long as the press lasts. draw also
 * stores ThumbRect, which onMouse uses for its hit test, so clicks are judged against the thumb as
 * last drawn.
 */
#include "gui/widgets/qvgui_scroll_bar.h"

#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/widgets/qvgui_tint.h"

#include <IrrlichtDevice.h>
#include <ITimer.h>

#include <cmath>

namespace qvgui
{

namespace
{

constexpr s32 kCursorSizeNS = 8;
constexpr s32 kCursorSizeEW = 9;
constexpr s32 kPressedIconOffset = 4;

} // namespace

QVGUIScrollBar::QVGUIScrollBar(bool horizontal, QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               bool noClip, const irr::core::recti& rectangle)
    : IQVGUIScrollBar(kType, environment, parent, id, rectangle), Environment(environment),
      Horizontal(horizontal)
{
    setInheritTint(true);
    // The arrow buttons must exist before anything else touches them: setMax and the destructor
    // use both without a null check.
    placeArrowButtons();
    NoClip = noClip;
    updateAbsolutePosition();
    setTabStop(true);
    setTabOrder(-1);
    setPos(0);
}

QVGUIScrollBar::~QVGUIScrollBar()
{
    // Gives back the references from creating the buttons in placeArrowButtons, which keeps them
    // for the life of the bar.
    UpButton->drop();
    DownButton->drop();
}

// --- value model -------------------------------------------------------------------------------------

void QVGUIScrollBar::setMax(s32 max)
{
    // A negative maximum becomes 0, which disables both arrows. Setting the position again pulls
    // it into the new range, so lowering Max from 100 to 40 moves position 70 to 40, without a
    // report.
    Max = max > 0 ? max : 0;
    UpButton->setEnabled(Max > 0);
    DownButton->setEnabled(Max > 0);
    setPos(Pos);
}

void QVGUIScrollBar::setSmallStep(s32 step)
{
    // Zero or less selects the default step, so a layout without this attribute still gets a bar
    // that moves.
    SmallStep = step > 0 ? step : kDefaultSmallStep;
}

void QVGUIScrollBar::setLargeStep(s32 step)
{
    LargeStep = step > 0 ? step : kDefaultLargeStep;
}

// The one place that clamps the position, so callers may pass values outside the range. It sends
// no report; callers that act for the user do that themselves.
void QVGUIScrollBar::setPos(s32 pos)
{
    Pos = irr::core::clamp(pos, 0, Max);
    refreshThumb();
}

void QVGUIScrollBar::setBackgroundOverrideColor(const irr::video::SColor& color)
{
    BackgroundOverrideColor = color;
    UseBackgroundOverrideColor = true;
}

void QVGUIScrollBar::setPageSize(s32 size)
{
    PageSize = size;
    refreshThumb();
}

void QVGUIScrollBar::setMinThumbSize(s32 size)
{
    MinThumbSize = size;
    refreshThumb();
}

// --- geometry ----------------------------------------------------------------------------------------

s32 QVGUIScrollBar::buttonSize() const
{
    return Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
}

s32 QVGUIScrollBar::extent() const
{
    return Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight();
}

// Must run after any change to size, range, page or position, since drawing and hit testing rely
// on ThumbSize and ThumbCenter.
void QVGUIScrollBar::refreshThumb()
{
    const s32 track = extent() - 2 * buttonSize();
    ThumbSize = track;
    // The thumb takes the page's share of the whole content. On a bar 20 wide and 240 long the
    // track is 200; page 100 and Max 300 give 100 * 200 / 400 = 50. A page or Max of 0 leaves the
    // thumb filling the track.
    if (Max != 0 && PageSize != 0)
        ThumbSize = static_cast<s32>(static_cast<f32>(PageSize * track) / static_cast<f32>(PageSize + Max));
    if (ThumbSize < MinThumbSize)
        ThumbSize = MinThumbSize;
    // The track limit comes after the minimum, so on a short bar the thumb shrinks below
    // MinThumbSize instead of covering the arrows.
    if (ThumbSize > track)
        ThumbSize = track;
    const f32 pixelsPerStep = Max != 0 ? static_cast<f32>(track - ThumbSize) / static_cast<f32>(Max) : 0.f;
    // In the same example, position 150 moves 0.5 pixels per step: 20 + floor(75 + 25 + 0.5) =
    // 120, the middle of the bar.
    ThumbCenter = buttonSize() + static_cast<s32>(std::floor(static_cast<f32>(Pos) * pixelsPerStep +
                                                             static_cast<f32>(ThumbSize) * 0.5f + 0.5f));
}

// The inverse of refreshThumb. With those numbers and no DragOffset, a point 95 pixels from the
// start gives (95 - 20) * 300 / 150 = 150. The result may lie outside 0 to Max and is left for
// setPos to clamp; a thumb with no room to travel gives 0.
s32 QVGUIScrollBar::positionAt(s32 x, s32 y) const
{
    const s32 along = Horizontal ? x - AbsoluteRect.UpperLeftCorner.X : y - AbsoluteRect.UpperLeftCorner.Y;
    const f32 travel =
        static_cast<f32>(extent()) - 2.f * static_cast<f32>(buttonSize()) - static_cast<f32>(ThumbSize);
    if (travel <= 0.f)
        return 0;
    return static_cast<s32>(static_cast<f32>(along - buttonSize() - DragOffset) * static_cast<f32>(Max) /
                            travel);
}

// Creates the buttons on the first call and only updates them later, so it can run again after
// each change of size or orientation.
void QVGUIScrollBar::placeArrowButtons()
{
    irr::video::SColor iconColor(255, 255, 255, 255);
    irr::gui::IGUISpriteBank* sprites = nullptr;
    irr::gui::IGUISkin* skin = Environment->getSkinOfType(kQuorvaneSkinType);
    if (skin)
    {
        iconColor = skin->getColor(irr::gui::EGDC_ICON);
        sprites = skin->getSpriteBank();
    }

    // The skin's arrow icons: cursorUp 25 to cursorRight 28, then their pressed forms 29 to 32.
    const s32 upIcon = Horizontal ? kIconCursorLeft : kIconCursorUp;
    const s32 downIcon = Horizontal ? kIconCursorRight : kIconCursorDown;
    auto prepare = [&](QVGUIButton*& button, s32 icon)
    {
        if (!button)
        {
            button = new QVGUIButton(Environment, this, -1, NoClip, irr::core::recti(0, 0, 1, 1));
            // Irrlicht does not save sub elements with a layout; the bar makes its own arrows
            // again when it is loaded.
            button->setSubElement(true);
            button->setTabStop(false);
        }
        if (sprites)
        {
            button->setSpriteBank(sprites);
            button->setSprite(irr::gui::EGBS_BUTTON_UP,
                              static_cast<s32>(skin->getIcon(static_cast<irr::gui::EGUI_DEFAULT_ICON>(icon))),
                              iconColor, false);
            button->setSprite(irr::gui::EGBS_BUTTON_DOWN,
                              static_cast<s32>(skin->getIcon(
                                  static_cast<irr::gui::EGUI_DEFAULT_ICON>(icon + kPressedIconOffset))),
                              iconColor, false);
        }
    };
    prepare(UpButton, upIcon);
    prepare(DownButton, downIcon);

    const s32 width = RelativeRect.getWidth();
    const s32 height = RelativeRect.getHeight();
    // Each arrow is a square as wide as the bar is thick, one at either end. A horizontal bar of
    // 200 by 20 has them at 0 to 20 and 180 to 200.
    UpButton->setRelativePosition(Horizontal ? irr::core::recti(0, 0, height, height)
                                             : irr::core::recti(0, 0, width, width));
    DownButton->setRelativePosition(Horizontal ? irr::core::recti(width - height, 0, width, height)
                                               : irr::core::recti(0, height - width, width, height));
}

void QVGUIScrollBar::updateAbsolutePosition()
{
    // The base class settles the rectangles first; the arrows and the thumb are computed from
    // them.
    QVGUIElement::updateAbsolutePosition();
    placeArrowButtons();
    refreshThumb();
}

// --- drawing -----------------------------------------------------------------------------------------

u32 QVGUIScrollBar::realTimeMs() const
{
    irr::IrrlichtDevice* device = Environment->getDevice();
    return device ? device->getTimer()->getRealTime() : 0;
}

void QVGUIScrollBar::draw()
{
    if (!IsVisible)
        return;

    // While the track is held, the position moves one LargeStep per repeat interval and the last
    // step lands exactly on the target. From 0 to 25 with a step of 10 it goes 10, 20, 25.
    if (Dragging && !DraggedByThumb && TrackClick)
    {
        const u32 now = realTimeMs();
        if (now > LastChange + kTrackRepeatMs)
        {
            LastChange = now;
            const s32 old = Pos;
            if (DesiredPos >= Pos + LargeStep)
                setPos(Pos + LargeStep);
            else if (DesiredPos <= Pos - LargeStep)
                setPos(Pos - LargeStep);
            else
                setPos(DesiredPos);
            if (Pos != old)
                reportChange();
        }
    }

    // Starts as the whole bar and is narrowed below only when there is a range, so with Max 0 a
    // press anywhere on the bar counts as hitting the thumb.
    ThumbRect = AbsoluteRect;
    auto* skin = Environment->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;
    const irr::video::SColor track =
        UseBackgroundOverrideColor ? BackgroundOverrideColor : skin->getColor(irr::gui::EGDC_SCROLLBAR);
    skin->draw2DRectangle(this, applyTint(track, Tint), AbsoluteRect, &AbsoluteClippingRect);

    if (Max == 0)
        return;
    const s32 start = ThumbCenter - ThumbSize / 2;
    if (Horizontal)
    {
        ThumbRect.UpperLeftCorner.X = AbsoluteRect.UpperLeftCorner.X + start;
        ThumbRect.LowerRightCorner.X = ThumbRect.UpperLeftCorner.X + ThumbSize;
    }
    else
    {
        ThumbRect.UpperLeftCorner.Y = AbsoluteRect.UpperLeftCorner.Y + start;
        ThumbRect.LowerRightCorner.Y = ThumbRect.UpperLeftCorner.Y + ThumbSize;
    }
    skin->draw3DButtonPaneStandard(this, ThumbRect, &AbsoluteClippingRect, Tint);
}

// --- input -------------------------------------------------------------------------------------------

void QVGUIScrollBar::reportChange()
{
    // A handler of either report may remove the bar.
    const HeldReference alive(this);
    notifyParent(irr::gui::EGET_SCROLL_BAR_CHANGED);
    // Pos is read after the parent has been told, so if its handler moves the bar, the signal
    // carries the newer position.
    value_changed.emit(stringw(Pos));
}

// The capture keeps mouse moves coming while the pointer is off the bar. The guard makes a
// repeated press capture and switch the cursor only once.
void QVGUIScrollBar::startDrag()
{
    if (Dragging)
        return;
    Dragging = true;
    if (ICursorSelector* cursor = Services->getCursorSelector())
        cursor->SetCursor(Horizontal ? kCursorSizeEW : kCursorSizeNS);
    Environment->captureMouse(this);
}

void QVGUIScrollBar::endDrag()
{
    if (!Dragging)
        return;
    // Cleared before the mouse is released, so a nested call during the release returns at the
    // guard.
    Dragging = false;
    if (ICursorSelector* cursor = Services->getCursorSelector())
        cursor->SetCursor(Cursor);
    Environment->releaseMouse(this);
}

bool QVGUIScrollBar::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);

    switch (event.EventType)
    {
    case irr::EET_GUI_EVENT:
        // Clicks from the bar's own arrows end here and reach the parent as a scroll change
        // instead. The report goes out even when the position was already at its limit.
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED && event.GUIEvent.Caller &&
            (event.GUIEvent.Caller == UpButton || event.GUIEvent.Caller == DownButton))
        {
            setPos(event.GUIEvent.Caller == UpButton ? Pos - SmallStep : Pos + SmallStep);
            reportChange();
            return true;
        }
        // Losing the focus ends a drag in progress, but the event still goes on to the base
        // handling.
        if (event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            endDrag();
        break;
    case irr::EET_MOUSE_INPUT_EVENT:
        return onMouse(event.MouseInput) || QVGUIElement::OnEvent(event);
    case irr::EET_KEY_INPUT_EVENT:
        return onKey(event.KeyInput) || QVGUIElement::OnEvent(event);
    default:
        break;
    }
    return QVGUIElement::OnEvent(event);
}

// False: the event goes to the base handling.
bool QVGUIScrollBar::onMouse(const irr::SEvent::SMouseInput& mouse)
{
    // A mouse event without the left button held means the drag is over. The release is excepted
    // because it still needs Dragging set to apply its final position.
    if (Dragging && !mouse.isLeftPressed() && mouse.Event != irr::EMIE_LMOUSE_LEFT_UP)
        endDrag();

    const irr::core::position2di point(mouse.X, mouse.Y);
    // Tested against the clipped area, so a press on a part of the bar hidden by its parent does
    // not start a drag.
    const bool inside = AbsoluteClippingRect.isPointInside(point);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        if (!inside)
            return false;
        startDrag();
        if (ThumbRect.isPointInside(point))
        {
            DraggedByThumb = true;
            TrackClick = false;
            // Remembers where on the thumb it was grabbed. Without it the thumb would jump so that
            // its start lies under the pointer.
            DragOffset =
                Horizontal ? mouse.X - ThumbRect.UpperLeftCorner.X : mouse.Y - ThumbRect.UpperLeftCorner.Y;
        }
        else
        {
            DraggedByThumb = false;
            TrackClick = true;
        }
        // Only the target is stored; the position does not move on the press itself.
        DesiredPos = positionAt(mouse.X, mouse.Y);
        return true;
    case irr::EMIE_MOUSE_MOVED:
    case irr::EMIE_LMOUSE_LEFT_UP:
    {
        if (!Dragging)
            return false;
        const s32 wanted = positionAt(mouse.X, mouse.Y);
        const s32 old = Pos;
        if (DraggedByThumb)
            setPos(wanted);
        else if (inside)
        {
            // Once paging has brought the thumb under the pointer, the next mouse event turns the
            // track press into a thumb drag.
            DraggedByThumb = ThumbRect.isPointInside(point);
            TrackClick = !DraggedByThumb;
            if (DraggedByThumb)
                setPos(wanted);
            else
                DesiredPos = wanted;
        }
        else
        {
            // Paging pauses while the pointer is outside and resumes when it moves back over the
            // track.
            TrackClick = false;
            if (mouse.Event == irr::EMIE_MOUSE_MOVED)
                return true;
            DesiredPos = wanted;
        }
        if (Pos != old)
            reportChange();
        return true;
    }
    case irr::EMIE_MOUSE_WHEEL:
        // The wheel moves the bar only while it has the focus; otherwise the base handling gets
        // the event.
        if (!Environment->hasFocus(this))
            return false;
        // Turning the wheel up gives a positive value and lowers the position. The cast drops
        // fractions, so half a notch moves nothing.
        setPos(Pos - static_cast<s32>(mouse.Wheel) * SmallStep);
        reportChange();
        return true;
    case irr::EMIE_MMOUSE_LEFT_UP:
        return false;
    default:
        // Right and middle presses, the right release and every double or triple click.
        return true;
    }
}

// False: the event goes to the base handling.
bool QVGUIScrollBar::onKey(const irr::SEvent::SKeyInput& key)
{
    // Key releases are left to the base handling.
    if (!key.PressedDown)
        return false;
    s32 wanted;
    switch (key.Key)
    {
    case irr::KEY_PRIOR:
        wanted = Pos - LargeStep;
        break;
    case irr::KEY_NEXT:
        wanted = Pos + LargeStep;
        break;
    case irr::KEY_HOME:
        wanted = 0;
        break;
    case irr::KEY_END:
        wanted = Max;
        break;
    case irr::KEY_LEFT:
    case irr::KEY_UP:
        wanted = Pos - SmallStep;
        break;
    case irr::KEY_RIGHT:
    case irr::KEY_DOWN:
        wanted = Pos + SmallStep;
        break;
    default:
        return false;
    }
    const s32 old = Pos;
    // The wanted value may be out of range: page up from 3 with a step of 10 asks for -7 and gets
    // 0. The key counts as used even when nothing moved, so it does not travel on at either end.
    setPos(wanted);
    if (Pos != old)
        reportChange();
    return true;
}

// --- layout attributes -------------------------------------------------------------------------------

void QVGUIScrollBar::serializeAttributes(irr::io::IAttributes* out,
                                         irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Horizontal", Horizontal);
    out->addInt("Value", Pos);
    out->addInt("Max", Max);
    out->addInt("SmallStep", SmallStep);
    out->addInt("LargeStep", LargeStep);
    out->addInt("MinThumbSize", MinThumbSize);
    out->addInt("PageSize", PageSize);
}

void QVGUIScrollBar::deserializeAttributes(irr::io::IAttributes* in,
                                           irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // Read first, because the thumb geometry computed by the setters below depends on the
    // orientation.
    Horizontal = in->getAttributeAsBool("Horizontal");
    // Max has to come before Value, since setPos clamps to it: a stored 50 read while Max is still
    // 0 would become 0.
    setMax(in->getAttributeAsInt("Max"));
    setPos(in->getAttributeAsInt("Value"));
    setSmallStep(in->getAttributeAsInt("SmallStep"));
    setLargeStep(in->getAttributeAsInt("LargeStep"));
    // Missing, these take the constructor's values: read as 0 they would make the thumb fill the track.
    MinThumbSize =
        in->existsAttribute("MinThumbSize") ? in->getAttributeAsInt("MinThumbSize") : kDefaultMinThumbSize;
    PageSize = in->existsAttribute("PageSize") ? in->getAttributeAsInt("PageSize") : kDefaultPageSize;
    // The orientation may have changed, which calls for other icons and places. The thumb follows
    // because MinThumbSize and PageSize were written directly, without their setters.
    placeArrowButtons();
    refreshThumb();
}

} // namespace qvgui
