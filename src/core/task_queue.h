// Unbounded queue of callables that any number of threads push to and pop from.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TaskQueue
{
public:
    using Task = std::function<void()>;

    void Push(Task task);
    // Takes the oldest task; false when the queue is empty.
    bool TryPop(Task& task);
    bool Empty() const;
    // Discards every queued task without running it.
    void Clear();
    // Returns once a task is queued, the timeout has passed or WakeAll is called, whichever comes first.
    void WaitForPush(std::chrono::milliseconds timeout);
    void WakeAll();

private:
    mutable std::mutex mutex_;
    std::condition_variable pushed_;
    std::deque<Task> tasks_;
};
