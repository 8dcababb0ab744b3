/*
 * Applies changes to the guarded galaxy map, trying not to make the poster wait for its readers.
 * The recording functions wrap their arguments in closures and post them to one queue; whoever
 * gets the exclusive lock empties that queue in order. Follow-ups and the need for a map refresh
 * are gathered during the hold and dealt with after it, on the main thread. Two locks are
 * involved: queueMutex may be taken while universeLock is held, but it is released before
 * universeLock is tried, so the order stays one-way.
 */
#include "game/universe/universe_changes.h"

#include "core/task_pool.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A change and its follow-up travel as one entry, so the follow-ups keep the order of the changes.
struct QueuedChange
{
    UniverseChange change;
    std::function<void()> followUp;
};

// What one hold of the lock applied: the follow-ups in order, and whether the maps need redrawing.
struct AppliedBatch
{
    std::vector<std::function<void()>> followUps;
    // Set by the first change that answers true and kept for the batch: ten changes in one hold
    // lead to one refresh.
    bool changedRecords = false;
};

// Not held while a change or a follow-up runs, so other threads can go on queueing and a follow-up
// may post again.
std::mutex queueMutex;
// Guarded by queueMutex.
std::deque<QueuedChange> queuedChanges;
// A retry task is on its way: it applies what is queued, so a new change waits for it.
bool retryScheduled = false;

// Under the exclusive lock: applies the queue to its end. The retry flag is cleared in the same hold of the
// queue's mutex that finds it empty, so a change queued meanwhile is never left without a drainer.
AppliedBatch ApplyQueued(GalaxyMap& held)
{
    AppliedBatch batch;
    for (;;)
    {
        QueuedChange queued;
        {
            std::lock_guard<std::mutex> guard(queueMutex);
            if (queuedChanges.empty())
            {
                retryScheduled = false;
                return batch;
            }
            // Moved out and popped before the change runs, because the change itself needs only
            // the exclusive lock that the caller holds.
            queued = std::move(queuedChanges.front());
            queuedChanges.pop_front();
        }
        if (queued.change(held))
            batch.changedRecords = true;
        if (queued.followUp)
            batch.followUps.push_back(std::move(queued.followUp));
    }
}

// After the lock is released: the follow-ups, then the map refresh, on the main thread (the follow-ups touch
// main-thread state, the maps are windows).
void FinishBatch(AppliedBatch batch)
{
    void (*refresh)() = batch.changedRecords ? GetUniverseHooks().refreshGalaxyMaps : nullptr;
    if (batch.followUps.empty() && refresh == nullptr)
        return;
    // The closure owns the follow-ups and the hook pointer: as a main-thread task it can run after
    // this batch is gone.
    auto finish = [followUps = std::move(batch.followUps), refresh]
    {
        for (const std::function<void()>& followUp : followUps)
            followUp();
        if (refresh != nullptr)
            refresh();
    };
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool != nullptr && !pool->IsMainThread())
        pool->AddMainThreadTask(std::move(finish));
    else
        finish();
}

// One try at draining the queue; attempt counts the busy tries before it. A retry can find the
// queue already emptied by another thread, in which case it only clears the retry flag.
void ApplyQueuedChanges(int32_t attempt)
{
    {
        LockedObject locked;
        if (locked.try_lock())
        {
            AppliedBatch batch = ApplyQueued(locked.get());
            // Released before the follow-ups, which may run right here: ApplyPendingAvoidNames
            // calls a hook that takes the lock itself.
            locked.unlock();
            FinishBatch(std::move(batch));
            return;
        }
    }
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool != nullptr && attempt < kUniverseChangeTries)
    {
        {
            std::lock_guard<std::mutex> guard(queueMutex);
            retryScheduled = true;
        }
        // A worker gives up its time slice first, so that the readers get a chance to finish
        // before the next try.
        if (!pool->IsMainThread())
            std::this_thread::yield();
        pool->AddTask([attempt] { ApplyQueuedChanges(attempt + 1); });
        return;
    }
    // Last resort. Attempt 999 still schedules attempt 1000; if that one finds the lock busy too,
    // it ends here and waits. Without a pool the first busy try does. The calling thread must not
    // hold universeLock, or it would wait for itself.
    AppliedBatch batch;
    {
        WriteLockedGalaxies held;
        batch = ApplyQueued(held.get());
    }
    FinishBatch(std::move(batch));
}

// The record of galaxyId, or null: only the galaxy messages create records.
GalaxyRecord* FindRecord(GalaxyMap& held, int32_t galaxyId)
{
    // Looked up with find, since operator[] would insert a blank record for an unknown id.
    auto found = held.find(galaxyId);
    return found != held.end() ? &found->second : nullptr;
}

// The fields "SC_galaxy" carries, from update into record.
void TakeGalaxyMessageFields(GalaxyRecord& record, const GalaxyRecord& update)
{
    record.id = update.id;
    record.name = update.name;
    record.protectedFlag = update.protectedFlag;
    record.owningTeamId = update.owningTeamId;
    record.flagOverlayNumber = update.flagOverlayNumber;
    record.flagOverlayName = update.flagOverlayName;
    std::copy(std::begin(update.flagValues), std::end(update.flagValues), std::begin(record.flagValues));
    record.x = update.x;
    record.y = update.y;
    record.danger = update.danger;
    record.onMap = update.onMap;
    record.regionId = update.regionId;
    // The count and the set of counted ids must be emptied together. If id 7 stayed in the set,
    // its next sighting would be refused as a duplicate and the count would remain 0.
    record.bases.clear();
    record.hiddenLinkCount = 0;
    record.countedWormholes.clear();
    record.missionPointer = update.missionPointer;
    record.missionComplete = update.missionComplete;
    record.missionAvailable = update.missionAvailable;
    // Keeps the record, even one that came from the cache, when EraseIncompleteGalaxies runs.
    record.complete = 1;
    record.crossLayer = update.crossLayer;
    record.aiStations = update.aiStations;
    record.playerStations = update.playerStations;
    record.ownStations = update.ownStations;
    record.teamStations = update.teamStations;
    record.messageValue = update.messageValue;
    record.pointOfInterest = update.pointOfInterest;
    record.hasPopulation = update.hasPopulation;
    record.population = update.population;
    record.qualityTier = update.qualityTier;
    record.pvp = update.pvp;
}

} // namespace

void PostUniverseChange(UniverseChange change, std::function<void()> followUp)
{
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queuedChanges.push_back({std::move(change), std::move(followUp)});
        // The scheduled retry will take this change in its turn, behind the ones queued earlier.
        if (retryScheduled)
            return;
    }
    ApplyQueuedChanges(0);
}

size_t PendingUniverseChanges()
{
    // A change already taken out by ApplyQueued is not counted, even if it is still running.
    std::lock_guard<std::mutex> guard(queueMutex);
    return queuedChanges.size();
}

void RecordWormholeLink(int32_t wormholeId, bool stateFlag0, int32_t linkValue, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            GalaxyRecord* record = FindRecord(held, galaxyId);
            if (record == nullptr)
                return false;
            // With the flag set, wormhole 7 seen twice adds one: the second insert reports false.
            // Otherwise the set of links swallows a repeated linkValue.
            if (!stateFlag0)
                record->links.insert(linkValue);
            else if (record->countedWormholes.insert(wormholeId).second)
                ++record->hiddenLinkCount;
            return true;
        });
}

void RecordGalaxyBase(const GalaxyRecord::BaseRecord& base, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            GalaxyRecord* record = FindRecord(held, galaxyId);
            if (record == nullptr)
                return false;
            record->bases[base.id] = base;
            return true;
        });
}

void ForgetGalaxyBase(int32_t baseId, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            GalaxyRecord* record = FindRecord(held, galaxyId);
            if (record == nullptr)
                return false;
            // Erasing an id that is not there does nothing, yet the answer is still true and the
            // maps refresh.
            record->bases.erase(baseId);
            return true;
        });
}

void StoreGalaxyMapRecord(std::unique_ptr<GalaxyRecord> record)
{
    if (record == nullptr)
        return;
    // std::function needs a copyable closure, which a captured unique_ptr would prevent; hence the
    // shared_ptr.
    PostUniverseChange(
        [record = std::shared_ptr<GalaxyRecord>(std::move(record))](GalaxyMap& held)
        {
            GalaxyRecord& stored = held[record->id];
            // The stored bases are rescued before the whole record is overwritten. For a new id
            // they are empty, so bases carried by the incoming record are dropped either way.
            record->bases = std::move(stored.bases);
            stored = std::move(*record);
            return true;
        },
        ApplyPendingAvoidNames);
}

void StoreGalaxyRecord(const GalaxyRecord& update)
{
    // Captured by value, as the change may run after the caller's record is gone.
    PostUniverseChange(
        [update](GalaxyMap& held)
        {
            TakeGalaxyMessageFields(held[update.id], update);
            return true;
        });
}

void ApplyGalaxyContext(int32_t galaxyId, uint8_t missionPointer, uint8_t missionComplete,
                        uint8_t missionAvailable)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            GalaxyRecord* record = FindRecord(held, galaxyId);
            if (record == nullptr)
                return false;
            // Leaves complete alone: a cached record touched only here is still dropped at the end
            // of the list.
            record->missionPointer = missionPointer;
            record->missionComplete = missionComplete;
            record->missionAvailable = missionAvailable;
            return true;
        });
}
