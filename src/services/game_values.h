// Process-wide values of the game session that the per-frame loop, the galaxy message and the ship-control
// actions write and the game model reads. Main thread only.
// The process-wide game values, in one place: this header; the game clock, frame counters and galaxy name
// (core/process_values.h, included here: the profiler below this layer reads them); where the client is in
// its life (services/game_state.h). The registry of space objects and the player's ship are game status
// (game/game_status.h).
#pragma once

#include "core/process_values.h"
#include "core/sigslot.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// The duration of the current frame in milliseconds, set by the per-frame object loop, and in seconds.
extern int64_t FrameDeltaMs;
extern float FrameDeltaSeconds;
// True while the client's window is the desktop's active window; the main loop refreshes it every frame.
extern bool WindowInForeground;
// Wall-clock seconds (time()) at which the player entered the world: -2 until logged in, then the entry
// time for ten seconds, then -1. The galaxy switch writes now - 5 under its own name, so that a switch
// does not pause the profiler as long as a login does.
extern int64_t WorldEntryTime;
inline int64_t& GalaxyChangeTime = WorldEntryTime;
// The galaxy the player is in, and the game-clock time the player entered it (set by the galaxy message).
extern int32_t CurrentGalaxyId;
extern int64_t GalaxyEnteredTime;

// The object ids the ship-control key actions keep.
extern std::set<int32_t> ShipActionIdSet;

struct QuickKeyRecord
{
    int16_t kind = 0;
    int32_t value = 0;
    std::string name;
    int32_t extra1 = -1;
    int32_t extra2 = -1;
};
// Quick keys by slot, filled by the quick-key message.
extern std::map<int32_t, QuickKeyRecord> QuickKeyTable;
// Emitted with -1 when every quick key was cleared.
sigslot::signal1<int32_t>& QuickKeysChanged();

// The lag killer's detail tables: by purpose, a factor (negative: automatic) and the purpose's weight.
inline constexpr int32_t kDetailPurposes = 21;
inline constexpr int32_t kQualityAutomatic = 3;
struct DetailSettingsRecord
{
    DetailSettingsRecord();
    float factors[kDetailPurposes];
    float weights[kDetailPurposes];
    int32_t qualityMode = kQualityAutomatic;
    // The measured frame-rate level.
    int32_t frameRateLevel = 0;
};
extern DetailSettingsRecord DetailSettings;

// The lag killer's level (0 to 5) and the game-clock times before which it takes no measurement.
struct LagKillerState
{
    int16_t level = 0;
    int64_t measureAfter[3] = {0, 0, 0};
};
extern LagKillerState LagKiller;
