// The game options window's manager as the client makes it: its host reaches the settings, the dialog
// factory and the engine's fonts through the window hooks.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

// The OptionsManager of the registration table.
std::unique_ptr<ILogicHandler> CreateOptionsManager(qvgui::BindingRegistry& registry);
