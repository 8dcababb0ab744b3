/*
 * Connects the stored window layout to the dialogs on screen. InstallDialogLayout loads the file
 * and hands the logic manager two actions, one placing the built dialogs and one saving the
 * layout; nothing is placed until the manager runs the first. StoredDialogRectangle asks the
 * manager for a single dialog's rectangle.
 */
#include "app/dialog_layout.h"

#include "app/manager_table.h"
#include "gui/qvgui_factory.h"

#include <IGUIElement.h>

#include <glog/logging.h>

namespace
{

void PlaceBuiltDialogs(LogicManager& manager)
{
    qvgui::QVGUIFactory* factory = GetDialogFactory();
    if (factory == nullptr)
        return;
    // An entry whose dialog is not found is skipped but stays in the layout, so a later save still
    // has it.
    for (const auto& [name, rect] : manager.GetDialogLayout().dialogs)
        if (irr::gui::IGUIElement* dialog = factory->findDialog(irr::core::stringw(name.c_str())))
            dialog->setRelativePosition(irr::core::recti(rect.x1, rect.y1, rect.x2, rect.y2));
}

} // namespace

void InstallDialogLayout(LogicManager& manager, const std::string& path)
{
    if (!manager.GetDialogLayout().Load(path))
        LOG(INFO) << "No window layout in " << path << " yet";
    // The save action holds its own copy of the path, so it does not depend on the caller's string
    // staying alive.
    manager.SetDialogLayoutActions(&PlaceBuiltDialogs,
                                   [path](LogicManager& saving)
                                   {
                                       if (!saving.GetDialogLayout().Save(path))
                                           LOG(WARNING) << "Could not write the window layout to " << path;
                                   });
}

irr::core::recti StoredDialogRectangle(const std::string& dialogName)
{
    LogicManager* manager = LogicManager::GetLogicManager();
    if (manager == nullptr)
        return qvgui::QVGUIFactory::kNoRectangle;
    const DialogRect rect = manager->GetStoredDialogRect(dialogName);
    if (!rect.IsStored())
        return qvgui::QVGUIFactory::kNoRectangle;
    return irr::core::recti(rect.x1, rect.y1, rect.x2, rect.y2);
}
