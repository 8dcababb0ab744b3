// Builds the toolkit's container, for tests and benchmarks of layouts that need one toolkit element kind
// before the element factory is at hand.
#pragma once

#include "gui/qvgui_element.h"
#include "gui/qvgui_environment.h"

#include <IGUIElementFactory.h>

#include <string>

// Irrlicht asks its registered factories for an element by type number or by name, and null means
// this one does not make it. Only the container is answered for, under both forms.
class ContainerFactory : public irr::gui::IGUIElementFactory
{
public:
    // The pointer is kept without taking a reference, so the environment must outlive the use of
    // this factory.
    explicit ContainerFactory(qvgui::QVGUIEnvironment* environment) : Environment(environment) {}
    irr::gui::IGUIElement* addGUIElement(irr::gui::EGUI_ELEMENT_TYPE type,
                                         irr::gui::IGUIElement* parent) override
    {
        // The toolkit's type number is not one of the engine's enum values, so both sides are
        // compared as integers.
        if (static_cast<irr::s32>(type) != qvgui::EQVGUIET_CONTAINER)
            return nullptr;
        auto* element = new qvgui::QVGUIContainer(Environment, parent, irr::core::recti(0, 0, 10, 10));
        // Gives up the reference held since construction. The parent's own reference then keeps
        // the element alive, so a parent is needed.
        element->drop();
        return element;
    }
    irr::gui::IGUIElement* addGUIElement(const irr::c8* typeName, irr::gui::IGUIElement* parent) override
    {
        // Goes through the overload above, so both ways of asking build the element alike.
        return std::string(typeName) == "container"
                   ? addGUIElement(static_cast<irr::gui::EGUI_ELEMENT_TYPE>(qvgui::EQVGUIET_CONTAINER),
                                   parent)
                   : nullptr;
    }
    irr::s32 getCreatableGUIElementTypeCount() const override { return 1; }
    irr::gui::EGUI_ELEMENT_TYPE getCreateableGUIElementType(irr::s32) const override
    {
        return static_cast<irr::gui::EGUI_ELEMENT_TYPE>(qvgui::EQVGUIET_CONTAINER);
    }
    const irr::c8* getCreateableGUIElementTypeName(irr::s32) const override { return "container"; }
    const irr::c8* getCreateableGUIElementTypeName(irr::gui::EGUI_ELEMENT_TYPE type) const override
    {
        return static_cast<irr::s32>(type) == qvgui::EQVGUIET_CONTAINER ? "container" : nullptr;
    }

private:
    qvgui::QVGUIEnvironment* Environment;
};
