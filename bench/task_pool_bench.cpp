// Small background tasks (1 to 10 microseconds of work) through the task pool against a plain queue guarded
// by a mutex and a condition variable, with the same number of threads, in the same run. On a busy machine
// compare them interleaved: --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
// "sleeps/1k" counts the process's voluntary context switches (a thread blocking on a lock, a condition
// variable or the batch's latch) per 1,000 tasks: each one costs a wake-up.
#include "core/task_pool.h"
#include "platform/thread_priority.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{

constexpr int kThreads = 4;
constexpr int kTasksPerBatch = 1000;

void BusyWork(std::chrono::microseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

// The baseline: workers block on the condition variable until a task or the end arrives. They run at the
// pool's priority, so that only the queues differ.
class PlainQueue
{
public:
    explicit PlainQueue(int threads)
    {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { Run(); });
    }

    ~PlainQueue()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& worker : workers_)
            worker.join();
    }

    void Add(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void Run()
    {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

long VoluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

template <typename Post> void RunBatches(benchmark::State& state, Post post)
{
    const std::chrono::microseconds work(state.range(0));
    const long sleepsBefore = VoluntarySwitches();
    for (auto _ : state)
    {
        std::latch done(kTasksPerBatch);
        for (int i = 0; i < kTasksPerBatch; ++i)
            post(
                [&]
                {
                    BusyWork(work);
                    done.count_down();
                });
        done.wait();
    }
    state.SetItemsProcessed(state.iterations() * kTasksPerBatch);
    state.counters["sleeps/1k"] =
        static_cast<double>(VoluntarySwitches() - sleepsBefore) / static_cast<double>(state.iterations());
}

void BM_TaskPool(benchmark::State& state)
{
    GenericTaskManager pool(kThreads);
    RunBatches(state, [&](std::function<void()> task) { pool.AddTask(std::move(task)); });
}

void BM_PlainQueue(benchmark::State& state)
{
    PlainQueue queue(kThreads);
    RunBatches(state, [&](std::function<void()> task) { queue.Add(std::move(task)); });
}

} // namespace

BENCHMARK(BM_TaskPool)->Arg(1)->Arg(5)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQueue)->Arg(1)->Arg(5)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);
