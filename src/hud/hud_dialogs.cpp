/*
 * Finds HUD dialogs by asking the stored accessor for the factory on every search, so the factory
 * itself may appear or change after set-up.
 */
#include "hud/hud_dialogs.h"

#include "gui/toolkit/qvgui_factory.h"

namespace qvgui
{

namespace
{
QVGUIFactory* (*gDialogFactory)() = nullptr;
}

void SetHudDialogFactory(QVGUIFactory* (*dialogFactory)())
{
    gDialogFactory = dialogFactory;
}

irr::gui::IGUIElement* FindHudDialog(const char* name, irr::s32 instance)
{
    QVGUIFactory* factory = gDialogFactory != nullptr ? gDialogFactory() : nullptr;
    return factory != nullptr ? factory->GetTopLevelElementForGuiDialog(name, instance) : nullptr;
}

} // namespace qvgui
