// The engine's null device for tests that need its scene, file system or image loaders but no window;
// dropped at the end of the test.
#pragma once

#include <irrlicht.h>

// A device made from the given parameters with the null driver in place of theirs: the device factory of
// start-up code run without a window.
inline irr::IrrlichtDevice* CreateNullDriverDevice(const irr::SIrrlichtCreationParameters& parameters)
{
    irr::SIrrlichtCreationParameters null = parameters;
    null.DriverType = irr::video::EDT_NULL;
    return irr::createDeviceEx(null);
}

struct NullDevice
{
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;
    NullDevice() = default;
    ~NullDevice()
    {
        if (device)
            device->drop();
    }
    irr::scene::ISceneManager* scene() const { return device->getSceneManager(); }
    irr::video::IVideoDriver* driver() const { return device->getVideoDriver(); }

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
};
