/*
 * Keeps the space objects in maps by id, with index maps and a slot vector over the same pointers,
 * and answers questions about the player's ship, docked base and target. addSob enters an object
 * in the slots, the main map and the indexes; RemoveSob takes it out again and either deletes it
 * or moves it to detachedSobs. GetPlayerShip rests on FindShip, which asks GetDockedBase first,
 * and the visibility and target queries build on these. InstallGameStatusServices hands the
 * queries out as function pointers, so it has to run before others call through them.
 * ResetGameStatus zeroes the player's ids before it deletes the objects.
 */
#include "game/game_status.h"
#include "game/player_experience.h"

#include "game/autopilot.h"
#include "game/goods_records.h"
#include "game/object_loop.h"
#include "game/targeting.h"
#include "game/universe/universe_info.h"
#include "game/tutorial/tutorial.h"

#include "services/game_values.h"
#include "services/logic_manager.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "model/items/item.h"
#include "model/objects/space_base.h"
#include "net/client_messages/client_message_hooks.h"
#include "net/ping.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <cmath>
#include <stdexcept>

SobMap sobs;
SobMap detachedSobs;
SobMap signatureFieldSobs;
SobMap solarSobs;
SobMap targetableSobs;
std::vector<SpaceObject*> sobSlots;
// Object id to its position in sobSlots; it must change together with the vector.
std::map<int32_t, int32_t> sobSlotIndex;
// A lower bound for the search: no slot below it is free, though the slot at it may be taken.
uint32_t firstFreeSobSlot = 0;
std::atomic<int32_t> SobLoopProgress{-1};

int32_t playerShipId = 0;
std::map<int32_t, std::array<double, 3>> controlledShips;
int32_t dockedBaseId = 0;
int64_t DockTime = 0;
ServerPositionStamps positionStamps;
int64_t firstShipTime = 0;
std::map<int16_t, int16_t> skillLevels;
std::list<PropertyRecord> propertyList;
bool PropertyListComplete = false;

int64_t PlayerCredits = 0;
int32_t PlayerKillCount = 0;
double PlayerCharacterLevel = 0.0;
int32_t PlayerExperienceToGo = 0;
int32_t PlayerCharacterId = 0;
int32_t PlayerSkillPoints = 0;
int32_t ClassSkillPoints = 0;
int32_t NextClassSkillLevel = 0;
int64_t LastMissionAcceptTime = 0;
int32_t SelectedWeaponItemId = 0;
uint8_t WeaponSafetyLock = 1;
double PlayerDeathDebt = 0.0;

int32_t TargetId = 0;
int32_t TargetKindOfTarget = 0;
TargetDataRecord TargetData;

namespace
{
constexpr int32_t kSlotGrowth = 100;
constexpr int64_t kShipSettleMs = 2000;

// GetPlayerShip looks the ship up once per clock value. The cache is dropped whenever an object is
// deleted, so it never hands out a destroyed object.
int64_t playerShipCacheClock = 0;
SpaceObject* playerShipCache = nullptr;


// Sets the flag before the delete so that the destructor can see it. The maps and the slot vector
// are not touched here; the callers take care of those entries.
void DeleteSob(SpaceObject* object)
{
    object->m_properlyRemoved = true;
    delete object;
    // After the delete: the object's own teardown may have looked the ship up again.
    ForgetPlayerShip();
}

// Null means either that the id is absent or that InsertSobId has made the entry and it is not
// filled yet.
SpaceObject* FindIn(const SobMap& map, int32_t id)
{
    auto found = map.find(id);
    return found != map.end() ? found->second : nullptr;
}

// Must run while the object is still alive, because its own flags decide which indexes are
// cleared. The targetable entry goes without a check: it also depended on the player's ship id and
// on docking, which may have changed since it was made.
void EraseFromIndexes(int32_t id, const SpaceObject& object)
{
    if (object.HasSignatureField())
        signatureFieldSobs.erase(id);
    if (object.InBodyIndex())
        solarSobs.erase(id);
    targetableSobs.erase(id);
}

// Only adds or overwrites entries; it does not take out an object that no longer qualifies.
void UpdateIndexes(int32_t id, SpaceObject* object)
{
    if (object->HasSignatureField())
        signatureFieldSobs[id] = object;
    if (object->InBodyIndex())
        solarSobs[id] = object;
    // The player's ship is entered even when it does not count as targetable itself. A ship inside
    // the docked base stays out.
    if (object->IsTargetable() || id == playerShipId)
    {
        SpaceBase* base = GetDockedBase();
        const bool docked = base != nullptr && base->HasDockedShip(id);
        if (!docked)
            targetableSobs[id] = object;
    }
}

// All three go together: an index entry left behind would send RegisterSobSlot to a position past
// the end of the emptied vector.
void EmptySlots()
{
    ParkObjectLoopPrefetch();
    sobSlots.clear();
    sobSlotIndex.clear();
    firstFreeSobSlot = 0;
}

// Only the kept id stays. The hyperspace effects are scene nodes outside the registry, and no visage kind
// on the wire marks an effect object as one (the kind number it would take is read as unknown).
bool KeepsThroughRemoveAll(const SpaceObject& object, int32_t keepId)
{
    return object.m_id == keepId;
}

SpaceObject* FindRegisteredSob(int32_t id)
{
    return FindIn(sobs, id);
}

SpaceObject* FindDetachedSob(int32_t id)
{
    return FindIn(detachedSobs, id);
}

// The husk test is what makes the static_cast valid; other objects get 0.
float DetectionFactorForPresentation(const SpaceObject& object)
{
    return object.IsHusk() ? PlayerDetectionFactor(static_cast<const Husk&>(object)) : 0.0f;
}

bool IsFriendly(const SpaceObject& object)
{
    return IsFriendlyToPlayer(object);
}

// Hands out the live map, not a copy, so callers see later additions and removals.
const SobMap* SignatureFieldIndex()
{
    return &signatureFieldSobs;
}

const SobMap* BodyIndex()
{
    return &solarSobs;
}

bool HasDockedBase()
{
    return GetDockedBase() != nullptr;
}

// Returns the base as a plain SpaceObject, since a function pointer does not convert from one
// returning SpaceBase*.
SpaceObject* DockedBase()
{
    return GetDockedBase();
}

const SobMap* TargetableIndex()
{
    return &targetableSobs;
}

double CharacterLevel()
{
    return PlayerCharacterLevel;
}

// An absent argument leaves its field as it was, so either value can be updated alone; subjectId
// is not changed.
void SetTargetData(std::optional<int32_t> value, std::optional<int16_t> shortValue)
{
    if (value)
        TargetData.value = *value;
    if (shortValue)
        TargetData.shortValue = *shortValue;
}

} // namespace

// Overwrites just the entries named here. Others, such as the removeNameBillboard that
// GetTargetSob calls, are left alone, which is why that call tests for null.
void InstallGameStatusServices()
{
    SobServices& services = GetSobServices();
    services.findSob = &FindRegisteredSob;
    services.findDetachedSob = &FindDetachedSob;
    services.playerDetectionFactor = &DetectionFactorForPresentation;
    services.playerShip = &GetPlayerShip;
    services.isFriendlyToPlayer = &IsFriendly;
    services.signatureFieldIndex = &SignatureFieldIndex;
    services.bodyIndex = &BodyIndex;
    services.currentTarget = &GetTargetSob;
    services.hasDockedBase = &HasDockedBase;
    services.dockedBase = &DockedBase;
    services.targetableIndex = &TargetableIndex;
    services.characterLevel = &CharacterLevel;
    services.setTargetData = &SetTargetData;
    // A new cache stamp from the server drops the whole game status, not only the pings.
    GetServerGlobalsHooks().resetGameStatus = &ResetGameStatus;
    GetServerGlobalsHooks().connectionOpened = [] { WideBuffMasks = false; };
    // The client's position report echoes the last stamp SC_sobposition accepted.
    GetClientMessageHooks().lastPositionStamp = []
    { return PositionStamp{.stamp = positionStamps.last, .receivedAt = positionStamps.lastArrivedAt}; };
}

// The hooks are built on the first call, so other code can fill them in whatever the order of
// static initialisation.
GameStatusHooks& GetGameStatusHooks()
{
    static GameStatusHooks hooks;
    return hooks;
}

void ForgetPlayerShip()
{
    playerShipCacheClock = -1;
    playerShipCache = nullptr;
}

// The look-up runs once per clock value, but the id and validity tests run on every call, so a
// ship that turns invalid within the same tick is no longer returned. A null result is cached too:
// a ship added later in the tick is found at the next clock value or after ForgetPlayerShip.
SpaceObject* GetPlayerShip()
{
    if (GameClock != playerShipCacheClock)
    {
        playerShipCacheClock = GameClock;
        playerShipCache = FindShip(playerShipId);
    }
    SpaceObject* ship = playerShipCache;
    if (playerShipId == 0 || ship == nullptr || ship->m_id < 0 || !ship->IsValid())
        return nullptr;
    return ship;
}

// An object registered under the base's id that is not a SpaceBase also gives null, through the
// dynamic_cast, but without the warning.
SpaceBase* GetDockedBase()
{
    if (dockedBaseId == 0)
        return nullptr;
    auto found = sobs.find(dockedBaseId);
    if (found == sobs.end())
    {
        LOG(WARNING) << "Base SOB " << dockedBaseId << " not found in SOB list.";
        return nullptr;
    }
    return dynamic_cast<SpaceBase*>(found->second);
}

// While docked only the base's own ships are searched: an id the base does not hold gives null
// even if sobs has a ship under it.
SpaceObject* FindShip(int32_t id)
{
    if (SpaceBase* base = GetDockedBase())
        return base->FindDockedShip(id);
    SpaceObject* object = FindIn(sobs, id);
    return object != nullptr && object->IsSpaceship() ? object : nullptr;
}

// Suppressed objects are never seen. After that a player ship that is a husk decides alone, and
// the docked base is asked only when there is no such ship. With neither the answer is false.
bool IsFriendlyToPlayer(const SpaceObject& constObject)
{
    if (constObject.m_suppressed)
        return false;
    // The visibility rules take the object as it is; they change nothing of it.
    SpaceObject* object = const_cast<SpaceObject*>(&constObject);
    // Only a husk says it is one: the type test spares a dynamic_cast on every call (each frame's target panel).
    SpaceObject* player = GetPlayerShip();
    if (player != nullptr && player->IsHusk())
        return static_cast<Husk*>(player)->CanTarget(object);
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return false;
    GameStatusHooks& hooks = GetGameStatusHooks();
    if (hooks.dockedStationSeesByRadarOnly != nullptr && hooks.dockedStationSeesByRadarOnly())
        return base->SeesOnRadar(object);
    return base->CanTarget(object);
}

// The docked base comes first here and the ship second, the reverse of IsFriendlyToPlayer. A
// player ship that is not a husk counts as no viewer and gives 0.
float PlayerDetectionFactor(const Husk& constHusk)
{
    Husk* viewer = GetDockedBase();
    if (viewer == nullptr)
        viewer = dynamic_cast<Husk*>(GetPlayerShip());
    if (viewer == nullptr || constHusk.m_suppressed)
        return 0.0f;
    return static_cast<float>(DetectionFactor(*viewer, const_cast<Husk&>(constHusk)));
}

// Searches the targetable index rather than sobs, so a registered object that is not a candidate
// gives null. The call can have a side effect, because it takes down the billboard of a candidate
// that is not visible.
SpaceObject* GetTargetSob()
{
    if (TargetId == 0)
        return nullptr;
    SpaceObject* object = FindIn(targetableSobs, TargetId);
    if (object == nullptr)
        return nullptr;
    if (IsFriendlyToPlayer(*object) && object->m_shown)
        return object;
    // Hidden for now: its billboard goes, the target id stays for when it is seen again.
    if (GetSobServices().removeNameBillboard != nullptr)
        GetSobServices().removeNameBillboard(*object);
    return nullptr;
}

// The reference stays valid while further records are appended, since a list does not move its
// elements; ClearPropertyList ends it.
PropertyRecord& AppendPropertyRecord(int32_t kind, int32_t id, const std::string& name)
{
    PropertyRecord& record = propertyList.emplace_back();
    record.kind = kind;
    record.id = id;
    record.name = name;
    return record;
}

// A key given twice keeps one entry with the later value. The entry's flag is the reverse of the
// record's at this moment (record 0 gives 1, otherwise 0), so the record's flag has to be set
// before its entries are added.
void AddPropertyEntry(PropertyRecord& record, const std::string& key, const std::string& value)
{
    PropertyEntry& entry = record.entries[key];
    entry.value = value;
    entry.flag = record.flag == 0 ? 1 : 0;
}

void ClearPropertyList()
{
    propertyList.clear();
}

// A record's pointers are followed or cleared only while both its guards read valid. A second
// release finds the guards destroyed and just writes them again.
void SafeLinkRelease(GuardedLinkPair& record)
{
    const auto intact = [](const GuardedLinkPair& pair)
    { return ReadGuard(pair.guardA) == kGuardValid && ReadGuard(pair.guardB) == kGuardValid; };
    // The partner is cut only if its own guards hold too; otherwise its memory is not written.
    if (intact(record) && record.partner != nullptr && intact(*record.partner))
    {
        record.partner->link = nullptr;
        record.partner->partner = nullptr;
    }
    if (intact(record))
    {
        record.link = nullptr;
        record.partner = nullptr;
    }
    // Marked last, because the tests above read these guards.
    WriteGuard(record.guardA, kGuardDestroyed);
    WriteGuard(record.guardB, kGuardDestroyed);
}

// Looks up without adding, so asking for an unknown skill gives 0 and leaves the map as it was.
int16_t GetSkillLevel(int16_t skillId)
{
    auto found = skillLevels.find(skillId);
    return found != skillLevels.end() ? found->second : 0;
}

// Creates the skill at level 0 when it is missing. The reference holds until ResetGameStatus
// clears the map.
int16_t& SkillLevelRef(int16_t skillId)
{
    return skillLevels[skillId];
}

// Returns a null entry that the caller must fill at once. A taken id leaves the existing entry
// untouched and throws a string literal, which only a handler for const char* (or a catch-all)
// receives.
SpaceObject*& InsertSobId(int32_t id)
{
    auto [position, inserted] = sobs.emplace(id, nullptr);
    if (!inserted)
        throw "That sobid is already existing. please use sobs.remove(iterator), if you are sure that you "
              "want "
              "to overwrite this";
    return position->second;
}

// An id that already has a slot keeps it and only the pointer changes. Otherwise the object takes
// the lowest free slot, found by walking up from firstFreeSobSlot.
void RegisterSobSlot(SpaceObject* object)
{
    ParkObjectLoopPrefetch();
    auto indexed = sobSlotIndex.find(object->m_id);
    if (indexed != sobSlotIndex.end())
    {
        sobSlots[static_cast<std::size_t>(indexed->second)] = object;
        return;
    }
    const uint32_t size = static_cast<uint32_t>(sobSlots.size());
    while (firstFreeSobSlot < size && sobSlots[firstFreeSobSlot] != nullptr)
        ++firstFreeSobSlot;
    // Nothing is free, so the vector grows by 100 null entries: from size 0 it becomes 100 long,
    // the object takes slot 0 and the next search starts at 1.
    if (firstFreeSobSlot >= size)
    {
        firstFreeSobSlot = size;
        sobSlots.resize(size + kSlotGrowth, nullptr);
    }
    sobSlots[firstFreeSobSlot] = object;
    sobSlotIndex[object->m_id] = static_cast<int32_t>(firstFreeSobSlot);
    ++firstFreeSobSlot;
}

// Takes ownership of the object. A different object under the same id, detached or registered, is
// deleted; the same object is taken back or refreshed. SobOnAdd runs on every path, once the
// object stands in sobs.
void addSob(SpaceObject* object)
{
    const int32_t id = object->m_id;
    object->SetRegistry(&sobs);
    // Runs before an older object with this id is deleted, so a slot they share already points to
    // the new one.
    RegisterSobSlot(object);
    auto detached = detachedSobs.find(id);
    if (detached != detachedSobs.end())
    {
        // The object comes back from detachedSobs. RemoveSob freed its old slot, so it may now sit
        // in another one.
        if (detached->second == object)
        {
            detachedSobs.erase(detached);
            InsertSobId(id) = object;
            UpdateIndexes(id, object);
            object->SobOnAdd();
            return;
        }
        SpaceObject* previous = detached->second;
        // Out of the map before the delete, so a look-up during the object's teardown cannot find
        // it there.
        detachedSobs.erase(detached);
        DeleteSob(previous);
    }
    else if (auto registered = sobs.find(id); registered != sobs.end())
    {
        if (registered->second == object)
        {
            UpdateIndexes(id, object);
            object->SobOnAdd();
            return;
        }
        SpaceObject* replaced = registered->second;
        // The old object's entries go first, as the new one may belong to fewer indexes and would
        // not overwrite them all.
        EraseFromIndexes(id, *replaced);
        sobs.erase(registered);
        DeleteSob(replaced);
    }
    InsertSobId(id) = object;
    object->SobOnAdd();
    UpdateIndexes(id, object);
}

// Returns the object only when it was registered and is kept; detachedSobs still owns it then, so
// the caller must not delete it. An id found only in detachedSobs is deleted with deleteIt and
// otherwise left there, with null returned both times.
SpaceObject* RemoveSob(int32_t id, bool deleteIt)
{
    ParkObjectLoopPrefetch();
    auto indexed = sobSlotIndex.find(id);
    if (indexed != sobSlotIndex.end())
    {
        const auto slot = static_cast<uint32_t>(indexed->second);
        sobSlots[slot] = nullptr;
        // Keeps the lower bound true: with the mark at 7, freeing slot 3 moves it to 3, while
        // freeing slot 9 leaves it at 7.
        firstFreeSobSlot = std::min(firstFreeSobSlot, slot);
        sobSlotIndex.erase(indexed);
    }
    auto registered = sobs.find(id);
    if (registered == sobs.end())
    {
        auto detached = detachedSobs.find(id);
        if (deleteIt && detached != detachedSobs.end())
        {
            SpaceObject* object = detached->second;
            detachedSobs.erase(detached);
            DeleteSob(object);
        }
        return nullptr;
    }
    SpaceObject* object = registered->second;
    EraseFromIndexes(id, *object);
    object->DetachFromScene();
    sobs.erase(registered);
    // Reached only for an object that was registered, not for one that was merely detached.
    if (GetGameStatusHooks().eraseOrderFeedback != nullptr)
        GetGameStatusHooks().eraseOrderFeedback(id);
    if (deleteIt)
    {
        DeleteSob(object);
        return nullptr;
    }
    detachedSobs[id] = object;
    object->SetRegistry(&detachedSobs);
    return object;
}

// Applies to both maps: an object with keepId stays in whichever one holds it. The indexes and
// slots are emptied before the first delete, so they hold no pointer to a deleted object.
void RemoveAllSob(int32_t keepId)
{
    ParkObjectLoopPrefetch();
    profiler::Mark("RemoveAllSob->1", true);
    signatureFieldSobs.clear();
    solarSobs.clear();
    targetableSobs.clear();
    EmptySlots();

    profiler::Mark("RemoveAllSob->1.0", true);
    std::vector<SpaceObject*> kept;
    // Every entry is erased, kept ones included; those wait in the vector, as re-inserting them
    // during the walk could make the loop meet them again.
    for (auto entry = sobs.begin(); entry != sobs.end(); entry = sobs.erase(entry))
    {
        SpaceObject* object = entry->second;
        if (KeepsThroughRemoveAll(*object, keepId))
        {
            kept.push_back(object);
            continue;
        }
        profiler::Mark("RemoveAllSob->1.1.0", true);
        object->DetachFromScene();
        profiler::Mark("RemoveAllSob->1.1.1", true);
        DeleteSob(object);
        profiler::Mark("RemoveAllSob->1.1.2", true);
    }
    profiler::Mark("RemoveAllSob->1.1", true);
    // Rebuilds map entry, indexes and slot for what was kept. SobOnAdd is not called, as these
    // objects were not detached from the scene either.
    for (SpaceObject* object : kept)
    {
        InsertSobId(object->m_id) = object;
        UpdateIndexes(object->m_id, object);
        RegisterSobSlot(object);
    }
    kept.clear();
    for (auto entry = detachedSobs.begin(); entry != detachedSobs.end(); entry = detachedSobs.erase(entry))
    {
        if (KeepsThroughRemoveAll(*entry->second, keepId))
            kept.push_back(entry->second);
        else
            DeleteSob(entry->second);
    }
    for (SpaceObject* object : kept)
    {
        detachedSobs[object->m_id] = object;
        object->SetRegistry(&detachedSobs);
    }
    profiler::Mark("RemoveAllSob->1.2", true);
    profiler::Mark("RemoveAllSob->1", false);
}

// Deletes the objects of both maps without exception. Only registered ones are detached from the
// scene here, since RemoveSob did that for the others when it set them aside.
void ClearAllSobs()
{
    EmptySlots();
    signatureFieldSobs.clear();
    solarSobs.clear();
    targetableSobs.clear();
    for (auto entry = sobs.begin(); entry != sobs.end(); entry = sobs.erase(entry))
    {
        entry->second->DetachFromScene();
        DeleteSob(entry->second);
    }
    for (auto entry = detachedSobs.begin(); entry != detachedSobs.end(); entry = detachedSobs.erase(entry))
        DeleteSob(entry->second);
    if (GetGameStatusHooks().clearOrderFeedback != nullptr)
        GetGameStatusHooks().clearOrderFeedback();
}

void SetPlayerShipId(int32_t id)
{
    // The quick keys are emptied only on a real change of ship; setting the same id again keeps
    // them but still drops the cached ship.
    if (id != playerShipId)
    {
        for (auto& [slot, record] : QuickKeyTable)
            record = QuickKeyRecord{};
        HotkeyChanged().emit(-1);
    }
    playerShipId = id;
    // Clock value -1: at clock 0 a cache stamped 0 would still answer the previous ship.
    ForgetPlayerShip();
    // Only ever lowers the time, so a later change of ship does not restart the wait in
    // PlayerShipSettled.
    if (GameClock < firstShipTime)
        firstShipTime = GameClock;
}

// Strictly more than 2000 ms: with firstShipTime at 10000, clock 12000 still gives false and 12001
// gives true.
bool PlayerShipSettled()
{
    return GameClock - firstShipTime > kShipSettleMs;
}

// The order matters, as the hook steps run between the resets made here and can see the state left
// by the earlier ones.
void ResetGameStatus()
{
    // A high start value that SetPlayerShipId(0) below lowers to the current clock, so the wait in
    // PlayerShipSettled begins again at the reset.
    firstShipTime = 0x00000000FFFFFFFF;
    playerShipCache = nullptr;
    playerShipCacheClock = 0;
    GameStatusHooks& hooks = GetGameStatusHooks();
    if (hooks.hideWindowsOnLogout != nullptr)
    {
        // Without a logic manager the windows are still hidden, just with no busy flag around it.
        LogicManager* logic = LogicManager::GetLogicManager();
        if (logic != nullptr)
            logic->SetBusy(true);
        hooks.hideWindowsOnLogout();
        if (logic != nullptr)
            logic->SetBusy(false);
    }
    hooks.resetBeforePlayer();
    ResetUniverseInformation();
    positionStamps = {};
    SetPlayerShipId(0);
    PlayerKillCount = 0;
    PlayerCredits = 0;
    dockedBaseId = 0;
    SelectedWeaponItemId = 0;
    WeaponSafetyLock = 1;
    PlayerCharacterLevel = 0.0;
    GoodsRecordStore.clear();
    skillLevels.clear();
    PlayerSkillPoints = 0;
    if (SpaceObject* target = GetTargetSob())
    {
        target->m_wantedOnScreen = true;
        target->SetHiddenState(0);
    }
    TargetData = {};
    TargetId = 0;
    TargetKindOfTarget = 0;
    lastShipCycleStart = 0;
    CurrentGalaxyId = 0;
    CurrentGalaxy = {};
    hooks.resetAfterTarget();
    AutopilotStop();
    hooks.resetAfterAutopilot();
    ShipActionIdSet.clear();
    // The ship, base and target ids were zeroed above, so look-ups made while the objects are torn
    // down start from no player and no target.
    ClearAllSobs();
    hooks.resetAfterObjects();
    if (hooks.releaseHandlerSceneNodes != nullptr)
        hooks.releaseHandlerSceneNodes();
    hooks.resetAfterSceneNodes();
    ItemDescriptionCache::Clear();
    ResetPingStatistics();
    // The lag killer waits five seconds before it measures the new session.
    for (int64_t& time : LagKiller.measureAfter)
        time = GameClock + 5000;
}

// The mean velocity since the received position: moving from x 4 to x 10 over a frame delta of 3
// gives 2. A delta of zero gives a zero vector instead of a division by zero.
Vec2d SobObservedVelocity(const SpaceObject& object)
{
    if (object.m_frameDelta == 0)
        return {};
    const double delta = object.m_frameDelta;
    return {(object.m_x - object.m_recvX) / delta, (object.m_y - object.m_recvY) / delta};
}
