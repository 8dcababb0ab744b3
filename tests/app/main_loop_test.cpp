/*
 * Exercises the main loop piece by piece: a logic frame over a stage table, a whole turn with its
 * main-thread tasks, a modal box's nested frame, the game clock, the profiler's pause and the
 * repeated tries to draw. Some tests pass a small table whose stages record their runs in a shared
 * vector; others use the client's own table. The code under test works on global state, so the
 * fixture resets the profiler, world entry time and login state around each test. Task pools,
 * tutorial events and the config are installed and removed by the tests that need them.
 */
#include "app/main_loop.h"

#include "game/game_status.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "core/task_pool.h"
#include "core/config.h"
#include "rendering/rendering_manager.h"

#include "net/http/http_downloader.h"

#include "support/fake_video_driver.h"
#include "support/loopback_http_server.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The stage functions take no arguments, so they report their runs here; SetUp empties it.
std::vector<std::string> ran;

void First()
{
    ran.push_back("first");
}
void Input()
{
    ran.push_back("input");
}
void Last()
{
    ran.push_back("last");
}

// The third value marks an input stage, which a frame run for a modal box leaves out. The labels
// differ from those of the client's table, so the timers counted are these stages' own.
const MainLoopStage kRecordingStages[] = {
    {"MainLoop->t.0", &First},
    {"MainLoop->t.1", &Input, true},
    {"MainLoop->t.2", &Last},
};

class MainLoopTest : public testing::Test
{
protected:
    // Timers are reset because the tests compare exact start counts. A world entry time of -2
    // means that no entry has been noted yet; with -1 UpdateWorldEntryTime would not take a new
    // one.
    void SetUp() override
    {
        ran.clear();
        profiler::SetEnabled(true);
        profiler::ResetAll();
        WorldEntryTime = -2;
        LoginState.store(kLoginStateDisconnected);
    }
    void TearDown() override
    {
        profiler::SetEnabled(false);
        WorldEntryTime = -2;
        LoginState.store(kLoginStateDisconnected);
    }
};

} // namespace

TEST_F(MainLoopTest, AFrameRunsItsStagesInTableOrderUnderTheirLabels)
{
    // The counter is global and other tests advance it too, so only the difference is checked.
    const int32_t frames = LogicFrameCounter;
    EXPECT_TRUE(RunLogicFrame(kRecordingStages));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "input", "last"}));
    EXPECT_EQ(LogicFrameCounter, frames + 1);
    for (const MainLoopStage& stage : kRecordingStages)
        EXPECT_EQ(profiler::GetTimer(stage.label).starts, 1) << stage.label;
    EXPECT_EQ(profiler::GetTimer(profiler::kLogicFrameLabel).starts, 1);

    ran.clear();
    EXPECT_TRUE(RunLogicFrame(kRecordingStages, true));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"})) << "a modal box's frame leaves input out";
}

TEST_F(MainLoopTest, TheClientsTableIsLabelledInOrder)
{
    // Labels are compared as text, and the empty start sorts before the first one. A label ending
    // in "1.10" would sort before "1.9" and fail here, so numbering past nine needs another
    // scheme.
    std::string previous;
    for (const MainLoopStage& stage : MainLoopStages())
    {
        const std::string label = stage.label;
        EXPECT_EQ(label.rfind("MainLoop->1.", 0), 0u) << label;
        EXPECT_LT(previous, label);
        previous = label;
    }
    EXPECT_EQ(previous, "MainLoop->1.9") << "the network stage comes last";
}

TEST_F(MainLoopTest, TheTutorialStageChoosesAHintOnlyWhileLoggedIn)
{
    const auto stages = MainLoopStages();
    const auto stage = std::find_if(stages.begin(), stages.end(), [](const MainLoopStage& s)
                                    { return std::string(s.label) == "MainLoop->1.2.7"; });
    ASSERT_NE(stage, stages.end());
    // Leaves the hint registered below as the only one that can be chosen.
    ClearTutorialForTests();
    // A hint that needs no ship, shown while docked.
    auto lock = std::make_unique<tutorial::SafetyLock>("safetylock", 0, "x");
    lock->m_notDocked = 0;
    lock->m_missionWaitSeconds = 0;
    RegisterTutorialEvent(std::move(lock));
    WeaponSafetyLock = 0;
    dockedBaseId = 5;
    const int32_t saved = LoginState.load();
    // The value just below the in-game state, to test the edge of the login condition.
    LoginState = kLoginStateInGame - 1;
    stage->run();
    EXPECT_EQ(CurrentTutorialEvent, nullptr);
    LoginState = kLoginStateInGame;
    stage->run();
    EXPECT_EQ(CurrentTutorialEvent, FindTutorialEvent("safetylock"));
    LoginState = saved;
    dockedBaseId = 0;
    ClearTutorialForTests();
}

TEST_F(MainLoopTest, ATurnRunsAtMostFiftyMainThreadTasksBeforeItsFrame)
{
    GenericTaskManager pool(0);
    // Declared after the pool, so it is destroyed first and the pool is no longer installed when
    // it goes away.
    const ScopedActiveTaskManager installed(pool);
    int done = 0;
    for (int i = 0; i < 120; ++i)
        pool.AddMainThreadTask([&done] { ++done; });
    // The running total after each turn: 120 tasks go as 50, 50 and the remaining 20.
    const std::vector<int> expected = {50, 100, 120};
    for (int turn : expected)
    {
        RunMainLoopTurn(kRecordingStages);
        EXPECT_EQ(done, turn);
    }
    EXPECT_EQ(ran.size(), 3u * expected.size()) << "every turn still ran its frame";
}

TEST_F(MainLoopTest, AModalBoxsFramesRunTheMainThreadTasks)
{
    // A reconnection waiting as a main-thread task must not wait for the box to close.
    GenericTaskManager pool(0);
    const ScopedActiveTaskManager installed(pool);
    // Hides the file's vector of the same name inside this test.
    bool ran = false;
    pool.AddMainThreadTask([&ran] { ran = true; });
    EXPECT_TRUE(RunNestedFrame());
    EXPECT_TRUE(ran);
}

TEST_F(MainLoopTest, TheGameClockFollowsTheTimerAcrossItsWrap)
{
    // Only sets a known timer value; the step it causes depends on earlier tests, so the clock is
    // read after it.
    AdvanceGameClock(1000);
    const int64_t start = GameClock;
    AdvanceGameClock(1016);
    EXPECT_EQ(GameClock, start + 16);
    EXPECT_EQ(FrameDeltaMs, 16);
    EXPECT_FLOAT_EQ(FrameDeltaSeconds, 0.016f);
    AdvanceGameClock(0xFFFFFFF0u);
    // From 0xFFFFFFF0 it is 16 ms to the wrap and 16 more to 0x10, so the unsigned difference is
    // 0x20, or 32.
    AdvanceGameClock(0x10u);
    EXPECT_EQ(FrameDeltaMs, 0x20) << "the 32-bit timer wrapped";
    EXPECT_GT(GameClock, start);
}

TEST_F(MainLoopTest, TheProfilerRestsForThreeSecondsAfterEnteringTheWorld)
{
    // The time is passed in, so the seconds pass without waiting. The entry time goes from -2 to
    // now and then to -1.
    const std::time_t now = 1'000'000;
    UpdateWorldEntryTime(now);
    EXPECT_EQ(WorldEntryTime, -2) << "not logged in";
    LoginState.store(kLoginStateInGame);
    UpdateWorldEntryTime(now);
    EXPECT_EQ(WorldEntryTime, now);

    profiler::Mark("kept", true);
    // Two seconds after entry a mark is ignored; at exactly three it counts again.
    ApplyProfilerPauseRule(now + 2);
    profiler::Mark("paused", true);
    EXPECT_EQ(profiler::GetTimer("paused").starts, 0);
    ApplyProfilerPauseRule(now + 3);
    profiler::Mark("running", true);
    EXPECT_EQ(profiler::GetTimer("running").starts, 1);

    UpdateWorldEntryTime(now + 9);
    EXPECT_EQ(WorldEntryTime, now);
    UpdateWorldEntryTime(now + 10);
    EXPECT_EQ(WorldEntryTime, -1) << "forgotten after ten seconds, and not taken again";
    UpdateWorldEntryTime(now + 11);
    EXPECT_EQ(WorldEntryTime, -1);

    // Five seconds before the moment tested. The entry time is already -1, so a pause here could
    // come only from the galaxy change.
    GalaxyChangeTime = now + 20 - 5;
    ApplyProfilerPauseRule(now + 20);
    profiler::Mark("after-switch", true);
    EXPECT_EQ(profiler::GetTimer("after-switch").starts, 1) << "a galaxy switch does not pause";
}

TEST_F(MainLoopTest, TheClientsFramesCompleteADownload)
{
    LoopbackHttpServer server({{"/news", CannedResponse::Page("today's news")}});
    httpdl::HttpDownloader download(server.Url("/news"), true);
    // Bounds the loop, so a download that never finishes fails the check below and does not hang
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (download.status() == httpdl::Status::Running && std::chrono::steady_clock::now() < deadline)
    {
        RunLogicFrame(MainLoopStages());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(download.status(), httpdl::Status::Succeeded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download.data()), download.size()), "today's news");
}

TEST_F(MainLoopTest, ADueFrameIsTriedAgainUntilDrawnAndATurnWithoutOneEndsAtOnce)
{
    NullDevice device;
    FakeVideoDriver driver;
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    Config config;
    PublishConfig(&config);
    {
        // Lives in an inner block so that it is destroyed before the config is withdrawn and the
        // scene dropped.
        rendering::RenderingManager manager(device.device, scene);
        // A new logic frame makes a drawing due.
        ++LogicFrameCounter;
        // The driver cannot draw for three tries: the window's events go on between them.
        driver.valid = false;
        int pumps = 0;
        RenderUntilDrawn(manager,
                         [&]
                         {
                             // True only on the third call, so two more tries fail before the
                             // driver can draw.
                             driver.valid = ++pumps == 3;
                             return true;
                         });
        EXPECT_EQ(pumps, 3);
        EXPECT_EQ(driver.scenesEnded, 1);

        // A stopped device ends the tries without a frame.
        ++LogicFrameCounter;
        driver.valid = false;
        pumps = 0;
        // The callback returns true once and then false, which ends the tries after two calls with
        // the count of drawn scenes unchanged.
        RenderUntilDrawn(manager, [&] { return ++pumps > 1 ? false : true; });
        EXPECT_EQ(pumps, 2);
        EXPECT_EQ(driver.scenesEnded, 1);

        // With "frameskip" the turns between frames draw nothing and wait for nothing.
        driver.valid = true;
        config.StoreInt("frameskip", 2);
        const int before = driver.scenesEnded;
        // Runs on until a frame is drawn, to find where the skip cycle stands. With a skip of 2,
        // the next two turns must draw nothing and the third must draw.
        while (driver.scenesEnded == before)
        {
            ++LogicFrameCounter;
            RenderUntilDrawn(manager, [] { return true; });
        }
        const int drawn = driver.scenesEnded;
        pumps = 0;
        for (int turn = 0; turn < 2; ++turn)
        {
            ++LogicFrameCounter;
            // The callback counts its calls, so a count of zero shows that a skipped turn returns
            // without pumping events.
            RenderUntilDrawn(manager, [&] { return ++pumps > 0; });
        }
        EXPECT_EQ(pumps, 0);
        EXPECT_EQ(driver.scenesEnded, drawn);
        ++LogicFrameCounter;
        RenderUntilDrawn(manager, [&] { return ++pumps > 0; });
        EXPECT_EQ(driver.scenesEnded, drawn + 1);
    }
    // The config is a local, so the published pointer is cleared before it goes out of scope.
    PublishConfig(nullptr);
    scene->drop();
}
