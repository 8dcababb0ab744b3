// The lag-killer manager as the server messages and the chat see it: the greeting reloads its settings file,
// the chat's lag-killer commands save it.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class LagKillerManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "LagKillerManager";

    // The manager when the logic manager holds one under kName; else null.
    static LagKillerManager* Find() { return LogicManager::Find<LagKillerManager>(kName); }

    // Reads lagkiller.xml; false when it is missing or not a lag-killer file (the values stay).
    virtual bool LoadConfig() = 0;
    // Writes lagkiller.xml; false when it cannot be written.
    virtual bool SaveConfig() const = 0;
};

} // namespace managers
