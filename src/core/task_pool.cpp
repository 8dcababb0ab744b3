#include "core/task_pool.h"

#include "platform/thread_priority.h"

#include <glog/logging.h>

#include <algorithm>

namespace
{

std::atomic<GenericTaskManager*> g_taskManager{nullptr};

// How long an idle worker waits for a push before it looks at its queue again.
constexpr std::chrono::milliseconds kIdleWait{10};
// How long a worker that has just emptied the queue polls for the next push before it sleeps: about the
// gap between two pushes of a burst whose every push has to wake a sleeper. Short beside a frame, and only
// after work, so an idle pool does not poll.
constexpr std::chrono::microseconds kPollAfterWork{20};

// Runs up to limit tasks of the queue; an empty callable ends the run early. A task's exception must not end
// the loop that runs it.
void RunQueued(TaskQueue& queue, std::atomic<int32_t>& pending, int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        TaskQueue::Task task;
        if (!queue.TryPop(task))
            return;
        --pending;
        if (!task)
            return;
        try
        {
            task();
        }
        catch (...)
        {
        }
    }
}

} // namespace

GenericTaskManager* GetGenericTaskManager()
{
    return g_taskManager.load();
}

void SetGenericTaskManager(GenericTaskManager* pool)
{
    g_taskManager.store(pool);
}

int GenericTaskManager::ThreadCountFor(int processorCount)
{
    return std::max(processorCount, 4);
}

GenericTaskManager::GenericTaskManager(int requestedThreads)
    : mainThreadId_(std::this_thread::get_id())
{
    for (int i = 0; i < requestedThreads; ++i)
    {
        workersInLoop_.fetch_add(1);
        bool started = false;
        try
        {
            auto thread = std::make_shared<std::thread>(WorkerLoop, this);
            started = true;
            thread->detach();
            threads_.push_back(std::move(thread));
        }
        catch (...)
        {
            // A started worker lowers the count itself when it leaves its loop.
            if (!started)
                workersInLoop_.fetch_sub(1);
            // A thread the system would not give us; the pool works with fewer, or inline with none.
        }
    }
    // Fewer threads than asked for is worth a warning; the count itself is only information.
    const bool allCreated = threads_.size() == static_cast<std::size_t>(requestedThreads);
    LOG_AT_LEVEL(allCreated ? google::GLOG_INFO : google::GLOG_WARNING)
        << "GenericTaskManager created " << threads_.size() << " threads out of " << requestedThreads
        << " requested.";
}

GenericTaskManager::~GenericTaskManager()
{
    if (!running_.exchange(false))
        return;
    threads_.clear();
    workerQueue_.Clear();
    mainQueue_.Clear();
    workerQueue_.WakeAll();
    // The workers are detached: wait until the last one has left its loop and let go of this pool.
    while (workersInLoop_.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GenericTaskManager::AddMainThreadTask(Task task)
{
    mainQueue_.Push(std::move(task));
    ++mainPending_;
}

void GenericTaskManager::AddTask(Task task)
{
    workerQueue_.Push(std::move(task));
    ++workerPending_;
}

void GenericTaskManager::RunMainThreadTasks(int count)
{
    // Restores rather than clears, so that a task which itself drains (a Cancel in a hook) keeps the
    // workers held for the rest of the outer turn.
    const bool wasDraining = draining_.exchange(true);
    RunQueued(mainQueue_, mainPending_, std::min(count, kMaxMainThreadTasksPerTurn));
    draining_.store(wasDraining);
}

void GenericTaskManager::RunTasksInline(int count)
{
    RunQueued(workerQueue_, workerPending_, count);
}

int GenericTaskManager::Update()
{
    RunMainThreadTasks(mainPending_.load());
    if (threads_.empty())
    {
        RunTasksInline(workerPending_.load());
        return 0;
    }
    return ThreadCount();
}

void GenericTaskManager::WorkerLoop(GenericTaskManager* pool)
{
    platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
    while (pool->running_.load())
    {
        bool ranTask = false;
        if (pool->RunWorkerStep(ranTask))
            std::this_thread::yield();
        else
            pool->workerQueue_.WaitForPush(kIdleWait, ranTask ? kPollAfterWork : std::chrono::microseconds{});
    }
    // From here on the pool may be gone.
    pool->workersInLoop_.fetch_sub(1, std::memory_order_release);
}

bool GenericTaskManager::RunWorkerStep(bool& ranTask)
{
    while (draining_.load())
        std::this_thread::yield();
    Task task;
    if (!workerQueue_.TryPop(task))
        return false;
    ranTask = true;
    --workerPending_;
    if (task)
    {
        try
        {
            task();
        }
        catch (...)
        {
        }
    }
    return !workerQueue_.Empty();
}

void IGenericTask::Start()
{
    GenericTaskManager* pool = GetGenericTaskManager();
    if (!pool)
        return;
    std::shared_ptr<IGenericTask> self = shared_from_this();
    uint64_t generation;
    {
        std::lock_guard lock(lock_);
        if (state_ & kCancelRequested)
        {
            state_ |= kStoppedByCancel;
            return;
        }
        if (state_ & kActiveBits)
            return;
        state_ |= kPrepareQueued;
        generation = generation_;
    }
    pool->AddMainThreadTask([self, generation] { self->RunPrepare(generation); });
}

void IGenericTask::Cancel()
{
    GenericTaskManager* pool = GetGenericTaskManager();
    {
        std::lock_guard lock(lock_);
        state_ |= kCancelRequested;
    }
    for (;;)
    {
        {
            std::lock_guard lock(lock_);
            if (!(state_ & kRunningBits))
            {
                // Idle, queued or stopped alike: back to idle, with any stage still queued made stale.
                state_ = 0;
                ++generation_;
                return;
            }
        }
        // A stage runs: help the pool along until it has returned.
        if (pool && pool->IsMainThread())
        {
            pool->RunMainThreadTasks(1);
            if (pool->ThreadCount() == 0)
                pool->RunTasksInline(1);
        }
        else if (pool)
        {
            pool->RunTasksInline(1);
        }
        std::this_thread::yield();
    }
}

uint32_t IGenericTask::GetState() const
{
    std::lock_guard lock(lock_);
    return state_;
}

bool IGenericTask::EnterStage(uint64_t generation, uint32_t queuedBits, uint32_t runningBit)
{
    std::lock_guard lock(lock_);
    if (generation != generation_)
        return false;
    state_ &= ~queuedBits;
    if (state_ & kCancelRequested)
    {
        state_ |= kStoppedByCancel;
        return false;
    }
    state_ |= runningBit;
    return true;
}

bool IGenericTask::LeaveStage(uint32_t runningBit, uint32_t nextBits, uint64_t& generation)
{
    std::lock_guard lock(lock_);
    state_ &= ~runningBit;
    if (state_ & kCancelRequested)
    {
        state_ |= kStoppedByCancel;
        return false;
    }
    state_ |= nextBits;
    generation = generation_;
    return true;
}

void IGenericTask::AbandonStage()
{
    {
        std::lock_guard lock(lock_);
        // Only a pending cancel survives: its Cancel is waiting for this stage and finishes the reset.
        state_ &= kCancelRequested;
    }
    throw;
}

void IGenericTask::RunPrepare(uint64_t generation)
{
    if (!EnterStage(generation, kPrepareQueued | kRepeatAsked, kPrepareRunning))
        return;
    const bool goOn = CallHook([this] { return Prepare(); });
    if (LeaveStage(kPrepareRunning, goOn ? kWorkQueued : 0, generation) && goOn)
        Post(Stage::Work, generation);
}

void IGenericTask::RunWork(uint64_t generation)
{
    if (!EnterStage(generation, kWorkQueued, kWorkRunning))
        return;
    CallHook([this] { Work(); });
    if (LeaveStage(kWorkRunning, kFinishQueued, generation))
        Post(Stage::Finish, generation);
}

void IGenericTask::RunFinish(uint64_t generation)
{
    if (!EnterStage(generation, kFinishQueued, kFinishRunning))
        return;
    const bool again = CallHook([this] { return Finish(); });
    // A repeat runs prepare within this same main-thread task.
    if (LeaveStage(kFinishRunning, again ? kRepeatAsked : 0, generation) && again)
        RunPrepare(generation);
}

void IGenericTask::Post(Stage stage, uint64_t generation)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    if (!pool)
    {
        // The pool went away at shutdown: nothing will run the stage, so the task is idle again.
        std::lock_guard lock(lock_);
        state_ &= ~(kWorkQueued | kFinishQueued);
        return;
    }
    std::shared_ptr<IGenericTask> self = shared_from_this();
    if (stage == Stage::Work)
        pool->AddTask([self, generation] { self->RunWork(generation); });
    else
        pool->AddMainThreadTask([self, generation] { self->RunFinish(generation); });
}
