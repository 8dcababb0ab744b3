// The engine's null device for tests that need its file system or image loaders but no window.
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

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
};
