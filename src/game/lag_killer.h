// The lag killer's reductions: how much detail each type gives up at the GPU and CPU levels that the
// lag-killer manager (logic/lag_killer) moves once a second, and the frame count it measures; per type a
// manual override and a modifier, kept in lagkiller.xml (docs/lag-killer.md).
#pragma once

#include "services/game_values.h"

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
// The plainer ramp some users compute for themselves: the override when it is 0 or more; 0 while not logged
// in; otherwise the type's modifier times the level's share: 0 up to level 0, level x step below fullLevel,
// 1 from fullLevel on.
float LevelShareReduction(int32_t type, int32_t level, float step, int32_t fullLevel);

// Counts one drawn frame (with true) for the frame-rate measurement.
void MeasureRenderFps(bool drawn);
// The frames counted since the last call, counting again from 0 (the lag-killer manager's measurement).
int32_t TakeDrawnFrames();
