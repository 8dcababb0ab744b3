// The frame on a recording driver: the gate, the steps in order under their labels, the optimised interface
// image and its interval, the reduced-resolution passes.
#include "rendering/rendering_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "game/background_planes.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "services/game_state.h"
#include "support/event_line_capture.h"
#include "support/fake_texture.h"
#include "support/fake_video_driver.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using irr::core::dimension2du;
using irr::video::ITexture;

namespace
{

// One sequence for the profiler's clock, the driver's calls and the hooks: every event takes the next tick.
int64_t ticks = 0;
// The tick comes first in the pair, so sorting the pairs puts them in order of time. The profiling
// test relies on this when it adds the timers' instants after the frame.
std::vector<std::pair<int64_t, std::string>> events;

// Increments before storing, so the first event after SetUp has tick 1 and 0 stays free to mean
// "did not happen".
void Record(std::string what)
{
    events.emplace_back(++ticks, std::move(what));
}

// Reading the clock uses up a tick too, so a timer's instant cannot equal that of a driver call or
// hook, and the merged order has no ties.
int64_t TickingClock()
{
    return ++ticks;
}

// A null texture stands for the screen: setRenderTarget(nullptr, true, true) is recorded as
// "target screen colour depth".
std::string Name(const ITexture* texture)
{
    return texture != nullptr ? std::string(texture->getName().getPath().c_str()) : "screen";
}

// The driver calls the frame makes, as text.
class RecordingDriver : public FakeVideoDriver
{
public:
    using FakeVideoDriver::FakeVideoDriver;

    dimension2du screen{800, 600};
    bool pending = false;
    bool beginResult = true;
    bool makesTargets = true;
    bool hasDefaultTarget = true;
    bool hasSpecialBlend = true;

    bool beginScene(bool, bool, irr::video::SColor, const irr::video::SExposedVideoData&,
                    irr::core::rect<irr::s32>*) override
    {
        Record("begin");
        return beginResult;
    }
    bool endScene() override
    {
        Record("end");
        return true;
    }
    bool isPresentPending() override { return pending; }
    void flushCommands() override { Record("flush"); }
    const dimension2du& getScreenSize() const override { return screen; }
    // The driver keeps ownership and hands out a raw pointer. The textures are held by unique_ptr,
    // so that pointer stays good when the vector grows.
    ITexture* addRenderTargetTexture(const dimension2du& size, const irr::io::path& name,
                                     irr::video::ECOLOR_FORMAT, irr::u32) override
    {
        // A refused target leaves no "add" event, so tests can tell a refusal from a creation by
        // the events alone.
        if (!makesTargets)
            return nullptr;
        textures.push_back(std::make_unique<FakeTexture>(name, size.Width, size.Height, true));
        Record("add " + Name(textures.back().get()) + " " + std::to_string(size.Width) + "x" +
               std::to_string(size.Height));
        return textures.back().get();
    }
    // Records the removal without destroying the texture, which lives as long as the driver; a
    // pointer still held after removal can be read.
    void removeTexture(ITexture* texture) override { Record("remove " + Name(texture)); }
    bool setRenderTarget(ITexture* texture, bool clearColour, bool clearDepth, irr::video::SColor) override
    {
        Record("target " + Name(texture) + (clearColour ? " colour" : "") + (clearDepth ? " depth" : ""));
        return true;
    }
    // The call is recorded even when the answer is false.
    bool setRenderTargetDefault(ITexture* texture) override
    {
        Record("default " + Name(texture));
        return hasDefaultTarget;
    }
    // Other parameters succeed without an event. Just the premultiplied alpha switch is recorded,
    // and it alone is refused when hasSpecialBlend is false.
    bool setSpecialParam(irr::s32 code, irr::f32 value) override
    {
        if (code == irr::video::ESP_PREMULTIPLIED_ALPHA)
            Record(value != 0.0f ? "blend on" : "blend off");
        return code != irr::video::ESP_PREMULTIPLIED_ALPHA || hasSpecialBlend;
    }
    // Writes sizes, not positions: a 400x300 source stretched over the screen gives "image <name>
    // 400x300 to 800x600", with " alpha" added when blending. Clip and colours are left out of the
    // text.
    void draw2DImage(const ITexture* texture, const irr::core::recti& to, const irr::core::recti& from,
                     const irr::core::recti*, const irr::video::SColor*, bool alpha) override
    {
        Record("image " + Name(texture) + " " + std::to_string(from.getWidth()) + "x" +
               std::to_string(from.getHeight()) + " to " + std::to_string(to.getWidth()) + "x" +
               std::to_string(to.getHeight()) + (alpha ? " alpha" : ""));
    }

private:
    std::vector<std::unique_ptr<FakeTexture>> textures;
};

int32_t graphicsLevel = 2;
bool hidePressed = false;
bool scrollLock = false;

// The lambdas read hidePressed and scrollLock when they are called, so a test can change either
// between frames without installing the hooks again.
rendering::RenderFrameHooks RecordingHooks()
{
    rendering::RenderFrameHooks hooks;
    hooks.updateCameraAspect = [] { Record("hook aspect"); };
    hooks.updateParticleSystems = [](int64_t) { Record("hook particles"); };
    hooks.updateEffects = [](int64_t) { Record("hook effects"); };
    hooks.updateSelectionRectangle = [] { Record("hook selection"); };
    hooks.layoutFloaties = [] { Record("hook floaties"); };
    hooks.updateTargetInterface = [] { Record("hook target"); };
    hooks.lightsPreRender = [](irr::core::array<irr::scene::ISceneNode*>&) { Record("hook lights"); };
    hooks.lightsPostRender = [] { Record("hook lights done"); };
    hooks.drawScreenOverlayQuads = [] { Record("hook overlay quads"); };
    hooks.drawCursor = [] { Record("hook cursor"); };
    hooks.interfaceExists = [] { return true; };
    // std::to_string writes six decimals, so a step of 0 reads "interface step 0.000000". Expected
    // texts must use that form.
    hooks.drawInterfaceStep = [](float progress) { Record("interface step " + std::to_string(progress)); };
    hooks.drawInterface = [] { Record("interface"); };
    hooks.hideInterfacePressed = [] { return hidePressed; };
    hooks.scrollLockOn = [] { return scrollLock; };
    hooks.rebuildStarField = [] { Record("hook stars"); };
    return hooks;
}

// Runs whole frames on a real RenderingManager over the recording driver. Members are built in the
// order they are declared: the driver takes the options, the scene takes the driver, and the
// manager takes the scene, so they must keep that order. Hooks, services, configuration, clock and
// login state are global to the process; SetUp replaces or resets what a frame reads, and TearDown
// puts it back so that one test does not shape the next.
class RenderingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks and services must be saved before the lines below overwrite them, or TearDown
        // would restore the test's own versions.
        savedHooks = rendering::GetRenderFrameHooks();
        savedServices = GetSobServices();
        GetSobServices().effectsDetailLevel = [] { return graphicsLevel; };
        rendering::GetRenderFrameHooks() = RecordingHooks();
        PublishConfig(&config);
        // The manager is already built at this point, so anything its construction recorded is
        // dropped here and a test sees just its own frames.
        ticks = 0;
        events.clear();
        graphicsLevel = 2;
        hidePressed = false;
        scrollLock = false;
        rendering::InterfaceVisible = true;
        rendering::HideInterfaceToggle = false;
        ResetBackgroundPlanes();
        // Forward only: the frame keeps times of its own across tests.
        GameClock += 1000000;
        config.StoreInt("detachpresent", 0);
        // The sky box is left out ("rmbg" over 1.2) but in the test of its reduced drawing.
        SetLagKillerOverride(8, 1.5f);
    }
    void TearDown() override
    {
        // The manager goes before the scene it was given, and both before the driver, which is a
        // member and outlives this method.
        manager.reset();
        scene->drop();
        // The published pointer refers to a member of this fixture and would dangle once the test
        // object is destroyed.
        PublishConfig(nullptr);
        rendering::GetRenderFrameHooks() = savedHooks;
        GetSobServices() = savedServices;
        // A negative value lifts an override; the sky box tests use it the same way to undo the
        // one from SetUp.
        for (int32_t type = 0; type < kLagKillerTypes; ++type)
            SetLagKillerOverride(type, -1.0f);
        LoginState.store(kLoginStateDisconnected);
        profiler::SetSteadyClock(nullptr);
        profiler::SetEnabled(false);
    }

    // A frame drawn n ms of game clock after the last.
    bool Frame(int64_t ms = 10)
    {
        // Time moves on even when Render refuses the frame: three refused calls followed by a
        // drawn one put 40 ms between two drawn frames.
        GameClock += ms;
        ++LogicFrameCounter;
        return manager->Render();
    }
    // Gives the texts in the current order of `events`, which is the order of recording unless the
    // test has sorted them.
    std::vector<std::string> Seen() const
    {
        std::vector<std::string> seen;
        for (const auto& [tick, what] : events)
            seen.push_back(what);
        return seen;
    }
    // The events that start with the prefix.
    std::vector<std::string> Seen(const std::string& prefix) const
    {
        std::vector<std::string> seen;
        // rfind with position 0 matches at the start of the text and nowhere else. A prefix can
        // cover several kinds of event: "interface" finds both the direct drawing and every
        // "interface step".
        for (const auto& [tick, what] : events)
            if (what.rfind(prefix, 0) == 0)
                seen.push_back(what);
        return seen;
    }
    // Needs both the option and the in-game login state. Tests that skip this call get the
    // interface drawn directly.
    void OptimisedMode()
    {
        config.SetOptimisedGuiRender(true);
        LoginState.store(kLoginStateInGame);
    }

    NullDevice device;
    irr::video::DriverOptions options{};
    RecordingDriver driver{&options};
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    std::unique_ptr<rendering::RenderingManager> manager =
        std::make_unique<rendering::RenderingManager>(device.device, scene);
    Config config;
    rendering::RenderFrameHooks savedHooks;
    SobServices savedServices;
};

TEST_F(RenderingManagerTest, TheFrameGateCountsMainLoopTurns)
{
    // `drawn` lists the result of successive turns, counted from just after a drawn frame. A skip
    // of 2 gives two refusals and then a frame, so one turn in three draws. A negative skip
    // behaves like 0, and with detached presenting the skip has no effect.
    struct Case
    {
        int32_t frameSkip;
        bool detachedPresent;
        std::vector<bool> drawn;
    };
    const Case cases[] = {
        {0, false, {true, true, true, true}},
        {2, false, {false, false, true, false, false, true}},
        {-3, false, {true, true}},
        {2, true, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        config.StoreInt("frameskip", c.frameSkip);
        config.StoreInt("detachpresent", c.detachedPresent ? 1 : 0);
        // Detached presenting is set in the driver's options as well as in the configuration, so
        // that both agree for the case.
        options.Option[irr::video::DriverOptions::EDO_PRESENT_THREAD] = c.detachedPresent ? 1 : 0;
        // The turn after a drawn frame starts the count.
        while (!Frame())
            ;
        std::vector<bool> drawn;
        for (std::size_t turn = 0; turn < c.drawn.size(); ++turn)
            drawn.push_back(Frame());
        EXPECT_EQ(drawn, c.drawn) << "frameskip " << c.frameSkip << (c.detachedPresent ? " detached" : "");
    }
}

// Tries three refusals in turn: an invalid driver, a present still pending and a failed
// beginScene. The first two stop before beginScene, which is why a single "begin" is recorded for
// three attempts. A refused frame must leave the frame counter alone; the drawn one moves it by
// exactly one.
TEST_F(RenderingManagerTest, ADriverThatCannotDrawGetsNoFrameAndNothingChanges)
{
    const int32_t frames = RenderFrameCounter;
    driver.valid = false;
    EXPECT_FALSE(Frame());
    driver.valid = true;
    driver.pending = true;
    EXPECT_FALSE(Frame());
    driver.pending = false;
    driver.beginResult = false;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(RenderFrameCounter, frames);
    EXPECT_EQ(Seen(), std::vector<std::string>{"begin"}) << "only the failed begin reached the driver";

    driver.beginResult = true;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(RenderFrameCounter, frames + 1);
    // The clock went on through the refused attempts, so this is the time of the drawn frame and
    // not of the first try.
    EXPECT_EQ(manager->LastRenderTime(), GameClock);
    EXPECT_EQ(Seen().back(), "end");
}

// Draws one frame with the profiler on the shared tick counter, then turns the start and stop
// instants of the timers into events and sorts them in among the driver calls and hooks. The
// result shows which work falls inside which label. A step that is added, moved or relabelled
// needs a change both in `labels` and in `expected`.
TEST_F(RenderingManagerTest, AProfiledFrameRunsItsStepsInOrderUnderTheirLabels)
{
    const std::vector<std::string> labels = {
        "!RENDERFRAME",
        "RenderingManager->Render->1",
        "RenderingManager->Render->1.0",
        "RenderingManager->Render->1.1",
        "RenderingManager->Render->1.2",
        "RenderingManager->Render->1.21(OnBeginRender)",
        "RenderingManager->Render->1.3",
        "RenderingManager->Render->1.4",
        "RenderingManager->Render->1.5(OnAnimate)",
        "RenderingManager->Render->1.6(OnRegister)",
        "RenderingManager->Render->1.7",
        "RenderingManager->Render->1.8(drawpass)",
        "1.8(RenderStandardPasses)->1",
        "1.8(RenderStandardPasses)->1.1",
        "1.8(RenderStandardPasses)->1.2",
        "1.8(RenderStandardPasses)->1.3",
        "1.8(RenderStandardPasses)->1.4",
        "1.8(RenderStandardPasses)->1.5",
        "1.8(RenderStandardPasses)->1.6(drawSolidPass)",
        "1.8(RenderStandardPasses)->1.7",
        "1.8(RenderStandardPasses)->1.8(Transparent_FB)",
        "1.8(RenderStandardPasses)->1.8(Transparent)",
        "1.8(RenderStandardPasses)->Render->1.C",
        "1.8(RenderStandardPasses)->Render->1.C1",
        "1.8(RenderStandardPasses)->Render->1.D",
        "1.8(RenderStandardPasses)->1.9",
        "1.8(RenderStandardPasses)->1.A",
        "1.8(RenderStandardPasses)->1.B",
        "RenderingManager->Render->1.9",
        "RenderingManager->Render->1.9.1",
        "RenderingManager->Render->1.9.2",
        "RenderingManager->Render->1.9.3",
        "RenderingManager->Render->1.9.4",
        "RenderingManager->Render->1.9.5",
        "RenderingManager->Render->1.9.6",
        "RenderingManager->Render->1.9.7",
        "RenderingManager->Render->1.A",
        "RenderingManager->Render->1.B(DrawGUI)",
        "RenderingManager->Render->1.C",
        "RenderingManager->Render->1.C.1",
        "RenderingManager->Render->1.C.2",
        "RenderingManager->Render->1.D",
    };
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    // Resetting clears starts from earlier use, without which the check for exactly one start per
    // label could fail.
    profiler::ResetAll();
    profiler::SetSteadyClock(&TickingClock);
    ASSERT_TRUE(Frame());
    for (const std::string& label : labels)
    {
        const profiler::Timer& timer = profiler::GetTimer(label);
        ASSERT_EQ(timer.starts, 1) << label;
        // Shortens a label to what follows its last '>': "RenderingManager->Render->1.4" becomes
        // "+1.4". Without a '>', rfind gives npos, and npos + 1 wraps to 0, so "!RENDERFRAME"
        // stays whole. Two labels shorten to "1", the frame's own and that of the standard passes,
        // which is why "+1" and "-1" occur twice in the expected list.
        events.emplace_back(timer.startInstant, "+" + label.substr(label.rfind('>') + 1));
        // A timer still open after the frame has no stop instant and gets no closing event. This
        // is the case for "!RENDERFRAME", which appears below with a "+" and without a "-".
        if (timer.stopInstant != 0)
            events.emplace_back(timer.stopInstant, "-" + label.substr(label.rfind('>') + 1));
    }
    // The timer events were appended after the frame's own, so they are out of order until this
    // sort.
    std::sort(events.begin(), events.end());

    // Each drawing step flushes before its label closes; inside the main view every pass step does.
    // clang-format off
    const std::vector<std::string> expected = {
        "begin", "+!RENDERFRAME", "+1", "+1.0", "hook aspect", "-1.0", "+1.1", "-1.1",
        "+1.2", "hook particles", "hook effects", "hook selection", "flush", "-1.2",
        "+1.21(OnBeginRender)", "-1.21(OnBeginRender)", "+1.3", "hook floaties", "hook target", "-1.3",
        "+1.4", "-1.4", "+1.5(OnAnimate)", "-1.5(OnAnimate)", "+1.6(OnRegister)", "-1.6(OnRegister)",
        "+1.7", "-1.7", "+1.8(drawpass)", "target screen colour depth",
        "+1", "+1.1", "flush", "-1.1", "+1.2", "hook lights", "flush", "-1.2", "+1.3", "flush", "-1.3",
        "+1.4", "flush", "-1.4", "+1.5", "flush", "-1.5", "+1.6(drawSolidPass)", "flush", "-1.6(drawSolidPass)",
        "+1.7", "flush", "-1.7", "+1.8(Transparent_FB)", "flush", "-1.8(Transparent_FB)",
        "+1.8(Transparent)", "flush", "-1.8(Transparent)", "+1.C", "flush", "-1.C", "+1.C1", "flush", "-1.C1",
        "+1.D", "flush", "-1.D", "+1.9", "flush", "-1.9", "+1.A", "hook lights done", "flush", "-1.A",
        "+1.B", "flush", "-1.B", "flush", "-1",
        "flush", "-1.8(drawpass)",
        "+1.9", "+1.9.1", "-1.9.1", "+1.9.2", "target screen depth", "flush", "-1.9.2", "+1.9.3", "flush", "-1.9.3",
        "+1.9.4", "flush", "-1.9.4", "+1.9.5", "flush", "-1.9.5", "+1.9.6", "flush", "-1.9.6", "+1.9.7", "-1.9.7",
        "-1.9", "+1.A", "hook overlay quads", "flush", "-1.A", "+1.B(DrawGUI)", "interface", "flush",
        "-1.B(DrawGUI)", "hook cursor", "+1.C", "+1.C.1", "-1.C.1", "+1.C.2", "end", "-1.C.2", "-1.C", "+1.D",
        "-1.D", "-1"};
    // clang-format on
    EXPECT_EQ(Seen(), expected);
}

// TearDown switches the profiler off, so the profiled test cannot bring its flushes into this one.
TEST_F(RenderingManagerTest, WithoutTheProfilerNothingIsFlushed)
{
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Seen("flush").empty());
}

// Follows the two interface images through their life. The first frame starts a pass into one
// image and has nothing to show; the second completes that image, shows it and starts the other. A
// change of screen size then replaces both.
TEST_F(RenderingManagerTest, TheOptimisedInterfaceIsShownOneCompleteImageLate)
{
    OptimisedMode();
    ASSERT_TRUE(Frame());
    const std::vector<std::string> first = Seen();
    // Finds where the first image is created, since the frame's other steps come before it and are
    // not of interest here.
    const auto add =
        std::find_if(first.begin(), first.end(), [](const std::string& e) { return e.rfind("add", 0) == 0; });
    ASSERT_NE(add, first.end());
    // Cuts the name out of the event: in "add guirtt7 800x600" the name starts at 4 and the next
    // space is at 11, so 7 characters are taken.
    const std::string name = add->substr(4, add->find(' ', 4) - 4);
    ASSERT_EQ(name.rfind("guirtt", 0), 0u);
    // The number is read from the event instead of assumed, so the test does not depend on how
    // many images were made before it.
    const int number = std::stoi(name.substr(6));
    const std::string one = "guirtt" + std::to_string(number);
    const std::string two = "guirtt" + std::to_string(number + 1);
    EXPECT_EQ(std::vector<std::string>(add, add + 6),
              (std::vector<std::string>{"add " + one + " 800x600", "default " + one,
                                        "target " + one + " colour depth", "interface step 0.000000",
                                        "default screen", "target screen"}));
    EXPECT_TRUE(Seen("image").empty()) << "no complete image yet";
    // The prefix would match a direct drawing too, so a count of one shows that the interface was
    // started off-screen and not drawn a second time on the screen.
    EXPECT_TRUE(Seen("interface").size() == 1u);

    // 10 ms later, 33 ms an interval at HIGH: the pass goes on, then the missing back image makes it
    // complete.
    events.clear();
    ASSERT_TRUE(Frame(10));
    // 10 of 33 ms is 0.303030, and the expected step lies 0.02 above that. The step to 1 then
    // finishes the first image, and the step at 0 opens the pass into the second.
    EXPECT_EQ(Seen("interface"),
              (std::vector<std::string>{"interface step 0.323030", "interface step 1.000000",
                                        "interface step 0.000000"}));
    EXPECT_EQ(Seen("add"), std::vector<std::string>{"add " + two + " 800x600"});
    EXPECT_EQ(Seen("image"), std::vector<std::string>{"image " + one + " 800x600 to 800x600 alpha"});
    // The blend setting must be switched off again after the image, or it would still be on for
    // what is drawn next.
    EXPECT_EQ(Seen("blend"), (std::vector<std::string>{"blend on", "blend off"}));
    EXPECT_EQ(Seen("hook cursor").size(), 1u);

    // The window grows: the next refresh gives both images back and numbers the new ones on.
    driver.screen = dimension2du(1024, 768);
    events.clear();
    // 40 ms is more than the 33 ms interval, so this frame starts a refresh and notices the new
    // size; the frame after it brings the second new image.
    ASSERT_TRUE(Frame(40));
    ASSERT_TRUE(Frame(10));
    EXPECT_EQ(Seen("remove"), (std::vector<std::string>{"remove " + one, "remove " + two}));
    EXPECT_EQ(Seen("add"),
              (std::vector<std::string>{"add guirtt" + std::to_string(number + 2) + " 1024x768",
                                        "add guirtt" + std::to_string(number + 3) + " 1024x768"}));
}

TEST_F(RenderingManagerTest, ADriverWithoutTheInterfaceImagesServicesEndsTheProgram)
{
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of forking in the middle of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OptimisedMode();
    driver.hasDefaultTarget = false;
    // The dying frame runs in the child process, so the clock, counters and images here do not
    // change.
    EXPECT_DEATH(Frame(), "This driver does not implement setRenderTargetDefault");
    driver.hasDefaultTarget = true;
    driver.hasSpecialBlend = false;
    // This frame succeeds because there is no complete image to blend yet; the next one has an
    // image to show and needs the blend setting.
    ASSERT_TRUE(Frame());
    EXPECT_DEATH(Frame(), "This driver does not implement setSpecialParam for special transparency gui settings");
    EXPECT_DEATH(rendering::RenderingManager(nullptr, nullptr), "'device' Must be non NULL");
}

// Checks the limit from both sides. The interval is 50 ms at levels 0 and 1, 33 at level 2 and 16
// at level 3; a full override of type 9 adds 150, so level 2 goes from 33 to 183. At exactly 33 ms
// no new pass starts, at 34 ms one does.
TEST_F(RenderingManagerTest, TheInterfaceIsRefreshedOncePerInterval)
{
    OptimisedMode();
    struct Case
    {
        int32_t level;
        float slowGui;
        int64_t interval;
    };
    const Case cases[] = {{0, 0.0f, 50}, {1, 0.0f, 50},  {2, 0.0f, 33},
                          {3, 0.0f, 16}, {2, 1.0f, 183}, {0, 1.0f, 200}};
    for (const Case& c : cases)
    {
        graphicsLevel = c.level;
        SetLagKillerOverride(9, c.slowGui);
        // Two frames an interval apart or more: both images exist and a refresh was just made.
        ASSERT_TRUE(Frame(1000));
        ASSERT_TRUE(Frame(1000));
        // The two warm-up frames recorded steps at 0 of their own, which would spoil the counts
        // below.
        events.clear();
        ASSERT_TRUE(Frame(c.interval));
        EXPECT_TRUE(Seen("interface step 0.0").empty())
            << "level " << c.level << ": not more than the interval";
        ASSERT_TRUE(Frame(1));
        EXPECT_EQ(Seen("interface step 0.0").size(), 1u) << "level " << c.level << ": a new pass";
    }
}

TEST_F(RenderingManagerTest, TheHideKeyHidesTheInterfaceButNotTheCursor)
{
    hidePressed = true;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Seen("interface").empty());
    EXPECT_EQ(Seen("hook cursor").size(), 1u);

    OptimisedMode();
    // Three frames, each further apart than the 33 ms interval at level 2, are enough for an image
    // to be complete and shown if the key did not hide it.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame(50));
    EXPECT_TRUE(Seen("image").empty()) << "the interface image is hidden alike";

    // Toggle mode: each press flips the interface once, however long it is held.
    rendering::HideInterfaceToggle = true;
    // Sets a known start for the toggle part, whatever the frames with the key held have left.
    rendering::InterfaceVisible = true;
    std::vector<bool> visible;
    // The first press hides the interface and holding the key changes nothing, nor does the
    // release; the second press shows it again and its release leaves it shown. That gives one
    // flip for each change from up to down.
    for (bool pressed : {true, true, false, true, false, false})
    {
        hidePressed = pressed;
        ASSERT_TRUE(Frame());
        visible.push_back(rendering::InterfaceVisible);
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false, true, true, true}));
}

// Scroll lock overrides the optimised mode, and the player is told why. The warning comes with the
// first frame, is held back 4000 ms later, and comes again after another 1001 ms, 5001 ms from the
// first.
TEST_F(RenderingManagerTest, ScrollLockDrawsTheInterfaceDirectlyAndWarnsEveryFiveSeconds)
{
    EventLineCapture lines;
    OptimisedMode();
    scrollLock = true;
    ASSERT_TRUE(Frame(6000));
    ASSERT_TRUE(Frame(4000));
    EXPECT_TRUE(Seen("add").empty()) << "no off-screen image";
    // One direct drawing for each of the two frames; with no "add" event, these cannot be steps
    // into an off-screen image.
    EXPECT_EQ(Seen("interface").size(), 2u);
    ASSERT_EQ(lines.Narrow().size(), 1u);
    EXPECT_EQ(lines.Narrow()[0],
              "Scroll lock is enabled, overriding the gui optimisation, please disable gui render "
              "optimisation in options, or toggle scroll lock off");
    ASSERT_TRUE(Frame(1001));
    EXPECT_EQ(lines.Narrow().size(), 2u);

    // With the option off there is nothing for scroll lock to override, so 6000 ms without a
    // further warning is the right result.
    config.SetOptimisedGuiRender(false);
    ASSERT_TRUE(Frame(6000));
    EXPECT_EQ(lines.Narrow().size(), 2u) << "only when scroll lock alone keeps the optimisation off";
}

// The view is scaled by one minus the override of type 18, but not below a tenth. An override of
// 0.95 would leave 0.05 and is raised to 0.1, giving 80x60 from 800x600; 0.5 gives 400x300.
TEST_F(RenderingManagerTest, UnderLagTheViewIsDrawnSmallAndStretched)
{
    SetLagKillerOverride(18, 0.95f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Seen("add screenRTTLow"), std::vector<std::string>{"add screenRTTLow 80x60"})
        << "a tenth at the least";
    EXPECT_EQ(Seen("image screenRTTLow"), std::vector<std::string>{"image screenRTTLow 80x60 to 800x600"});

    events.clear();
    SetLagKillerOverride(18, 0.5f);
    ASSERT_TRUE(Frame());
    // A new size means a new target, and the old one must be given back to the driver.
    EXPECT_EQ(Seen("remove screenRTTLow"), std::vector<std::string>{"remove screenRTTLow"});
    EXPECT_EQ(Seen("add screenRTTLow"), std::vector<std::string>{"add screenRTTLow 400x300"});

    events.clear();
    SetLagKillerOverride(18, 0.0f);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Seen("image screenRTTLow").empty()) << "no lag: straight to the screen";
}

// Asks for the small sky box, the small view and the off-screen interface all at once while the
// driver refuses every target. Each has to cope with the null texture it gets back.
TEST_F(RenderingManagerTest, ADriverWithoutRenderTargetsDrawsEverythingAtFullSize)
{
    driver.makesTargets = false;
    // Lifts the override from SetUp that leaves the sky box out, so that its target is asked for
    // as well.
    SetLagKillerOverride(8, -1.0f);
    SetLagKillerOverride(18, 0.5f);
    SetLagKillerOverride(20, 0.5f);
    OptimisedMode();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame(50));
    EXPECT_TRUE(Seen("image").empty());
    EXPECT_TRUE(Seen("blend").empty());
    EXPECT_TRUE(Seen("interface step").empty()) << "nothing drawn into a missing target";
    // One for each of the three frames.
    EXPECT_EQ(Seen("target screen colour depth").size(), 3u) << "the view straight onto the screen";
}

// Takes the size of the sky box's image as evidence of the factor used: 300 of 800 is 0.75 halved
// to 0.375, and 280 of 800 is 0.35. In the last case the minimum width of 64 applies, and the
// height follows in proportion: 64 of 320 is a fifth, so 240 becomes 48.
TEST_F(RenderingManagerTest, TheSkyBoxIsDrawnSmallOnlyWithinTheBackgroundPlaneBudget)
{
    struct Case
    {
        int32_t level;
        float renderBackground;
        dimension2du screen;
        std::string sky; // the sky box's image, empty when drawn directly
    };
    // HIGH: factor 0.5 against a budget of 10 planes (0.5 < 0.9); VERY_HIGH 0.75, halved by "renderbg"; LOW
    // at MEDIUM limit the budget to 2 (drawn small below 0.5); 64 pixels wide at the least.
    const Case cases[] = {
        {2, 0.0f, {800, 600}, "400x300"},
        {3, 0.5f, {800, 600}, "300x225"},
        {1, 0.0f, {800, 600}, "280x210"},
        {0, 0.6f, {320, 240}, "64x48"},
    };
    SetLagKillerOverride(8, -1.0f);
    for (const Case& c : cases)
    {
        // The planes counted by the previous case would otherwise use up this case's budget.
        ResetBackgroundPlanes();
        graphicsLevel = c.level;
        driver.screen = c.screen;
        SetLagKillerOverride(20, c.renderBackground);
        events.clear();
        ASSERT_TRUE(Frame());
        const std::vector<std::string> images = Seen("image");
        ASSERT_FALSE(images.empty()) << "level " << c.level;
        // The sky box's image has to be the first one drawn, since later images would cover the
        // view.
        EXPECT_EQ(images[0].rfind("image LowerResSkyRT", 0), 0u) << images[0];
        // The leading space makes the width match as a whole number, so that "1400x300" could not
        // pass for "400x300".
        EXPECT_NE(images[0].find(" " + c.sky + " to " + std::to_string(c.screen.Width) + "x" +
                                 std::to_string(c.screen.Height) + " alpha"),
                  std::string::npos)
            << images[0];
    }

    // Without lag the background layers are drawn directly, and at full detail the sky box too.
    driver.screen = dimension2du(800, 600);
    SetLagKillerOverride(20, 0.0f);
    events.clear();
    // Calls the passes directly, without the frame gate and the interface, so any image recorded
    // here could come from nothing but the view itself.
    manager->RenderStandardPasses(true, false, nullptr);
    EXPECT_TRUE(Seen("image").empty()) << "no reduced drawing allowed";
}

} // namespace
