#include "game/object_loop.h"

#include "core/fast_random.h"
#include "core/profiler.h"
#include "core/process_values.h"
#include "game/game_status.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

// The detail purpose that lets off-screen objects with a full-rate deadline run at full rate.
constexpr int32_t kDetailObjectLoop = 6;
constexpr double kObjectLoopDetailPerLevel = 0.2;
constexpr int64_t kOffScreenIntervalMs = 750;
constexpr int32_t kOffScreenJitterMs = 500;
// The loop publishes the slot it updates plus this: the prefetch thread stays below it.
constexpr int32_t kPrefetchLead = 10;

// True while the prefetch thread may read the slot vector. Set before it looks at the progress index and
// cleared when it stops reading; a park stores -1 first and then waits for false, so either the thread
// sees -1 or the park sees it walking.
std::atomic<bool> prefetchWalking{false};
std::atomic<bool> prefetchShutdown{false};

// Stops a thread still running when the process ends (a set-up without its shutdown).
struct PrefetchThread
{
    ~PrefetchThread()
    {
        if (!thread.joinable())
            return;
        prefetchShutdown.store(true);
        thread.join();
    }
    std::thread thread;
};
PrefetchThread prefetch;

void Sleep1Ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Enters a walk when the progress index allows one; false (not walking) otherwise.
bool EnterWalk()
{
    prefetchWalking.store(true);
    if (SobLoopProgress.load() > 0)
        return true;
    prefetchWalking.store(false);
    return false;
}

void RunPrefetch()
{
    while (!prefetchShutdown.load())
    {
        if (SobLoopProgress.load() < 0 || !EnterWalk())
        {
            Sleep1Ms();
            continue;
        }
        size_t slot = 0;
        int32_t seen = SobLoopProgress.load();
        while (seen > 0 && slot < sobSlots.size() && !prefetchShutdown.load())
        {
            if (static_cast<int64_t>(slot) >= seen)
            {
                // Waits outside the walk, so that a park never waits for this sleep.
                prefetchWalking.store(false);
                Sleep1Ms();
                if (!EnterWalk())
                    break;
                seen = SobLoopProgress.load();
                continue;
            }
            if (SpaceObject* object = sobSlots[slot]; object != nullptr && object->IsValid())
            {
                __builtin_prefetch(object);
                object->OnLoopHook();
            }
            ++slot;
            seen = SobLoopProgress.load();
        }
        // The pass is over: no second pass until the loop publishes again (unless it already moved on).
        if (prefetchWalking.load())
        {
            SobLoopProgress.compare_exchange_strong(seen, -1);
            prefetchWalking.store(false);
        }
    }
}

// Whether an object is updated this frame: on screen always; off screen once its interval (750 ms and a
// random part of up to 500 ms) has passed, or at full rate while its full-rate deadline lies ahead and the
// detail allows it.
bool DueForUpdate(SpaceObject& object, int64_t now)
{
    if (!object.IsClipped(true))
        return true;
    const int64_t interval = kOffScreenIntervalMs + FastRandomNext() % kOffScreenJitterMs;
    if (now - object.m_lastUpdate > interval)
        return true;
    return object.m_fullRateUntil > now &&
           SpaceObject::DetailQuality(kDetailObjectLoop, kObjectLoopDetailPerLevel) < 0.1;
}

// Moves the live objects down into the free slots in order and shrinks the vector to them.
void PackSobSlots()
{
    size_t live = 0;
    for (SpaceObject* object : sobSlots)
        live += object != nullptr ? 1 : 0;
    if (sobSlots.size() - live <= static_cast<size_t>(kMaxFreeSobSlots))
        return;
    ParkObjectLoopPrefetch();
    size_t to = 0;
    for (size_t from = 0; from < sobSlots.size(); ++from)
    {
        SpaceObject* object = sobSlots[from];
        if (object == nullptr)
            continue;
        sobSlots[to] = object;
        sobSlotIndex[object->m_id] = static_cast<int32_t>(to);
        ++to;
    }
    sobSlots.resize(live);
    firstFreeSobSlot = static_cast<uint32_t>(live);
}

} // namespace

void UpdateFrameStatistics()
{
    const int64_t now = GameClock;
    std::vector<int32_t> removed;
    SobLoopProgress.store(0);
    // By index: an update may add objects, which can grow the vector.
    for (size_t slot = 0; slot < sobSlots.size(); ++slot)
    {
        SpaceObject* object = sobSlots[slot];
        if (object == nullptr)
            continue;
        SobLoopProgress.store(static_cast<int32_t>(slot) + kPrefetchLead);
        if (object->m_removed)
        {
            removed.push_back(object->m_id);
            continue;
        }
        if (!DueForUpdate(*object, now))
            continue;
        object->m_frameDelta = static_cast<uint32_t>(now - object->m_lastUpdate);
        if (object->m_visageRefreshPending)
            object->VisageChanged(true, true);
        object->Update();
        object->m_lastUpdate = now;
    }
    ParkObjectLoopPrefetch();
    for (auto id = removed.rbegin(); id != removed.rend(); ++id)
        RemoveSob(*id, true);
    PackSobSlots();
}

void UpdateObjectsBeforeRender()
{
    if (GetObjectLoopHooks().vendibleRebuild != nullptr)
        GetObjectLoopHooks().vendibleRebuild();
    const bool profiling = profiler::IsEnabled();
    for (size_t slot = 0; slot < sobSlots.size(); ++slot)
    {
        SpaceObject* object = sobSlots[slot];
        if (object == nullptr)
            continue;
        const char* label = profiling ? SpaceObject::SobTypeName(object->SobType()) : nullptr;
        if (label != nullptr)
            profiler::Mark(label, true);
        object->UpdateVisageTransform();
        object->m_wantedOnScreen = false;
        if (label != nullptr)
            profiler::Mark(label, false);
    }
    if (GetObjectLoopHooks().targetRingsUpdate != nullptr)
        GetObjectLoopHooks().targetRingsUpdate();
}

ObjectLoopHooks& GetObjectLoopHooks()
{
    static ObjectLoopHooks hooks;
    return hooks;
}

void StartObjectLoopPrefetch()
{
    if (prefetch.thread.joinable())
        return;
    prefetchShutdown.store(false);
    prefetch.thread = std::thread(&RunPrefetch);
}

void StopObjectLoopPrefetch()
{
    if (!prefetch.thread.joinable())
        return;
    prefetchShutdown.store(true);
    prefetch.thread.join();
    prefetchWalking.store(false);
}

void ParkObjectLoopPrefetch()
{
    SobLoopProgress.store(-1);
    while (prefetchWalking.load())
        std::this_thread::yield();
}
