/*
 * Gathers the element connectors in one constant table and hands them to the binding registry in a
 * single call.
 */
#include "gui/toolkit/qvgui_element_slots.h"

#include <iterator>

namespace qvgui
{

namespace
{

// Declaring a connector in the header is not enough: registerElementSlots passes on just what this
// table lists, in this order.
constexpr NamedSlot kElementSlots[] = {
    slotOf<hideC>(),
    slotOf<showC>(),
    slotOf<resetAnimatorsC>(),
    slotOf<bringToTopC>(),
    slotOf<setValueC>(),
    slotOf<setRelativePositionC>(),
    slotOf<removeAnimatorsC>(),
    slotOf<updateAbsolutePositionC>(),
    slotOf<addChildC>(),
    slotOf<removeChildC>(),
    slotOf<removeC>(),
    slotOf<moveC>(),
    slotOf<setVisibleC>(),
    slotOf<toggleVisibilityC>(),
    slotOf<setEnabledC>(),
    slotOf<setTextC>(),
    slotOf<setToolTipTextC>(),
    slotOf<setToolTipBodyTextC>(),
    slotOf<setIDC>(),
    slotOf<setPercRectC>(),
    slotOf<setTextIDC>(),
    slotOf<setSelectedIndexC>(),
    slotOf<setMultiSelectedIndexC>(),
    slotOf<setMultilineC>(),
    slotOf<setUserDataC>(),
    slotOf<triggerC>(),
    slotOf<setColorC>(),
    slotOf<setIconC>(),
    slotOf<toggleAnimatingC>(),
    slotOf<stopAnimatingC>(),
    slotOf<startAnimatingC>(),
    slotOf<makeFocusC>(),
};
// Stops the build when an entry is added or lost without this count being changed too.
static_assert(std::size(kElementSlots) == 32);

} // namespace

void registerElementSlots(BindingRegistry& registry)
{
    registry.AddSlots(kElementSlots);
}

} // namespace qvgui
