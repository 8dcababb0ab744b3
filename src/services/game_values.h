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
// What the galaxy message tells of the player's galaxy besides its id and name (CurrentGalaxyName).
struct CurrentGalaxyValues
{
    uint8_t protectedFlag = 0;
    // The galaxy has an owning team.
    bool owned = false;
    // Alpha, red, green, blue from the high byte down; all ones: none.
    uint32_t colour = 0xFFFFFFFF;
    double valueL = 1.0;
    double danger = 0.0;
    uint8_t onMap = 0;
    uint8_t mapLayer = 0;
    // The music names the server gave on arrival (empty otherwise).
    std::string musicTrack;
    std::string secondMusicTrack;
};
extern CurrentGalaxyValues CurrentGalaxy;
// The colour word the scene lights are scaled from; the galaxy message sets it on arrival.
extern uint32_t AmbientColor;
// The character the player chose (narrow), set at character selection and creation.
extern std::string PlayerCharacterName;
// The command list the chat command "help" prepared before it asked the server for its own help text; the
// server's answer shows it first and empties it.
extern std::string PendingHelpText;
// Switches of the chat's commands, off at every start and never saved: the window title's alternative
// form, the hide-interface key as a toggle instead of a hold, and the frame loop's background throttling
// turned off.
extern bool AlternativeTitleBar;
extern bool HideInterfaceToggles;
extern bool BackgroundDetectionOff;

// The object ids the ship-control key actions keep.
extern std::set<int32_t> ShipActionIdSet;

// The mod set of the item on a hotkey, as the item carries it.
struct HotkeyMods
{
    uint64_t modMask = 0;
    uint64_t forgedMod = 0;
    uint16_t forgedLevel = 0;
    uint16_t xtraForgeId = 0;
};
// One hotkey: the item put on it (item type id 0: unassigned).
struct QuickKeyRecord
{
    uint16_t itemTypeId = 0;
    int32_t itemId = 0;
    std::string name;
    // The item's kind (1: a weapon) and type code; -1 when cleared.
    int32_t kind = -1;
    int32_t typeCode = -1;
    HotkeyMods mods;
};
using HotkeySlot = QuickKeyRecord;
// Hotkeys by number (0 to 19), filled by the quick-key message and the hotkey bar.
extern std::map<int32_t, QuickKeyRecord> QuickKeyTable;
// The hotkey's record, created empty when missing.
HotkeySlot& GetHotkeySlot(int32_t hotkey);
// Emitted with the number of the hotkey that changed, or -1 when every hotkey changed.
sigslot::signal1<int32_t>& HotkeyChanged();

// The lag killer's types (game/lag_killer.h names them): per type a detail factor, the manual override
// (negative: automatic), and a weight, the type's modifier.
inline constexpr int32_t kLagKillerTypes = 27;
inline constexpr int32_t kDetailPurposes = kLagKillerTypes;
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

// The lag killer's levels (0 to 15), the game-clock times before which it takes no measurement, and the
// player's limits of the levels.
struct LagKillerState
{
    // The larger of the two levels: what a reader of one level takes.
    int16_t level = 0;
    // From the frame rate and from the logic rate.
    int16_t gpuLevel = 0;
    int16_t cpuLevel = 0;
    int64_t measureAfter[3] = {0, 0, 0};
    int32_t logicMin = 0;
    int32_t fpsMin = 0;
    int32_t logicMax = 9;
    int32_t fpsMax = 9;
};
extern LagKillerState LagKiller;
