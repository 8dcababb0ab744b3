/*
 * Runs the background loader against a null video device: requests go into a ring in a shared
 * section, a loader thread takes them, and FinishLoads on the test's own thread makes the finished
 * textures and meshes visible to the engine. Since the thread works at its own pace, the tests
 * that expect a result keep calling FinishLoads or FinishBackgroundLoads up to a deadline instead
 * of counting on one call. The fixture gives each test a temporary working directory, so request
 * names stay relative, and zeroes the section afterwards. Requests can also be made with no thread
 * running; they then wait in the ring and still count as outstanding.
 */
#include "visage/background_loader.h"

#include "core/dds_writer.h"
#include "gui/bound_values/bound_values.h"
#include "visage/background_loading.h"

#include "support/log_capture.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Writes a PNG of the size, one colour, through the engine's own writer.
void WritePng(irr::video::IVideoDriver& driver, const std::string& path, irr::u32 width, irr::u32 height)
{
    irr::video::IImage* image =
        driver.createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(width, height));
    image->fill(irr::video::SColor(255, 200, 40, 10));
    ASSERT_TRUE(driver.writeImageToFile(image, path.c_str()));
    // Irrlicht's create functions hand a reference to the caller, so the image has to be dropped
    // here once it is written.
    image->drop();
}

// What the indicator's values were last set to.
struct IndicatorListener : sigslot::has_slots<>
{
    // The bound values outlive the listener. The has_slots base disconnects it on destruction, so
    // a listener local to one test gets no signals in a later one.
    IndicatorListener()
    {
        bound::BgLoadIndicatorImg.connect(this, &IndicatorListener::OnImage);
        bound::BgLoadIndicatorImgTt.connect(this, &IndicatorListener::OnTooltip);
        bound::BgLoadIndicatorImgF.connect(this, &IndicatorListener::OnFilledImage);
        bound::BgLoadIndicatorImgFRect.connect(this, &IndicatorListener::OnFilledRect);
    }
    void OnImage(const irr::core::stringw& text)
    {
        image = text;
        // Only the image's signal is counted; the tests take it as the sign that the indicator was
        // updated.
        ++emitted;
    }
    void OnTooltip(const irr::core::stringw& text) { tooltip = text; }
    void OnFilledImage(const irr::core::stringw& text) { filledImage = text; }
    void OnFilledRect(const irr::core::recti& rect) { filledRect = rect; }

    irr::core::stringw image, tooltip, filledImage;
    irr::core::recti filledRect;
    int emitted = 0;
};

// The tests' data folder is the working directory, as in the client; the section's ring starts empty.
class BackgroundLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        OpenBackgroundLoadingMapping();
        previous_ = fs::current_path();
        fs::create_directories(folder_.File("Textures"));
        fs::current_path(folder_.File(""));
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the process has left the
        // temporary folder before folder_ goes.
        fs::current_path(previous_);
        // Zeroing clears the two counters as well as the names, so requests a test left untaken do
        // not reach the next one. Loaders local to a test body are already destroyed here, and
        // with them their threads.
        std::memset(BackgroundLoadingSection().data(), 0, kBackgroundLoadingSectionSize);
    }

    // Finishes loads, as the main loop does each frame, until nothing is outstanding (at most a few seconds).
    static void FinishAll(BackgroundLoader& loader)
    {
        // The limit is 20 seconds. A loader that never finishes makes the checks after this call
        // fail instead of blocking the whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do
        {
            loader.FinishLoads();
            if (loader.Outstanding() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
        loader.FinishLoads();
    }

    TempFolder folder_;
    fs::path previous_;
    NullDevice device_;
    // Members are initialised in the order they are declared, so this reference must stay below
    // device_, which it is taken from.
    irr::video::IVideoDriver& driver_ = *device_.driver();
};

TEST_F(BackgroundLoaderTest, ATextureRequestedOnAnyThreadIsDecodedThereAndAddedOnTheMainThread)
{
    WritePng(driver_, "Textures/hull.png", 8, 4);
    StartBackgroundLoader(*device_.device, nullptr);
    // The requesting thread is joined before the polling starts, so the request has already been
    // made, by a thread that is neither this one nor the loader's.
    std::thread([] { EXPECT_TRUE(RequestBackgroundLoad("Textures/hull.png")); }).join();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // findTexture only looks among the textures the driver already has. getTexture would load the
    // file itself and hide a background load that never happened.
    while (driver_.findTexture("Textures/hull.png") == nullptr && std::chrono::steady_clock::now() < deadline)
    {
        FinishBackgroundLoads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StopBackgroundLoader();
    irr::video::ITexture* texture = driver_.findTexture("Textures/hull.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(driver_.getTexture("Textures/hull.png"), texture) << "found, not loaded again";
    // This call comes after StopBackgroundLoader and must be harmless with no loader running.
    FinishBackgroundLoads();
    EXPECT_FALSE(RequestBackgroundLoad("../hull.png"));
}

// The driver's hook names the file to load; the texture is kept under that name, where getTexture looks.
irr::io::path& ToCachedCopy(irr::io::path& result, const irr::io::path& requested, irr::s32,
                            const irr::io::path&)
{
    // The hook fills the caller's path and returns the same reference: "Textures/hull.png" becomes
    // "cache/Textures/hull.png".
    result = "cache/";
    result += requested;
    return result;
}

TEST_F(BackgroundLoaderTest, TexturesLoadFromTheFileThePathHookNames)
{
    fs::create_directories(folder_.File("cache/Textures"));
    // The image exists only under cache, so a loader that opened the requested name as it stands
    // would find no file.
    WritePng(driver_, "cache/Textures/hull.png", 2, 2);
    // Driver and loader get the same hook. If only one had it, the texture would be stored under
    // one name and looked for under another.
    driver_.setTexturePathHook(&ToCachedCopy);
    BackgroundLoader loader(*device_.device, &ToCachedCopy);
    loader.Start();
    ASSERT_TRUE(RequestBackgroundLoad("Textures/hull.png"));
    loader.Wake();
    FinishAll(loader);
    ASSERT_NE(driver_.findTexture("cache/Textures/hull.png"), nullptr);
    EXPECT_EQ(driver_.getTexture("Textures/hull.png"), driver_.findTexture("cache/Textures/hull.png"));
}

TEST_F(BackgroundLoaderTest, MeshesAreBuiltOnTheMainThreadAndFailuresAreLoggedOnceWithoutStoppingTheThread)
{
    WriteFile(folder_.File("ship.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The file exists and begins like a PNG, so it fails in decoding, unlike missing.png, which
    // fails because there is nothing to open.
    WriteFile(folder_.File("Textures/broken.png"), "\x89PNG\r\n\x1a\n and nothing that decodes");
    WritePng(driver_, "Textures/after.png", 2, 2);
    // Declared before the loader and so destroyed after it, which lets the capture cover
    // everything the loader's thread logs.
    LogCapture log;
    BackgroundLoader loader(*device_.device, nullptr);
    loader.Start();
    // missing.png is asked for twice to show that a repeated failure is logged once. after.png
    // comes last, so it loads only if the thread survived the failures before it.
    for (const char* name : {"Textures/missing.png", "Textures/broken.png", "Textures/missing.png",
                             "ship.obj", "missing.obj", "Textures/after.png"})
        ASSERT_TRUE(RequestBackgroundLoad(name));
    FinishAll(loader);

    EXPECT_NE(driver_.findTexture("Textures/after.png"), nullptr);
    EXPECT_EQ(driver_.findTexture("Textures/broken.png"), nullptr);
    EXPECT_NE(device_.scene()->getMeshCache()->getMeshByName("ship.obj"), nullptr);
    EXPECT_EQ(device_.scene()->getMeshCache()->getMeshByName("missing.obj"), nullptr);
    EXPECT_EQ(log.Containing("Textures/missing.png did not load").size(), 1u);
    EXPECT_EQ(log.Containing("Textures/broken.png did not load").size(), 1u);
    EXPECT_EQ(log.Containing("missing.obj did not load").size(), 1u);
}

TEST_F(BackgroundLoaderTest, TheIndicatorFillsByTheShareDoneWhileLoadsAreOutstandingAndClearsWhenIdle)
{
    // The images it names are the data folder's, of the size it fills by.
    for (const wchar_t* image : {kBackgroundLoadingImage, kBackgroundLoadingFilledImage})
    {
        const std::string path = std::string(QV_DATA_DIR) + "/" + irr::core::stringc(image).c_str();
        const std::optional<ImageSide> side = ReadImageSide(ReadFile(path));
        ASSERT_TRUE(side) << path;
        EXPECT_EQ(side->width, static_cast<uint32_t>(kBackgroundLoadingImageWidth));
        EXPECT_EQ(side->height, static_cast<uint32_t>(kBackgroundLoadingImageHeight));
    }

    IndicatorListener indicator;
    BackgroundLoader loader(*device_.device, nullptr);
    loader.FinishLoads();
    EXPECT_EQ(indicator.emitted, 0) << "idle from the start";
    // Not started yet: the requests wait, none done.
    for (const char* name : {"Textures/a.png", "Textures/b.png", "Textures/c.png", "Textures/d.png"})
    {
        WritePng(driver_, name, 2, 2);
        ASSERT_TRUE(RequestBackgroundLoad(name));
    }
    loader.FinishLoads();
    EXPECT_EQ(indicator.image, kBackgroundLoadingImage);
    EXPECT_EQ(indicator.filledImage, kBackgroundLoadingFilledImage);
    EXPECT_EQ(indicator.tooltip, L"Loading in the background: 0 of 4 done");
    // The rectangle's width is the share done: 0 of 4 gives a right edge of 0, at the image's full
    // height.
    EXPECT_EQ(indicator.filledRect, irr::core::recti(0, 0, 0, kBackgroundLoadingImageHeight));
    const int emitted = indicator.emitted;
    loader.FinishLoads();
    EXPECT_EQ(indicator.emitted, emitted) << "emitted again only when it changes";

    // Loads finish one at a time; the fill follows them, a quarter of the image each.
    loader.Start();
    std::vector<irr::s32> fills;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!indicator.image.empty() && std::chrono::steady_clock::now() < deadline)
    {
        // A width is recorded only when it differs from the last one. The loop's condition is
        // tested first, so the zero width of the cleared indicator is not recorded after the
        // larger ones, where it would break the sorted order checked below.
        if (fills.empty() || fills.back() != indicator.filledRect.getWidth())
            fills.push_back(indicator.filledRect.getWidth());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loader.FinishLoads();
    }
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    // One pass may finish several loads, so quarters can be skipped, but each width seen must
    // still be a whole number of quarters.
    for (irr::s32 width : fills)
        EXPECT_EQ(width % (kBackgroundLoadingImageWidth / 4), 0) << width;
    EXPECT_EQ(indicator.image, L"");
    EXPECT_EQ(indicator.tooltip, L"");
    EXPECT_EQ(indicator.filledImage, L"");
    EXPECT_EQ(indicator.filledRect, irr::core::recti());

    // A new batch counts from none done.
    loader.Stop();
    ASSERT_TRUE(RequestBackgroundLoad("Textures/a.png"));
    loader.FinishLoads();
    EXPECT_EQ(indicator.tooltip, L"Loading in the background: 0 of 1 done");
}

TEST_F(BackgroundLoaderTest, StoppingJoinsTheThreadAndLeavesUntakenRequestsWaiting)
{
    for (const char* name : {"Textures/a.png", "Textures/b.png"})
        WritePng(driver_, name, 2, 2);
    {
        BackgroundLoader loader(*device_.device, nullptr);
        loader.Start();
        // A second Start or Stop in a row must change nothing, and the loader must be able to
        // start again after a Stop.
        loader.Start();
        loader.Stop();
        loader.Stop();
        ASSERT_TRUE(RequestBackgroundLoad("Textures/a.png"));
        // A request still lying in the ring counts as outstanding even though no thread has taken
        // it.
        EXPECT_EQ(loader.Outstanding(), 1u);
        loader.Start();
        FinishAll(loader);
        EXPECT_NE(driver_.findTexture("Textures/a.png"), nullptr);
        ASSERT_TRUE(RequestBackgroundLoad("Textures/b.png"));
        // The destructor stops and joins the thread, whatever it is doing.
    }
    // This test never started the global loader, so both calls must cope with there being none.
    StopBackgroundLoader();
    FinishBackgroundLoads();
}

} // namespace
