// The mission-giver dialog as the server messages see it.
#pragma once

#include "managers/missions_manager.h"
#include "services/logic_manager.h"

#include <string>

namespace managers
{

class AgentManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "AgentManager";

    // The manager when the logic manager holds one under kName; else null.
    static AgentManager* Find() { return LogicManager::Find<AgentManager>(kName); }

    // Shows the mission in the mission-giver dialog.
    virtual void ShowMission(const MissionInfo& mission) = 0;
    // Shows the server's completion text with the giver's portrait.
    virtual void ShowMissionComplete(const std::string& text) = 0;
};

} // namespace managers
