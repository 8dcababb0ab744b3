// The station's ship list.
#pragma once

#include "services/logic_manager.h"

class ShipsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ShipsManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ShipsManager* Get() { return LogicManager::Find<ShipsManager>(kName); }

    // Rebuilds the table of the ships in the base.
    virtual void MatchBaseShips() = 0;
};
