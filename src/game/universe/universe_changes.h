// Changes of the galaxy records that server messages make. They never block the main thread on
// universeLock: a change enters one queue, applied in arrival order whenever the lock can be taken at once.
// While readers hold it, the queue is retried as a task of the pool (on a worker, or inline in the main
// loop when the pool has no threads); after 1000 busy tries, or without a pool, it waits for the lock
// (upgradable, then exclusive). The galaxy maps are refreshed on the main thread after each applied batch.
#pragma once

#include "game/universe/universe_info.h"

#include <cstdint>
#include <functional>

// A change of the guarded map, run under the exclusive lock (on the main thread or a worker).
using UniverseChange = std::function<void(GalaxyMap&)>;

// Queues the change and tries to apply the queue at once.
void PostUniverseChange(UniverseChange change);
// Busy tries before the queue waits for the lock.
inline constexpr int32_t kUniverseChangeTries = 1000;
// Changes queued and not applied yet (tests).
size_t PendingUniverseChanges();

// A new wormhole of the galaxy: with its state flag 0 set it counts as one more hidden link, otherwise
// linkValue joins the galaxy's links.
void RecordWormholeLink(bool stateFlag0, int32_t linkValue, int32_t galaxyId);
// A base seen in the galaxy replaces the record of the same id.
void RecordGalaxyBase(const GalaxyRecord::BaseRecord& base, int32_t galaxyId);
// A base that left the view leaves the galaxy's bases.
void ForgetGalaxyBase(int32_t baseId, int32_t galaxyId);
