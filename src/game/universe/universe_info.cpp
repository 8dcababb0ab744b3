/*
 * Holds the client's galaxy map, region table and avoid names, and implements the lock holders
 * through which the map is reached: shared, try-once exclusive and blocking exclusive. Lookups by
 * id or name take a shared hold and return copies, so their results outlive the lock. The holders
 * note their lock in thread-local state, which lets a read inside another hold on the same thread
 * ride on it. The regions and name sets have no lock of their own: InitRegionNames must run before
 * any region lookup, and the name sets belong to the main thread.
 */
#include "game/universe/universe_info.h"

#include "game/universe/galaxy_route.h"

#include <glog/logging.h>

#include <cctype>

GalaxyMap galaxies;
UniverseLock universeLock;
std::vector<Region> regions;
// Points into regions, so regions must not grow or be reassigned without rebuilding this.
std::vector<Region*> mapLayers;
std::set<std::string> pendingAvoidNames;
std::set<std::string> avoidNames;
bool galaxyListComplete = false;

namespace
{

// The lock this thread holds (any mode) and how many holders share that one take.
thread_local const UniverseLock* heldLock = nullptr;
thread_local int heldDepth = 0;

// Has to be paired with NoteReleased on the same thread, since the state is thread-local.
void NoteHeld(const UniverseLock* lock)
{
    heldLock = lock;
    ++heldDepth;
}

// A read inside a read brings the depth to 2; the inner release leaves 1 and the lock still noted,
// the outer one reaches 0 and forgets it.
void NoteReleased()
{
    if (--heldDepth == 0)
        heldLock = nullptr;
}

std::string UpperCase(const std::string& text)
{
    std::string upper = text;
    // The cast matters: std::toupper is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Built once on first use and shared; GetGalaxy hands out copies of it.
const GalaxyRecord& GalaxyNotFound()
{
    static const GalaxyRecord notFound = []
    {
        GalaxyRecord record;
        record.name = "GALAXY NOT FOUND";
        return record;
    }();
    return notFound;
}

struct RegionRow
{
    const wchar_t* name;
    int32_t regionId;
    int32_t mapLayer;
};

// The layer numbers other than -1 must be distinct and run from 0 without gaps (here 0 to 5),
// because InitRegionNames uses them as indexes and then cuts the list to their count.
constexpr RegionRow kRegionTable[] = {
    {L"Earthforce Space", 0, 2},
    {L"Wild Space", 3, 3},
    {L"Perilous Space", 4, 4},
    {L"Kalthi Depths", 6, 5},
    {L"Nexus", 10, 1},
    {L"Subspace Dimension", 5, 0},
    {L"Color Empire", 11, -1},
    {L"Serengeti", 12, -1},
    {L"Under Underworld", 13, -1},
    {L"Snake Hole", 14, -1},
    {L"Absolution", 15, -1},
    {L"Enigma", 16, -1},
    {L"Iq' Bana", 17, -1},
    {L"Olympus", 18, -1},
    {L"Halcyon, Equality, Fraternity", 19, -1},
    {L"Subspace", 20, -1},
    {L"Arctia", 21, -1},
    {L"Vulcan", 22, -1},
    {L"Suqq' Bana", 23, -1},
    {L"Jungle", 24, -1},
    {L"Kidd", 35, -1},
    {L"Holiday", 36, -1},
    {L"Ancalagon", 37, -1},
    {L"Empyrean", 38, -1},
    {L"Anatolian Expanse", 39, -1},
    {L"Lumination", 40, -1},
    {L"Nowhen", 41, -1},
    {L"TBD", 42, -1},
};

} // namespace

GalaxyRecord GetGalaxy(int32_t id)
{
    ReadLockedGalaxies held;
    auto found = held.get().find(id);
    return found != held.get().end() ? found->second : GalaxyNotFound();
}

GalaxyRecord::BaseRecord GetBase(int32_t id)
{
    ReadLockedGalaxies held;
    for (const auto& [galaxyId, galaxy] : held.get())
    {
        auto found = galaxy.bases.find(id);
        if (found != galaxy.bases.end())
            return found->second;
    }
    GalaxyRecord::BaseRecord notFound;
    notFound.name = "BASE NOT FOUND";
    return notFound;
}

// Compares against each name in turn, so the cost grows with the map. The result points into held
// and is good only while the caller keeps the lock.
const GalaxyRecord* FindGalaxyByNameIn(const GalaxyMap& held, const std::string& name)
{
    const std::string wanted = UpperCase(name);
    for (const auto& [id, galaxy] : held)
        if (UpperCase(galaxy.name) == wanted)
            return &galaxy;
    return nullptr;
}

std::optional<GalaxyRecord> FindGalaxyByName(const std::string& name)
{
    ReadLockedGalaxies held;
    if (const GalaxyRecord* found = FindGalaxyByNameIn(held.get(), name))
        return *found;
    return std::nullopt;
}

void ApplyPendingAvoidNames()
{
    for (auto name = pendingAvoidNames.begin(); name != pendingAvoidNames.end();)
    {
        int32_t galaxyId = 0;
        {
            // Only the id leaves this block: the shared hold must end before the avoid hook is
            // called, which takes the lock itself.
            ReadLockedGalaxies held;
            if (const GalaxyRecord* found = FindGalaxyByNameIn(held.get(), *name))
                galaxyId = found->id;
        }
        // Each record of the galaxy list applies the names known so far; the others wait for the later
        // records (the end of the list drops what is left).
        if (galaxyId == 0)
        {
            ++name;
            continue;
        }
        // The avoid command's names are applied again after every re-login: avoid, never toggle back. The
        // sets change only on the main thread, which this is, so reading them needs no lock.
        if (AvoidedGalaxies.count(galaxyId) == 0 && GetUniverseHooks().avoidGalaxy != nullptr)
            GetUniverseHooks().avoidGalaxy(galaxyId, false);
        // erase returns the next name, which is why the loop header has no step of its own.
        name = pendingAvoidNames.erase(name);
    }
}

void InitRegionNames()
{
    regions.clear();
    for (const RegionRow& row : kRegionTable)
        regions.push_back(Region{row.name, row.regionId, row.mapLayer});
    // Sized for the worst case of every region on a layer, then shortened: 28 slots here, 6 after
    // the resize. The pointers are taken only once regions is full, as a growing vector would move
    // its elements.
    mapLayers.assign(regions.size(), nullptr);
    size_t layers = 0;
    for (Region& region : regions)
        if (region.mapLayer != -1)
        {
            mapLayers[static_cast<size_t>(region.mapLayer)] = &region;
            ++layers;
        }
    mapLayers.resize(layers);
    galaxyListComplete = false;
}

const Region* FindRegion(int32_t regionId)
{
    for (const Region& region : regions)
        if (region.regionId == regionId)
            return &region;
    return nullptr;
}

const Region* GetMapLayer(size_t layerIndex)
{
    CHECK_LT(layerIndex, mapLayers.size()) << "Map layer index out of bounds.";
    return mapLayers[layerIndex];
}

void ResetUniverseInformation()
{
    {
        // The hold covers the map alone; what follows is main-thread state.
        WriteLockedGalaxies held;
        held.get().clear();
    }
    galaxyListComplete = false;
    // A copy, so avoidNames keeps the names for the next reset while the pending ones are used up.
    pendingAvoidNames = avoidNames;
    ForgetGalaxyRouteLength();
}

void EraseIncompleteGalaxies(GalaxyMap& held)
{
    // If the cache gave galaxies 1, 2 and 3 and the server filled only 1 and 3, galaxy 2 goes.
    std::erase_if(held, [](const auto& entry) { return entry.second.complete == 0; });
}

LockedObject::~LockedObject()
{
    if (locked_ != 0)
        unlock();
}

bool LockedObject::try_lock()
{
    if (locked_ != 0)
    {
        LOG(ERROR) << "ATTEMPTED TO LOCK AN ALREADY LOCKED OBJECT";
        return false;
    }
    if (lock_ == nullptr)
        LOG(FATAL) << "NULL LOCK IN LockedObject code320";
    // Fails at once if anyone holds the lock, readers included. Noting success lets a
    // ReadLockedGalaxies on this thread nest under the exclusive hold.
    locked_ = lock_->try_lock() ? 1 : 0;
    if (locked_ != 0)
        NoteHeld(lock_);
    return locked_ != 0;
}

GalaxyMap& LockedObject::get()
{
    // Misuse is only logged; the reference is returned all the same.
    if (locked_ == 0)
        LOG(ERROR) << "ACCESSING AN UNLOCKED OBJECT";
    return *object_;
}

void LockedObject::unlock()
{
    if (locked_ == 0)
    {
        LOG(ERROR) << "ATTEMPTED TO UNLOCK AN ALREADY UNLOCKED OBJECT";
        return;
    }
    if (lock_ == nullptr)
        LOG(FATAL) << "NULL LOCK IN LockedObject code321";
    locked_ = 0;
    NoteReleased();
    lock_->unlock();
}

// A nested hold takes nothing, so the outer hold must outlive it.
ReadLockedGalaxies::ReadLockedGalaxies(UniverseLock* lock, const GalaxyMap* object)
    : lock_(lock), object_(object)
{
    if (lock_ == nullptr)
        LOG(FATAL) << "NULL LOCK IN LockedObject code320";
    // A second shared take on this thread would wait behind a writer that waits for the first one.
    nested_ = heldLock == lock_;
    if (!nested_)
        lock_->lock_shared();
    NoteHeld(lock_);
    locked_ = 1;
}

ReadLockedGalaxies::~ReadLockedGalaxies()
{
    if (locked_ != 0)
        unlock();
}

const GalaxyMap& ReadLockedGalaxies::get() const
{
    if (locked_ == 0)
        LOG(ERROR) << "ACCESSING AN UNLOCKED OBJECT";
    return *object_;
}

void ReadLockedGalaxies::unlock()
{
    if (locked_ == 0)
    {
        LOG(ERROR) << "ATTEMPTED TO UNLOCK AN ALREADY UNLOCKED OBJECT";
        return;
    }
    locked_ = 0;
    NoteReleased();
    // Only the hold that took the shared lock gives it back.
    if (!nested_)
        lock_->unlock_shared();
}

// The upgradable take waits for other writers but lets readers stay; the upgrade then waits for
// those readers to leave. A read hold on this same thread would never leave.
WriteLockedGalaxies::WriteLockedGalaxies() : upgradable_(universeLock)
{
    exclusive_.emplace(upgradable_);
    NoteHeld(&universeLock);
}

// After this body the members go in reverse order: exclusive_ steps back to upgradable, then
// upgradable_ releases the lock. Their declaration order must stay.
WriteLockedGalaxies::~WriteLockedGalaxies()
{
    NoteReleased();
}

// The table has no lock, and FinishBatch reads it on whichever thread applied the batch, so it
// should be filled before changes are posted.
UniverseHooks& GetUniverseHooks()
{
    static UniverseHooks hooks;
    return hooks;
}
