/*
 * Checks the task pool and the multi-stage tasks that run on it. Worker tasks go to one queue and
 * main-thread tasks to another, which Update drains on the calling thread. A task passes through
 * Prepare on the main thread, Work on a worker and Finish on the main thread again, and a state of
 * 0 means idle. With a pool of zero threads the test thread runs both queues itself, so stages can
 * be stepped one by one; tests that need real overlap create workers and hold a hook until the
 * other side is known to wait.
 */
#include "core/task_pool.h"

#include "platform/thread_priority.h"

#include "support/log_capture.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Fails the test instead of hanging when a condition never comes true.
constexpr auto kPatience = std::chrono::seconds(20);

class PoolTest : public ::testing::Test
{
protected:
    // Must run before a test touches pool_. Zero threads gives a pool whose worker queue runs
    // inline, which makes the order of steps predictable.
    void MakePool(int threads)
    {
        pool_ = std::make_unique<GenericTaskManager>(threads);
        installed_.emplace(*pool_);
    }

    // The installed reference goes before the pool it refers to, so the active manager is not left
    // pointing at a destroyed one.
    void TearDown() override
    {
        installed_.reset();
        pool_.reset();
    }

    // Runs main-loop turns until done() holds.
    void PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done())
        {
            // A failed ASSERT leaves PumpUntil but not the calling test, which goes on with its
            // own checks after the failure is recorded.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gave up waiting";
            pool_->Update();
            std::this_thread::yield();
        }
    }

    std::unique_ptr<GenericTaskManager> pool_;
    std::optional<ScopedActiveTaskManager> installed_;
};

enum class HookStage
{
    Prepare,
    Work,
    Finish,
};

const char* StageName(HookStage stage)
{
    switch (stage)
    {
    case HookStage::Prepare:
        return "Prepare";
    case HookStage::Work:
        return "Work";
    case HookStage::Finish:
        return "Finish";
    }
    return "";
}

// A task whose hooks count their calls, note their threads, and run a test's extra step first.
class ScriptedTask : public IGenericTask
{
public:
    const char* GetName() const override { return "ScriptedTask"; }

    // Called after the hook has noted its thread and raised its count, so a hook that throws from
    // here still counts as called.
    std::function<void(HookStage)> onHook;
    bool prepareResult = true;
    int repeats = 0; // finish asks for this many repeats
    // Atomic because Work may run on a worker while the test thread polls the counts.
    std::atomic<int> prepares{0}, works{0}, finishes{0};
    // Plain values: a test reads workThread after Finish has run, when Work is long over.
    std::thread::id prepareThread, workThread, finishThread;

protected:
    bool Prepare() override
    {
        prepareThread = std::this_thread::get_id();
        ++prepares;
        if (onHook)
            onHook(HookStage::Prepare);
        return prepareResult;
    }
    void Work() override
    {
        workThread = std::this_thread::get_id();
        ++works;
        if (onHook)
            onHook(HookStage::Work);
    }
    bool Finish() override
    {
        finishThread = std::this_thread::get_id();
        ++finishes;
        if (onHook)
            onHook(HookStage::Finish);
        // Compares first and then decrements. With repeats at 1 the first Finish returns true and
        // leaves 0; the second returns false and leaves -1, so later calls return false as well.
        return repeats-- > 0;
    }
};

} // namespace

TEST(TaskPoolThreads, StartUpAsksForOneThreadPerProcessorAndAtLeastFour)
{
    // The count follows the processors but has a floor of four: 2 processors give 4 threads, 8
    // give 8.
    const std::pair<int, int> cases[] = {{1, 4}, {2, 4}, {4, 4}, {8, 8}, {16, 16}};
    for (auto [processors, threads] : cases)
        EXPECT_EQ(GenericTaskManager::ThreadCountFor(processors), threads) << processors << " processors";
}

TEST(TaskPoolThreads, ThreadsCreatedAsAskedAreInformationNotAnError)
{
    LogCapture log;
    {
        GenericTaskManager pool(2);
    }
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(log.Containing("GenericTaskManager created 2 threads out of 2 requested.").size(), 1u);
}

TEST_F(PoolTest, MainThreadTasksRunAtMostFiftyPerTurn)
{
    MakePool(0);
    int ran = 0;
    // With a limit of 50 per turn, 120 tasks take three turns: 50, 50 and the last 20.
    for (int i = 0; i < 120; ++i)
        pool_->AddMainThreadTask([&] { ++ran; });

    pool_->Update();
    EXPECT_EQ(ran, 50);
    pool_->Update();
    EXPECT_EQ(ran, 100);
    pool_->Update();
    EXPECT_EQ(ran, 120);
}

TEST_F(PoolTest, ThrowingTaskIsSkippedAndEmptyTaskEndsTheTurn)
{
    MakePool(0);
    int ran = 0;
    pool_->AddMainThreadTask([] { throw std::runtime_error("boom"); });
    pool_->AddMainThreadTask([&] { ++ran; });
    // The empty task ends the first call although its budget of 10 is not used up. It is also
    // consumed, so the second call starts with the task behind it and ran reaches 2.
    pool_->AddMainThreadTask(nullptr);
    pool_->AddMainThreadTask([&] { ++ran; });

    pool_->RunMainThreadTasks(10);
    EXPECT_EQ(ran, 1);
    pool_->RunMainThreadTasks(10);
    EXPECT_EQ(ran, 2);
}

TEST_F(PoolTest, WithoutThreadsTheTurnRunsTheWorkerQueueInline)
{
    MakePool(0);
    std::vector<std::string> order;
    // Queued first but expected last, because a turn serves the main-thread queue before the
    // worker queue.
    pool_->AddTask([&] { order.push_back("worker"); });
    pool_->AddMainThreadTask([&] { order.push_back("main"); });

    EXPECT_EQ(pool_->Update(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"main", "worker"}));
}

TEST_F(PoolTest, WorkersSurviveThrowingTasksAndRunBelowNormalPriority)
{
    MakePool(2);
    EXPECT_EQ(pool_->Update(), 2);
    std::promise<platform::ThreadPriority> priority;
    // Two throwing tasks for two workers, one of them with a type outside std::exception. If a
    // throw ended its worker, nobody might be left to fulfil the promise awaited below.
    pool_->AddTask([] { throw std::runtime_error("boom"); });
    pool_->AddTask([] { throw 7; });
    pool_->AddTask([&] { priority.set_value(platform::GetCurrentThreadPriority()); });

    EXPECT_EQ(priority.get_future().get(), platform::ThreadPriority::BelowNormal);
}

TEST_F(PoolTest, TasksPostedFromManyThreadsAllRunOnce)
{
    MakePool(4);
    constexpr int kProducers = 4;
    constexpr int kTasksEach = 2000;
    std::atomic<int> ran{0};
    // Counts down from 8000, one for each posted task. Each task raises ran before it counts down,
    // so ran is complete when the wait ends.
    std::latch allRan(kProducers * kTasksEach);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&]
            {
                for (int i = 0; i < kTasksEach; ++i)
                    GetGenericTaskManager()->AddTask(
                        [&]
                        {
                            ++ran;
                            allRan.count_down();
                        });
            });
    for (auto& producer : producers)
        producer.join();
    allRan.wait();
    EXPECT_EQ(ran.load(), kProducers * kTasksEach);
}

TEST(TaskPoolShutdown, DestroyingThePoolDiscardsQueuedTasksAndWaitsForItsWorkers)
{
    std::atomic<int> ran{0};
    bool mainRan = false;
    {
        GenericTaskManager pool(4);
        for (int i = 0; i < 5000; ++i)
            pool.AddTask([&] { ++ran; });
        // No turn is ever run, so this task can only be discarded. How many worker tasks ran
        // before the shutdown depends on timing, hence the loose upper bound.
        pool.AddMainThreadTask([&] { mainRan = true; });
    }
    // The workers are gone: nothing runs any more, and the sanitizer build sees no late access to the pool.
    const int afterShutdown = ran.load();
    std::this_thread::yield();
    EXPECT_EQ(ran.load(), afterShutdown);
    EXPECT_LE(afterShutdown, 5000);
    EXPECT_FALSE(mainRan);
}

TEST_F(PoolTest, TaskRunsPrepareAndFinishOnTheMainThreadAndWorkOnAWorker)
{
    MakePool(2);
    auto task = std::make_shared<ScriptedTask>();
    task->Start();
    PumpUntil([&] { return task->finishes == 1; });

    EXPECT_EQ(task->prepares, 1);
    EXPECT_EQ(task->works, 1);
    EXPECT_EQ(task->prepareThread, std::this_thread::get_id());
    EXPECT_EQ(task->finishThread, std::this_thread::get_id());
    EXPECT_NE(task->workThread, std::this_thread::get_id());
    EXPECT_EQ(task->GetState(), 0u);
}

TEST_F(PoolTest, TaskLivesWhileAStageIsQueued)
{
    // Without workers nothing runs before the first turn, so the task must still be alive after
    // its last outside owner is gone. The queued stage keeps it so.
    MakePool(0);
    std::weak_ptr<ScriptedTask> watch;
    {
        auto task = std::make_shared<ScriptedTask>();
        watch = task;
        task->Start();
    }
    EXPECT_FALSE(watch.expired());
    PumpUntil([&] { return watch.expired(); });
}

TEST_F(PoolTest, PrepareFalseEndsTheRunAndTheTaskCanStartAgainAtOnce)
{
    MakePool(0);
    auto task = std::make_shared<ScriptedTask>();
    task->prepareResult = false;
    task->Start();
    pool_->Update();
    EXPECT_EQ(task->GetState(), 0u);

    task->Start();
    pool_->Update();
    EXPECT_EQ(task->prepares, 2);
    EXPECT_EQ(task->works, 0);
}

TEST_F(PoolTest, FinishAskingForARepeatRunsPrepareWithinTheSameMainThreadTask)
{
    MakePool(0);
    auto task = std::make_shared<ScriptedTask>();
    // Finish asks for one repeat and then for none, so the task goes through its stages twice.
    task->repeats = 1;
    task->Start();
    pool_->RunMainThreadTasks(1); // prepare
    pool_->RunTasksInline(1);     // work
    pool_->RunMainThreadTasks(1); // finish, and prepare again at once

    EXPECT_EQ(task->finishes, 1);
    EXPECT_EQ(task->prepares, 2);
    // Work being queued already shows that the second Prepare ran inside the call that ran Finish,
    // without another main-thread task.
    EXPECT_EQ(task->GetState(), IGenericTask::kWorkQueued);
    PumpUntil([&] { return task->finishes == 2; });
    EXPECT_EQ(task->GetState(), 0u);
}

TEST_F(PoolTest, StartOnATaskUnderWayDoesNothing)
{
    MakePool(0);
    auto task = std::make_shared<ScriptedTask>();
    task->Start();
    task->Start();
    EXPECT_EQ(task->GetState(), IGenericTask::kPrepareQueued);
    pool_->RunMainThreadTasks(1);
    task->Start(); // work queued
    PumpUntil([&] { return task->GetState() == 0; });
    EXPECT_EQ(task->prepares, 1);
    EXPECT_EQ(task->finishes, 1);
}

// Cancel of an idle task, and of one with a stage still queued, leaves it idle and ready to start again; the
// stage that was queued never calls its hook.
class CancelQueuedTest : public PoolTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CancelQueuedTest, LeavesTheTaskReadyToStartAgain)
{
    MakePool(0);
    auto task = std::make_shared<ScriptedTask>();
    // The steps add up. For 2, Start queues Prepare and one main-thread task runs it, which leaves
    // Work queued; for 3, one inline task runs Work as well and leaves Finish queued.
    const int stepsBeforeCancel = GetParam(); // 0 idle, 1 prepare queued, 2 work queued, 3 finish queued
    if (stepsBeforeCancel >= 1)
        task->Start();
    if (stepsBeforeCancel >= 2)
        pool_->RunMainThreadTasks(1);
    if (stepsBeforeCancel >= 3)
        pool_->RunTasksInline(1);
    const int preparesBefore = task->prepares, worksBefore = task->works;

    task->Cancel();
    EXPECT_EQ(task->GetState(), 0u);
    // Gives an entry left in a queue the chance to run, so that a stage which escaped the cancel
    // would show in the counts.
    pool_->Update();
    EXPECT_EQ(task->prepares, preparesBefore);
    EXPECT_EQ(task->works, worksBefore);
    EXPECT_EQ(task->finishes, 0);

    task->Start();
    PumpUntil([&] { return task->finishes == 1; });
    // The new run starts from Prepare and does not resume: cancelled with Work queued, prepares
    // goes from 1 to 2.
    EXPECT_EQ(task->prepares, preparesBefore + 1);
    EXPECT_EQ(task->GetState(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryQueuedStage, CancelQueuedTest, ::testing::Values(0, 1, 2, 3));

// Cancel while a hook runs returns only after the hook has returned; the later stages never run and the task
// is idle again.
class CancelRunningTest : public PoolTest, public ::testing::WithParamInterface<HookStage>
{
};

TEST_P(CancelRunningTest, WaitsForTheRunningHookAndStopsTheRest)
{
    MakePool(2);
    const HookStage cancelIn = GetParam();
    auto task = std::make_shared<ScriptedTask>();
    std::latch entered(1);
    std::atomic<bool> hookReturned{false};
    std::atomic<bool> cancelled{false};
    task->onHook = [&](HookStage stage)
    {
        if (stage != cancelIn)
            return;
        entered.count_down();
        // Hold the stage until the cancel is known to be waiting for it.
        while (!(task->GetState() & IGenericTask::kCancelRequested))
            std::this_thread::yield();
        hookReturned = true;
    };

    // Another thread cancels while this one keeps the main loop turning.
    std::thread canceller(
        [&]
        {
            // Cancel blocks until the hook returns, and Prepare and Finish run on the main thread,
            // so the cancel has to come from another one. Waiting for entered makes sure it meets
            // a running hook.
            entered.wait();
            task->Cancel();
            EXPECT_TRUE(hookReturned.load());
            cancelled = true;
        });
    task->Start();
    PumpUntil([&] { return cancelled.load(); });
    canceller.join();
    pool_->Update();

    EXPECT_EQ(task->GetState(), 0u);
    // Stages up to the cancelled one have run. A cancel in Prepare leaves works at 0, one in Work
    // or Finish leaves it at 1, and finishes reaches 1 only for Finish.
    EXPECT_EQ(task->works, cancelIn == HookStage::Prepare ? 0 : 1);
    EXPECT_EQ(task->finishes, cancelIn == HookStage::Finish ? 1 : 0);

    // The old hook would wait for a cancel request that does not come in the second run.
    task->onHook = nullptr;
    task->Start();
    // The first run may already have counted a Finish, so a second Prepare and an idle state are
    // required too.
    PumpUntil([&] { return task->GetState() == 0 && task->finishes >= 1 && task->prepares >= 2; });
}

INSTANTIATE_TEST_SUITE_P(EveryStage, CancelRunningTest,
                         ::testing::Values(HookStage::Prepare, HookStage::Work, HookStage::Finish),
                         [](const auto& info) { return std::string(StageName(info.param)); });

TEST_F(PoolTest, CancelFromTheMainThreadWhileWorkRunsReturnsAfterTheWork)
{
    MakePool(2);
    auto task = std::make_shared<ScriptedTask>();
    std::latch entered(1);
    std::atomic<bool> workReturned{false};
    task->onHook = [&](HookStage stage)
    {
        if (stage != HookStage::Work)
            return;
        entered.count_down();
        while (!(task->GetState() & IGenericTask::kCancelRequested))
            std::this_thread::yield();
        workReturned = true;
    };
    task->Start();
    // This one turn runs Prepare and hands Work to a worker. The main thread then blocks in
    // Cancel, which therefore must not depend on further turns.
    pool_->Update();
    entered.wait();

    task->Cancel();
    EXPECT_TRUE(workReturned.load());
    pool_->Update();
    EXPECT_EQ(task->finishes, 0);
    EXPECT_EQ(task->GetState(), 0u);
}

// A hook that throws returns its task to idle: Cancel does not wait for it, and Start works again.
class ThrowingHookTest : public PoolTest, public ::testing::WithParamInterface<HookStage>
{
};

TEST_P(ThrowingHookTest, LeavesTheTaskIdle)
{
    MakePool(0);
    const HookStage throwIn = GetParam();
    auto task = std::make_shared<ScriptedTask>();
    task->onHook = [&](HookStage stage)
    {
        if (stage == throwIn)
            throw std::runtime_error("hook failed");
    };
    task->Start();
    // Three turns give at least one to each stage, so a Finish that throws is reached as well.
    for (int turn = 0; turn < 3; ++turn)
        pool_->Update();
    EXPECT_EQ(task->GetState(), 0u);

    // Nothing else is running that could end a wait, so a task left marked as busy would hang
    // here.
    task->Cancel();
    task->onHook = nullptr;
    task->Start();
    PumpUntil([&] { return task->GetState() == 0 && task->prepares == 2; });
    // The count rises before the hook throws. A throw in Finish is therefore counted in the first
    // run and again in the second, giving 2; a throw in Prepare or Work keeps the first run from
    // reaching Finish, giving 1.
    EXPECT_EQ(task->finishes, throwIn == HookStage::Finish ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, ThrowingHookTest,
                         ::testing::Values(HookStage::Prepare, HookStage::Work, HookStage::Finish),
                         [](const auto& info) { return std::string(StageName(info.param)); });
