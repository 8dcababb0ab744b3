// The item context menu as the client makes it: its factory and the HUD's hooks that open it.
#pragma once

#include "services/logic_manager.h"

#include <memory>

namespace qvgui
{
class BindingRegistry;
}

// "ItemContextManager" on the client's host (the application through WindowHooks).
std::unique_ptr<ILogicHandler> CreateItemContextManager(qvgui::BindingRegistry& registry);

// The HUD's item buttons and tooltips open the menu and show the drag icon through it.
void InstallItemContextHooks();
