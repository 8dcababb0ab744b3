// Changes of the galaxy records that server messages make. They never block the main thread on
// universeLock: a change enters one queue, applied in arrival order whenever the lock can be taken at once.
// While readers hold it, the queue is retried as a task of the pool (on a worker, or inline in the main
// loop when the pool has no threads); after 1000 busy tries, or without a pool, it waits for the lock
// (upgradable, then exclusive). The galaxy maps are refreshed on the main thread after each applied batch
// that changed a record, behind the follow-ups of the batch's changes.
#pragma once

#include "game/universe/universe_info.h"

#include <cstdint>
#include <functional>
#include <memory>

// A change of the guarded map, run under the exclusive lock (on the main thread or a worker). It answers
// whether it changed a record: a batch refreshes the galaxy maps only then.
using UniverseChange = std::function<bool(GalaxyMap&)>;

// Queues the change and tries to apply the queue at once. followUp, when given, runs on the main thread once
// the change is applied and the lock released (at once when that happens on the main thread, else as a
// main-thread task of the pool), in the order of the changes.
void PostUniverseChange(UniverseChange change, std::function<void()> followUp = {});
// Busy tries before the queue waits for the lock.
inline constexpr int32_t kUniverseChangeTries = 1000;
// Changes queued and not applied yet (tests).
size_t PendingUniverseChanges();

// A new wormhole of the galaxy: with its state flag 0 set it counts as one more hidden link (once per
// wormhole id until a galaxy message sets the count again), otherwise linkValue joins the galaxy's links.
void RecordWormholeLink(int32_t wormholeId, bool stateFlag0, int32_t linkValue, int32_t galaxyId);
// A base seen in the galaxy replaces the record of the same id.
void RecordGalaxyBase(const GalaxyRecord::BaseRecord& base, int32_t galaxyId);
// A base that left the view leaves the galaxy's bases.
void ForgetGalaxyBase(int32_t baseId, int32_t galaxyId);

// A whole record from the galaxy list ("SC_galmap", "SC_bulkgalmap") takes the place of the stored one of
// its id, keeping the stored bases; then the autopilot avoids the pending names now known. Null: nothing.
void StoreGalaxyMapRecord(std::unique_ptr<GalaxyRecord> record);
// The player's galaxy as "SC_galaxy" tells it: the record of update's id (made when missing) takes every
// field but the links, the byte after the on-map flag, the signed 16-bit value and the trailing values;
// its bases and hidden links start again empty and it counts as refreshed.
void StoreGalaxyRecord(const GalaxyRecord& update);
// The three mission flags of a stored galaxy ("SC_galcontext"); an unknown id changes nothing.
void ApplyGalaxyContext(int32_t galaxyId, uint8_t missionPointer, uint8_t missionComplete,
                        uint8_t missionAvailable);
