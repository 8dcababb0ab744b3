// The inventory window of one ship (the player's own is registered as "InventoryManager").
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class InventoryManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "InventoryManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static InventoryManager* Find() { return LogicManager::Find<InventoryManager>(kName); }

    // A window registered under another name (one opened for another ship).
    static InventoryManager* Find(const std::string& name) { return LogicManager::Find<InventoryManager>(name); }

    // Matches the window's rows with the items of the ship it shows again.
    virtual void MatchShipItems() = 0;
    // The ship the window shows (0: the player's own).
    virtual void SetShownShipId(int32_t shipId) = 0;
    // When the window last asked the server for its ship's items, in calendar seconds.
    virtual void SetLastRequestTime(int64_t seconds) = 0;
};

} // namespace managers
