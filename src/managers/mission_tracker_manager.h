// The mission tracker as the server messages see it.
#pragma once

#include "managers/missions_manager.h"
#include "services/logic_manager.h"

namespace managers
{

class MissionTrackerManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "MissionTrackerManager";

    // The manager when the logic manager holds one under kName; else null.
    static MissionTrackerManager* Find() { return LogicManager::Find<MissionTrackerManager>(kName); }

    // A mission's new record; one without texts (a finished mission) drops the mission.
    virtual void ApplyMissionUpdate(const MissionInfo& mission) = 0;
};

} // namespace managers
