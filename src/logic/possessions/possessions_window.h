// The possessions window and its remote command menu as the client makes them, and the game-status reset
// that empties the window.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

std::unique_ptr<ILogicHandler> CreateMyPropertyManager(qvgui::BindingRegistry& registry);
std::unique_ptr<ILogicHandler> CreateRemoteCommandContextManager(qvgui::BindingRegistry& registry);

// The reset of the game status hides the kept inventory windows and empties the window's table and text.
void InstallPossessionsWindowHooks();
