/*
 * Routes mouse and key events into one GUI tree and keeps the state that lives between events:
 * hover, focus, drag, mouse trail and the shared tooltip. A mouse event updates position and
 * trail, may be taken by the interceptor, then sets hover, focus and drag before it walks the
 * tree; a key event goes to the interceptor, then Tab handling, then the focused element. Focus
 * and Hovered hold references, except that a hovered root is not counted. DraggedElement,
 * ToolTipOwner and Interceptor are plain pointers, so forgetElement must run before an element
 * they may point to is destroyed.
 */
#include "gui/toolkit/qvgui_input.h"

#include "gui/toolkit/held_reference.h"

#include "gui/toolkit/qvgui_element.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/widgets/choices/qvgui_tab_control.h"

#include <IGUIElement.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::position2di;
using irr::gui::IGUIElement;

namespace
{

// Fewer pixels than this between press and motion do not start a drag.
constexpr s32 kDragThreshold = 12;
// At most one trail record per this many milliseconds.
constexpr std::uint64_t kTrailInterval = 100;
// A tab control's tooltip goes at the next tooltip update after this long.
constexpr std::uint64_t kTabToolTipLifetime = 2000;
// The drag image is drawn this many pixels to the right of and below the position given to
// drawDragImage.
constexpr s32 kDragImageOffset = 12;

bool IsListOrTable(const IGUIElement* element)
{
    if (!element)
        return false;
    const s32 type = static_cast<s32>(element->getType());
    return type == irr::gui::EGUIET_LIST_BOX || type == 110 || type == 119;
}

void Grab(IGUIElement* element)
{
    if (element)
        element->grab();
}

void Drop(IGUIElement* element)
{
    if (element)
        element->drop();
}

// Element is the other party of the event: the element gaining the focus for "focus lost", the
// previous holder for "focused", the target for "dropped". It may be null.
irr::SEvent GuiEvent(IGUIElement* caller, IGUIElement* element, irr::gui::EGUI_EVENT_TYPE type)
{
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = element;
    event.GUIEvent.EventType = type;
    return event;
}

} // namespace

QVGUIInput::QVGUIInput(IGUIElement* root, IInputHost& host) : Root(root), Host(host)
{
    // 3200 ms is the time 32 records take at 100 ms each. A clock below that starts the records at
    // 0, because the unsigned subtraction would wrap.
    const std::uint64_t now = Host.getClockTime();
    // Old enough that no resting test counts the starting records.
    const std::uint64_t long_ago = now >= 3200 ? now - 3200 : 0;
    for (TrailRecord& record : MouseTrail)
        record = {std::numeric_limits<s32>::min(), std::numeric_limits<s32>::min(), long_ago};
}

QVGUIInput::~QVGUIInput()
{
    clearDragImage();
    releaseFocusAndHover();
    if (ToolTip)
        ToolTip->getElement()->drop();
}

// Sends no focus-lost event, so no handler can refuse or run while everything is let go.
void QVGUIInput::releaseFocusAndHover()
{
    Drop(Focus);
    Focus = nullptr;
    clearHovered();
}

void QVGUIInput::clearHovered()
{
    // updateHovered stores the root without a reference, so dropping it here would take away one
    // that belongs to someone else.
    if (Hovered != Root)
        Drop(Hovered);
    Hovered = nullptr;
}

// --- focus ------------------------------------------------------------------------------------------------

bool QVGUIInput::isReachable(IGUIElement* element) const
{
    // Climbs until the parent is the root, testing visibility on the way. The root itself does not
    // count as reachable, so setFocus refuses it and a press on bare root leaves the focus where
    // it was. Null gives false too.
    while (element && element->isVisible())
    {
        IGUIElement* parent = element->getParent();
        if (!parent)
            return false;
        if (parent == Root)
            return true;
        element = parent;
    }
    return false;
}

// Asks the old element first and the new one second; either refuses by answering true, and then
// Focus is not reassigned here. Null takes the focus away if the old element agrees. False also
// comes back when the element already has the focus.
bool QVGUIInput::setFocus(IGUIElement* element)
{
    if (element == Focus)
        return false;
    if (element && !isReachable(element))
        return false;
    // Taken before any handler runs, so the element survives being removed by one. On success this
    // reference becomes the one Focus holds.
    Grab(element);
    IGUIElement* old = Focus;
    if (old)
    {
        old->grab();
        if (old->OnEvent(GuiEvent(old, element, irr::gui::EGET_ELEMENT_FOCUS_LOST)))
        {
            old->drop();
            Drop(element);
            return false;
        }
        old->drop();
    }
    if (element)
    {
        // Reads Focus again instead of using the old pointer, because the focus-lost handler may
        // itself have changed the focus.
        Grab(Focus);
        IGUIElement* previous = Focus;
        const bool refused = element->OnEvent(GuiEvent(element, previous, irr::gui::EGET_ELEMENT_FOCUSED));
        Drop(previous);
        if (refused)
        {
            element->drop();
            return false;
        }
    }
    Drop(Focus);
    Focus = element;
    return true;
}

// Null or an element without the focus counts as success. False means the element answered true to
// the event and keeps the focus.
bool QVGUIInput::removeFocus(IGUIElement* element)
{
    if (element && element == Focus)
    {
        if (Focus->OnEvent(GuiEvent(Focus, nullptr, irr::gui::EGET_ELEMENT_FOCUS_LOST)))
            return false;
    }
    // Tested a second time because the handler may have moved the focus, and the reference now
    // held belongs to another element.
    if (element && element == Focus)
    {
        Focus->drop();
        Focus = nullptr;
    }
    return true;
}

void QVGUIInput::setInputInterceptor(irr::IEventReceiver* interceptor, s32 flags)
{
    // Flag bit 1 lets the interceptor see mouse events, bit 2 key events. The flags are stored
    // together with a new interceptor; passing the current one again leaves its flags unchanged.
    if (interceptor != Interceptor)
    {
        Interceptor = interceptor;
        InterceptorFlags = flags;
    }
}

void QVGUIInput::forgetElement(IGUIElement* element)
{
    if (!element)
        return;
    if (element == DraggedElement)
        endDrag();
    if (element == ToolTipOwner)
    {
        // Must come before the owner is cleared, since hideToolTip compares its argument with
        // ToolTipOwner.
        hideToolTip(element);
        ToolTipOwner = nullptr;
    }
    if (Interceptor == static_cast<irr::IEventReceiver*>(element))
        Interceptor = nullptr;
}

// --- events -----------------------------------------------------------------------------------------------

bool QVGUIInput::swallowsControlKey(const irr::SEvent& event, const position2di& cursor) const
{
    if (event.EventType != irr::EET_KEY_INPUT_EVENT)
        return false;
    const irr::EKEY_CODE key = event.KeyInput.Key;
    if (key != irr::KEY_CONTROL && key != irr::KEY_LCONTROL && key != irr::KEY_RCONTROL)
        return false;
    return IsListOrTable(Root->getElementFromPoint(cursor)) && !IsListOrTable(Focus);
}

bool QVGUIInput::postEventFromUser(const irr::SEvent& event)
{
    // An element hidden or taken out of the tree while focused would otherwise go on receiving
    // keys.
    if (Focus && !isReachable(Focus))
        removeFocus(Focus);
    switch (event.EventType)
    {
    case irr::EET_MOUSE_INPUT_EVENT:
        return handleMouse(event);
    case irr::EET_KEY_INPUT_EVENT:
        return handleKey(event);
    default:
        return false;
    }
}

bool QVGUIInput::handleMouse(const irr::SEvent& event)
{
    // The event counts as used and changes nothing, not even the stored mouse position.
    if (!Host.isMouseInputAccepted())
        return true;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    // Position and trail are updated ahead of the interceptor, so they stay current even when it
    // takes the event.
    MousePosition = position2di(mouse.X, mouse.Y);
    recordTrail(MousePosition);
    if (Interceptor && (InterceptorFlags & 1) && Interceptor->OnEvent(event))
        return true;
    // Has to precede the focus and drag steps, which both work from Hovered.
    updateHovered(MousePosition);
    if ((mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN || mouse.Event == irr::EMIE_RMOUSE_PRESSED_DOWN) &&
        Hovered && Hovered != Focus)
        setFocus(Hovered);
    // Dragging does not use up the event: the release that drops an element still travels through
    // the tree.
    handleDrag(mouse);
    if (dispatch(Root, event))
        return true;
    // Lets the focused element follow the mouse outside its own area, for example to see the
    // release of a button pressed on it. With the mouse inside, the walk has already offered it
    // the event.
    if (Focus && !Focus->isPointInside(MousePosition))
        return Focus->OnEvent(event);
    return false;
}

bool QVGUIInput::handleKey(const irr::SEvent& event)
{
    if (Interceptor && (InterceptorFlags & 2) && Interceptor->OnEvent(event))
        return true;
    // Shift searches backwards and Control moves between tab groups. When no focus change results,
    // Tab goes to the focused element as an ordinary key.
    if (event.KeyInput.Key == irr::KEY_TAB && event.KeyInput.PressedDown)
    {
        IGUIElement* next = nextTabElement(event.KeyInput.Shift, event.KeyInput.Control);
        if (next && next != Focus && setFocus(next))
            return true;
    }
    return Focus ? Focus->OnEvent(event) : false;
}

void QVGUIInput::recordTrail(const position2di& position)
{
    const std::uint64_t now = Host.getClockTime();
    if (now - MouseTrail[MouseTrailIndex].time < kTrailInterval)
        return;
    // The index is moved before writing, so it points at the newest record and the oldest is
    // overwritten.
    MouseTrailIndex = (MouseTrailIndex + 1) % kMouseTrailSize;
    MouseTrail[MouseTrailIndex] = {position.X, position.Y, now};
}

const QVGUIInput::TrailRecord& QVGUIInput::getMouseTrailRecord(u32 age) const
{
    // Adding the size keeps the difference from going below zero: with index 2, age 5 reads record
    // (2 + 32 - 5) % 32 = 29. Ages of 32 and more wrap round, so 33 reads the same record as 1.
    return MouseTrail[(MouseTrailIndex + kMouseTrailSize - age % kMouseTrailSize) % kMouseTrailSize];
}

void QVGUIInput::updateHovered(const position2di& position)
{
    IGUIElement* under = Root->getElementFromPoint(position);
    if (under == Hovered)
        return;
    clearHovered();
    Hovered = under;
    if (Hovered && Hovered != Root)
        Hovered->grab();
}

// Offers the event to the children from last to first, since later children are drawn on top, and
// then to the element itself if the mouse is inside it. The walk stops at the first one that uses
// the event.
bool QVGUIInput::dispatch(IGUIElement* element, const irr::SEvent& event)
{
    // A damaged element (guard words broken) gets no input.
    if (!element || !element->isValid() || !element->isVisible())
        return false;
    // Handlers may add, remove or destroy children: walk a held copy of the list.
    element->grab();
    QVGUIElement* toolkit = asToolkitElement(element);
    const bool heldDown = toolkit && toolkit->isHeldDown();
    // A held-down element sees the event before its children and wherever the mouse is. Its answer
    // is kept for the end, where it counts if no child used the event and the mouse is inside, so
    // OnEvent is not called twice.
    bool heldDownAnswer = heldDown && element->OnEvent(event);
    const auto& children = element->getChildren();
    std::vector<IGUIElement*> walked;
    walked.reserve(children.size());
    for (u32 i = 0; i < children.size(); ++i)
    {
        children[i]->grab();
        walked.push_back(children[i]);
    }
    bool used = false;
    for (auto child = walked.rbegin(); child != walked.rend() && !used; ++child)
        used = dispatch(*child, event);
    for (IGUIElement* child : walked)
        child->drop();
    if (!used && element->isPointInside(MousePosition))
        used = heldDown ? heldDownAnswer : element->OnEvent(event);
    element->drop();
    return used;
}

IGUIElement* QVGUIInput::nextTabElement(bool reverse, bool group) const
{
    IGUIElement* startPos = Focus ? Focus->getTabGroup() : nullptr;
    s32 startOrder = -1;
    if (group && startPos)
        startOrder = startPos->getTabOrder();
    else if (!group && Focus && !Focus->isTabGroup())
    {
        IGUIElement* element = Focus;
        startOrder = element->getTabOrder();
        // A focused element without a tab order starts from its nearest ancestor that has one:
        // order -1 inside a parent of order 4 searches from 4.
        while (startOrder == -1 && element->getParent())
        {
            element = element->getParent();
            startOrder = element->getTabOrder();
        }
    }
    // Moving between groups searches the whole tree; a plain Tab stays within the focused
    // element's group, if it has one.
    if (group || !startPos)
        startPos = Root;
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    startPos->getNextElement(startOrder, reverse, group, first, closest);
    // closest is the next element in the direction of travel; first is where the search wraps
    // round when nothing lies beyond the start.
    if (closest)
        return closest;
    if (first)
        return first;
    return group ? Root : nullptr;
}

// --- drag and drop ----------------------------------------------------------------------------------------

void QVGUIInput::handleDrag(const irr::SEvent::SMouseInput& mouse)
{
    // A drag handler that posts events itself must not change the state of the drag being
    // reported.
    if (DispatchingDragEvent)
        return;
    const position2di position(mouse.X, mouse.Y);
    if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN && DragState == DRAG_IDLE)
    {
        DragPressPosition = position;
        DragState = DRAG_PRESSED;
    }
    else if (mouse.Event == irr::EMIE_MOUSE_MOVED && DragState == DRAG_PRESSED)
    {
        const double dx = position.X - DragPressPosition.X;
        const double dy = position.Y - DragPressPosition.Y;
        // The distance is cut to whole pixels: a move by (8, 8) gives 11 and waits, one by (9, 8)
        // gives 12 and starts the drag.
        if (static_cast<s32>(std::sqrt(dx * dx + dy * dy)) < kDragThreshold)
            return;
        // The nearest element that agrees is dragged, searching upwards from the one under the
        // mouse now, though canDrag is asked about the press position.
        for (IGUIElement* element = Hovered; element; element = element->getParent())
        {
            QVGUIElement* toolkit = asToolkitElement(element);
            if (!toolkit || toolkit->canDrag(toolkit, DragPressPosition) != EDA_THIS)
                continue;
            DraggedElement = element;
            DragState = DRAG_DRAGGING;
            sendDragEvent(element, element, EGET_ELEMENT_DRAGGED);
            // The handler may have destroyed the element, which ended the drag again.
            if (DragState == DRAG_DRAGGING)
            {
                DragCursorShown = true;
                Host.beginDragCursor();
            }
            return;
        }
        // Nobody agreed, so the search is not repeated on further motion until the next press.
        DragState = DRAG_IDLE;
    }
    else if (mouse.Event == irr::EMIE_LMOUSE_LEFT_UP && DragState == DRAG_DRAGGING)
    {
        for (IGUIElement* element = Hovered; element; element = element->getParent())
        {
            QVGUIElement* toolkit = asToolkitElement(element);
            if (!toolkit)
                continue;
            // EDA_THIS makes this element the target, EDA_STOP ends the search without a drop, and
            // other answers pass the question to the parent. Dropping an element on itself sends
            // no event.
            const s32 answer = toolkit->canDrop(toolkit, position.X, position.Y);
            if (answer == EDA_THIS)
            {
                if (element != DraggedElement)
                    sendDragEvent(DraggedElement, element, EGET_ELEMENT_DROPPED);
                break;
            }
            if (answer == EDA_STOP)
                break;
        }
        // Comes after the drop event, which needs DraggedElement as its caller. If the handler
        // destroyed that element the drag may have ended already, and a second call does no harm.
        endDrag();
    }
    else if (mouse.Event == irr::EMIE_LMOUSE_LEFT_UP && DragState == DRAG_PRESSED)
        DragState = DRAG_IDLE;
}

void QVGUIInput::sendDragEvent(IGUIElement* caller, IGUIElement* element, s32 type)
{
    if (!caller)
        return;
    // A handler may remove either end (a "dropped" that takes the dragged item away).
    const HeldReference holdCaller(caller);
    const HeldReference holdElement(element);
    DispatchingDragEvent = true;
    caller->OnEvent(GuiEvent(caller, element, static_cast<irr::gui::EGUI_EVENT_TYPE>(type)));
    DispatchingDragEvent = false;
}

void QVGUIInput::endDrag()
{
    DragState = DRAG_IDLE;
    DraggedElement = nullptr;
    // beginDragCursor and endDragCursor stay paired: a drag that ends inside its own "dragged"
    // handler never began the cursor.
    if (DragCursorShown)
    {
        DragCursorShown = false;
        Host.endDragCursor();
    }
}

void QVGUIInput::clearDragImage()
{
    // Drops one reference per pointer, so whoever fills the drag image must leave one for each
    // that is set.
    if (Drag.texture)
        Drag.texture->drop();
    if (Drag.spriteBank)
        Drag.spriteBank->drop();
    Drag.texture = nullptr;
    Drag.spriteBank = nullptr;
}

void QVGUIInput::drawDragImage(irr::video::IVideoDriver* driver, s32 x, s32 y)
{
    const position2di at(x + kDragImageOffset, y + kDragImageOffset);
    // The sprite bank wins when both it and a texture are set.
    if (Drag.spriteBank)
        Drag.spriteBank->draw2DSprite(static_cast<u32>(Drag.spriteIndex), at, nullptr, Drag.color, 0, 0,
                                      false, false);
    else if (Drag.texture && driver)
    {
        const irr::core::dimension2du size = Drag.texture->getOriginalSize();
        driver->draw2DImage(Drag.texture, at, irr::core::recti(0, 0, size.Width, size.Height), nullptr,
                            Drag.color, true);
    }
}

// --- the tooltip ------------------------------------------------------------------------------------------

void QVGUIInput::showToolTip(IGUIElement* owner, const irr::core::stringw& text,
                             const irr::core::stringw* body, irr::video::ITexture* image,
                             const irr::core::recti& anchor, bool flag, s32 x, s32 y)
{
    bool atMouse = false;
    // A -1 in either coordinate replaces both: (300, -1) with the mouse at (40, 50) gives (40,
    // 50).
    if (x == -1 || y == -1)
    {
        x = MousePosition.X;
        y = MousePosition.Y;
        atMouse = true;
    }
    // Made on first use; after a failure the next call tries again.
    if (!ToolTip)
        ToolTip = Host.createToolTip();
    if (!ToolTip)
        return;
    ToolTipOwner = owner;
    // The time matters for tab controls alone, whose tooltip updateToolTip ends after a while.
    if (owner && static_cast<s32>(owner->getType()) == kTabControlType)
        ToolTipShownTime = Host.getClockTime();
    ToolTip->setTooltipText(text);
    if (body)
        ToolTip->setTooltipBodyText(*body);
    ToolTip->setTooltipImage(image);
    if (x < 0 && y < 0)
        flag = false;
    ToolTip->place(position2di(x, y), anchor, atMouse, flag);
    // Needed each time because a finished fade-out has left the element hidden.
    ToolTip->getElement()->setVisible(true);
    ToolTip->startFade(true);
}

void QVGUIInput::updateToolTip(IGUIElement* owner, const irr::core::stringw& text,
                               const irr::core::stringw* body, irr::video::ITexture* image, s32 x, s32 y)
{
    // Checked before the owner test, so an update by another element also ends an expired tooltip.
    // One shown at 5000 ms goes at the first update from 7000 ms on.
    if (ToolTipOwner && ToolTip && ToolTip->getElement()->isVisible() &&
        static_cast<s32>(ToolTipOwner->getType()) == kTabControlType &&
        Host.getClockTime() - ToolTipShownTime >= kTabToolTipLifetime)
    {
        // Hidden whoever updates: a fade-out ended at once.
        ToolTip->startFade(false);
        hideToolTipNow(ToolTipOwner);
    }
    if (!ToolTip || owner != ToolTipOwner)
        return;
    // An empty text takes the tooltip away at once, without a visible fade.
    if (text.empty())
    {
        ToolTip->startFade(false);
        ToolTip->endFade();
        return;
    }
    ToolTip->setTooltipText(text);
    if (body)
        ToolTip->setTooltipBodyText(*body);
    ToolTip->refreshOwnToolTip(position2di(x, y));
    ToolTip->setTooltipImage(image);
}

// A null owner fades the tooltip whoever owns it; another element's request is ignored.
// ToolTipOwner stays set.
void QVGUIInput::hideToolTip(IGUIElement* owner)
{
    if (ToolTip && (!owner || owner == ToolTipOwner))
        ToolTip->startFade(false);
}

void QVGUIInput::hideToolTipOfHiddenOwner()
{
    if (!ToolTipOwner)
        return;
    for (IGUIElement* element = ToolTipOwner; element; element = element->getParent())
        if (!element->isVisible())
        {
            hideToolTip(ToolTipOwner);
            // With the owner forgotten, later calls return early instead of starting the fade
            // again.
            ToolTipOwner = nullptr;
            return;
        }
}

// Ends just the running fade, so the tooltip becomes hidden if a fade-out was started before, as
// updateToolTip does. A null owner matches whichever element owns the tooltip.
IGUIElement* QVGUIInput::hideToolTipNow(IGUIElement* owner)
{
    if (owner && owner != ToolTipOwner)
        return owner;
    if (ToolTip)
        ToolTip->endFade();
    return nullptr;
}

} // namespace qvgui
