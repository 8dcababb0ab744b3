/*
 * Tests a deadlock detector with fake clocks inside the process, and once with the real game clock
 * in a forked child. The in-process tests hand the detector two plain functions, one read as the
 * clock and one called on a deadlock, and both reach the running test's record through a global
 * pointer. Hooks and test share that record under its mutex, and the test sleeps on the condition
 * variable until the count or flag it wants appears. The detector reads no clock until it has been
 * told that the loop's first frame started.
 */
#include "diagnostics/deadlock_detector.h"

#include "diagnostics/crash_dump.h"
#include "core/crash_handling.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace
{

using namespace std::chrono_literals;

constexpr int kStalledLooks = 5;

// What the in-process detectors see and do, shared with their plain-function hooks.
struct Observed
{
    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0;
    bool deadlock = false;
};
// The hooks are plain function pointers and carry no context, so they find the fixture's record
// here. It is null between tests, so a detector has to be gone before TearDown; the tests keep
// theirs local to the body.
Observed* g_observed = nullptr;

int64_t MovingClock()
{
    std::lock_guard lock(g_observed->mutex);
    ++g_observed->reads;
    g_observed->changed.notify_all();
    return g_observed->reads;
}

// Gives the same value at each look, so only the read count grows. It does not notify, because the
// test that uses it waits for the deadlock flag and not for reads.
int64_t StalledClock()
{
    std::lock_guard lock(g_observed->mutex);
    ++g_observed->reads;
    return 42;
}

void NoteDeadlock()
{
    std::lock_guard lock(g_observed->mutex);
    g_observed->deadlock = true;
    g_observed->changed.notify_all();
}

class DeadlockDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override { g_observed = &observed; }
    void TearDown() override { g_observed = nullptr; }

    DeadlockDetectorOptions Options(int64_t (*clock)())
    {
        DeadlockDetectorOptions options;
        options.period = 1ms;
        options.stalledLooks = kStalledLooks;
        options.readClock = clock;
        options.onDeadlock = NoteDeadlock;
        return options;
    }

    Observed observed;
};

TEST_F(DeadlockDetectorTest, AMovingClockIsLeftAlone)
{
    DeadlockDetector detector(Options(MovingClock));
    detector.NoteLoopFrameStarted();
    std::unique_lock lock(observed.mutex);
    // Fifty reads, ten times the five still looks that count as a stall. The lock is declared
    // after the detector and so is released before the detector is destroyed, which lets a hook
    // waiting for the mutex finish.
    observed.changed.wait(lock, [this] { return observed.reads >= 10 * kStalledLooks; });
    EXPECT_FALSE(observed.deadlock);
}

TEST_F(DeadlockDetectorTest, AStillClockCountsOnlyFromTheFirstLoopFrame)
{
    DeadlockDetector detector(Options(StalledClock));
    // A slow set-up: many periods pass before the loop's first frame, and the clock is not even read. A look
    // not taken leaves no trace to wait for, so the test lets twenty periods pass.
    std::this_thread::sleep_for(20 * 1ms);
    {
        std::lock_guard lock(observed.mutex);
        EXPECT_EQ(observed.reads, 0);
        EXPECT_FALSE(observed.deadlock);
    }
    detector.NoteLoopFrameStarted();
    std::unique_lock lock(observed.mutex);
    observed.changed.wait(lock, [this] { return observed.deadlock; });
    // The first look only gives the value to compare with, and five more find it unchanged: 1 + 5
    // = 6 reads.
    EXPECT_EQ(observed.reads, kStalledLooks + 1) << "the first look, then the still ones";
}

TEST(DeadlockDetectorDeathTest, AStalledGameClockWritesTheDumpWithTheLoopsBacktraceAndExits)
{
    // Forked, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    // The child's main thread never leaves its pause loop, so the exit with code 1 has to come
    // from the detector.
    EXPECT_EXIT(
        {
            PrepareCrashDumps("quorvane", folder.File(""), "");
            InstallCrashHandling(CrashFilter, AbortHandler);
            DeadlockDetectorOptions options;
            options.period = 1ms;
            options.stalledLooks = kStalledLooks;
            StartDeadlockDetector(options);
            // The main loop's first frame, then it hangs; nothing advances GameClock.
            NoteLoopFrameStarted();
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(1), "Quorvane has crashed and cannot recover\\..*\n.*quorvane\\.dmp\n");
    const std::string dump = ReadFile(folder.File("quorvane.dmp"));
    // Searching backwards from position 0 can match only at the start, so this tests the dump's
    // opening lines.
    EXPECT_EQ(dump.rfind("Quorvane crash dump\nCause: deadlock: the game clock stood still\nBacktrace:\n", 0),
              0u)
        << dump;
    const std::size_t loopTrace = dump.find("Backtrace of the main loop's thread:\n");
    ASSERT_NE(loopTrace, std::string::npos) << dump;
    EXPECT_EQ(dump.find("did not answer"), std::string::npos) << dump;
    // The search starts at the loop's heading, so a match in the earlier backtrace does not count.
    EXPECT_NE(dump.find("pause", loopTrace), std::string::npos) << "the stuck thread's own frames\n" << dump;
}

} // namespace
