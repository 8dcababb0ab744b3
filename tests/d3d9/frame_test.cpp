// The Direct3D 9 driver's frame: what beginScene clears, the frame time stamp and the reset mark.
#include "direct3d9_test_device.h"

#include <D3D9DeviceChoices.h>

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::DriverOptions;
using irr::video::ED3DO_KEEP_SCENE;

class Direct3D9Frame : public EngineDeviceTest
{
};

// Each case paints the back buffer green and then opens a scene in blue, so the pixel tells
// whether beginScene cleared. Flags on with keep-scene 0 gives blue; flags off, or keep-scene 1
// with the flags on, leaves the green.
TEST_F(Direct3D9Frame, BeginSceneClearsByItsFlagsUnlessTheSceneIsKept)
{
    const D3DCOLOR green = 0xff00ff00, blue = 0xff0000ff;
    struct Case
    {
        bool flags;
        unsigned char keepScene;
        D3DCOLOR expected;
    };
    for (const Case& c : {Case{true, 0, blue}, Case{false, 0, green}, Case{true, 1, green}})
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", keep-scene byte " << int(c.keepScene));
        driver_->getDriverOptions()->Option[ED3DO_KEEP_SCENE] = c.keepScene;
        IDirect3DDevice9* device = DeviceOf(driver_);
        // Cleared on the device itself, not through the driver, so the starting colour doesn't
        // depend on the code under test.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, green, 1.f, 0), D3D_OK);
        ASSERT_TRUE(driver_->beginScene(c.flags, c.flags, irr::video::SColor(blue)));
        EXPECT_EQ(BackBufferPixel(device, 3, 3), c.expected);
        EXPECT_TRUE(driver_->endScene());
    }
}

TEST_F(Direct3D9Frame, BeginAndEndStampTheFrameTime)
{
    irr::video::D3D9FrameTime = 0;
    ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    EXPECT_GT(irr::video::D3D9FrameTime.load(), 0);
    // Zeroed again so that the next check sees the stamp of endScene and not the one beginScene
    // left.
    irr::video::D3D9FrameTime = 0;
    EXPECT_TRUE(driver_->endScene());
    EXPECT_GT(irr::video::D3D9FrameTime.load(), 0);
}

TEST_F(Direct3D9Frame, AResetIsReportedUntilTheNextEndScene)
{
    ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    ASSERT_TRUE(driver_->endScene());
    EXPECT_FALSE(driver_->checkDriverReset());
    // The resize resets the device; the mark is set, yet the device doesn't count as lost.
    driver_->OnResize({80, 60});
    EXPECT_TRUE(driver_->checkDriverReset());
    EXPECT_FALSE(driver_->isDeviceLost());
    ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    // beginScene leaves the mark standing for code that runs within the frame; endScene takes it
    // away.
    EXPECT_TRUE(driver_->checkDriverReset());
    ASSERT_TRUE(driver_->endScene());
    EXPECT_FALSE(driver_->checkDriverReset());
}

} // namespace
} // namespace qv::d3d9_tests
