#include "app/logic_registration.h"

#include "game/lag_killer.h"

namespace
{

// ConnectManager, DeviceOptionsManager, OptionsManager and KeysManager come first when they land.
const std::vector<LogicRegistration> kRegistrations = {
    {LagKillerManager::kName, [] { return std::unique_ptr<ILogicHandler>(new LagKillerManager()); }},
};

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
