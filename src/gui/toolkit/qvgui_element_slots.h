// The named slots of every toolkit element: one connector per slot name, each accepting one exact signal
// type and calling one element operation (through the element's virtual table where the operation is
// virtual, so a widget's override runs).
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

// Ties slot names to element operations, so a binding can call an element by name. Each line gives
// the slot name, the class, a member pointer and the argument type the signal must carry; with no
// type at the end, the slot takes no argument. A line yields a type named after the slot with a C
// at the end, as hide gives hideC, which the table in the source file lists for
// registerElementSlots. Names and operations can differ: toggleAnimating calls
// toggleAnimatingSlot. Several slots that set an index or a colour take text, so their signal has
// to carry a string and not a number.
QVGUI_SLOT_CONNECTOR(hide, QVGUIElement, &QVGUIElement::hide)
QVGUI_SLOT_CONNECTOR(show, QVGUIElement, &QVGUIElement::show)
QVGUI_SLOT_CONNECTOR(resetAnimators, QVGUIElement, &QVGUIElement::resetAnimators)
QVGUI_SLOT_CONNECTOR(bringToTop, QVGUIElement, &QVGUIElement::bringToTop)
QVGUI_SLOT_CONNECTOR(setValue, QVGUIElement, &QVGUIElement::setValue, const stringw&)
QVGUI_SLOT_CONNECTOR(setRelativePosition, QVGUIElement, &IGUIElement::setRelativePosition,
                     const irr::core::rect<s32>&)
QVGUI_SLOT_CONNECTOR(removeAnimators, QVGUIElement, &QVGUIElement::removeAnimators)
QVGUI_SLOT_CONNECTOR(updateAbsolutePosition, QVGUIElement, &QVGUIElement::updateAbsolutePosition)
QVGUI_SLOT_CONNECTOR(addChild, QVGUIElement, &QVGUIElement::addChild, IGUIElement*)
QVGUI_SLOT_CONNECTOR(removeChild, QVGUIElement, &IGUIElement::removeChild, IGUIElement*)
QVGUI_SLOT_CONNECTOR(remove, QVGUIElement, &QVGUIElement::remove)
QVGUI_SLOT_CONNECTOR(move, QVGUIElement, &QVGUIElement::move, irr::core::position2d<s32>)
QVGUI_SLOT_CONNECTOR(setVisible, QVGUIElement, &QVGUIElement::setVisible, bool)
QVGUI_SLOT_CONNECTOR(toggleVisibility, QVGUIElement, &QVGUIElement::toggleVisibility)
QVGUI_SLOT_CONNECTOR(setEnabled, QVGUIElement, &IGUIElement::setEnabled, bool)
QVGUI_SLOT_CONNECTOR(setText, QVGUIElement, &QVGUIElement::setText, const stringw&)
QVGUI_SLOT_CONNECTOR(setToolTipText, QVGUIElement, &QVGUIElement::setToolTipText, const stringw&)
QVGUI_SLOT_CONNECTOR(setToolTipBodyText, QVGUIElement, &QVGUIElement::setToolTipBodyText, const stringw&)
QVGUI_SLOT_CONNECTOR(setID, QVGUIElement, &IGUIElement::setID, s32)
QVGUI_SLOT_CONNECTOR(setPercRect, QVGUIElement, &QVGUIElement::setPercRect, const irr::core::rect<f32>&)
QVGUI_SLOT_CONNECTOR(setTextID, QVGUIElement, &QVGUIElement::setTextID, const stringw&)
QVGUI_SLOT_CONNECTOR(setSelectedIndex, QVGUIElement, &QVGUIElement::setSelectedIndex, const stringw&)
QVGUI_SLOT_CONNECTOR(setMultiSelectedIndex, QVGUIElement, &QVGUIElement::setMultiSelectedIndex,
                     const stringw&)
QVGUI_SLOT_CONNECTOR(setMultiline, QVGUIElement, &QVGUIElement::setMultiline, const stringw&)
QVGUI_SLOT_CONNECTOR(setUserData, QVGUIElement, &QVGUIElement::setUserData, const stringw&)
QVGUI_SLOT_CONNECTOR(trigger, QVGUIElement, &QVGUIElement::trigger)
QVGUI_SLOT_CONNECTOR(setColor, QVGUIElement, &QVGUIElement::setColor, const stringw&)
QVGUI_SLOT_CONNECTOR(setIcon, QVGUIElement, &QVGUIElement::setIcon, const stringw&)
QVGUI_SLOT_CONNECTOR(toggleAnimating, QVGUIElement, &QVGUIElement::toggleAnimatingSlot)
QVGUI_SLOT_CONNECTOR(stopAnimating, QVGUIElement, &QVGUIElement::stopAnimating)
QVGUI_SLOT_CONNECTOR(startAnimating, QVGUIElement, &QVGUIElement::startAnimating)
QVGUI_SLOT_CONNECTOR(makeFocus, QVGUIElement, &QVGUIElement::makeFocus)

// Registers the 32 element connectors under their slot names, in a fixed order.
void registerElementSlots(BindingRegistry& registry);

} // namespace qvgui
