// The window managers the game set-up creates, in one table. Each later window issue adds its managers
// here; the order of the table is the order of creation and registration, and so the order in which the
// managers register as reply listeners (the earlier hears first).
#pragma once

#include "services/logic_manager.h"

namespace qvgui
{
class BindingRegistry;
}

#include <memory>
#include <span>
#include <vector>

struct LogicRegistration
{
    // The class name the manager is found by.
    const char* name;
    // Makes the manager; it registers its named slots, its holder name and its bound values in the
    // registry. Null: the manager is left out.
    std::unique_ptr<ILogicHandler> (*create)(qvgui::BindingRegistry& registry);
};

std::span<const LogicRegistration> LogicRegistrations();

// Creates every manager of the table in order and registers it under its name; the returned list owns
// them (the exit routine destroys them after unregistering).
std::vector<std::unique_ptr<ILogicHandler>> CreateLogicHandlers(LogicManager& manager,
                                                                std::span<const LogicRegistration> table,
                                                                qvgui::BindingRegistry& registry);
