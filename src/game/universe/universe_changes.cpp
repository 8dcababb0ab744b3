#include "game/universe/universe_changes.h"

#include "core/task_pool.h"

#include <deque>
#include <mutex>
#include <thread>

namespace
{

std::mutex queueMutex;
// Guarded by queueMutex.
std::deque<UniverseChange> queuedChanges;
// A retry task is on its way: it applies what is queued, so a new change waits for it.
bool retryScheduled = false;

// Under the exclusive lock: applies the queue to its end. The retry flag is cleared in the same hold of the
// queue's mutex that finds it empty, so a change queued meanwhile is never left without a drainer.
void ApplyQueued(GalaxyMap& held)
{
    for (;;)
    {
        UniverseChange change;
        {
            std::lock_guard<std::mutex> guard(queueMutex);
            if (queuedChanges.empty())
            {
                retryScheduled = false;
                return;
            }
            change = std::move(queuedChanges.front());
            queuedChanges.pop_front();
        }
        change(held);
    }
}

void RefreshGalaxyMaps()
{
    void (*refresh)() = GetUniverseHooks().refreshGalaxyMaps;
    if (refresh == nullptr)
        return;
    // The maps are windows: the main thread's.
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool != nullptr && !pool->IsMainThread())
        pool->AddMainThreadTask([refresh] { refresh(); });
    else
        refresh();
}

void ApplyQueuedChanges(int32_t attempt)
{
    {
        LockedObject locked;
        if (locked.try_lock())
        {
            ApplyQueued(locked.get());
            locked.unlock();
            RefreshGalaxyMaps();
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
        if (!pool->IsMainThread())
            std::this_thread::yield();
        pool->AddTask([attempt] { ApplyQueuedChanges(attempt + 1); });
        return;
    }
    {
        WriteLockedGalaxies held;
        ApplyQueued(held.get());
    }
    RefreshGalaxyMaps();
}

// The record of galaxyId, or null: only the galaxy messages create records.
GalaxyRecord* FindRecord(GalaxyMap& held, int32_t galaxyId)
{
    auto found = held.find(galaxyId);
    return found != held.end() ? &found->second : nullptr;
}

} // namespace

void PostUniverseChange(UniverseChange change)
{
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        queuedChanges.push_back(std::move(change));
        if (retryScheduled)
            return;
    }
    ApplyQueuedChanges(0);
}

size_t PendingUniverseChanges()
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return queuedChanges.size();
}

void RecordWormholeLink(bool stateFlag0, int32_t linkValue, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            GalaxyRecord* record = FindRecord(held, galaxyId);
            if (record == nullptr)
                return;
            if (stateFlag0)
                ++record->hiddenLinkCount;
            else
                record->links.insert(linkValue);
        });
}

void RecordGalaxyBase(const GalaxyRecord::BaseRecord& base, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            if (GalaxyRecord* record = FindRecord(held, galaxyId))
                record->bases[base.id] = base;
        });
}

void ForgetGalaxyBase(int32_t baseId, int32_t galaxyId)
{
    PostUniverseChange(
        [=](GalaxyMap& held)
        {
            if (GalaxyRecord* record = FindRecord(held, galaxyId))
                record->bases.erase(baseId);
        });
}
