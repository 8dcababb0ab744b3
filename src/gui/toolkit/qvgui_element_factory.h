// Turns the element type names of layout files ("customButton", "container", ...) into toolkit elements
// and answers the environment's questions about type numbers and names. Registered with the environment
// after the engine's own factory, so names this one does not build fall through to none.
#pragma once

#include <IGUIElementFactory.h>

namespace qvgui
{

class QVGUIEnvironment;

class QVGUIElementFactory : public irr::gui::IGUIElementFactory
{
public:
    static constexpr irr::s32 kTypeCount = 48;
    // The engine's plain element: the type of a name no factory knows; nothing is built for it.
    static constexpr irr::s32 kPlainElementType = 23;

    // The environment is not grabbed: it holds this factory, not the other way round.
    explicit QVGUIElementFactory(QVGUIEnvironment* environment);

    // By name: exact and case-sensitive; a name not in the table builds nothing.
    irr::gui::IGUIElement* addGUIElement(const irr::c8* typeName, irr::gui::IGUIElement* parent) override;
    // The parent holds the only reference to the element returned. Types whose widget the client does
    // not have yet are refused with a log line.
    irr::gui::IGUIElement* addGUIElement(irr::gui::EGUI_ELEMENT_TYPE type,
                                         irr::gui::IGUIElement* parent) override;
    irr::s32 getCreatableGUIElementTypeCount() const override { return kTypeCount; }
    // An index outside 0 to 47 ends the program.
    irr::gui::EGUI_ELEMENT_TYPE getCreateableGUIElementType(irr::s32 index) const override;
    const irr::c8* getCreateableGUIElementTypeName(irr::s32 index) const override;
    // Null outside 100 to 147.
    const irr::c8* getCreateableGUIElementTypeName(irr::gui::EGUI_ELEMENT_TYPE type) const override;
    // 23 for null or a name not in the table; a name that builds nothing still has its number.
    virtual irr::gui::EGUI_ELEMENT_TYPE getTypeFromName(const irr::c8* typeName) const;

private:
    QVGUIEnvironment* Environment;
};

} // namespace qvgui
