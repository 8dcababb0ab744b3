#include "core/task_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace
{

// Long enough that a wake-up the queue loses shows as a hang the test reports, not as a slow pass.
constexpr auto kNeverOnItsOwn = std::chrono::hours(1);
constexpr auto kQueuePatience = std::chrono::seconds(20);

// Waits on the queue from another thread (polling first or not), and gives the waiter time to poll
// and then sleep before wake() runs; true when the waiter returned within the patience.
bool WaiterReturnsAfter(TaskQueue& queue, std::chrono::microseconds pollFirst, const std::function<void()>& wake)
{
    std::promise<void> started;
    auto waiter = std::async(std::launch::async,
                             [&]
                             {
                                 started.set_value();
                                 queue.WaitForPush(std::chrono::duration_cast<std::chrono::milliseconds>(kNeverOnItsOwn),
                                                   pollFirst);
                             });
    started.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wake();
    const bool returned = waiter.wait_for(kQueuePatience) == std::future_status::ready;
    if (!returned)
    {
        // Let a waiter that missed its wake-up go, so that the failure does not hang the run.
        queue.Push([] {});
        queue.WakeAll();
    }
    return returned;
}

} // namespace

TEST(TaskQueue, PopsInPushOrderAndTellsWhenEmpty)
{
    TaskQueue queue;
    EXPECT_TRUE(queue.Empty());
    int last = 0;
    for (int i = 1; i <= 3; ++i)
        queue.Push([&last, i] { last = i; });
    EXPECT_FALSE(queue.Empty());
    TaskQueue::Task task;
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(queue.TryPop(task));
        task();
        EXPECT_EQ(last, i);
    }
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.TryPop(task));

    queue.Push([] {});
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.TryPop(task));
}

TEST(TaskQueue, PushAndWakeAllReachAWaiterWhetherItPollsOrSleeps)
{
    for (const std::chrono::microseconds pollFirst : {std::chrono::microseconds(0), std::chrono::microseconds(20),
                                                      std::chrono::duration_cast<std::chrono::microseconds>(
                                                          std::chrono::seconds(1))})
    {
        TaskQueue pushed;
        EXPECT_TRUE(WaiterReturnsAfter(pushed, pollFirst, [&] { pushed.Push([] {}); })) << pollFirst.count();
        TaskQueue woken;
        EXPECT_TRUE(WaiterReturnsAfter(woken, pollFirst, [&] { woken.WakeAll(); })) << pollFirst.count();
    }
}
