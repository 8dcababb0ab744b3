// The window managers the game set-up creates, in one table. Each later window issue adds its managers
// here; the order of the table is the order of creation and registration, and so the order in which the
// managers register as reply listeners (the earlier hears first).
#pragma once

#include "services/logic_manager.h"

#include <memory>
#include <span>
#include <vector>

struct LogicRegistration
{
    // The class name the manager is found by.
    const char* name;
    std::unique_ptr<ILogicHandler> (*create)();
};

std::span<const LogicRegistration> LogicRegistrations();

// Creates every manager of the table in order and registers it under its name; the returned list owns
// them (the exit routine destroys them after unregistering).
std::vector<std::unique_ptr<ILogicHandler>> CreateLogicHandlers(LogicManager& manager,
                                                                std::span<const LogicRegistration> table);
