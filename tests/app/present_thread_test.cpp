/*
 * Runs the present thread against a fake driver and checks when a frame's endScene happens and
 * which hooks the driver holds. StartPresentThread puts four hooks on the driver; the cases then
 * drive frames through beginFrame and endFrame, which reach the thread by those hooks. The count
 * scenesEnded and the switch holdEndScene let the main thread see and steer how far the present
 * has got. The thread has to be stopped before its driver is destroyed, which TearDown sees to.
 */
#include "app/present_thread.h"

#include "core/config.h"

#include "support/fake_video_driver.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

using irr::video::DriverOptions;

DriverOptions PresentOption(irr::u8 presentThread)
{
    DriverOptions options = {};
    options.Option[DriverOptions::EDO_PRESENT_THREAD] = presentThread;
    return options;
}

class PresentThreadTest : public ::testing::Test
{
protected:
    // Whatever a case left running is stopped while its driver lives.
    void TearDown() override { StopPresentThread(); }

    // Declared before driver, which is given its address: members are built in this order and
    // destroyed in reverse, so the options outlive the driver.
    DriverOptions options = PresentOption(1);
    FakeVideoDriver driver{&options};

    bool HooksInstalled(const FakeVideoDriver& driver) const
    {
        return driver.stopHook == StopPresentThread && driver.pendingHook == IsPresentPending &&
               driver.beginHook == WaitPresentThenBegin && driver.endHook == RequestPresent;
    }
    bool NoHooks(const FakeVideoDriver& driver) const
    {
        return !driver.stopHook && !driver.pendingHook && !driver.beginHook && !driver.endHook;
    }
};

TEST_F(PresentThreadTest, DriversWithoutOptionsAndSettingsWithoutDetachedPresentKeepPresentingThemselves)
{
    EXPECT_FALSE(StartPresentThread(nullptr));
    EXPECT_FALSE(RequestPresent()) << "no driver";

    FakeVideoDriver openGlLike;
    EXPECT_FALSE(StartPresentThread(&openGlLike));
    EXPECT_TRUE(NoHooks(openGlLike));

    TempFolder folder;
    WriteFile(folder.File("UserConfig.xml"), "<config detachpresent=\"0\"/>");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config(ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)});
    ASSERT_EQ(config.OpenDocument(folder.File("UserConfig.xml")), Config::OpenResult::Loaded);
    ASSERT_TRUE(config.Load());
    ASSERT_FALSE(config.Settings().detachPresent);
    // The published config is global and this one is a local, so the earlier pointer goes back
    // before the case ends. The check in between is an EXPECT, since an ASSERT would return before
    // the restore.
    Config* previous = GetConfig();
    PublishConfig(&config);
    EXPECT_FALSE(StartPresentThread(&driver));
    PublishConfig(previous);
    EXPECT_TRUE(NoHooks(driver));
}

TEST_F(PresentThreadTest, FramesArePresentedOnTheThreadAndTheNextBeginsOnlyAfter)
{
    ASSERT_TRUE(StartPresentThread(&driver));
    EXPECT_TRUE(HooksInstalled(driver));
    EXPECT_FALSE(StartPresentThread(&driver)) << "one present thread at a time";

    for (int frame = 1; frame <= 20; ++frame)
    {
        ASSERT_TRUE(driver.beginFrame());
        // Frame 1 expects 0 ended scenes and frame 20 expects 19.
        EXPECT_EQ(driver.scenesEnded, frame - 1) << "the previous frame was presented before this began";
        EXPECT_TRUE(driver.endFrame());
    }

    // A present held up keeps the mark, and the next frame waits for it.
    ASSERT_TRUE(driver.beginFrame());
    driver.holdEndScene = true;
    driver.endFrame();
    EXPECT_TRUE(driver.isPresentPending());
    // The hold is lifted from another thread because this one is about to block in beginFrame
    // until the held present is done. That present is the 21st, after the loop's 20.
    std::thread release([this] { driver.holdEndScene = false; });
    ASSERT_TRUE(driver.beginFrame());
    EXPECT_FALSE(IsPresentPending());
    EXPECT_EQ(driver.scenesEnded, 21);
    release.join();

    driver.stopPresentThread();
    EXPECT_TRUE(NoHooks(driver));
    EXPECT_EQ(driver.defaultStops, 1);
    EXPECT_FALSE(IsPresentPending());
    EXPECT_FALSE(RequestPresent()) << "the driver was let go";

    // Started again after a stop.
    ASSERT_TRUE(StartPresentThread(&driver));
    // The beginFrame after this serves as the wait, so the count is read only once the present is
    // done.
    driver.endFrame();
    driver.beginFrame();
    EXPECT_EQ(driver.scenesEnded, 22);
}

TEST_F(PresentThreadTest, EndSceneRunsOnThePresentThreadOnly)
{
    ASSERT_TRUE(StartPresentThread(&driver));
    driver.holdEndScene = true;
    driver.endFrame();
    // Held inside endScene: the main thread went on, so the present is another thread's.
    EXPECT_EQ(driver.scenesEnded, 0);
    EXPECT_TRUE(IsPresentPending());
    driver.holdEndScene = false;
    driver.beginFrame();
    EXPECT_EQ(driver.scenesEnded, 1);
}

TEST_F(PresentThreadTest, WithTheSwitchOffTheFrameEndsAtOnceWithEndScenesAnswer)
{
    // Assigned in place: the driver was built with this object's address before the body ran.
    options = PresentOption(0);
    ASSERT_TRUE(StartPresentThread(&driver)) << "the driver has options";
    driver.endSceneResult = false;
    EXPECT_FALSE(driver.endFrame());
    EXPECT_EQ(driver.scenesEnded, 1);
    EXPECT_FALSE(IsPresentPending());
    driver.endSceneResult = true;
    EXPECT_TRUE(driver.endFrame());
    EXPECT_TRUE(driver.beginFrame());
    EXPECT_EQ(driver.scenesEnded, 2);
}

TEST_F(PresentThreadTest, ADriverThatIsNotValidNeverHoldsUpTheNextFrame)
{
    driver.valid = false;
    ASSERT_TRUE(StartPresentThread(&driver));
    // The thread leaves at once; no frame may wait for it forever.
    for (int frame = 0; frame < 3; ++frame)
    {
        driver.endFrame();
        EXPECT_TRUE(driver.beginFrame());
    }
}

} // namespace
