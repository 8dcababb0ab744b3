// The ship information (statistics) window.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace managers
{

// Statistic id to value.
using ShipStatMap = std::map<int32_t, float>;

// One buff on the player's ship.
struct BuffEntry
{
    // All bits set: the buff never expires.
    static constexpr int64_t kNeverExpires = -1;

    float value = 0.0f;
    uint8_t flag = 0;
    // Game-clock milliseconds.
    int64_t expiry = kNeverExpires;
};

// Buff ids are ordered as signed bytes: 128 to 255 before 0 to 127.
struct BuffIdOrder
{
    bool operator()(uint8_t a, uint8_t b) const { return static_cast<int8_t>(a) < static_cast<int8_t>(b); }
};
using BuffMap = std::map<uint8_t, BuffEntry, BuffIdOrder>;

// Statistic name to the values the buffs make of it.
using BuffedStatLists = std::map<std::string, std::vector<double>>;

class ShipInfoManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ShipInfoManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ShipInfoManager* Find() { return LogicManager::Find<ShipInfoManager>(kName); }

    // Shows the player's ship's data again.
    virtual void RefreshShipData() = 0;
    // The ship's statistics and its two tweaking fractions.
    virtual void SetShipStats(ShipStatMap stats, double augmenterTweaking, double neuroTweaking) = 0;
    virtual void SetBuffs(BuffMap buffs) = 0;
    virtual void SetBuffedStats(ShipStatMap stats) = 0;
    virtual void SetBuffedStatLists(BuffedStatLists lists) = 0;
};

} // namespace managers
