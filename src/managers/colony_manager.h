// The station's colony tab as the server messages see it.
#pragma once

#include "services/logic_manager.h"

class BufIn;

namespace managers
{

class ColonyManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ColonyManager";

    // The manager when the logic manager holds one under kName; else null.
    static ColonyManager* Find() { return LogicManager::Find<ColonyManager>(kName); }

    // Reads the whole colony-status payload (throwing the reader's texts when it is cut short).
    virtual void ReadColonyStatus(BufIn& in) = 0;
};

} // namespace managers
