/*
 * Drives the profiler through start and stop marks on a hand-moved clock and checks the timer
 * figures, the dump text, the prompt and the crash report. Two times run side by side: the fake
 * steady clock gives the length of a run, while GameClock gives its age and the gaps between
 * spikes. The profiler's state is global, so the fixture resets it before and after each test.
 * Dumps are read back through a log sink that the fixture registers.
 */
#include "core/profiler.h"

#include "core/process_values.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

namespace
{

// Fake steady time in nanoseconds. It moves only when a test adds to it, so durations come out
// exact.
int64_t g_nowNs = 0;

int64_t FakeClock()
{
    return g_nowNs;
}

constexpr int64_t kNsPerMs = 1000000;

// Collects what the profiler writes to the log.
class CapturedLog : public google::LogSink
{
public:
    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override
    {
        // glog can call a sink from whichever thread is logging, so the list is guarded.
        std::lock_guard lock(mutex_);
        // The message comes as a pointer and a length, so the length must be used and no
        // terminator assumed.
        messages_.push_back({severity, std::string(message, length)});
    }

    // Returns a copy made under the lock, so a caller can go through it while more messages
    // arrive.
    std::vector<std::pair<google::LogSeverity, std::string>> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<google::LogSeverity, std::string>> messages_;
};

// Keeps the arguments of the latest OpenEntry and counts the calls, so a test can also see that
// none was made.
class RecordingPrompt : public profiler::TextPrompt
{
public:
    void OpenEntry(const std::string& caption, const std::string& text, int lines, int width) override
    {
        this->caption = caption;
        this->text = text;
        this->lines = lines;
        this->width = width;
        ++opened;
    }
    std::string caption, text;
    int lines = 0, width = 0, opened = 0;
};

// Points to a prompt on a test's stack. The lookup lambda captures nothing and reads it from here,
// and TearDown clears it because that prompt is gone by then.
RecordingPrompt* g_prompt = nullptr;

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nowNs = 1000 * kNsPerMs;
        GameClock = 1000;
        LogicFrameCounter = 0;
        RenderFrameCounter = 0;
        CurrentGalaxyName = "Sol";
        profiler::SetSteadyClock(FakeClock);
        profiler::SetEnabled(true);
        profiler::SetPaused(false);
        profiler::ResetAll();
        // Registered last, so nothing logged during the set-up enters the message counts.
        google::AddLogSink(&log_);
    }

    void TearDown() override
    {
        // glog holds only a pointer to the sink, so it must be removed before the fixture and its
        // log_ are destroyed.
        google::RemoveLogSink(&log_);
        profiler::SetTextPromptLookup(nullptr);
        g_prompt = nullptr;
        profiler::ResetAll();
        profiler::SetEnabled(false);
        profiler::SetPaused(true);
        profiler::SetSteadyClock(nullptr);
        GameClock = 0;
        CurrentGalaxyName.clear();
    }

    // A start-stop pair that takes ms of steady time.
    static void Run(const std::string& label, double ms)
    {
        // Only the steady clock moves between the marks; 4.5 ms adds 4500000 ns. GameClock stays
        // put, so a test that needs runs of different ages moves it itself.
        profiler::Mark(label, true);
        g_nowNs += static_cast<int64_t>(ms * kNsPerMs);
        profiler::Mark(label, false);
    }

    static void RunMany(const std::string& label, int count, double ms)
    {
        for (int i = 0; i < count; ++i)
            Run(label, ms);
    }

    std::string LastLogMessage()
    {
        const auto messages = log_.Messages();
        return messages.empty() ? std::string() : messages.back().second;
    }

    CapturedLog log_;
};

} // namespace

TEST_F(ProfilerTest, MarkDoesNothingWhileDisabledOrPaused)
{
    // Each switch must be enough alone: this run is disabled but not paused, the next paused but
    // enabled. At 50 ms both would be long enough to appear in a dump.
    profiler::SetEnabled(false);
    Run("Disabled", 50);
    profiler::SetEnabled(true);
    profiler::SetPaused(true);
    Run("Paused", 50);
    profiler::SetPaused(false);

    profiler::Dump(false);
    const std::string dump = LastLogMessage();
    EXPECT_EQ(dump.find("Disabled"), std::string::npos);
    EXPECT_EQ(dump.find("Paused"), std::string::npos);
}

TEST_F(ProfilerTest, StopUpdatesLastAverageAndLongest)
{
    Run("Step", 10);
    Run("Step", 30);
    Run("Step", 20);

    const profiler::Timer& timer = profiler::GetTimer("Step");
    EXPECT_EQ(timer.starts, 3);
    EXPECT_DOUBLE_EQ(timer.last, 20);
    EXPECT_DOUBLE_EQ(timer.average, 20);
    EXPECT_DOUBLE_EQ(timer.longest, 30);
    // The stop time is taken from GameClock, still 1000, and not from the steady clock.
    EXPECT_EQ(timer.lastStopClock, 1000);
}

TEST_F(ProfilerTest, StopWithoutStartMeasuresNothingAndARepeatedStopMeasuresFromTheSameStart)
{
    profiler::Mark("NeverStarted", false);
    EXPECT_EQ(profiler::GetTimer("NeverStarted").average, 0);

    profiler::Mark("Twice", true);
    g_nowNs += 4 * kNsPerMs;
    profiler::Mark("Twice", false);
    g_nowNs += 4 * kNsPerMs;
    // The start mark stays in place after the first stop, so the second measures 4 + 4 = 8 ms.
    profiler::Mark("Twice", false);
    EXPECT_DOUBLE_EQ(profiler::GetTimer("Twice").last, 8);
}

TEST_F(ProfilerTest, SpikesCountOnlyAfterFiveHundredStarts)
{
    // Both cases end with a 2 ms run against an average of 1 ms. It counts as a spike on start 601
    // but not on start 400.
    const std::pair<int, int> cases[] = {{600, 1}, {399, 0}};
    for (auto [steadyRuns, spikes] : cases)
    {
        const std::string label = "Spiky" + std::to_string(steadyRuns);
        RunMany(label, steadyRuns, 1);
        Run(label, 2);
        const profiler::Timer& timer = profiler::GetTimer(label);
        EXPECT_EQ(timer.spikes, spikes) << steadyRuns << " runs before";
        EXPECT_DOUBLE_EQ(timer.spikeAverage, spikes ? 2 : 0);
    }
}

TEST_F(ProfilerTest, SpikeIntervalIsTheMeanGameTimeBetweenSpikes)
{
    RunMany("Spiky", 600, 1);
    Run("Spiky", 2);
    EXPECT_EQ(profiler::GetTimer("Spiky").spikeInterval, 0);

    GameClock += 10000;
    Run("Spiky", 2);
    const profiler::Timer& timer = profiler::GetTimer("Spiky");
    EXPECT_EQ(timer.spikes, 2);
    // The 10000 between the two spikes is divided by the spike count, 2, because the first spike
    // adds an interval of 0.
    EXPECT_DOUBLE_EQ(timer.spikeInterval, 5000);
}

TEST_F(ProfilerTest, LongestFallsBackToTheAverageAfterTwoMinutes)
{
    Run("Step", 50);
    RunMany("Step", 3, 10); // average 20
    GameClock += 120000;
    Run("Step", 10);
    // Exactly 120000 after the longest run was set, it still holds. This run brings the average to
    // (50 + 30 + 10) / 5 = 18, which is what the longest falls back to one tick later, although
    // that run itself takes only 10.
    EXPECT_DOUBLE_EQ(profiler::GetTimer("Step").longest, 50);

    GameClock += 1;
    Run("Step", 10);
    EXPECT_DOUBLE_EQ(profiler::GetTimer("Step").longest, 18); // the average before this stop
}

TEST_F(ProfilerTest, FrameSharesFoldEachFinishedFrame)
{
    // Frame 1 of each kind: 20 ms, 5 of them in "Step".
    profiler::Mark(profiler::kLogicFrameLabel, true);
    profiler::Mark(profiler::kRenderFrameLabel, true);
    Run("Step", 5);
    g_nowNs += 15 * kNsPerMs;
    profiler::Mark(profiler::kLogicFrameLabel, false);
    profiler::Mark(profiler::kRenderFrameLabel, false);

    // A changed counter marks a new frame. The second frame is left open, so only the first is
    // finished: 5 of its 20 ms give the 25 percent, and the new 5 ms wait in accumulated.
    ++LogicFrameCounter;
    ++RenderFrameCounter;
    profiler::Mark(profiler::kLogicFrameLabel, true);
    profiler::Mark(profiler::kRenderFrameLabel, true);
    Run("Step", 5);

    const profiler::Timer& timer = profiler::GetTimer("Step");
    for (const profiler::FrameShare* frame : {&timer.logic, &timer.render})
    {
        EXPECT_DOUBLE_EQ(frame->share, 25);
        EXPECT_DOUBLE_EQ(frame->frameAverage, 5);
        EXPECT_EQ(frame->frames, 1);
        EXPECT_DOUBLE_EQ(frame->accumulated, 5); // the current frame's share so far
        EXPECT_EQ(frame->calls, 1);
    }
}

TEST_F(ProfilerTest, DumpListsSignificantTimersByHowRecentlyTheyStopped)
{
    // The ages at the dump follow from the GameClock steps: 295000 + 2000 + 4000 = 301000 for
    // "Old", 6000 for "Inactive" and 4000 for "Active". The line between active and inactive lies
    // between the last two.
    CurrentGalaxyName = "Vega Prime";
    Run("Old", 30); // stopped 301 s before the dump: reset
    GameClock += 295000;
    Run("Inactive", 4.5);          // 6 s before
    Run("~hidden-long-label", 50); // widens the column, never listed
    GameClock += 2000;
    Run("Active", 3); // 4 s before
    Run("small", 1);  // below every threshold
    GameClock += 4000;

    profiler::Dump(false);

    const std::string expected = "\n--------------\nBegining Profiler dump\ngalaxyname:Vega Prime\n"
                                 "| name                |"
                                 " avrg(ms) | longest(ms)  | spikescount  | spikesavr(ms)  | spikesinter(ms) "
                                 "   | lavrg(ms)  | logic %   "
                                 "| ravrg(ms)  | render %  |  alcount  |  arcount  |\n"
                                 "-- Active Timers --:\n"
                                 "| Active              | 3.00     |  3.00        |  00          |  0.00     "
                                 "     |  0.00              |  "
                                 "0.00      |  0.000    |  0.00      |  0.000    |  0.0     |  0.0     | \n"
                                 "-- Inactive Timers --:\n"
                                 "| Inactive            | 4.50     |  4.50        |  00          |  0.00     "
                                 "     |  0.00              |  "
                                 "0.00      |  0.000    |  0.00      |  0.000    |  0.0     |  0.0     | ";
    const auto messages = log_.Messages();
    // The whole table must arrive as one log entry, not one per line.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, google::GLOG_ERROR);
    EXPECT_EQ(messages[0].second, expected);
    // A dump does more than read: it has cleared the timer that was stopped too long ago.
    EXPECT_EQ(profiler::GetTimer("Old").average, 0);
}

TEST_F(ProfilerTest, ShownDumpOpensThePromptWhenOneIsThere)
{
    Run("Step", 3);
    profiler::Dump(true); // no prompt registered: only the log

    RecordingPrompt prompt;
    g_prompt = &prompt;
    profiler::SetTextPromptLookup([]() -> profiler::TextPrompt* { return g_prompt; });
    profiler::Dump(false);
    EXPECT_EQ(prompt.opened, 0);
    profiler::Dump(true);

    ASSERT_EQ(prompt.opened, 1);
    EXPECT_EQ(prompt.caption, "Copy paste me in a notepad or something.");
    EXPECT_EQ(prompt.lines, 15);
    EXPECT_EQ(prompt.width, 700);
    EXPECT_NE(prompt.text.find("| Step "), std::string::npos);
    // The prompt's text has one more character at its end than the logged one, so that is cut off
    // before the two are compared.
    EXPECT_EQ(prompt.text.substr(0, prompt.text.size() - 1), LastLogMessage());
}

TEST_F(ProfilerTest, CrashDumpNamesTheOpenTimersButNotTheFrames)
{
    Run("Closed", 3);
    profiler::Mark(profiler::kLogicFrameLabel, true);
    profiler::Mark("MainLoop", true);
    profiler::Mark("MainLoop->Step", true);

    profiler::DumpOnCrash();

    const auto messages = log_.Messages();
    // The normal dump comes first, then a separate entry with the open timers. Their names are
    // joined without a separator, and the open logic frame is left out.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].second.find("| Closed "), std::string::npos);
    EXPECT_EQ(messages[1].second,
              "\n--------------\nCrash detected\n-- Currently open timer --:\nMainLoopMainLoop->Step");

    // The signal handler's form writes the same part to a file.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Takes a bare descriptor and so bypasses the buffer of the FILE. Writing moves the shared
    // file position, and without the rewind the read below would start at the end.
    profiler::WriteOpenTimersOnCrash(fileno(file));
    std::rewind(file);
    // Must hold the whole report; a longer one would be cut at 256 bytes and fail the comparison.
    char written[256] = {};
    EXPECT_EQ(messages[1].second, std::string(written, std::fread(written, 1, sizeof written, file)));
    std::fclose(file);
}
