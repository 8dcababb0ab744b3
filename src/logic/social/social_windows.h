// The social windows as the client makes them: each factory gives its manager the client's host.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

std::unique_ptr<ILogicHandler> CreateGenericEntryManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateGenericListSelectionManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateFriendsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateContactsManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateBottomBarManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateSquadManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateTeamManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateModeratorManager(qvgui::BindingRegistry& registry);

// Fills the space objects' squad and team tests from the squad and team windows' lookups, and the social
// windows' step of the game status's reset.
void InstallSocialWindowHooks();
