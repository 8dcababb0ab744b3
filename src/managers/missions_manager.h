// The missions window as the server messages see it, and the mission record that the mission windows share.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

// One mission as the server describes it.
struct MissionInfo
{
    int16_t id = 0;
    // 0 available, 1 complete, 2 in progress.
    uint8_t status = 0;
    // 0x04: inactive.
    uint8_t flags = 0;
    int16_t type = 0;
    // Portrait numbers while offered or running, and once complete.
    int16_t giverPortrait = 0;
    int16_t completionPortrait = 0;
    // Texts by key (the list's title is 1; the details use 1, 2, 4, 8, 16 and 32).
    std::map<uint16_t, std::string> texts;
    int16_t extraValue = 0;
    uint8_t lastByte = 0;
};

namespace managers
{

class MissionsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "MissionsManager";

    // The manager when the logic manager holds one under kName; else null.
    static MissionsManager* Find() { return LogicManager::Find<MissionsManager>(kName); }

    // Replaces the player's missions (by id) and refreshes the window.
    virtual void SetMissionList(std::map<int16_t, MissionInfo> missions) = 0;
    // Keeps one mission's details and refreshes the window and the tracker.
    virtual void SetMissionDetails(const MissionInfo& mission) = 0;
};

} // namespace managers
