/*
 * Checks the shared universe state: look-ups by id and name, the region and layer tables, the
 * write accessor, the avoided names and the locking. The tests fill the global maps directly and
 * then call the functions that read or change them. The fixture clears that state before and after
 * each test, so a test may assume no galaxies, no pending names and no hooks. The last test adds a
 * second thread, and there the order in which the two threads take and release the lock is what is
 * being tested.
 */
#include "game/universe/universe_info.h"

#include "universe_fixture.h"

#include "support/log_capture.h"
#include "support/thread_state.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using testing::ElementsAre;

using UniverseInfoTest = UniverseTest;

// Base 30 is put into galaxies 7 and 3, so the answer "Earlier" shows that the search reaches id 3
// before id 7, although 7 was added first.
TEST_F(UniverseInfoTest, LookUpsCopyRecordsAndAnswerNotFoundRecordsOnEveryMiss)
{
    GalaxyRecord& home = AddGalaxy(7);
    home.bases[30] = {30, "Outpost", 1, 0, 0};
    AddGalaxy(3).bases[30] = {30, "Earlier", 0, 0, 0};

    EXPECT_EQ(GetGalaxy(7).name, "G7");
    // Writes to the returned temporary; the stored name stays "G7" because the look-up hands out a
    // copy.
    GetGalaxy(7).name = "changed";
    EXPECT_EQ(galaxies[7].name, "G7");
    // Galaxies are searched in ascending id order.
    EXPECT_EQ(GetBase(30).name, "Earlier");
    // Asks repeatedly, so a miss that inserted an empty record under 99 or altered the not-found
    // record would show in a later answer.
    for (int miss = 0; miss < 2; ++miss)
    {
        EXPECT_EQ(GetGalaxy(99).id, 0);
        EXPECT_EQ(GetGalaxy(99).name, "GALAXY NOT FOUND");
        EXPECT_EQ(GetGalaxy(99).qualityTier, 8);
        EXPECT_EQ(GetBase(99).id, 0);
        EXPECT_EQ(GetBase(99).name, "BASE NOT FOUND");
    }
}

// Galaxies 9 and 4 have the same name apart from case, so id 4 must win. "sol" is just the start
// of that name and finds nothing: the whole name has to match.
TEST_F(UniverseInfoTest, FindGalaxyByNameIgnoresCaseAndTheLowerIdWins)
{
    AddGalaxy(9).name = "Sol Prime";
    AddGalaxy(4).name = "SOL PRIME";
    AddGalaxy(2).name = "Vega";
    ASSERT_TRUE(FindGalaxyByName("sol prime").has_value());
    EXPECT_EQ(FindGalaxyByName("sol prime")->id, 4);
    EXPECT_FALSE(FindGalaxyByName("sol").has_value());
    // FindGalaxyByNameIn searches a map the caller passes in, here one already held through the
    // read accessor.
    ReadLockedGalaxies held;
    EXPECT_EQ(FindGalaxyByNameIn(held.get(), "vEGA")->id, 2);
}

TEST_F(UniverseInfoTest, RegionTableAndMapLayers)
{
    galaxyListComplete = true;
    // The fixture does not clear regions or mapLayers, so the test builds them itself. The call
    // also sets galaxyListComplete back to false, which is why it is set to true first.
    InitRegionNames();
    EXPECT_FALSE(galaxyListComplete);
    EXPECT_EQ(regions.size(), 28u);
    ASSERT_EQ(mapLayers.size(), 6u);
    std::vector<std::wstring> layerNames;
    for (size_t layer = 0; layer < mapLayers.size(); ++layer)
        layerNames.push_back(GetMapLayer(layer)->name);
    EXPECT_THAT(layerNames, ElementsAre(L"Subspace Dimension", L"Nexus", L"Earthforce Space", L"Wild Space",
                                        L"Perilous Space", L"Kalthi Depths"));
    EXPECT_EQ(FindRegion(1), nullptr);
    ASSERT_NE(FindRegion(42), nullptr);
    EXPECT_EQ(FindRegion(42)->name, L"TBD");
    EXPECT_EQ(FindRegion(19)->name, L"Halcyon, Equality, Fraternity");
    // Building twice keeps one table.
    InitRegionNames();
    EXPECT_EQ(regions.size(), 28u);
    // In this style the death test's child process runs the test binary again instead of
    // continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Six layers have the indices 0 to 5, so 6 is the first one out of range; the message gives
    // the index and the size. The parentheses are escaped because the text is a regular
    // expression.
    EXPECT_DEATH(GetMapLayer(6),
                 "layerIndex < mapLayers.size\\(\\) \\(6 vs. 6\\) Map layer index out of bounds.");
}

TEST_F(UniverseInfoTest, LockedObjectLogsItsMisuseAndLeavesTheLockFree)
{
    LogCapture log;
    {
        LockedObject holder;
        EXPECT_TRUE(holder.try_lock());
        // A second attempt on a holder that already has the lock fails and logs, but does not give
        // the lock up: locked() is still true afterwards.
        EXPECT_FALSE(holder.try_lock());
        EXPECT_TRUE(holder.locked());
        holder.unlock();
        holder.unlock();
        holder.get();
    }
    // One entry for each misuse, in call order: the second try_lock, the second unlock, then get()
    // without the lock. The first try_lock and the first unlock log nothing.
    EXPECT_THAT(log.Errors(), ElementsAre("ATTEMPTED TO LOCK AN ALREADY LOCKED OBJECT",
                                          "ATTEMPTED TO UNLOCK AN ALREADY UNLOCKED OBJECT",
                                          "ACCESSING AN UNLOCKED OBJECT"));
    // Taking the lock directly shows that neither the extra unlock nor the holder's destructor
    // left it held.
    EXPECT_TRUE(universeLock.try_lock());
    universeLock.unlock();

    // Any reader makes the write accessor's one attempt fail.
    ReadLockedGalaxies reader;
    LockedObject writer;
    EXPECT_FALSE(writer.try_lock());
    EXPECT_FALSE(writer.locked());

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LockedObject(nullptr, &galaxies).try_lock(), "NULL LOCK IN LockedObject code320");
}

TEST_F(UniverseInfoTest, ApplyPendingAvoidNamesAvoidsKnownGalaxiesOnceAndNeverTogglesBack)
{
    // Being static, the list can be used by the lambda without a capture. It outlives the test
    // body, so it is cleared in case the test is repeated in one process.
    static std::vector<std::pair<int32_t, bool>> calls;
    calls.clear();
    GetUniverseHooks().avoidGalaxy = [](int32_t id, bool byTeam)
    {
        calls.emplace_back(id, byTeam);
        // Marking the galaxy here lets the final set show both 5, added through the hook, and 6,
        // avoided beforehand.
        AvoidedGalaxies.insert(id);
    };
    AddGalaxy(5).name = "Rigel";
    AddGalaxy(6).name = "Deneb";
    pendingAvoidNames = {"rigel", "Deneb", "Nowhere"};
    // Already avoided before this login: applying the names again must not take it back off.
    AvoidedGalaxies.insert(6);
    ApplyPendingAvoidNames();
    // "rigel" matches Rigel despite the case and calls the hook for 5. Deneb is already avoided,
    // so 6 gets no call, yet its name still leaves the pending set.
    EXPECT_THAT(calls, ElementsAre(std::pair<int32_t, bool>{5, false}));
    // A galaxy the list has not brought yet may still come.
    EXPECT_EQ(pendingAvoidNames, std::set<std::string>{"Nowhere"});
    EXPECT_EQ(AvoidedGalaxies, (std::set<int32_t>{5, 6}));
}

TEST_F(UniverseInfoTest, ResetEmptiesTheGalaxiesAndMakesEveryAvoidedNamePendingAgain)
{
    AddGalaxy(1);
    avoidNames = {"Rigel"};
    galaxyListComplete = true;
    ResetUniverseInformation();
    EXPECT_TRUE(galaxies.empty());
    EXPECT_FALSE(galaxyListComplete);
    // The pending set starts empty, so equality means the reset filled it from avoidNames.
    EXPECT_EQ(pendingAvoidNames, avoidNames);
}

// AddGalaxy marks its records complete; clearing the mark on galaxy 2 makes it the one to go.
TEST_F(UniverseInfoTest, EndOfListDropsOnlyIncompleteRecords)
{
    AddGalaxy(1);
    AddGalaxy(2).complete = 0;
    EraseIncompleteGalaxies(galaxies);
    EXPECT_EQ(galaxies.size(), 1u);
    EXPECT_EQ(galaxies.count(1), 1u);
}

// A thread that holds the lock shared takes it shared again through the look-ups (as the autopilot's route
// planning does) while a writer waits for it: the inner holds take nothing, so nothing deadlocks.
TEST_F(UniverseInfoTest, NestedReadHoldsDoNotWaitBehindAWaitingWriter)
{
    AddGalaxy(1, {2});
    AddGalaxy(2, {1});
    std::atomic<bool> writerDone{false};
    std::atomic<pid_t> writerThread{0};
    // Declared outside the block so that it can be joined after the outer hold ends; joining
    // inside would wait for a writer that is itself waiting for that hold.
    std::thread writer;
    {
        ReadLockedGalaxies outer;
        writer = std::thread(
            [&]
            {
                // Published before the lock is requested, so the main thread knows which thread to
                // watch.
                writerThread = CurrentThreadId();
                WriteLockedGalaxies held;
                held.get()[3].id = 3;
                writerDone = true;
            });
        // The writer queues up behind the outer hold: it sleeps.
        EXPECT_TRUE(WaitUntil([&] { return writerThread.load() != 0; }));
        // Without this wait the look-ups could run before the writer has queued, and the test
        // would pass without trying the nested case.
        EXPECT_TRUE(WaitUntilThreadSleeps(writerThread.load()));
        EXPECT_EQ(GetGalaxy(2).id, 2);
        EXPECT_EQ(FindGalaxyByName("g1")->id, 1);
        // The inner look-ups must not release the outer hold when they return, or the writer could
        // have finished by now.
        EXPECT_FALSE(writerDone.load());
    }
    writer.join();
    EXPECT_TRUE(writerDone.load());
    EXPECT_EQ(GetGalaxy(3).id, 3);
}

} // namespace
