// What the client knows of the galaxies and the bases in them, independent of what is around the player:
// one record per galaxy, the region table and its map layers, and the galaxies the player avoids.
//
// universeLock guards `galaxies`; the galaxy maps read them on worker threads. Rules for every user:
// - Take the lock once per outer operation (ReadLockedGalaxies, LockedObject or WriteLockedGalaxies) and
//   call the helpers that take the held map (FindGalaxyByNameIn, FindGalaxyRouteIn) inside. A read hold
//   taken again on a thread that already holds the lock takes nothing (the outer hold covers it): nested
//   shared takes of a reader-writer lock deadlock once a writer waits between them.
// - The server messages' writers never block: they go through the deferred change queue
//   (game/universe/universe_changes.h). The few blocking writers take the lock upgradable, then exclusive.
// - Records leave the lock as copies (GetGalaxy, GetBase, FindGalaxyByName); nobody keeps a pointer into
//   `galaxies` after releasing it.
#pragma once

#include <boost/thread/shared_mutex.hpp>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One galaxy. Fields without a stated meaning travel from the galaxy messages to the galaxy maps unchanged.
struct GalaxyRecord
{
    // One base seen in the galaxy (set by the new-object message of a base).
    struct BaseRecord
    {
        int32_t id = 0;
        std::string name;
        // Set for a player base.
        uint8_t userBase = 0;
        uint8_t flagB = 0;
        uint8_t flagC = 0;
    };

    int32_t id = 0;
    // From the galaxy message; not cached.
    int32_t messageValue = 0;
    std::string name;
    uint8_t pointOfInterest = 0;
    // The galaxy's position on the map.
    double x = 0.0;
    double y = 0.0;
    uint8_t hasPopulation = 0;
    // The messages' two 32-bit population words, the first one low.
    int64_t population = 0;
    // 0 junk ... 7 legendary; 8: no quality shown.
    uint8_t qualityTier = 8;
    // The quality word's flag (0x100); the 2D map draws the PvP overlay for it.
    uint8_t pvp = 0;
    int16_t shortValue = 0;
    uint8_t protectedFlag = 0;
    // 0: not owned. The route search avoids by it.
    int32_t owningTeamId = 0;
    // The owning team's flag: its overlay picture "Textures/Flags/Overlays/<name><number>.png" (number -2: no
    // overlay), then its first and second colours (ARGB) and its picture id (0 or more: a stored picture
    // with that id, used in place of the overlay).
    int32_t flagOverlayNumber = 0;
    std::string flagOverlayName;
    int32_t flagValues[3] = {0, 0, 0};
    double danger = 0.0;
    // The maps draw only galaxies with it set.
    uint8_t onMap = 1;
    uint8_t byteAfterOnMap = 0;
    // Links whose destination the galaxy-map message gives as -1 (not in `links`).
    int32_t hiddenLinkCount = 0;
    // The wormholes seen in the galaxy that hiddenLinkCount already counts, so that a wormhole coming back
    // into view is not counted again; a galaxy message that sets the count sets this too. Not cached.
    std::set<int32_t> countedWormholes;
    uint8_t crossLayer = 0;
    int8_t regionId = 0;
    uint8_t missionPointer = 0;
    uint8_t missionComplete = 0;
    uint8_t missionAvailable = 0;
    // 1 once a galaxy message filled the record; 0 for a record read from the star-map cache.
    uint8_t complete = 0;
    uint8_t aiStations = 0;
    uint8_t playerStations = 0;
    uint8_t ownStations = 0;
    uint8_t teamStations = 0;
    // The galaxies this one links to.
    std::set<int32_t> links;
    std::map<int32_t, BaseRecord> bases;
    // Not cached.
    int32_t trailingValues[4] = {0, 0, 0, 0};

    // The star-map cache layout (game/universe/starmap_cache.h). Unserialize reads over the start values and
    // answers false at the first field it cannot read in full or whose length or count is impossible.
    void Serialize(std::ostream& out) const;
    bool Unserialize(std::istream& in);
};

using GalaxyMap = std::map<int32_t, GalaxyRecord>;
// Upgradable: the blocking writers take it upgradable, then exclusive.
using UniverseLock = boost::shared_mutex;

extern GalaxyMap galaxies;
extern UniverseLock universeLock;

struct Region
{
    std::wstring name;
    int32_t regionId = 0;
    // -1: on no map layer.
    int32_t mapLayer = -1;
};
// Built once at start-up by InitRegionNames, read-only after it (no lock).
extern std::vector<Region> regions;
extern std::vector<Region*> mapLayers;

// Galaxies the player asked the autopilot to avoid, by name; those named before the galaxy list was
// complete wait in pendingAvoidNames. Main thread.
extern std::set<std::string> pendingAvoidNames;
extern std::set<std::string> avoidNames;
// Set by the end of the galaxy list; cleared at start-up, by ResetGameStatus and by the star-map load.
// Main thread.
extern bool galaxyListComplete;

// The record of id, copied under the shared lock; the "GALAXY NOT FOUND" record (id 0) when absent.
GalaxyRecord GetGalaxy(int32_t id);
// The first base of that id (galaxies and bases in ascending id order); "BASE NOT FOUND" (id 0) when absent.
GalaxyRecord::BaseRecord GetBase(int32_t id);
// The first galaxy (ascending id) whose name equals name ignoring case, copied under the shared lock.
std::optional<GalaxyRecord> FindGalaxyByName(const std::string& name);
// The same for a caller that holds the lock: a record of held, or null.
const GalaxyRecord* FindGalaxyByNameIn(const GalaxyMap& held, const std::string& name);
// Avoids every galaxy named in pendingAvoidNames that is known now (AutopilotAvoidGalaxy through the hook,
// only for galaxies not avoided already) and takes its name out; names not known yet stay pending.
void ApplyPendingAvoidNames();
void InitRegionNames();
// The region of that id, or null.
const Region* FindRegion(int32_t regionId);
// The region of a map layer; an index past the layers stops the program.
const Region* GetMapLayer(size_t layerIndex);
// ResetGameStatus's step: under the exclusive lock, no galaxies, the list incomplete, and every avoided name
// pending again.
void ResetUniverseInformation();
// The end of the server's galaxy list drops the galaxies it did not send again (those read from the cache),
// for a caller that holds the exclusive lock.
void EraseIncompleteGalaxies(GalaxyMap& held);

// The non-blocking write accessor of `galaxies`; it checks its own use and logs misuse.
class LockedObject
{
public:
    LockedObject() : LockedObject(&universeLock, &galaxies) {}
    LockedObject(UniverseLock* lock, GalaxyMap* object) : lock_(lock), object_(object) {}
    ~LockedObject();
    LockedObject(const LockedObject&) = delete;
    LockedObject& operator=(const LockedObject&) = delete;

    // One attempt at the exclusive lock; true when taken.
    bool try_lock();
    GalaxyMap& get();
    void unlock();
    bool locked() const { return locked_ != 0; }

private:
    UniverseLock* lock_;
    GalaxyMap* object_;
    uint8_t locked_ = 0;
};

// Holds the lock shared for its life (nothing more when this thread already holds universeLock).
class ReadLockedGalaxies
{
public:
    ReadLockedGalaxies() : ReadLockedGalaxies(&universeLock, &galaxies) {}
    ReadLockedGalaxies(UniverseLock* lock, const GalaxyMap* object);
    ~ReadLockedGalaxies();
    ReadLockedGalaxies(const ReadLockedGalaxies&) = delete;
    ReadLockedGalaxies& operator=(const ReadLockedGalaxies&) = delete;

    const GalaxyMap& get() const;
    void unlock();

private:
    UniverseLock* lock_;
    const GalaxyMap* object_;
    uint8_t locked_ = 0;
    // Set when an outer hold of this thread covers this one: nothing to release.
    bool nested_ = false;
};

// The blocking writer: takes universeLock upgradable, then exclusive, for its life. Not on a thread that
// holds the lock already.
class WriteLockedGalaxies
{
public:
    WriteLockedGalaxies();
    ~WriteLockedGalaxies();
    WriteLockedGalaxies(const WriteLockedGalaxies&) = delete;
    WriteLockedGalaxies& operator=(const WriteLockedGalaxies&) = delete;

    GalaxyMap& get() { return galaxies; }

private:
    boost::upgrade_lock<UniverseLock> upgradable_;
    std::optional<boost::upgrade_to_unique_lock<UniverseLock>> exclusive_;
};

// What the universe information asks of higher layers; an empty entry is skipped.
struct UniverseHooks
{
    // Redraws both galaxy maps after a record changed (always called on the main thread).
    void (*refreshGalaxyMaps)() = nullptr;
    // Emits the "galaxy_changed" bound value.
    void (*galaxyChanged)() = nullptr;
    // The autopilot's toggle of an avoided galaxy (by team: its owning team); takes the lock itself.
    void (*avoidGalaxy)(int32_t galaxyId, bool byTeam) = nullptr;
};
UniverseHooks& GetUniverseHooks();
