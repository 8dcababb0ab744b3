/*
 * Gives the toolkit's widgets their shared behaviour on top of the engine's GUI element. Input
 * passes through dispatchInput to the handlers for its kind, then to OnEvent, which turns GUI
 * events into signals and asks the parent. The post-render step compares hover and mouse trail
 * with the element's flags, sends itself an event on a change, then runs the animators. Signal
 * handlers may destroy elements, so references are held around such calls, during the walk through
 * the shared PostRenderSteps stack. registerSignals publishes the signals by name, and the
 * destructor withdraws them.
 */
#include "gui/toolkit/qvgui_element.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"

#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <glog/logging.h>

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace qvgui
{

namespace
{

stringw number(s32 value)
{
    return stringw(value);
}

// The parts of a signal's text joined by "|".
stringw joined(std::initializer_list<stringw> parts)
{
    stringw text;
    bool first = true;
    for (const stringw& part : parts)
    {
        // A flag decides on the separator, not whether the text is still empty: an empty first
        // part followed by "5" must give "|5", so that receivers find each field at its place.
        if (!first)
            text += L"|";
        text += part;
        first = false;
    }
    return text;
}

// Returns the element itself when it has no parent. The element must not be null.
IGUIElement* topmostAncestor(IGUIElement* element)
{
    while (element->getParent())
        element = element->getParent();
    return element;
}

// The elements whose post-render step is running, outermost first, each with whether it holds a reference
// to itself yet. Main thread only.
struct PostRenderStep
{
    IGUIElement* element;
    bool held;
};
// Works as a stack: OnPostRender pushes an entry on the way in and its EndStep pops it on the way
// out, so the last entry belongs to the innermost running step.
std::vector<PostRenderStep> PostRenderSteps;

// Before anything of the post-render walk that may remove elements (a hover or pause signal, the tooltip,
// an animator): every element whose step is running keeps itself alive until its step ends, so the rest
// of the walk runs on live elements. Most frames change nothing and take no reference at all.
void holdPostRenderSteps()
{
    // The held steps are always the outermost ones: the first held step from the inside ends the search.
    for (auto step = PostRenderSteps.rbegin(); step != PostRenderSteps.rend() && !step->held; ++step)
    {
        // With a stack of root (held), A and B (both not held), the search from the inside grabs
        // B, then A, and stops at root. The flag set next makes sure that EndStep drops exactly
        // the references taken here.
        step->element->grab();
        step->held = true;
    }
}

} // namespace

IQVGUISkin* IElementEnvironment::getToolkitSkinOfType(s32 type) const
{
    // Gives null when the skin of this type is not a toolkit skin, so callers have to test the
    // result.
    return dynamic_cast<IQVGUISkin*>(getSkinOfType(type));
}

bool isToolkitElement(const IGUIElement* element)
{
    // One unsigned comparison tests both ends of the range: 147 gives 47 and passes, 148 gives 48
    // and fails, and 99 wraps round to 4294967295 and fails as well.
    return element && static_cast<u32>(static_cast<s32>(element->getType()) - EQVGUIET_FIRST) <= 47u;
}

QVGUIElement* asToolkitElement(IGUIElement* element)
{
    // The cast is not checked at run time. It relies on the rule that only classes derived from
    // QVGUIElement use the type numbers 100 to 147.
    return isToolkitElement(element) ? static_cast<QVGUIElement*>(element) : nullptr;
}

// The environment must not be null: it is used in the initializer list, before the body runs, to
// find the engine's environment and, without a parent, the root.
QVGUIElement::QVGUIElement(s32 type, IElementEnvironment* environment, IGUIElement* parent, s32 id,
                           const irr::core::rect<s32>& rectangle)
    : IGUIElement(static_cast<irr::gui::EGUI_ELEMENT_TYPE>(type), environment->getEngineEnvironment(),
                  parent ? parent : environment->getRootGUIElement(), id, rectangle),
      Services(environment)
{
}

QVGUIElement::~QVGUIElement()
{
    // No slot of this element may run once its members start to go.
    disconnect_all();
    if (ToolTipImage && ToolTipImage->hasLiveGuardWords())
        ToolTipImage->drop();
    // The environment must outlive its elements: this call and the registry clean-up below both go
    // through Services.
    Services->forgetElement(this);
    removeAnimators();
    // An element removed without unregisterSignals must not leave the registry pointing at freed
    // members; only entries that still point at this element's own members go.
    forgetRegistryEntries(RegisteredName);
}

// An element "panel" with the relative rectangle (10, 20) to (110, 60) gives "panel|10|20|110|60":
// left, top, right, bottom.
stringw QVGUIElement::rectangleText() const
{
    return joined({widen(IdName.c_str()), number(RelativeRect.UpperLeftCorner.X),
                   number(RelativeRect.UpperLeftCorner.Y), number(RelativeRect.LowerRightCorner.X),
                   number(RelativeRect.LowerRightCorner.Y)});
}

void QVGUIElement::sendOwnEvent(irr::gui::EGUI_EVENT_TYPE type)
{
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = this;
    event.GUIEvent.EventType = type;
    // Calls the virtual OnEvent directly, so a widget's override sees the event first. Because
    // caller and element are both this one, the aboutThis test in OnEvent holds here but not in
    // the ancestors the event is passed on to.
    OnEvent(event);
}

bool QVGUIElement::notifyParent(irr::gui::EGUI_EVENT_TYPE type)
{
    if (!Parent)
        return false;
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    // Without an element the event is about nobody in particular, so a toolkit parent does not
    // take it for its own hover or pause event.
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = type;
    return Parent->OnEvent(event);
}

// --- layout ---------------------------------------------------------------------------------------------

void QVGUIElement::updateAbsolutePosition()
{
    // Each edge is the parent's origin plus a fraction of the parent's size plus a pixel offset.
    // In a parent 200 wide at x 50, fractions 0.5 and 1 with offsets 10 and -10 give a left edge
    // of 10 + 50 + 100 = 160 and a right edge of -10 + 50 + 200 = 240.
    irr::core::rect<s32> parentRect(0, 0, 0, 0);
    irr::core::rect<s32> clipSource;
    if (Parent)
    {
        // A NoClip element is clipped by its topmost ancestor only, so it can reach beyond its
        // parent.
        parentRect = Parent->getAbsolutePosition();
        clipSource =
            NoClip ? topmostAncestor(this)->getAbsoluteClippingRect() : Parent->getAbsoluteClippingRect();
    }

    // RelativeRect takes the pixel offsets alone; the fractions go into AbsoluteRect only. The
    // signals that carry a rectangle therefore report the offsets, not the place within the
    // parent.
    RelativeRect = DesiredRect;
    const f32 width = static_cast<f32>(parentRect.getWidth());
    const f32 height = static_cast<f32>(parentRect.getHeight());
    const irr::core::position2di& origin = parentRect.UpperLeftCorner;
    AbsoluteRect.UpperLeftCorner.X =
        DesiredRect.UpperLeftCorner.X + origin.X + static_cast<s32>(PercRect.UpperLeftCorner.X * width);
    AbsoluteRect.UpperLeftCorner.Y =
        DesiredRect.UpperLeftCorner.Y + origin.Y + static_cast<s32>(PercRect.UpperLeftCorner.Y * height);
    AbsoluteRect.LowerRightCorner.X =
        DesiredRect.LowerRightCorner.X + origin.X + static_cast<s32>(PercRect.LowerRightCorner.X * width);
    AbsoluteRect.LowerRightCorner.Y =
        DesiredRect.LowerRightCorner.Y + origin.Y + static_cast<s32>(PercRect.LowerRightCorner.Y * height);
    // Offsets can push a right or bottom edge past its opposite when the parent is small; repair
    // swaps such edges so that the clipping below works on an ordered rectangle.
    AbsoluteRect.repair();

    // Without a parent the element is its own clip source, so padding that widens the rectangle is
    // cut off again.
    if (!Parent)
        clipSource = AbsoluteRect;
    // Positive padding widens the clipping rectangle beyond the element, but never beyond the clip
    // source.
    AbsoluteClippingRect =
        irr::core::rect<s32>(AbsoluteRect.UpperLeftCorner.X - ClippingPadding.UpperLeftCorner.X,
                             AbsoluteRect.UpperLeftCorner.Y - ClippingPadding.UpperLeftCorner.Y,
                             AbsoluteRect.LowerRightCorner.X + ClippingPadding.LowerRightCorner.X,
                             AbsoluteRect.LowerRightCorner.Y + ClippingPadding.LowerRightCorner.Y);
    AbsoluteClippingRect.clipAgainst(clipSource);

    // The children come last because they read this element's absolute and clipping rectangles,
    // which are final only now.
    for (u32 i = 0; i < Children.size(); ++i)
        if (Children[i]->isValid())
            Children[i]->updateAbsolutePosition();
}

void QVGUIElement::setPercRect(const irr::core::rect<f32>& percentages)
{
    PercRect = percentages;
    updateAbsolutePosition();
}

void QVGUIElement::setClippingPadding(const irr::core::rect<s32>& padding)
{
    ClippingPadding = padding;
    updateAbsolutePosition();
}

void QVGUIElement::addChild(IGUIElement* child)
{
    // The engine has to link the child first: setTint reads the child's Parent to find the tint to
    // multiply with. Starting from the base tint keeps a former parent's factor out of the result.
    IGUIElement::addChild(child);
    if (QVGUIElement* element = asToolkitElement(child))
        element->setTint(element->getBaseTint());
}

void QVGUIElement::remove()
{
    // The environment must let go of the element before removeChild, which may release the last
    // reference. For the same reason nothing may touch the members after that call.
    if (Services->getHovered() == this)
        Services->forgetHovered(this);
    if (Parent)
        Parent->removeChild(this);
}

void QVGUIElement::move(irr::core::position2d<s32> offset)
{
    if (KeepOnScreen)
    {
        const irr::core::rect<s32> screen = Services->getRootGUIElement()->getAbsolutePosition();
        const irr::core::rect<s32> before = AbsoluteRect;
        // Both pairs of tests need the offset as asked, since the first pair may already have
        // changed offset. On a screen from 0 to 800, an element from 700 to 760 asked to move by
        // 100 would end at 860, so it moves by 800 - 760 = 40.
        const irr::core::position2di asked = offset;
        if (before.UpperLeftCorner.X + asked.X < screen.UpperLeftCorner.X)
            offset.X = screen.UpperLeftCorner.X - before.UpperLeftCorner.X;
        if (before.UpperLeftCorner.Y + asked.Y < screen.UpperLeftCorner.Y)
            offset.Y = screen.UpperLeftCorner.Y - before.UpperLeftCorner.Y;
        // Tested with the offset as asked: an element larger than the screen ends flush right or bottom.
        if (screen.LowerRightCorner.X < before.LowerRightCorner.X + asked.X)
            offset.X = screen.LowerRightCorner.X - before.LowerRightCorner.X;
        if (screen.LowerRightCorner.Y < before.LowerRightCorner.Y + asked.Y)
            offset.Y = screen.LowerRightCorner.Y - before.LowerRightCorner.Y;
    }
    IGUIElement::move(offset);
    // A receiver of the signal may remove the element, so a reference is held until the method
    // ends.
    const HeldReference hold(this);
    // The text is made only for someone to receive it: floaties move every frame and nobody listens.
    if (moved.connected())
        moved.emit(rectangleText());
}

void QVGUIElement::moveInto(const irr::core::rect<s32>& bounds, s32 mode)
{
    const irr::core::rect<s32> before = AbsoluteRect;
    // This local rectangle hides the signal of the same name inside the method; the signal itself
    // goes out through move() at the end.
    irr::core::rect<s32> moved = before;
    s32 left = before.UpperLeftCorner.X;
    s32 top = before.UpperLeftCorner.Y;
    // constrainTo succeeds only when the element fits the bounds in both directions. The mode
    // therefore matters only for an element that is too wide or too high, and an unknown mode
    // leaves such an element where it is.
    if (moved.constrainTo(bounds))
    {
        left = moved.UpperLeftCorner.X;
        top = moved.UpperLeftCorner.Y;
    }
    else if (mode == 0)
    {
        // Mode 0 keeps the left and top edges inside the bounds and lets the element stick out at
        // the right or bottom.
        left = irr::core::max_(before.UpperLeftCorner.X, bounds.UpperLeftCorner.X);
        top = irr::core::max_(before.UpperLeftCorner.Y, bounds.UpperLeftCorner.Y);
    }
    else if (mode == 1)
    {
        // Mode 1 is the opposite: the right and bottom edges are pulled inside, and the left or
        // top may stick out.
        if (before.LowerRightCorner.X > bounds.LowerRightCorner.X)
            left -= before.LowerRightCorner.X - bounds.LowerRightCorner.X;
        if (before.LowerRightCorner.Y > bounds.LowerRightCorner.Y)
            top -= before.LowerRightCorner.Y - bounds.LowerRightCorner.Y;
    }
    else if (mode == 2)
    {
        // Per axis: centred on a narrower bound, otherwise shifted inside it.
        auto place = [](s32 low, s32 high, s32 boundLow, s32 boundHigh)
        {
            // With bounds from 0 to 100 and an element from 20 to 160, this gives 20 + 50 - 90 =
            // -20: the element then spans -20 to 120, centred on 50.
            if (boundHigh - boundLow < high - low)
                return low + (boundLow + boundHigh) / 2 - (low + high) / 2;
            if (low < boundLow)
                return boundLow;
            if (high > boundHigh)
                return low - (high - boundHigh);
            return low;
        };
        left = place(before.UpperLeftCorner.X, before.LowerRightCorner.X, bounds.UpperLeftCorner.X,
                     bounds.LowerRightCorner.X);
        top = place(before.UpperLeftCorner.Y, before.LowerRightCorner.Y, bounds.UpperLeftCorner.Y,
                    bounds.LowerRightCorner.Y);
    }
    // Going through move() means that KeepOnScreen may still correct the result, and that
    // listeners of the signal are told even when the offset is zero.
    move({left - before.UpperLeftCorner.X, top - before.UpperLeftCorner.Y});
}

void QVGUIElement::mouseOnBorder(s32 n)
{
    const HeldReference hold(this);
    evt_mouse_on_border.emit(joined({widen(IdName.c_str()), number(n)}));
}

void QVGUIElement::resized()
{
    const HeldReference hold(this);
    evt_resize.emit(rectangleText());
}

// --- visibility, tint, order ------------------------------------------------------------------------------

void QVGUIElement::setVisible(bool visible)
{
    // Asking for the present state plays no sound and sends no signal.
    if (visible == IsVisible)
        return;
    // A handler of these signals may destroy the element (a dialog destroyed when it is hidden).
    const HeldReference hold(this);
    // The state changes before any signal goes out, so handlers see the new visibility.
    IGUIElement::setVisible(visible);
    const stringc& sound = visible ? SoundShow : SoundHide;
    if (!sound.empty())
        if (ISoundPlayer* player = Services->getSoundPlayer())
            player->PlaySoundFile(sound, 3, ISoundPlayer::kDefaultVolume);
    if (visible)
    {
        // Lays the element out on the screen again and tells who follows its position.
        move({0, 0});
        revealed.emit();
    }
    else
    {
        hidden.emit();
    }
    // Sent last, after the signals above. The flag is the one this call was given, while the
    // rectangle is read now and includes any move by an earlier handler: "panel|1|10|20|110|60"
    // for a shown panel.
    if (visibility_change.connected())
        visibility_change.emit(
            joined({widen(IdName.c_str()), visible ? L"1" : L"0", number(RelativeRect.UpperLeftCorner.X),
                    number(RelativeRect.UpperLeftCorner.Y), number(RelativeRect.LowerRightCorner.X),
                    number(RelativeRect.LowerRightCorner.Y)}));
}

void QVGUIElement::setVisible(const stringw& visible)
{
    stringw lower = visible;
    lower.make_lower();
    // "TRUE" shows the element, but "1", the form that visibility_change sends, hides it.
    setVisible(lower == L"true");
}

void QVGUIElement::setSounds(const stringc& show, const stringc& hide)
{
    SoundShow = show;
    SoundHide = hide;
}

void QVGUIElement::setTint(const irr::video::SColorf& tint)
{
    const QVGUIElement* parent = asToolkitElement(Parent);
    if (InheritTint && parent)
    {
        // The tints multiply channel by channel, alpha included: a parent at 0.5 and a tint of 0.8
        // give 0.4.
        const irr::video::SColorf& p = parent->getTint();
        Tint = irr::video::SColorf(p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a * tint.a);
    }
    else
    {
        Tint = tint;
    }
    // The children read the Tint just stored, so this must follow it. Each inheriting child starts
    // from its base tint, not its present one; otherwise the factors would pile up with every
    // change. A child that does not inherit keeps its tint, and its subtree is not visited.
    for (u32 i = 0; i < Children.size(); ++i)
    {
        QVGUIElement* child = asToolkitElement(Children[i]);
        if (child && child->getInheritTint())
            child->setTint(child->getBaseTint());
    }
}

bool QVGUIElement::bringToFront(IGUIElement* child)
{
    // A toolkit element with a fixed order stays at its place among its siblings, and the caller
    // gets false.
    if (const QVGUIElement* element = asToolkitElement(child); element && element->getFixedOrder())
        return false;
    return IGUIElement::bringToFront(child);
}

void QVGUIElement::bringToTop()
{
    // Raises the element in its parent, then each ancestor in its own parent: for A in B in the
    // root, B raises A and the root raises B. A refusal on the way does not stop the walk. A
    // direct child of the topmost element is not reordered here.
    if (Parent && Parent->getParent())
    {
        IGUIElement* below = this;
        for (IGUIElement* ancestor = Parent; ancestor; ancestor = ancestor->getParent())
        {
            ancestor->bringToFront(below);
            below = ancestor;
        }
    }
    // The focus change sends events whose handlers may remove the element before brought_to_top
    // goes out.
    const HeldReference hold(this);
    makeFocus();
    brought_to_top.emit();
}

void QVGUIElement::makeFocus()
{
    Services->setFocus(this);
}

const c8* QVGUIElement::getTypeName() const
{
    return Services->getElementTypeName(Type);
}

BindingRegistry& QVGUIElement::getBindingRegistry() const
{
    return Services->getBindingRegistry();
}

// --- tooltip ----------------------------------------------------------------------------------------------

void QVGUIElement::refreshToolTip()
{
    Services->updateToolTip(this);
}

void QVGUIElement::setToolTipText(const wchar_t* text)
{
    IGUIElement::setToolTipText(text);
    refreshToolTip();
}

void QVGUIElement::setToolTipBodyText(const wchar_t* text)
{
    ToolTipBody = text;
    refreshToolTip();
}

void QVGUIElement::setToolTipImage(irr::video::ITexture* image)
{
    if (ToolTipImage && ToolTipImage->hasLiveGuardWords())
        ToolTipImage->drop();
    ToolTipImage = image;
    // The element takes a reference of its own, so the caller keeps its own as well. Null just
    // leaves the element without an image.
    if (ToolTipImage)
        ToolTipImage->grab();
    refreshToolTip();
}

void QVGUIElement::setToolTipRect(const irr::core::rect<s32>& rect)
{
    ToolTipRect = rect;
    refreshToolTip();
}

// --- events, hover and pause ------------------------------------------------------------------------------

bool QVGUIElement::dispatchInput(const irr::SEvent& event)
{
    // The call names the class on purpose: a widget's OnEvent returns dispatchInput, so a virtual
    // call from here would never end. A disabled element skips its input handlers, but its signals
    // and its parent still get the event.
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);
    const HeldReference hold(this);
    switch (event.EventType)
    {
    case irr::EET_GUI_EVENT:
        if (onGuiInput(event.GUIEvent))
            return true;
        break;
    case irr::EET_MOUSE_INPUT_EVENT:
        if (onMouseInput(event.MouseInput))
            return true;
        break;
    case irr::EET_KEY_INPUT_EVENT:
        if (onKeyInput(event.KeyInput))
            return true;
        break;
    default:
        break;
    }
    return QVGUIElement::OnEvent(event);
}

bool QVGUIElement::OnEvent(const irr::SEvent& event)
{
    // A handler may remove the element (a "mouse_left" that closes it); it then has no parent to pass
    // the event on to.
    const HeldReference hold(this);
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        // Events climb from child to parent, so an ancestor also receives those of its
        // descendants. Hover and pause signals are limited to the element's own events; the focus
        // and drag signals are not and also go out for a descendant's event that reaches this
        // element.
        const bool aboutThis = event.GUIEvent.Element == this;
        switch (event.GUIEvent.EventType)
        {
        case irr::gui::EGET_ELEMENT_FOCUS_LOST:
            focus_lost.emit();
            break;
        case irr::gui::EGET_ELEMENT_FOCUSED:
            focused.emit();
            break;
        case irr::gui::EGET_ELEMENT_HOVERED:
            if (aboutThis)
            {
                if (ICursorSelector* cursor = Services->getCursorSelector())
                    cursor->SetCursor(Cursor);
                mouse_hovered.emit();
            }
            break;
        case irr::gui::EGET_ELEMENT_LEFT:
            if (aboutThis)
                mouse_left.emit();
            break;
        case EGET_ELEMENT_MOUSE_PAUSED:
            if (aboutThis)
                mouse_paused.emit();
            break;
        case EGET_ELEMENT_MOUSE_UNPAUSED:
            if (aboutThis)
                mouse_unpaused.emit();
            break;
        case EGET_ELEMENT_DRAGGED:
            dragged.emit();
            break;
        case EGET_ELEMENT_DROPPED:
            dropped.emit(event.GUIEvent.Element);
            break;
        default:
            break;
        }
    }
    else if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && AbsorbClicks &&
             event.MouseInput.Event != irr::EMIE_MOUSE_MOVED &&
             event.MouseInput.Event != irr::EMIE_MOUSE_WHEEL)
    {
        // Button events end here, so the parent never sees a click on this element; movement and
        // the wheel still go on to it.
        return true;
    }
    // Emitting a signal does not use up the event: the parent is asked all the same, and its
    // answer is the result.
    return Parent ? Parent->OnEvent(event) : false;
}

void QVGUIElement::updateHover()
{
    IGUIElement* hovered = Services->getHovered();
    bool hoveredNow = hovered == this;
    // A container that tracks its children stays hovered while the mouse passes from one
    // descendant to another, so no pair of left and hovered events is sent in between.
    if (!hoveredNow && TrackMouseOverChildren && hovered)
        hoveredNow = isMyChild(hovered);
    // Runs on each post-render step, so events go out only when the state changes.
    if (hoveredNow == Hovered)
        return;
    holdPostRenderSteps();
    // Set before the event is sent, so that a handler asking isHovered() gets the new state.
    Hovered = hoveredNow;
    sendOwnEvent(Hovered ? irr::gui::EGET_ELEMENT_HOVERED : irr::gui::EGET_ELEMENT_LEFT);
    // Only the owner of the tooltip fades it; by now another element may have shown its own.
    if (!Hovered && Services->getToolTipOwner() == this)
        Services->fadeToolTip();
}

void QVGUIElement::updateMousePause()
{
    // Only a hovered element starts a pause and only a paused one ends it: the others (nearly all of a
    // frame's walk) need not look at the trail.
    if (!Hovered && !MousePaused)
        return;
    // A zero in the element's own setting means that the environment's value applies, for the time
    // as well as the size.
    const u32 window = MousePauseTime ? MousePauseTime : Services->getMousePauseTime();
    const s32 size = MousePauseSize ? MousePauseSize : Services->getMousePauseSize();
    const u32 now = Services->getGameTime();

    // The box starts as the present mouse position and grows with each recent trail entry.
    // Stopping at the first entry that is too old relies on the trail being read from the newest
    // entry back, 31 entries at most.
    irr::core::rect<s32> box(Services->getMousePosition(), Services->getMousePosition());
    const u32 entries = irr::core::min_(Services->getMouseTrailSize(), 31u);
    for (u32 age = 0; age < entries; ++age)
    {
        const MouseTrailEntry entry = Services->getMouseTrailEntry(age);
        // Records never written yet (the first seconds after start) hold no position.
        if (entry.position.X == std::numeric_limits<s32>::min())
            break;
        // An entry stamped after now (the clock went back) counts as recent.
        if (entry.time < now && now - entry.time > window)
            break;
        box.addInternalPoint(entry.position);
    }
    // With a size of 4, recent x positions from 100 to 103 make a box 3 wide and count as a pause;
    // one at 106 makes it 6 wide and does not. A pause ends by movement alone: an element no
    // longer hovered stays paused while the box remains small.
    const bool pausedNow = box.getWidth() <= size && box.getHeight() <= size;
    if (pausedNow == MousePaused)
        return;
    holdPostRenderSteps();
    if (MousePaused)
    {
        MousePaused = false;
        sendOwnEvent(EGET_ELEMENT_MOUSE_UNPAUSED);
    }
    else if (Hovered)
    {
        MousePaused = true;
        sendOwnEvent(EGET_ELEMENT_MOUSE_PAUSED);
        // The main text decides: without it no tooltip appears, even when a body or an image is
        // set.
        if (!ToolTipText.empty())
            Services->showToolTip(this, ToolTipText, ToolTipBody, ToolTipImage, ToolTipRect, 0,
                                  ToolTipPosition);
    }
}

void QVGUIElement::OnPostRender(u32 timeMs)
{
    // The hover and pause signals and the animators may remove the element or an ancestor; the rest of
    // the walk still runs on them (holdPostRenderSteps).
    PostRenderSteps.push_back({this, false});
    struct EndStep
    {
        // A destructor does this so that both ways out of the method end the step.
        ~EndStep()
        {
            // The entry is copied and popped before the drop, because the drop may destroy the
            // element and the stack must no longer name it by then.
            const PostRenderStep step = PostRenderSteps.back();
            PostRenderSteps.pop_back();
            if (step.held)
                step.element->drop();
        }
    } endStep;
    // Hover comes first because updateMousePause reads the Hovered flag it sets. Both run before
    // the visibility test, so a hidden element can still send its left and unpaused events.
    updateHover();
    updateMousePause();
    // Only an element that is both hidden and not animating stops here; a hidden one that animates
    // still runs its animators.
    if (!IsVisible && !Animating)
        return;
    if (Animating && !Animators.empty())
    {
        holdPostRenderSteps();
        for (auto it = Animators.begin(); it != Animators.end();)
        {
            // The next entry is taken first: an animator may remove itself.
            IQVGUIAnimator* animator = *it;
            ++it;
            animator->animate(this, timeMs);
        }
    }
    IGUIElement::OnPostRender(timeMs);
}

// --- animators --------------------------------------------------------------------------------------------

void QVGUIElement::addAnimator(IQVGUIAnimator* animator)
{
    if (!animator)
        return;
    // Each entry in the list owns one reference, released by removeAnimator or removeAnimators.
    animator->grab();
    Animators.push_back(animator);
}

void QVGUIElement::removeAnimators()
{
    for (IQVGUIAnimator* animator : Animators)
        animator->drop();
    Animators.clear();
}

void QVGUIElement::removeAnimator(IQVGUIAnimator* animator)
{
    for (auto it = Animators.begin(); it != Animators.end(); ++it)
        if (*it == animator)
        {
            // The erased iterator cannot be stepped further, so the method returns at once. For an
            // animator added twice, one entry and its reference remain.
            Animators.erase(it);
            animator->drop();
            return;
        }
}

void QVGUIElement::resetAnimators()
{
    for (IQVGUIAnimator* animator : Animators)
        animator->reset();
}

bool QVGUIElement::toggleAnimating()
{
    Animating = !Animating;
    return Animating;
}

// --- drag and drop ----------------------------------------------------------------------------------------

s32 QVGUIElement::canDrag(IGUIElement* origin, const irr::core::position2di&) const
{
    // The && binds before the ?:, so both conditions must hold for EDA_THIS. A press on a child of
    // a draggable element is passed to the parent unless DraggableUsingChild is set.
    return Draggable && (origin == this || DraggableUsingChild) ? EDA_THIS : EDA_ASK_PARENT;
}

s32 QVGUIElement::canDrop(IGUIElement* origin, s32, s32) const
{
    return AcceptsDrop && (origin == this || AcceptsDropOverChild) ? EDA_THIS : EDA_ASK_PARENT;
}

// --- update bracket ---------------------------------------------------------------------------------------

bool QVGUIElement::endUpdate()
{
    CHECK(UpdateCounter > 0) << "endUpdate() called without beginUpdate()";
    // After two calls of beginUpdate the first endUpdate leaves 1 and returns false; the second
    // reaches 0 and returns true.
    return --UpdateCounter == 0;
}

// --- the binding registry ---------------------------------------------------------------------------------

namespace
{

// The element signals under their names, in the order they are registered.
std::pair<const char*, sigslot::_signal_base*> signalTable(QVGUIElement& e, int index)
{
    // The addresses differ from element to element, so the pairs are made on request instead of
    // being kept in a constant table.
    switch (index)
    {
    case 0:
        return {"value_changed", &e.value_changed};
    case 1:
        return {"brought_to_top", &e.brought_to_top};
    case 2:
        return {"dragged", &e.dragged};
    case 3:
        return {"dropped", &e.dropped};
    case 4:
        return {"revealed", &e.revealed};
    case 5:
        return {"hidden", &e.hidden};
    case 6:
        return {"visibility_change", &e.visibility_change};
    case 7:
        return {"created", &e.created};
    case 8:
        return {"destroyed", &e.destroyed};
    case 9:
        return {"focused", &e.focused};
    case 10:
        return {"focus_lost", &e.focus_lost};
    case 11:
        return {"mouse_hovered", &e.mouse_hovered};
    case 12:
        return {"mouse_left", &e.mouse_left};
    case 13:
        return {"mouse_paused", &e.mouse_paused};
    case 14:
        return {"mouse_unpaused", &e.mouse_unpaused};
    case 15:
        return {"moved", &e.moved};
    case 16:
        return {"evt_mouse_on_border", &e.evt_mouse_on_border};
    default:
        return {"evt_resize", &e.evt_resize};
    }
}
// The cases 0 to 16 and the default make 18. A new signal needs its own case before the default
// and a higher count here; otherwise the loops that register and remove signals miss one.
constexpr int kElementSignals = 18;

} // namespace

void QVGUIElement::registerSignals()
{
    // An element without a name cannot be looked up, so it is not registered.
    if (IdName.empty())
        return;
    BindingRegistry& registry = getBindingRegistry();
    const std::string name = IdName.c_str();
    // Kept apart from IdName so that the destructor finds the entries even after setIdName has
    // changed the name.
    RegisteredName = name;
    registry.AddHolder(name, this);
    for (int i = 0; i < kElementSignals; ++i)
    {
        auto [signalName, signal] = signalTable(*this, i);
        registry.AddSignal({name, signalName}, signal);
    }
}

void QVGUIElement::unregisterSignals()
{
    forgetRegistryEntries(IdName.c_str());
    // The type test spares the engine's own elements the dynamic_cast. It has no upper limit, so
    // the cast decides for numbers above the toolkit's range.
    for (u32 i = 0; i < Children.size(); ++i)
        if (static_cast<s32>(Children[i]->getType()) >= EQVGUIET_FIRST)
            if (auto* child = dynamic_cast<QVGUIElement*>(Children[i]))
                child->unregisterSignals();
}

void QVGUIElement::forgetRegistryEntries(const std::string& name)
{
    // Only entries that point at this element and its adapters: another element of the same name keeps
    // its own.
    BindingRegistry& registry = getBindingRegistry();
    registry.RemoveHolder(name, this);
    // Adapters carry their own full key, so their entries go whichever name is passed in. The
    // adapters themselves stay alive in the list.
    for (const auto& adapter : Adapters)
        registry.RemoveSignal(adapter->key, &adapter->signal);
    for (int i = 0; i < kElementSignals; ++i)
    {
        auto [signalName, signal] = signalTable(*this, i);
        registry.RemoveSignal({name, signalName}, signal);
    }
}

QVGUIElement::TextAdapter* QVGUIElement::addSignalAdapter(std::unique_ptr<TextAdapter> adapter)
{
    adapter->owner = this;
    Adapters.push_back(std::move(adapter));
    // The pointer stays valid when the list grows, since only the owning pointers move and not the
    // adapters.
    return Adapters.back().get();
}

// --- the container and the broadcast ----------------------------------------------------------------------

QVGUIContainer::QVGUIContainer(IElementEnvironment* environment, IGUIElement* parent,
                               const irr::core::rect<s32>& rectangle)
    : QVGUIElement(EQVGUIET_CONTAINER, environment, parent, -1, rectangle)
{
}

bool QVGUIContainer::OnEvent(const irr::SEvent& event)
{
    // In the engine a true answer to the focused event refuses the focus. Focus events called by a
    // child are not caught and go on as usual.
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUSED &&
        event.GUIEvent.Caller == this)
        return true;
    return QVGUIElement::OnEvent(event);
}

bool broadcastEvent(IGUIElement* element, const irr::SEvent& event)
{
    // An element that lays itself out again on the event may change its children: walk a held copy.
    const irr::core::array<IGUIElement*>& children = element->getChildren();
    const std::vector<IGUIElement*> held(children.const_pointer(),
                                         children.const_pointer() + children.size());
    // A handler may remove a child before its turn comes; the reference keeps the copied pointer
    // valid until the loop is done.
    for (IGUIElement* child : held)
        child->grab();
    bool answered = false;
    // The |= always makes the call, so an answer from one child does not keep the event from the
    // others.
    for (auto child = held.rbegin(); child != held.rend(); ++child)
        answered |= broadcastEvent(*child, event);
    for (IGUIElement* child : held)
        child->drop();
    // The element itself is held by the level of recursion above, so the outermost caller must
    // keep its own element alive. As OnEvent also asks the parent, an ancestor may receive the
    // same event more than once.
    answered |= element->OnEvent(event);
    return answered;
}

} // namespace qvgui
