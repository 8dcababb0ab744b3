// The station's ships window as the server messages see it: the ships in the base and the skins the player
// owns.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>

class VisageSkin;

namespace managers
{

class InventoryManager;

class ShipsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ShipsManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ShipsManager* Find() { return LogicManager::Find<ShipsManager>(kName); }

    // Rebuilds the table of the ships in the base.
    virtual void MatchBaseShips() = 0;

    // Appends a skin the player owns (the manager takes it) and its flag; the skin and flag lists stay
    // parallel.
    virtual void AddOwnedSkin(VisageSkin* skin, uint8_t flag) = 0;
    // Shows the skin lists again.
    virtual void RebuildSkinView() = 0;

    // Armed by items dropped on the ships list: the next click on a ship of the list moves the source
    // inventory window's selection (whole quantities) to that ship, then both are cleared.
    bool transferPending = false;
    // The player's ship whose skins are asked for: the ship the skin list is compared with and the ship a
    // chosen skin goes to.
    int32_t skinComparisonShipId = 0;
    int32_t skinShipId = 0;
    InventoryManager* transferSource = nullptr;
};

} // namespace managers
