// The login screen's manager as the client makes it: its LoginHost reaches the dialog factory, the settings,
// the connection and the application's own operations (through the window hooks).
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

// The ConnectManager of the registration table.
std::unique_ptr<ILogicHandler> CreateConnectManager(qvgui::BindingRegistry& registry);

// The main loop's stage "MainLoop->1.6.2": the login manager's frame update, whenever it exists.
void UpdateLoginScreen();

// Fills the hook through which the server globals rebuild the login screen's scene.
void InstallLoginScreenHooks();
