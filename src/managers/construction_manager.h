// The station's construction tab as the server messages see it: it reads its own records from the payloads.
#pragma once

#include "services/logic_manager.h"

class BufIn;

namespace managers
{

class ConstructionManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ConstructionManager";

    // The manager when the logic manager holds one under kName; else null.
    static ConstructionManager* Find() { return LogicManager::Find<ConstructionManager>(kName); }

    // The readers of the construction messages: each reads the rest of its payload (throwing the reader's
    // texts when it is cut short).
    virtual void ReadBlueprint(BufIn& in) = 0;
    virtual void ReadConstruction(BufIn& in) = 0;
    virtual void ReadConstructionStatus(BufIn& in) = 0;
    // Shows the construction speed bonus of the factor.
    virtual void ReadBonusConstructionSpeed(double factor) = 0;
    // The player left the station: the tab resets and its construction data goes.
    virtual void ResetConstruction() = 0;
};

} // namespace managers
