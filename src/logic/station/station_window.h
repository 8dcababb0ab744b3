// The station windows as the client makes them: each factory gives its manager the client's host.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

std::unique_ptr<ILogicHandler> CreateStationManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTradePropManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateNewVendibleManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateGeneralPropManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateControlManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateShipsManager(qvgui::BindingRegistry& registry);

// Fills the game's hooks that the station window answers: the dock key's undock, what a docked player
// without a ship sees, the control page's frame check of its vendible list and its reset at login and
// logout, and the paint-job window's start and end (a skin request written, a ship's skin changed).
void InstallStationWindowHooks();
