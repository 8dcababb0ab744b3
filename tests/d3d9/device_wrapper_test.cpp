// The device wrapper's state caches, seen on a real device: a state changed behind the wrapper's back
// shows whether the wrapper's call reached the device.
#include "direct3d9_test_device.h"

#include <D3DDeviceManager.h>

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::D3DDeviceManager;

// Puts the wrapper and the tests on the same device. A test can change a state directly on the
// device, which the wrapper's caches do not see, and then tell from the device's value whether a
// later call through the wrapper was passed on.
class DeviceWrapper : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.valid());
        // Assigning through getDevice() takes no reference, while releaseDevice() gives one back
        // and RawDevice releases its own; without this call the device would be released once too
        // often.
        device_.device()->AddRef();
        wrapper_.getDevice() = device_.device();
    }
    // Also runs when SetUp stopped early; the wrapper then holds no device and the call does
    // nothing.
    void TearDown() override { wrapper_.releaseDevice(); }

    // Asks the device and not the wrapper, so the answer is what really arrived there and not a
    // cached value.
    DWORD renderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        EXPECT_EQ(device_.device()->GetRenderState(state, &value), D3D_OK);
        return value;
    }
    DWORD stageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0;
        EXPECT_EQ(device_.device()->GetTextureStageState(stage, type, &value), D3D_OK);
        return value;
    }

    RawDevice device_;
    D3DDeviceManager wrapper_;
};

TEST_F(DeviceWrapper, PassesARenderStateOnOnlyWhenItsValueChanges)
{
    EXPECT_EQ(wrapper_.SetRenderState(D3DRS_FOGCOLOR, 0x112233), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x112233u);

    device_.device()->SetRenderState(D3DRS_FOGCOLOR, 0x445566);
    // The cache still holds 0x112233 and the call reports success without passing it on, so the
    // device keeps 0x445566.
    EXPECT_EQ(wrapper_.SetRenderState(D3DRS_FOGCOLOR, 0x112233), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x445566u) << "the same value reached the device again";

    EXPECT_EQ(wrapper_.SetRenderState(D3DRS_FOGCOLOR, 0x778899), D3D_OK);
    EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x778899u);
}

TEST_F(DeviceWrapper, PassesAStageStateOnOnlyWhenItsValueChangesOnThatStage)
{
    wrapper_.SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
    device_.device()->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 3);
    wrapper_.SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
    EXPECT_EQ(stageState(2, D3DTSS_TEXCOORDINDEX), 3u);

    // Another stage has an entry of its own.
    device_.device()->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 3);
    // The value 1 is already cached for stage 2, so this call reaches the device only if the
    // stages are cached apart.
    wrapper_.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    EXPECT_EQ(stageState(1, D3DTSS_TEXCOORDINDEX), 1u);
}

TEST_F(DeviceWrapper, TheFirstSetReachesTheDeviceAlsoWithValueZero)
{
    // The device starts from values other than zero, so a first zero mistaken for an unchanged
    // entry would leave 7 and 2 in place.
    device_.device()->SetRenderState(D3DRS_ALPHAREF, 7);
    device_.device()->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 2);
    wrapper_.SetRenderState(D3DRS_ALPHAREF, 0);
    wrapper_.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    EXPECT_EQ(renderState(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(stageState(0, D3DTSS_TEXCOORDINDEX), 0u);
}

TEST_F(DeviceWrapper, ResetForgetsBothCachesAndResetsTheDevice)
{
    wrapper_.SetRenderState(D3DRS_FOGCOLOR, 0x112233);
    wrapper_.SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 1);
    ASSERT_EQ(wrapper_.Reset(&device_.presentParameters()), D3D_OK);
    EXPECT_FALSE(wrapper_.renderStateEntry(D3DRS_FOGCOLOR).Valid);
    EXPECT_FALSE(wrapper_.stageStateEntry(3, D3DTSS_TEXCOORDINDEX).Valid);

    // The reset device took its defaults; the values cached before reach it again.
    device_.device()->SetRenderState(D3DRS_FOGCOLOR, 0x445566);
    // These are the same values as before the reset; had the entries stayed valid, both calls
    // would be held back.
    wrapper_.SetRenderState(D3DRS_FOGCOLOR, 0x112233);
    wrapper_.SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 1);
    EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x112233u);
    EXPECT_EQ(stageState(3, D3DTSS_TEXCOORDINDEX), 1u);
}

TEST_F(DeviceWrapper, TheHighestEntriesExist)
{
    // The sizes less one are the last indices of both tables, so this shows that a set at the very
    // end is stored and found again.
    wrapper_.SetTextureStageState(D3DDeviceManager::STAGE_ROWS - 1,
                                  static_cast<D3DTEXTURESTAGESTATETYPE>(D3DDeviceManager::STAGE_STATES - 1), 9);
    wrapper_.SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DDeviceManager::RENDER_STATES - 1), 4);
    const auto& stage = wrapper_.stageStateEntry(D3DDeviceManager::STAGE_ROWS - 1, D3DDeviceManager::STAGE_STATES - 1);
    const auto& render = wrapper_.renderStateEntry(D3DDeviceManager::RENDER_STATES - 1);
    EXPECT_TRUE(stage.Valid);
    EXPECT_EQ(stage.Value, 9u);
    EXPECT_TRUE(render.Valid);
    EXPECT_EQ(render.Value, 4u);
}

TEST(DeviceWrapperRelease, GivesBackItsReferenceAndDoesNothingWithoutADevice)
{
    D3DDeviceManager empty;
    EXPECT_EQ(empty.releaseDevice(), 0u);

    RawDevice device;
    ASSERT_TRUE(device.valid());
    D3DDeviceManager wrapper;
    // The device now has two references, the one from its creation and this one, so giving one
    // back leaves 1.
    device.device()->AddRef();
    wrapper.getDevice() = device.device();
    // The count left is the one RawDevice holds.
    EXPECT_EQ(wrapper.releaseDevice(), 1u);
}

} // namespace
} // namespace qv::d3d9_tests
