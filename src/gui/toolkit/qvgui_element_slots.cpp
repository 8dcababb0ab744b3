#include "gui/toolkit/qvgui_element_slots.h"

#include <iterator>

namespace qvgui
{

hideC::hideC() : MemberConnector(&QVGUIElement::hide) {}
showC::showC() : MemberConnector(&QVGUIElement::show) {}
resetAnimatorsC::resetAnimatorsC() : MemberConnector(&QVGUIElement::resetAnimators) {}
bringToTopC::bringToTopC() : MemberConnector(&QVGUIElement::bringToTop) {}
setValueC::setValueC() : MemberConnector(&QVGUIElement::setValue) {}
setRelativePositionC::setRelativePositionC()
    : MemberConnector(
          static_cast<void (IGUIElement::*)(const irr::core::rect<s32>&)>(&IGUIElement::setRelativePosition))
{
}
removeAnimatorsC::removeAnimatorsC() : MemberConnector(&QVGUIElement::removeAnimators) {}
updateAbsolutePositionC::updateAbsolutePositionC() : MemberConnector(&QVGUIElement::updateAbsolutePosition) {}
addChildC::addChildC() : MemberConnector(&QVGUIElement::addChild) {}
removeChildC::removeChildC() : MemberConnector(&IGUIElement::removeChild) {}
removeC::removeC() : MemberConnector(&QVGUIElement::remove) {}
moveC::moveC() : MemberConnector(&QVGUIElement::move) {}
setVisibleC::setVisibleC()
    : MemberConnector(static_cast<void (QVGUIElement::*)(bool)>(&QVGUIElement::setVisible))
{
}
toggleVisibilityC::toggleVisibilityC() : MemberConnector(&QVGUIElement::toggleVisibility) {}
setEnabledC::setEnabledC() : MemberConnector(&IGUIElement::setEnabled) {}
setTextC::setTextC()
    : MemberConnector(static_cast<void (QVGUIElement::*)(const stringw&)>(&QVGUIElement::setText))
{
}
setToolTipTextC::setToolTipTextC()
    : MemberConnector(static_cast<void (QVGUIElement::*)(const stringw&)>(&QVGUIElement::setToolTipText))
{
}
setToolTipBodyTextC::setToolTipBodyTextC()
    : MemberConnector(static_cast<void (QVGUIElement::*)(const stringw&)>(&QVGUIElement::setToolTipBodyText))
{
}
setIDC::setIDC() : MemberConnector(&IGUIElement::setID) {}
setPercRectC::setPercRectC() : MemberConnector(&QVGUIElement::setPercRect) {}
setTextIDC::setTextIDC() : MemberConnector(&QVGUIElement::setTextID) {}
setSelectedIndexC::setSelectedIndexC() : MemberConnector(&QVGUIElement::setSelectedIndex) {}
setMultiSelectedIndexC::setMultiSelectedIndexC() : MemberConnector(&QVGUIElement::setMultiSelectedIndex) {}
setMultilineC::setMultilineC() : MemberConnector(&QVGUIElement::setMultiline) {}
setUserDataC::setUserDataC() : MemberConnector(&QVGUIElement::setUserData) {}
triggerC::triggerC() : MemberConnector(&QVGUIElement::trigger) {}
setColorC::setColorC() : MemberConnector(&QVGUIElement::setColor) {}
setIconC::setIconC() : MemberConnector(&QVGUIElement::setIcon) {}
toggleAnimatingC::toggleAnimatingC() : MemberConnector(&QVGUIElement::toggleAnimatingSlot) {}
stopAnimatingC::stopAnimatingC() : MemberConnector(&QVGUIElement::stopAnimating) {}
startAnimatingC::startAnimatingC() : MemberConnector(&QVGUIElement::startAnimating) {}
makeFocusC::makeFocusC() : MemberConnector(&QVGUIElement::makeFocus) {}

namespace
{

struct NamedConnector
{
    const char* name;
    IConnectionSignalToSlot* connector;
};

hideC hideConnector;
showC showConnector;
resetAnimatorsC resetAnimatorsConnector;
bringToTopC bringToTopConnector;
setValueC setValueConnector;
setRelativePositionC setRelativePositionConnector;
removeAnimatorsC removeAnimatorsConnector;
updateAbsolutePositionC updateAbsolutePositionConnector;
addChildC addChildConnector;
removeChildC removeChildConnector;
removeC removeConnector;
moveC moveConnector;
setVisibleC setVisibleConnector;
toggleVisibilityC toggleVisibilityConnector;
setEnabledC setEnabledConnector;
setTextC setTextConnector;
setToolTipTextC setToolTipTextConnector;
setToolTipBodyTextC setToolTipBodyTextConnector;
setIDC setIDConnector;
setPercRectC setPercRectConnector;
setTextIDC setTextIDConnector;
setSelectedIndexC setSelectedIndexConnector;
setMultiSelectedIndexC setMultiSelectedIndexConnector;
setMultilineC setMultilineConnector;
setUserDataC setUserDataConnector;
triggerC triggerConnector;
setColorC setColorConnector;
setIconC setIconConnector;
toggleAnimatingC toggleAnimatingConnector;
stopAnimatingC stopAnimatingConnector;
startAnimatingC startAnimatingConnector;
makeFocusC makeFocusConnector;

const NamedConnector kElementSlots[] = {
    {"hide", &hideConnector},
    {"show", &showConnector},
    {"resetAnimators", &resetAnimatorsConnector},
    {"bringToTop", &bringToTopConnector},
    {"setValue", &setValueConnector},
    {"setRelativePosition", &setRelativePositionConnector},
    {"removeAnimators", &removeAnimatorsConnector},
    {"updateAbsolutePosition", &updateAbsolutePositionConnector},
    {"addChild", &addChildConnector},
    {"removeChild", &removeChildConnector},
    {"remove", &removeConnector},
    {"move", &moveConnector},
    {"setVisible", &setVisibleConnector},
    {"toggleVisibility", &toggleVisibilityConnector},
    {"setEnabled", &setEnabledConnector},
    {"setText", &setTextConnector},
    {"setToolTipText", &setToolTipTextConnector},
    {"setToolTipBodyText", &setToolTipBodyTextConnector},
    {"setID", &setIDConnector},
    {"setPercRect", &setPercRectConnector},
    {"setTextID", &setTextIDConnector},
    {"setSelectedIndex", &setSelectedIndexConnector},
    {"setMultiSelectedIndex", &setMultiSelectedIndexConnector},
    {"setMultiline", &setMultilineConnector},
    {"setUserData", &setUserDataConnector},
    {"trigger", &triggerConnector},
    {"setColor", &setColorConnector},
    {"setIcon", &setIconConnector},
    {"toggleAnimating", &toggleAnimatingConnector},
    {"stopAnimating", &stopAnimatingConnector},
    {"startAnimating", &startAnimatingConnector},
    {"makeFocus", &makeFocusConnector},
};
static_assert(std::size(kElementSlots) == 32);

} // namespace

void registerElementSlots(BindingRegistry& registry)
{
    for (const NamedConnector& slot : kElementSlots)
        registry.AddSlot(slot.name, slot.connector);
}

} // namespace qvgui
