/*
 * Runs a thread that compares successive clock readings and reacts once when they stay equal too
 * long. It sleeps on a condition variable, so stopping need not wait out a period. The free
 * functions at the end drive one process-wide detector.
 */
#include "diagnostics/deadlock_detector.h"

#include "diagnostics/crash_dump.h"
#include "core/process_values.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace
{

// The main loop writes the clock; this thread only reads it, and a torn or late value merely delays a look.
int64_t ReadGameClock()
{
    return std::atomic_ref<int64_t>(GameClock).load(std::memory_order_relaxed);
}

std::unique_ptr<DeadlockDetector>& TheDetector()
{
    static std::unique_ptr<DeadlockDetector> detector;
    return detector;
}

} // namespace

// thread_ is declared last, so everything Run uses is constructed before the thread starts.
DeadlockDetector::DeadlockDetector(const DeadlockDetectorOptions& options)
    : options_(options), thread_([this] { Run(); })
{
}

DeadlockDetector::~DeadlockDetector()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeadlockDetector::NoteLoopFrameStarted()
{
    // exchange answers the old value, so only the first call records its thread for the dump.
    if (!loopStarted_.exchange(true))
        NoteLoopThreadForDumps();
}

void DeadlockDetector::Run()
{
    const auto readClock = options_.readClock != nullptr ? options_.readClock : ReadGameClock;
    const auto onDeadlock = options_.onDeadlock != nullptr ? options_.onDeadlock : WriteDeadlockDumpAndExit;
    std::unique_lock lock(mutex_);
    bool seenOne = false;
    int64_t lastSeen = 0;
    int stillLooks = 0;
    while (!wake_.wait_for(lock, options_.period, [this] { return stopping_; }))
    {
        if (!loopStarted_)
            continue;
        const int64_t now = readClock();
        // The look that first sees a value is not counted: by default the hundredth repeat, about
        // ten seconds later, triggers the reaction.
        if (!seenOne || now != lastSeen)
        {
            seenOne = true;
            lastSeen = now;
            stillLooks = 0;
        }
        else if (++stillLooks >= options_.stalledLooks)
        {
            // Released first, so the destructor can take the mutex while the reaction runs.
            lock.unlock();
            onDeadlock();
            return;
        }
    }
}

void StartDeadlockDetector(const DeadlockDetectorOptions& options)
{
    TheDetector() = std::make_unique<DeadlockDetector>(options);
}

void StopDeadlockDetector()
{
    TheDetector().reset();
}

void NoteLoopFrameStarted()
{
    if (TheDetector())
        TheDetector()->NoteLoopFrameStarted();
}

void WriteDeadlockDumpAndExit()
{
    ReportCrashDump(WriteCrashDump(0, kCrashDumpDeadlock));
    // A normal exit would destroy the static detector from its own thread, which would then join
    // itself; _Exit runs no destructors.
    std::_Exit(1);
}
