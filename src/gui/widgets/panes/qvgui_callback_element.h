// An invisible hook in the element tree: drawing it calls a function with a user value, so code that is
// not an element can draw at its place in the drawing order. It never takes the mouse.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <cstdint>

namespace qvgui
{

class QVGUICallbackElement : public QVGUIElement
{
public:
    static constexpr s32 kType = 129;
    using Callback = void (*)(std::uintptr_t userData);

    QVGUICallbackElement(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                         const irr::core::recti& rectangle);

    // None: drawing does nothing.
    void setCallback(Callback callback, std::uintptr_t userData);

    void draw() override;
    bool isPointInside(const irr::core::position2di& point) const override;
    // Brings the child forward, then itself within its own parent.
    bool bringToFront(IGUIElement* child) override;

private:
    Callback Function = nullptr;
    std::uintptr_t UserData = 0;
};

} // namespace qvgui
