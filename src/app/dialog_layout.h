// The window layout's file and its effect on the built dialogs: the logic manager loads config/dialogs.xml
// at set-up, places the built dialogs on their stored rectangles on events 2 and 3 and writes the file on
// events 4 and 5.
#pragma once

#include "app/services/logic_manager.h"

#include <rect.h>

#include <string>

// Loads the file into the manager's layout (a missing file leaves it empty) and installs the apply and
// save actions.
void InstallDialogLayout(LogicManager& manager, const std::string& path);

// The stored rectangle of a dialog as the dialog factory takes it (its "none" when nothing is stored).
irr::core::recti StoredDialogRectangle(const std::string& dialogName);
