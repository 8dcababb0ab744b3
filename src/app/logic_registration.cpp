#include "app/logic_registration.h"

namespace
{

// No window manager has landed yet; ConnectManager, DeviceOptionsManager, OptionsManager and KeysManager
// come first when they do.
const std::vector<LogicRegistration> kRegistrations = {};

} // namespace

std::span<const LogicRegistration> LogicRegistrations()
{
    return kRegistrations;
}

std::vector<std::unique_ptr<ILogicHandler>> CreateLogicHandlers(LogicManager& manager,
                                                                std::span<const LogicRegistration> table)
{
    std::vector<std::unique_ptr<ILogicHandler>> created;
    for (const LogicRegistration& registration : table)
    {
        created.push_back(registration.create());
        manager.RegisterHandler(registration.name, created.back().get());
    }
    return created;
}
