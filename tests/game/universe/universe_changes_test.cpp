#include "game/universe/universe_changes.h"

#include "universe_fixture.h"

#include "support/scoped_task_manager.h"
#include "support/thread_state.h"
#include "support/wait_until.h"
#include "support/worker_reading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace
{

// Appends a letter to galaxy 1's name: the order of application shows in the name.
void PostLetter(char letter)
{
    PostUniverseChange(
        [letter](GalaxyMap& held)
        {
            held[1].name += letter;
            return true;
        });
}

bool WaitUntilApplied()
{
    return WaitUntil([] { return PendingUniverseChanges() == 0; });
}

class UniverseChangesTest : public UniverseTest
{
protected:
    UniverseChangesTest()
    {
        AddGalaxy(1).name.clear();
        refreshes = 0;
        GetUniverseHooks().refreshGalaxyMaps = [] { ++refreshes; };
    }
    static inline std::atomic<int> refreshes{0};
};

TEST_F(UniverseChangesTest, AFreeLockAppliesAtOnceAndRefreshesTheMaps)
{
    GenericTaskManager pool(2);
    ScopedActiveTaskManager active(pool);
    GalaxyRecord::BaseRecord base{30, "Outpost", 1, 0, 0};
    RecordGalaxyBase(base, 1);
    RecordGalaxyBase(base, 99);
    RecordWormholeLink(40, false, 4, 1);
    RecordWormholeLink(41, false, 4, 1);
    RecordWormholeLink(42, true, 4, 1);
    RecordWormholeLink(43, true, 5, 1);
    // The same wormhole back in view is no further link.
    RecordWormholeLink(43, true, 5, 1);
    EXPECT_EQ(PendingUniverseChanges(), 0u);
    EXPECT_EQ(galaxies[1].bases.at(30).name, "Outpost");
    EXPECT_EQ(galaxies[1].links, std::set<int32_t>{4});
    EXPECT_EQ(galaxies[1].hiddenLinkCount, 2);
    // Only the galaxy messages create records.
    EXPECT_EQ(galaxies.count(99), 0u);
    ForgetGalaxyBase(30, 1);
    EXPECT_TRUE(galaxies[1].bases.empty());
    // Every change of galaxy 1 redraws the maps; the unknown galaxy changed nothing.
    EXPECT_EQ(refreshes.load(), 7);
}

// While a worker reads, the main thread never waits: the changes go to the pool and are applied, in the
// order they arrived, once the reader lets go; a change posted meanwhile waits behind the earlier ones.
TEST_F(UniverseChangesTest, ABusyLockDefersTheChangesInArrivalOrder)
{
    GenericTaskManager pool(2);
    ScopedActiveTaskManager active(pool);
    {
        WorkerReading reader;
        for (char letter : std::string("abc"))
            PostLetter(letter);
        EXPECT_EQ(PendingUniverseChanges(), 3u);
        ForgetGalaxyBase(30, 1);
        reader.Release();
        ASSERT_TRUE(WaitUntilApplied());
        PostLetter('d');
    }
    ASSERT_TRUE(WaitUntilApplied());
    ReadLockedGalaxies held;
    EXPECT_EQ(held.get().at(1).name, "abcd");
    // Refreshes run on the main thread's queue.
    pool.RunMainThreadTasks(100);
    EXPECT_GE(refreshes.load(), 1);
}

// A pool without threads retries in the main loop's turns; the thousandth busy retry waits for the lock.
TEST_F(UniverseChangesTest, AfterAThousandBusyTriesTheChangeWaitsForTheLock)
{
    GenericTaskManager pool(0);
    ScopedActiveTaskManager active(pool);
    std::atomic<bool> waiting{false};
    std::thread releaser;
    {
        auto reader = std::make_unique<WorkerReading>();
        PostLetter('a');
        for (int turn = 1; turn < kUniverseChangeTries; ++turn)
            pool.Update();
        EXPECT_EQ(PendingUniverseChanges(), 1u);
        // Released once the main thread waits for the lock.
        const pid_t mainThread = CurrentThreadId();
        releaser = std::thread(
            [&]
            {
                WaitUntil([&] { return waiting.load(); });
                WaitUntilThreadSleeps(mainThread);
                reader->Release();
            });
        waiting = true;
        pool.Update();
        EXPECT_EQ(PendingUniverseChanges(), 0u);
        releaser.join();
    }
    EXPECT_EQ(galaxies[1].name, "a");
}

TEST_F(UniverseChangesTest, WithoutAPoolTheChangeWaitsForTheReader)
{
    std::atomic<bool> released{false};
    {
        WorkerReading reader;
        // Released once the main thread waits for the reader.
        const pid_t mainThread = CurrentThreadId();
        std::thread releaser(
            [&]
            {
                WaitUntilThreadSleeps(mainThread);
                released = true;
                reader.Release();
            });
        PostLetter('a');
        EXPECT_TRUE(released.load());
        releaser.join();
    }
    EXPECT_EQ(galaxies[1].name, "a");
}

} // namespace
