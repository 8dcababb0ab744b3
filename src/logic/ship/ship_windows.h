// The ship windows as the client makes them: each factory gives its manager the client's host.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

std::unique_ptr<ILogicHandler> CreateSuicideManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateRadarManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTweakManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateShipInfoManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTranswarpManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTargetOptionsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateWeaponManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTestManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSlaveOrderManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSmallTargetsManager(qvgui::BindingRegistry& registry);

// Fills the game's and the HUD's hooks that the ship windows answer.
void InstallShipWindowHooks();
