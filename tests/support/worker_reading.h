// Holds universeLock shared on a thread of its own (as a galaxy map's background task does) until released.
#pragma once

#include "game/universe/universe_info.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Starts a thread that takes the shared lock and then sleeps on a condition variable; the
// constructor returns only once that thread reports holding the lock. Release just signals the
// thread, so the lock is sure to be free only after the destructor has joined it.
class WorkerReading
{
public:
    WorkerReading()
    {
        thread_ = std::thread(
            [this]
            {
                ReadLockedGalaxies held;
                std::unique_lock<std::mutex> lock(mutex_);
                holding_ = true;
                changed_.notify_all();
                // Waiting gives up mutex_, which lets the constructor see holding_ and Release set
                // released_.
                changed_.wait(lock, [this] { return released_; });
            });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return holding_; });
    }
    ~WorkerReading()
    {
        // Must precede the join, which would otherwise never return; a second Release does no
        // harm.
        Release();
        thread_.join();
    }
    WorkerReading(const WorkerReading&) = delete;
    WorkerReading& operator=(const WorkerReading&) = delete;

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool released_ = false;
    std::thread thread_;
};
