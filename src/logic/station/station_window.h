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

// Fills the game's hooks that the station window answers: the dock key's undock and what a docked player
// without a ship sees.
void InstallStationWindowHooks();
