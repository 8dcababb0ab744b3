// The engine's null device for tests that need its scene, file system or image loaders but no window;
// dropped at the end of the test.
#pragma once

#include <irrlicht.h>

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
