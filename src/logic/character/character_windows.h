// The character windows as the client makes them: each factory gives its manager the client's host, and
// InstallCharacterWindowHooks connects the hooks through which lower layers reach the windows.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}
class CharacterHost;

// The client's host (the application through WindowHooks).
CharacterHost& ClientCharacterHost();

std::unique_ptr<ILogicHandler> CreateNotificationsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTutorialManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateBlackBoxManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateStoryBoxManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSpecialIndicatorManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateCharManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateAgentManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateMissionsManager(qvgui::BindingRegistry& registry);
// The missions window's step on the game clock (its queue of details requests); the main loop calls it.
void UpdateMissionsWindow();

// Fills the game state's and the server messages' hooks that the character windows answer.
void InstallCharacterWindowHooks();
