// The ship information (statistics) window.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class ShipInfoManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ShipInfoManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ShipInfoManager* Find() { return LogicManager::Find<ShipInfoManager>(kName); }

    // Shows the player's ship's data again.
    virtual void RefreshShipData() = 0;
};

} // namespace managers
