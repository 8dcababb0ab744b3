// The lag killer: once a second (after its hold-off times) it measures the frame rate and the logic rate,
// moves a GPU level and a CPU level (0 to 15, within the player's limits) and so the detail the program
// gives up; per type a manual override and a modifier, kept in lagkiller.xml.
#pragma once

#include "services/game_values.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <string>
#include <string_view>

// The lag-killer types in their order: the index is the type's entry in the override and modifier tables.
inline constexpr const char* kLagKillerTypeNames[kLagKillerTypes] = {
    "gpureduce",  "gpureduceaggressive", "gpuremove",   "gpucritical", "cpureduce", "cpureduceaggressive",
    "cpuremove",  "cpucritical",         "rmbg",        "slowgui",     "starbg",    "lighting",
    "lagclipping", "billboard",          "particles",   "refraction",  "projectiles", "bufficons",
    "renderres",  "renderfull",          "renderbg",    "simpleubase", "distortion", "delaymap",
    "debugmemory", "hidenametag",        "noplayerdata"};

// The index of a type name, -1 for a name that is not a type.
int32_t LagKillerTypeIndex(std::string_view name);
// Sets a type's override (negative: automatic again); nothing for an index outside the table.
void SetLagKillerOverride(int32_t type, float value);

// How much of a type's detail the program gives up, 0 (full detail) to the type's modifier m: the override
// when it is 0 or more; 0 while not logged in; otherwise over the type's level range [d, c] of the GPU or
// CPU level L, with e = d + trunc((m - 1) * d): 0 up to e, m * (L - e) / (c - e) below c, m from c on.
float LagKillerReduction(int32_t type);

// Counts one drawn frame (with true) for the frame-rate measurement.
void MeasureRenderFps(bool drawn);

class LagKillerManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "LagKillerManager";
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
    bool LoadConfig();
    bool Save() const;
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
