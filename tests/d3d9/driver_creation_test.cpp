// The Direct3D 9 driver made through the engine's own entry, under Wine's Direct3D 9.
#include "direct3d9_test_device.h"

#include <D3DDeviceManager.h>

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

TEST(Direct3D9Driver, IsMadeByTheEngineAndDrawsAFrame)
{
    irr::IrrlichtDevice* device = CreateEngineDevice();
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    EXPECT_EQ(driver->getDriverType(), irr::video::EDT_DIRECT3D9);
    EXPECT_TRUE(driver->beginScene(true, true, irr::video::SColor(255, 10, 20, 30)));
    EXPECT_TRUE(driver->endScene());
    device->drop();
}

TEST(Direct3D9Driver, PublishesItsDeviceWrapperInsteadOfTheDevice)
{
    irr::IrrlichtDevice* device = CreateEngineDevice();
    ASSERT_NE(device, nullptr);
    auto* wrapper = reinterpret_cast<irr::video::ID3DDeviceManager*>(
        device->getVideoDriver()->getExposedVideoData().D3D9.D3DDev9);
    ASSERT_NE(wrapper, nullptr);
    IDirect3DDevice9* held = wrapper->getDevice();
    ASSERT_NE(held, nullptr);
    // The device behind the wrapper answers as a Direct3D 9 device.
    IDirect3DDevice9* asked = nullptr;
    ASSERT_EQ(held->QueryInterface(IID_IDirect3DDevice9, reinterpret_cast<void**>(&asked)), S_OK);
    EXPECT_EQ(asked, held);
    asked->Release();
    device->drop();
}

} // namespace
} // namespace qv::d3d9_tests
