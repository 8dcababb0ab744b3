// The transwarp window: the destinations a jump can reach.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <vector>

namespace managers
{

class TranswarpManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TranswarpManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static TranswarpManager* Find() { return LogicManager::Find<TranswarpManager>(kName); }

    // Replaces the destination galaxy ids.
    virtual void SetDestinations(std::vector<int32_t> destinations) = 0;
    // The jump number sent back with the chosen destination, and the reach: destinations farther away are
    // greyed and refused.
    virtual void SetJump(int32_t jumpNumber, int32_t reach) = 0;
    // Rebuilds the destination table.
    virtual void UpdateDestinationTable() = 0;
    // The galaxies that hold a known transwarp beacon: the destinations last received.
    virtual std::vector<int32_t> BeaconGalaxies() const { return {}; }
};

} // namespace managers
