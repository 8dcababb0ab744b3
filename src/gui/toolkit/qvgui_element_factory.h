// Turns the element type names of layout files ("customButton", "container", ...) into toolkit elements
// and answers the environment's questions about type numbers and names. Registered with the environment
// after the engine's own factory, so names this one does not build fall through to none.
#pragma once

#include <IGUIElementFactory.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvgui
{

class QVGUIEnvironment;

// Builds one element of a factory row under the parent (which holds the only reference to it).
using ElementBuilder = irr::gui::IGUIElement* (*)(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent);

// The builders of the factory's rows whose widgets live above the toolkit (the HUD's, the chat's, the maps'
// ...): the layer that owns a widget fills its row at set-up, for every factory of the process. A name the
// factory builds itself, or does not have, is refused with a log line (false, nothing stored); null empties
// the row again. A row left empty is refused when a layout asks for it, with a log line naming it.
bool SetElementBuilder(std::string_view typeName, ElementBuilder builder);
// Every row that takes its builder from above, in type order, and whether it has one now.
std::vector<std::pair<std::string, bool>> ElementBuilderRows();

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
    // The parent holds the only reference to the element returned. A row that takes its builder from above
    // and has none is refused with a log line.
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
