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
class Config;

// The client's host (the application through WindowHooks).
CharacterHost& ClientCharacterHost();

std::unique_ptr<ILogicHandler> CreateNotificationsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTutorialManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateBlackBoxManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateStoryBoxManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSpecialIndicatorManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateCharManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateAgentManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateLockoutManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateContentGuideManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSkillzManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateNeuralReplacementManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateMissionContextManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateMissionsManager(qvgui::BindingRegistry& registry);
// After the missions window's manager, which it reads.
std::unique_ptr<ILogicHandler> CreateMissionTrackerManager(qvgui::BindingRegistry& registry);
// The mission and skill windows' step: the missions window's details requests and the skill training's
// flash on the game clock, the lockouts' countdowns and the content guides' requests on the calendar
// clock; the main loop calls it every pass.
void UpdateMissionWindows();
// The return to the login screen: the content guides forget their list.
void ResetCharacterWindowsToLogin();

// Gives the settings the mission tracker, which their tracker setting reaches.
void ConnectMissionTracker(Config& config);

// Fills the game state's and the server messages' hooks that the character windows answer.
void InstallCharacterWindowHooks();
