/*
 * Hands callables from pushing threads to popping ones through a deque under one mutex, with an
 * atomic copy of its size that lets pollers and empty pops skip the lock. A push adds its task and
 * checks for sleepers under the same lock, so a waiter either sees the task or is counted and
 * notified. Waiters poll first if asked, then sleep on the condition variable.
 */
#include "core/task_queue.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{

// Polls between two looks at the clock.
constexpr int kPollsPerClockRead = 32;

void RelaxWhilePolling()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Tries before the lock sleeps; each try is one pause apart.
constexpr int kLockSpins = 100;

} // namespace

void SpinThenBlockMutex::lock()
{
    for (int i = 0; i < kLockSpins; ++i)
    {
        if (mutex_.try_lock())
            return;
        RelaxWhilePolling();
    }
    mutex_.lock();
}

void TaskQueue::Push(Task task)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        size_.store(tasks_.size(), std::memory_order_release);
        wake = sleepers_ > 0;
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    if (wake)
        pushed_.notify_one();
}

bool TaskQueue::TryPop(Task& task)
{
    if (Empty())
        return false;
    std::lock_guard lock(mutex_);
    // Another thread may have taken the last task between the unlocked check and the lock.
    if (tasks_.empty())
        return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    size_.store(tasks_.size(), std::memory_order_release);
    return true;
}

void TaskQueue::Clear()
{
    // The tasks are destroyed outside the lock: a task may own objects whose destructors post again.
    std::deque<Task> discarded;
    {
        std::lock_guard lock(mutex_);
        discarded.swap(tasks_);
        size_.store(0, std::memory_order_release);
    }
}

void TaskQueue::WaitForPush(std::chrono::milliseconds timeout, std::chrono::microseconds pollFirst)
{
    const uint32_t wakeAlls = wakeAlls_.load(std::memory_order_acquire);
    const auto woken = [&] { return !Empty() || wakeAlls_.load(std::memory_order_acquire) != wakeAlls; };
    if (pollFirst.count() > 0)
    {
        const auto pollUntil = std::chrono::steady_clock::now() + pollFirst;
        do
        {
            for (int i = 0; i < kPollsPerClockRead; ++i)
            {
                if (woken())
                    return;
                RelaxWhilePolling();
            }
        } while (std::chrono::steady_clock::now() < pollUntil);
    }

    // The wait tests the condition before sleeping, so a push after the last poll is not missed.
    std::unique_lock lock(mutex_);
    ++sleepers_;
    pushed_.wait_for(lock, timeout, woken);
    --sleepers_;
}

void TaskQueue::WakeAll()
{
    {
        // Raised under the lock so that it cannot fall between a waiter's test and its sleep,
        // where the notification would be lost.
        std::lock_guard lock(mutex_);
        wakeAlls_.fetch_add(1, std::memory_order_acq_rel);
    }
    pushed_.notify_all();
}
