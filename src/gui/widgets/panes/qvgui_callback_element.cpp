/*
 * Draws by calling a stored function with its stored user value, and otherwise acts as an element
 * that the pointer cannot hit.
 */
#include "gui/widgets/panes/qvgui_callback_element.h"

namespace qvgui
{

QVGUICallbackElement::QVGUICallbackElement(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                           const irr::core::recti& rectangle)
    : QVGUIElement(kType, environment, parent, id, rectangle)
{
}

void QVGUICallbackElement::setCallback(Callback callback, std::uintptr_t userData)
{
    Function = callback;
    UserData = userData;
}

void QVGUICallbackElement::draw()
{
    if (Function)
        Function(UserData);
}

bool QVGUICallbackElement::isPointInside(const irr::core::position2di& /*point*/) const
{
    return false;
}

// Reports only whether the child moved; the result of raising this element within its parent is
// dropped.
bool QVGUICallbackElement::bringToFront(IGUIElement* child)
{
    const bool moved = QVGUIElement::bringToFront(child);
    if (Parent)
        Parent->bringToFront(this);
    return moved;
}

} // namespace qvgui
