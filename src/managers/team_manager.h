// The team window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace managers
{

class TeamManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TeamManager";
    static constexpr size_t kTeamSkillCount = 15;

    // The manager when the logic manager holds one under kName; else null.
    static TeamManager* Find() { return LogicManager::Find<TeamManager>(kName); }

    // Rebuilds the page the window shows for the player's team.
    virtual void RefreshTeamPage() = 0;

    // The team's skill levels by index.
    std::array<int16_t, kTeamSkillCount> teamSkillLevels{};
};

} // namespace managers
