// The Direct3D 9 driver made through the engine's own entry, under Wine's Direct3D 9.
#include <gtest/gtest.h>

#include <irrlicht.h>

namespace
{

using irr::video::EDT_DIRECT3D9;

irr::IrrlichtDevice* CreateDirect3D9Device()
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = EDT_DIRECT3D9;
    parameters.WindowSize = {64, 48};
    return irr::createDeviceEx(parameters);
}

TEST(Direct3D9Driver, IsMadeByTheEngineAndDrawsAFrame)
{
    irr::IrrlichtDevice* device = CreateDirect3D9Device();
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getDriverType(), EDT_DIRECT3D9);
    EXPECT_TRUE(driver->beginScene(true, true, irr::video::SColor(255, 10, 20, 30)));
    EXPECT_TRUE(driver->endScene());
    device->drop();
}

} // namespace
