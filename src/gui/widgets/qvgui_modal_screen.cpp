/*
 * Decides which events and focus moves get past the screen while one of its children shows.
 * OnEvent refuses a focus change before it happens and takes the focus back when one has happened
 * anyway. A blocked left click or focus move stores GameClock in MouseDownTime, and draw compares
 * that with the current clock to flash the outlines. Adding a child hands it the focus; removing
 * the last one removes the screen. With no visible child, OnEvent falls back to the base handling
 * and draw paints nothing.
 */
#include "gui/widgets/qvgui_modal_screen.h"

#include "core/process_values.h"
#include "gui/toolkit/held_reference.h"
#include "gui/skin/qvgui_skin.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

namespace qvgui
{

using irr::core::rect;

namespace
{

constexpr irr::u64 kBlinkDuration = 300;
constexpr irr::u64 kBlinkPeriod = 70;

// Supplies the constructor's starting rectangle, which is needed before the element exists; the
// parent itself is passed to the base class unchanged, null included.
IGUIElement* parentOrRoot(IElementEnvironment* environment, IGUIElement* parent)
{
    return parent ? parent : environment->getRootGUIElement();
}

// Message boxes and other modal screens may take the focus although they are not descendants of
// this screen, so a dialog opened beside it stays usable.
bool mayTakeFocusFromScreen(const IGUIElement* element)
{
    const s32 type = static_cast<s32>(element->getType());
    return type == kModalScreenType || type == kMessageBoxType;
}

} // namespace

// Without an image skin the tint keeps the colour from its member initializer.
QVGUIModalScreen::QVGUIModalScreen(IElementEnvironment* environment, IGUIElement* parent)
    : QVGUIElement(kModalScreenType, environment, parent, -1,
                   parentOrRoot(environment, parent)->getAbsolutePosition())
{
    setTabGroup(true);
    if (irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType))
        ModalBGColor = skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT);
}

// Own flag, ancestors and children must all agree. An empty screen, or one whose children are all
// hidden, counts as invisible and so stops blocking input.
bool QVGUIModalScreen::isVisible() const
{
    if (!IsVisible)
        return false;
    for (const IGUIElement* ancestor = Parent; ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    for (u32 i = 0; i < Children.size(); ++i)
        if (Children[i]->isVisible())
            return true;
    return false;
}

void QVGUIModalScreen::updateAbsolutePosition()
{
    if (Parent)
    {
        const rect<s32> parentRect = Parent->getAbsolutePosition();
        // The rectangle is rebuilt from the parent's current size on each update, so the screen
        // follows a resized parent and a position set from elsewhere does not last. A parent at
        // (50, 40) to (250, 140) gives (0, 0, 200, 100).
        DesiredRect = rect<s32>(0, 0, parentRect.getWidth(), parentRect.getHeight());
        RelativeRect = DesiredRect;
    }
    QVGUIElement::updateAbsolutePosition();
}

void QVGUIModalScreen::addChild(IGUIElement* child)
{
    QVGUIElement::addChild(child);
    // The child is attached first, so isOwnDescendant already recognises it when the focus events
    // arrive.
    Services->setFocus(child);
}

void QVGUIModalScreen::removeChild(IGUIElement* child)
{
    // Removing the last child removes the screen, which may drop the last reference to it.
    HeldReference self(this);
    IGUIElement::removeChild(child);
    // A screen that has already left its parent is not removed a second time.
    if (Children.empty() && Parent)
        remove();
}

// The walk starts at the element's parent, so the screen is not its own descendant and null gives
// false.
bool QVGUIModalScreen::isOwnDescendant(const IGUIElement* element) const
{
    for (const IGUIElement* ancestor = element ? element->getParent() : nullptr; ancestor;
         ancestor = ancestor->getParent())
        if (ancestor == this)
            return true;
    return false;
}

void QVGUIModalScreen::startBlink()
{
    MouseDownTime = static_cast<irr::u64>(GameClock);
}

bool QVGUIModalScreen::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled() || !isVisible())
        return QVGUIElement::OnEvent(event);
    if (event.EventType != irr::EET_GUI_EVENT)
    {
        if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
            event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
            startBlink();
        return true;
    }

    const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
    switch (gui.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
    {
        // The element is the one about to get the focus.
        IGUIElement* next = gui.Element;
        // Answering true refuses the focus change. The screen itself is refused too, so a click on
        // the tinted area leaves the focus with the child that has it.
        if (next && next->isVisible() &&
            (next == this || (!isOwnDescendant(next) && !mayTakeFocusFromScreen(next))))
        {
            startBlink();
            return true;
        }
        return QVGUIElement::OnEvent(event);
    }
    case irr::gui::EGET_ELEMENT_FOCUSED:
        // The caller got the focus; the element lost it.
        if (gui.Caller == this || isOwnDescendant(gui.Caller))
            return false;
        if (gui.Element && mayTakeFocusFromScreen(gui.Element))
            return false;
        // The focus has already gone outside, so it can only be taken back, not refused.
        Services->setFocus(this);
        return false;
    case irr::gui::EGET_ELEMENT_CLOSED:
        return QVGUIElement::OnEvent(event);
    default:
        return true;
    }
}

void QVGUIModalScreen::draw()
{
    if (!isVisible())
        return;
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;
    const irr::u64 now = static_cast<irr::u64>(GameClock);
    // The outline shows in odd 70 ms slots of the clock during the 300 ms after a blocked input.
    // Blocked at 1000, it shows from 1050 to 1119 and from 1190 to 1259.
    if (now - MouseDownTime < kBlinkDuration && (now / kBlinkPeriod) % 2 == 1)
    {
        for (u32 i = 0; i < Children.size(); ++i)
        {
            if (!Children[i]->isVisible())
                continue;
            // The ring is the child's rectangle grown by one pixel on each side. It is drawn
            // before the tint, which then covers it as well.
            rect<s32> ring = Children[i]->getAbsolutePosition();
            ring.UpperLeftCorner -= irr::core::position2di(1, 1);
            ring.LowerRightCorner += irr::core::position2di(1, 1);
            skin->draw2DRectangle(this, ModalBGColor, ring, &AbsoluteClippingRect, Tint);
        }
    }
    if (irr::video::IVideoDriver* driver = Services->getEngineEnvironment()->getVideoDriver())
        driver->draw2DRectangle(ModalBGColor, AbsoluteRect);
}

void QVGUIModalScreen::serializeAttributes(irr::io::IAttributes* out,
                                           irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addColor("ModalBGColor", ModalBGColor);
}

void QVGUIModalScreen::deserializeAttributes(irr::io::IAttributes* in,
                                             irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    if (in->existsAttribute("ModalBGColor"))
        ModalBGColor = in->getAttributeAsColor("ModalBGColor");
    else if (irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType))
        ModalBGColor = skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT);
}

} // namespace qvgui
