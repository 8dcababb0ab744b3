// The named slots of every toolkit element: one connector per slot name, each accepting one exact signal
// type and calling one element operation (through the element's virtual table where the operation is
// virtual, so a widget's override runs).
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

// The connector class of a slot: MemberConnector on QVGUIElement with the slot's argument.
#define QVGUI_ELEMENT_CONNECTOR(Slot, ...)                                                                   \
    class Slot##C : public MemberConnector<QVGUIElement __VA_OPT__(, ) __VA_ARGS__>                          \
    {                                                                                                        \
    public:                                                                                                  \
        Slot##C();                                                                                           \
    };
QVGUI_ELEMENT_CONNECTOR(hide)
QVGUI_ELEMENT_CONNECTOR(show)
QVGUI_ELEMENT_CONNECTOR(resetAnimators)
QVGUI_ELEMENT_CONNECTOR(bringToTop)
QVGUI_ELEMENT_CONNECTOR(setValue, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setRelativePosition, const irr::core::rect<s32>&)
QVGUI_ELEMENT_CONNECTOR(removeAnimators)
QVGUI_ELEMENT_CONNECTOR(updateAbsolutePosition)
QVGUI_ELEMENT_CONNECTOR(addChild, IGUIElement*)
QVGUI_ELEMENT_CONNECTOR(removeChild, IGUIElement*)
QVGUI_ELEMENT_CONNECTOR(remove)
QVGUI_ELEMENT_CONNECTOR(move, irr::core::position2d<s32>)
QVGUI_ELEMENT_CONNECTOR(setVisible, bool)
QVGUI_ELEMENT_CONNECTOR(toggleVisibility)
QVGUI_ELEMENT_CONNECTOR(setEnabled, bool)
QVGUI_ELEMENT_CONNECTOR(setText, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setToolTipText, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setToolTipBodyText, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setID, s32)
QVGUI_ELEMENT_CONNECTOR(setPercRect, const irr::core::rect<f32>&)
QVGUI_ELEMENT_CONNECTOR(setTextID, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setSelectedIndex, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setMultiSelectedIndex, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setMultiline, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setUserData, const stringw&)
QVGUI_ELEMENT_CONNECTOR(trigger)
QVGUI_ELEMENT_CONNECTOR(setColor, const stringw&)
QVGUI_ELEMENT_CONNECTOR(setIcon, const stringw&)
QVGUI_ELEMENT_CONNECTOR(toggleAnimating)
QVGUI_ELEMENT_CONNECTOR(stopAnimating)
QVGUI_ELEMENT_CONNECTOR(startAnimating)
QVGUI_ELEMENT_CONNECTOR(makeFocus)
#undef QVGUI_ELEMENT_CONNECTOR

// Registers the 32 element connectors under their slot names, in a fixed order.
void registerElementSlots(BindingRegistry& registry);

} // namespace qvgui
