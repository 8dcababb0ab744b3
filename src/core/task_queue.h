// Unbounded queue of callables that any number of threads push to and pop from.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// A mutex that spins briefly before it sleeps: the queue's critical sections last a few dozen nanoseconds,
// far shorter than a sleep and the wake-up after it.
class SpinThenBlockMutex
{
public:
    void lock();
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

class TaskQueue
{
public:
    using Task = std::function<void()>;

    void Push(Task task);
    // Takes the oldest task; false when the queue is empty.
    bool TryPop(Task& task);
    // Read without the lock: true only when the queue was empty at some moment during the call.
    bool Empty() const { return size_.load(std::memory_order_acquire) == 0; }
    // Discards every queued task without running it.
    void Clear();
    // Returns once a task is queued, the timeout has passed or WakeAll is called, whichever comes first.
    // It polls for up to pollFirst before it sleeps: a push that follows soon is then taken without the
    // sleep and the wake-up, which cost far more than a short task.
    void WaitForPush(std::chrono::milliseconds timeout, std::chrono::microseconds pollFirst = {});
    void WakeAll();

private:
    mutable SpinThenBlockMutex mutex_;
    std::condition_variable_any pushed_;
    std::deque<Task> tasks_;
    // The deque's size, written under the lock, so that pollers and empty pops need not take it.
    std::atomic<size_t> size_{0};
    // Threads asleep in WaitForPush (under the lock): a push wakes one only when there is one.
    int sleepers_ = 0;
    // Raised by each WakeAll, so that a waiter that was polling or about to sleep returns too.
    std::atomic<uint32_t> wakeAlls_{0};
};
