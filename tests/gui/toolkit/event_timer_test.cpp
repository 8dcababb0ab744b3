#include "gui/toolkit/event_timer.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

struct RecordingReceiver : ITimerEventReceiver
{
    void OnTimerEvent(int32_t timerId) override
    {
        calls.push_back(timerId);
        if (onEvent)
            onEvent(timerId);
    }
    std::vector<int32_t> calls;
    std::function<void(int32_t)> onEvent;
};

struct EventTimerTest : testing::Test
{
    uint64_t clock = 1000;
    EventTimer timer{[this] { return clock; }};
    RecordingReceiver receiver;
};

} // namespace

TEST_F(EventTimerTest, AnEntryIsCalledWhenItsPeriodHasPassedAndThenOnePeriodLater)
{
    timer.Set(7, 100, &receiver);
    ASSERT_NE(timer.Find(7), nullptr);
    EXPECT_EQ(timer.Find(7)->due, 1100u);

    clock = 1099;
    timer.Tick();
    EXPECT_TRUE(receiver.calls.empty());

    clock = 1100;
    timer.Tick();
    EXPECT_EQ(receiver.calls, std::vector<int32_t>{7});
    EXPECT_EQ(timer.Find(7)->due, 1200u);

    // A late frame calls once, not once per missed period, and counts the period from now.
    clock = 1550;
    timer.Tick();
    EXPECT_EQ(receiver.calls, (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(timer.Find(7)->due, 1650u);
}

TEST_F(EventTimerTest, OwnersOverwriteAndRemoveTheirEntriesById)
{
    RecordingReceiver other;
    timer.Set(1, 100, &receiver);
    timer.Set(2, 100, &receiver);
    timer.Set(3, 100, &other);
    clock = 1050;
    timer.Set(1, 500, &other); // same id: the entry is replaced and due from now
    EXPECT_EQ(timer.Size(), 3u);
    EXPECT_EQ(timer.Find(1)->receiver, &other);
    EXPECT_EQ(timer.Find(1)->due, 1550u);

    timer.Remove(2);
    timer.Remove(99);
    EXPECT_EQ(timer.Find(2), nullptr);
    timer.RemoveReceiver(&other);
    EXPECT_EQ(timer.Size(), 0u);
}

TEST_F(EventTimerTest, ReceiversMayChangeTheListWhileTheyAreCalled)
{
    RecordingReceiver removed;
    timer.Set(1, 10, &receiver);
    timer.Set(2, 10, &removed);
    receiver.onEvent = [&](int32_t)
    {
        timer.Remove(2);            // due in this tick, but gone before its turn
        timer.Remove(1);            // itself
        timer.Set(3, 0, &receiver); // new with a period of 0: due now, visited in this same tick
        timer.Set(4, 50, &receiver); // new with a period: visited, not yet due
        receiver.onEvent = nullptr;
    };
    clock = 1010;
    EXPECT_EQ(timer.Tick(), 2u);
    EXPECT_EQ(receiver.calls, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(removed.calls.empty());

    clock = 1060;
    timer.Tick();
    EXPECT_EQ(receiver.calls, (std::vector<int32_t>{1, 3, 3, 4}));
}

TEST(EventTimerClock, TheClockSourceIsStartedAtNormalSpeed)
{
    NullDevice device;
    irr::ITimer* source = device.device->getTimer();
    source->setSpeed(2.0f);
    source->stop();
    ASSERT_TRUE(source->isStopped());
    EventTimer timer([] { return uint64_t{0}; }, source);
    EXPECT_FALSE(source->isStopped());
    EXPECT_FLOAT_EQ(source->getSpeed(), 1.0f);
}
