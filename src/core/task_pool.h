// The client's one pool of background threads, and the three-stage tasks built on it.
//
// Two queues: the worker queue, drained by the pool's threads, and the main-thread queue, drained by the
// main loop once per turn. Anything that touches the game model, the GUI or the engine goes to the
// main-thread queue.
#pragma once

#include "core/generic_memory_manager.h"
#include "core/task_queue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class GenericTaskManager
{
public:
    using Task = TaskQueue::Task;

    // A burst of finished background work must not stall a frame.
    static constexpr int kMaxMainThreadTasksPerTurn = 50;

    // The number of threads start-up asks for on a machine with this many processors.
    static int ThreadCountFor(int processorCount);

    // The constructing thread becomes the main thread.
    explicit GenericTaskManager(int requestedThreads);
    virtual ~GenericTaskManager();

    GenericTaskManager(const GenericTaskManager&) = delete;
    GenericTaskManager& operator=(const GenericTaskManager&) = delete;

    // Any thread may post.
    void AddMainThreadTask(Task task);
    void AddTask(Task task);

    // Runs up to min(count, 50) main-thread tasks on the calling thread.
    void RunMainThreadTasks(int count);
    // Runs up to count worker-queue tasks on the calling thread.
    void RunTasksInline(int count);
    // One turn of the main loop: the pending main-thread tasks, and the worker queue too when the pool has
    // no threads. Returns the thread count (0 when it ran the worker queue inline).
    int Update();

    int ThreadCount() const { return static_cast<int>(threads_.size()); }
    bool IsMainThread() const { return std::this_thread::get_id() == mainThreadId_; }

private:
    static void WorkerLoop(GenericTaskManager* pool);
    // Runs one worker-queue task, if any (ranTask tells); true when more are queued.
    bool RunWorkerStep(bool& ranTask);

    const std::thread::id mainThreadId_;
    std::atomic<bool> running_{true};
    // Workers started and not yet out of their loop; the destructor waits until none is left. A worker's
    // last touch of the pool is its release of this count, which the destructor acquires.
    std::atomic<int32_t> workersInLoop_{0};
    std::vector<std::shared_ptr<std::thread>> threads_;
    // Set while the main thread drains its queue; workers start no new task meanwhile.
    std::atomic<bool> draining_{false};
    // Raised after each push and lowered after each pop: the size of one turn, not an exact count.
    std::atomic<int32_t> mainPending_{0};
    TaskQueue mainQueue_;
    std::atomic<int32_t> workerPending_{0};
    TaskQueue workerQueue_;
};

// The process-wide pool; null until start-up creates it, so callers test it before posting.
GenericTaskManager* GetGenericTaskManager();
void SetGenericTaskManager(GenericTaskManager* pool);

// A job in three stages: prepare on the main thread, work on a worker, finish on the main thread, with
// optional repetition and cancellation. Always owned through a shared pointer; each queued stage holds one,
// so the task lives until its last queued stage has run. Stages go through the process-wide pool.
class IGenericTask : public GenericMemoryManager, public std::enable_shared_from_this<IGenericTask>
{
public:
    // Bits of the state word.
    static constexpr uint32_t kPrepareRunning = 0x001;
    static constexpr uint32_t kWorkQueued = 0x002;
    static constexpr uint32_t kWorkRunning = 0x004;
    static constexpr uint32_t kFinishQueued = 0x008;
    static constexpr uint32_t kFinishRunning = 0x010;
    static constexpr uint32_t kRepeatAsked = 0x020;
    static constexpr uint32_t kCancelRequested = 0x040;
    static constexpr uint32_t kStoppedByCancel = 0x080;
    static constexpr uint32_t kPrepareQueued = 0x100;
    static constexpr uint32_t kActiveBits = 0x13f;
    static constexpr uint32_t kRunningBits = kPrepareRunning | kWorkRunning | kFinishRunning;

    IGenericTask() = default;
    virtual ~IGenericTask() = default;

    IGenericTask(const IGenericTask&) = delete;
    IGenericTask& operator=(const IGenericTask&) = delete;

    // The class name, e.g. "galaxypathTask".
    virtual const char* GetName() const = 0;

    // Queues the prepare stage unless the task is already under way or being cancelled; without a pool
    // nothing is queued. Any thread.
    void Start();
    // Stops the task and returns once none of its stages runs any more; the task is then idle and can be
    // started again. Any thread but a worker that runs this task's own work.
    void Cancel();

    uint32_t GetState() const;

protected:
    // Main thread; true goes on to the work stage.
    virtual bool Prepare() = 0;
    // A worker thread.
    virtual void Work() = 0;
    // Main thread; true starts over at prepare, at once.
    virtual bool Finish() = 0;

private:
    enum class Stage
    {
        Work,
        Finish,
    };

    // Stages carry the generation they were queued in; Cancel starts a new one, so a stage still queued
    // from before finds itself stale and does nothing.
    void RunPrepare(uint64_t generation);
    void RunWork(uint64_t generation);
    void RunFinish(uint64_t generation);
    // Clears the queued bit and sets the running bit; false when the stage must not run.
    bool EnterStage(uint64_t generation, uint32_t queuedBits, uint32_t runningBit);
    // Clears the running bit and sets nextBits; false when a cancel stopped the task. Gives the generation
    // for the next stage.
    bool LeaveStage(uint32_t runningBit, uint32_t nextBits, uint64_t& generation);
    // A hook that throws sends the task back to idle and the exception on to the loop that ran the stage.
    template <typename Hook> auto CallHook(Hook hook)
    {
        try
        {
            return hook();
        }
        catch (...)
        {
            AbandonStage();
        }
    }
    [[noreturn]] void AbandonStage();
    void Post(Stage stage, uint64_t generation);

    mutable std::mutex lock_;
    uint32_t state_ = 0;
    uint64_t generation_ = 0;
};
