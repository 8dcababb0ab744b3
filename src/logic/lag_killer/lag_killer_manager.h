// The lag-killer manager: once a second (after its hold-off times) it measures the frame rate and the logic
// rate and moves the GPU and CPU levels (0 to 15, within the player's limits) that the reductions of
// game/lag_killer.h read; it keeps the limits, overrides and modifiers in lagkiller.xml.
#pragma once

#include "managers/lag_killer_manager.h"

#include <cstdint>
#include <string>

class LagKillerManager : public managers::LagKillerManager
{
public:
    static constexpr const char* kFileName = "lagkiller.xml";
    // Measured rates below these raise a level by one, at or above the second lower it by one.
    static constexpr int32_t kRaiseBelowPerSecond = 20;
    static constexpr int32_t kLowerFromPerSecond = 40;
    static constexpr int16_t kMaxLevel = 15;
    static constexpr int64_t kMeasurePeriodMs = 1000;

    // Reads lagkiller.xml from the folder (the settings folder when empty).
    explicit LagKillerManager(std::string folder = {});

    // One frame: once a second after the hold-off times, the levels from the drawn frames and the logic
    // frames counted since the last measurement.
    void Update(int64_t now, int32_t logicFrames);

    // lagkiller.xml: the limits, the level, the overrides and the modifiers. A missing file keeps the
    // defaults; a bad value is logged and keeps its default.
    bool LoadConfig() override;
    bool Save() const;
    bool SaveConfig() const override { return Save(); }
    // A player leaving the game (back to the login screen or out of the client) keeps the file.
    void OnLogicEvent(int32_t event) override;

private:
    std::string Path() const;

    std::string folder_;
    int64_t lastMeasure_ = -1;
    int32_t lastLogicFrames_ = 0;
};

// The manager's per-frame step, when it is registered.
void UpdateLagKiller();
