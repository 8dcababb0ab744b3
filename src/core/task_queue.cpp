#include "core/task_queue.h"

void TaskQueue::Push(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    pushed_.notify_one();
}

bool TaskQueue::TryPop(Task& task)
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty())
        return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
}

bool TaskQueue::Empty() const
{
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

void TaskQueue::Clear()
{
    // The tasks are destroyed outside the lock: a task may own objects whose destructors post again.
    std::deque<Task> discarded;
    {
        std::lock_guard lock(mutex_);
        discarded.swap(tasks_);
    }
}

void TaskQueue::WaitForPush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (tasks_.empty())
        pushed_.wait_for(lock, timeout);
}

void TaskQueue::WakeAll()
{
    pushed_.notify_all();
}
