// The window layout's file and its effect on the built dialogs: the logic manager loads config/dialogs.xml
// at set-up, places the built dialogs on their stored rectangles on events 2 and 3 and writes the file on
// events 4 and 5. The dialog manager records where the player moves a dialog.
#pragma once

#include "services/logic_manager.h"
#include "gui/toolkit/binding_registry.h"

#include <irrString.h>
#include <rect.h>

#include <memory>
#include <string>

// The holder "DialogManager" of the binding registry: layouts bind a dialog's "moved" signal to its slot
// "OnDialogMoved", which stores the dialog's new rectangle in the layout under the dialog's name.
class DialogManagerSlots : public qvgui::SlotHolder
{
public:
    static constexpr const char* kHolderName = "DialogManager";

    // Registers its slot and itself under kHolderName until it goes.
    DialogManagerSlots(LogicManager& manager, qvgui::BindingRegistry& registry);
    DialogManagerSlots(const DialogManagerSlots&) = delete;
    DialogManagerSlots& operator=(const DialogManagerSlots&) = delete;

    // "name|left|top|right|bottom", as an element's "moved" gives it; anything else changes nothing.
    void OnDialogMoved(const irr::core::stringw& text);

private:
    LogicManager& manager_;
    qvgui::BindingRegistration registration_;
};

// Loads the file into the manager's layout (a missing file leaves it empty) and installs the apply and
// save actions.
void InstallDialogLayout(LogicManager& manager, const std::string& path);

// The stored rectangle of a dialog as the dialog factory takes it (its "none" when nothing is stored).
irr::core::recti StoredDialogRectangle(const std::string& dialogName);
