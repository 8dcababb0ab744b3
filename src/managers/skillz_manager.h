// The station's skill-training window as the server messages see it: the station's offer per skill and the
// window's texts.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

namespace managers
{

// What the station offers for one skill.
struct StationSkillEntry
{
    // How many of the needed item the training takes.
    int16_t neededItemCount = 0;
    // The level the station trains next.
    int16_t offeredLevel = 0;
    // Empty: no item is needed.
    std::string neededItemName;
    // Credits; shown when above 0.
    int64_t cost = 0;
    // The highest level this station trains.
    int32_t highestLevel = 0;
};

class SkillzManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "SkillzManager";

    // The manager when the logic manager holds one under kName; else null.
    static SkillzManager* Find() { return LogicManager::Find<SkillzManager>(kName); }

    // The training animation.
    virtual void Start2Writhe() = 0;
    // Refills the training table from stationSkills and the player's levels.
    virtual void UpdateSkillzTable() = 0;
    // Shows the game status's free skill points.
    virtual void SetSkillPointText() = 0;
    // Rebuilds the description of that skill.
    virtual void SetStationSkills(int16_t skillId) = 0;

    // The station's offer by skill id.
    std::map<int16_t, StationSkillEntry> stationSkills;
    // The skill the window describes (-1: none).
    int16_t shownSkillId = -1;
};

} // namespace managers
