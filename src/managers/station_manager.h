// The docked station's window with its tab pages.
#pragma once

#include "services/logic_manager.h"

class StationManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "StationManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static StationManager* Get() { return LogicManager::Find<StationManager>(kName); }

    // Switches the window to its trade page (after the caller selected the "Trade" tab).
    virtual void SetTradeTab() = 0;
};
