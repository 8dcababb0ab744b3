// An engine device on the null driver, dropped at the end of the test.
#pragma once

#include <irrlicht.h>

struct NullDevice
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ~NullDevice()
    {
        if (device)
            device->drop();
    }
    irr::scene::ISceneManager* scene() const { return device->getSceneManager(); }
    irr::video::IVideoDriver* driver() const { return device->getVideoDriver(); }
};
