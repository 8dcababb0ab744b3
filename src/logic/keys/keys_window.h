// The key-binding window's manager as the client makes it: its host reaches the string table, the settings
// and the input devices.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

// The KeysManager of the registration table.
std::unique_ptr<ILogicHandler> CreateKeysManager(qvgui::BindingRegistry& registry);
