// The Direct3D 9 driver's hardware cursor: the texture it takes from the registry, and gives back to it.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

class HardwareCursor : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp early, but googletest still runs TearDown, which is why
        // that method checks device_ for null.
        device_ = CreateEngineDevice();
        ASSERT_NE(device_, nullptr);
        driver_ = device_->getVideoDriver();
        first_ = driver_->addTexture({32, 32}, "cursor-first", irr::video::ECF_A8R8G8B8);
        second_ = driver_->addTexture({32, 32}, "cursor-second", irr::video::ECF_A8R8G8B8);
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
    }
    void TearDown() override
    {
        if (device_ != nullptr)
            device_->drop();
    }
    // Looks the texture up by name, so a test can ask about a texture that has left the registry
    // without touching its pointer.
    bool registered(const char* name) { return driver_->findTexture(name) != nullptr; }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::video::ITexture* first_ = nullptr;
    irr::video::ITexture* second_ = nullptr;
};

TEST_F(HardwareCursor, ANewCursorTextureReplacesTheOldOneInTheRegistry)
{
    EXPECT_FALSE(driver_->hasHardwareCursor());
    ASSERT_TRUE(driver_->setHardwareCursor(first_, 3, 4));
    EXPECT_TRUE(driver_->hasHardwareCursor());
    // The current texture again (as after a reset) keeps it.
    ASSERT_TRUE(driver_->setHardwareCursor(first_, 3, 4));
    EXPECT_TRUE(registered("cursor-first"));

    // Taking a different texture removes the former one from the registry, so first_ must not be
    // used after this call.
    ASSERT_TRUE(driver_->setHardwareCursor(second_, 0, 0));
    EXPECT_FALSE(registered("cursor-first"));
    EXPECT_TRUE(registered("cursor-second"));

    driver_->clearHardwareCursor();
    EXPECT_FALSE(driver_->hasHardwareCursor());
    EXPECT_FALSE(registered("cursor-second"));
}

TEST_F(HardwareCursor, ATextureOfAnotherDriverIsRefusedAndLeavesNoCursor)
{
    // A second device with the null driver supplies a texture that driver_ didn't make.
    irr::IrrlichtDevice* other = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(other, nullptr);
    irr::video::ITexture* foreign = other->getVideoDriver()->addTexture({32, 32}, "foreign");
    ASSERT_TRUE(driver_->setHardwareCursor(first_, 1, 1));
    // The refusal isn't neutral: the cursor set just before is given up too, and its texture
    // leaves the registry.
    EXPECT_FALSE(driver_->setHardwareCursor(foreign, 1, 1));
    EXPECT_FALSE(driver_->hasHardwareCursor());
    EXPECT_FALSE(registered("cursor-first"));
    EXPECT_FALSE(driver_->setHardwareCursor(nullptr, 0, 0));
    // Dropped last, because the foreign texture belongs to this device's driver and has to exist
    // during the refused call.
    other->drop();
}

TEST_F(HardwareCursor, TheCursorOutlivesADeviceReset)
{
    ASSERT_TRUE(driver_->setHardwareCursor(first_, 3, 4));
    driver_->OnResize({80, 60});
    EXPECT_TRUE(driver_->hasHardwareCursor());
    EXPECT_TRUE(registered("cursor-first"));
    // Nothing is compared here; the calls show that moving and hiding the cursor still work after
    // the reset.
    driver_->setHardwareCursorPosition(10, 10);
    driver_->showHardwareCursor(false);
}

} // namespace
} // namespace qv::d3d9_tests
