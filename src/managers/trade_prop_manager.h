// The station's trade tab.
#pragma once

#include "services/logic_manager.h"

class TradePropManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TradePropManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static TradePropManager* Get() { return LogicManager::Find<TradePropManager>(kName); }

    // Posts one deferred refresh of the trade tab.
    virtual void ScheduleRefresh() = 0;
    // Marks the station goods list complete.
    virtual void GoodsListEnd() = 0;
};
