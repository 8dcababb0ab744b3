// The game status: the registry of space objects by id, the player's ship and docked base, the player's
// skill levels and values, and the current target. Main thread only, except that the per-frame loop's
// prefetch thread reads the slot vector (see ParkObjectLoopPrefetch).
#pragma once

#include "core/hook_steps.h"
#include "model/objects/space_base.h"
#include "model/objects/space_object.h"
#include "model/math/vec2d.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <mutex>
#include <vector>

// The registry (owns its objects) and the objects kept alive out of space (owned too).
extern SobMap sobs;
extern SobMap detachedSobs;
// Index maps over sobs.
extern SobMap signatureFieldSobs;
extern SobMap solarSobs;
extern SobMap targetableSobs;
// The dense slot vector the per-frame loop walks; null entries are free.
extern std::vector<SpaceObject*> sobSlots;
extern std::map<int32_t, int32_t> sobSlotIndex;
extern uint32_t firstFreeSobSlot;
// The per-frame loop publishes its progress here for the prefetch thread (-1 idle); every change of
// sobSlots parks that thread first (game/object_loop.h).
extern std::atomic<int32_t> SobLoopProgress;

extern int32_t playerShipId;
// The ships the player controls (SC_newcontrol, SC_controldata): id to the three control values the server
// sends. A controlled ship is never a target candidate.
extern std::map<int32_t, std::array<double, 3>> controlledShips;
extern int32_t dockedBaseId;
// The game-clock time the player last docked.
extern int64_t DockTime;
// The player's ship's position stamps from SC_sobposition: the highest accepted and the last accepted, with
// the game-clock time the last one arrived (-1 for none; the client's position report echoes the last).
struct ServerPositionStamps
{
    int64_t highest = -1;
    int64_t last = -1;
    int64_t lastArrivedAt = 0;
};
extern ServerPositionStamps positionStamps;
extern int64_t firstShipTime;
extern std::map<int16_t, int16_t> skillLevels;

// What the property report lists of the player's possessions.
struct PropertyEntry
{
    std::string value;
    uint8_t flag = 0;
};
struct PropertyRecord
{
    int32_t id = 0;
    int32_t kind = 0;
    std::string name;
    std::map<std::string, PropertyEntry> entries;
    uint8_t flag = 0;
};
extern std::list<PropertyRecord> propertyList;
// Set when the server has sent the whole property list (the possessions window clears it when it asks again).
extern bool PropertyListComplete;
PropertyRecord& AppendPropertyRecord(int32_t kind, int32_t id, const std::string& name);
void AddPropertyEntry(PropertyRecord& record, const std::string& key, const std::string& value);
void ClearPropertyList();

// A pair of records that point at each other between two guard words.
struct GuardedLinkPair
{
    uint32_t guardA = kGuardValid;
    void* link = nullptr;
    GuardedLinkPair* partner = nullptr;
    uint32_t guardB = kGuardValid;
};
// Cuts the pair from both sides (as far as the guards are intact) and marks the record released.
void SafeLinkRelease(GuardedLinkPair& record);

// Player values the server sends.
extern int64_t PlayerCredits;
extern int32_t PlayerKillCount;
extern double PlayerCharacterLevel;
// The character selected last since the program started (0 before the first selection).
extern int32_t PlayerCharacterId;
extern int32_t PlayerSkillPoints;
// The class-skill points, and the level at which the next class skill can be trained (0: all trained).
extern int32_t ClassSkillPoints;
extern int32_t NextClassSkillLevel;
// The game clock when the server last reported an accepted mission (0: none since the start).
extern int64_t LastMissionAcceptTime;
extern int32_t SelectedWeaponItemId;
// The weapon safety lock (1 on): on at the start and after every reset; the weapon window's button flips it.
extern uint8_t WeaponSafetyLock;
// The kills message's death debt (the character window shows it); -1: not sent yet. Its Space Points and
// subscription days go to the account information (services/account_information.h).
extern double PlayerDeathDebt;

// The current target.
extern int32_t TargetId;
extern int32_t TargetKindOfTarget;
struct TargetDataRecord
{
    int32_t subjectId = 0;
    int32_t value = 0;
    int16_t shortValue = 0;
};
extern TargetDataRecord TargetData;

// The player's ship: a live spaceship registered (or docked) under playerShipId, else null.
SpaceObject* GetPlayerShip();
// The next GetPlayerShip looks the ship up again.
void ForgetPlayerShip();
// The docked base, or null (a missing registration is logged).
SpaceBase* GetDockedBase();
// A ship by id; null when absent or not a ship.
SpaceObject* FindShip(int32_t id);
// The current target while it is a targetable candidate the player sees and the visage shows.
SpaceObject* GetTargetSob();

int16_t GetSkillLevel(int16_t skillId);
int16_t& SkillLevelRef(int16_t skillId);

void addSob(SpaceObject* object);
SpaceObject*& InsertSobId(int32_t id);
void RegisterSobSlot(SpaceObject* object);
// Takes the object out of space: deleted with deleteIt, else kept in detachedSobs and returned.
SpaceObject* RemoveSob(int32_t id, bool deleteIt);
// Empties space except keepId (and hyperspace effects, when the visages report them).
void RemoveAllSob(int32_t keepId);
void ClearAllSobs();
void SetPlayerShipId(int32_t id);
bool PlayerShipSettled();
// Returns the registry and the player's values to their start (the window resets come with their windows).
void ResetGameStatus();

// Steps of the registry that belong to later subsystems; an empty entry is skipped.
struct GameStatusHooks
{
    // While docked without a ship: the station window's station value is 0, so the base sees only by radar.
    bool (*dockedStationSeesByRadarOnly)() = nullptr;
    void (*eraseOrderFeedback)(int32_t id) = nullptr;
    void (*clearOrderFeedback)() = nullptr;
    // Hides the visible windows of the space panels that hide on logout (ResetGameStatus runs it with the
    // logic manager's busy flag set).
    void (*hideWindowsOnLogout)() = nullptr;
    // The resets of ResetGameStatus that belong to other subsystems, at their places in its order, each a
    // step of the subsystem that keeps what it resets: the windows' own resets before the universe and the
    // player's values; the windows and floating labels after the target (then the autopilot stops); the
    // particles and 3D text labels after the objects; then the window managers' scene nodes; then the flat
    // markers and the caustics cache. A window that empties itself at login and logout has a step of its
    // own. The position stamps and the current galaxy's values live here and are reset inline.
    HookSteps<> resetBeforePlayer{"windows", "itemWindows", "characterSheet", "notifications", "missions",
                                  "controlTab"};
    HookSteps<> resetAfterTarget{"windows", "floatingLabels"};
    HookSteps<> resetAfterObjects{"particles", "textLabels"};
    void (*releaseHandlerSceneNodes)() = nullptr;
    HookSteps<> resetAfterSceneNodes{"flatMarkers", "caustics"};
    // After the autopilot stops: the selection rings go, then the possessions window empties.
    HookSteps<> resetAfterAutopilot{"selectionRings", "possessionsWindow"};
};
GameStatusHooks& GetGameStatusHooks();

// Fills the model's SobServices entries that the registry answers: the look-ups by id and its indexes, the
// player's ship and docked base, friendliness and detection, the current target and the character level;
// and the server-globals step that a new cache stamp runs (ResetGameStatus).
void InstallGameStatusServices();

// Whether the player (the ship, else the docked base) sees the object as a friend or a detected object.
bool IsFriendlyToPlayer(const SpaceObject& object);
// Whether the player sees the object now, through the ship or the docked base: the same rules.
inline bool IsVisibleToPlayer(const SpaceObject& object)
{
    return IsFriendlyToPlayer(object);
}
// How clearly the docked base, else the player's ship, sees the husk (0 without a viewer).
float PlayerDetectionFactor(const Husk& husk);

// Geometry for the autopilot and the markers (SobDistanceSq and SobVelocity are the model's).
Vec2d SobObservedVelocity(const SpaceObject& object);
