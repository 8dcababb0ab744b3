// The client's GUI on the null device for the GUI benchmarks: the environment with the product skin behind
// the image skin and the data folder's skin images, optionally with a data font.
#pragma once

#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"

#include <irrlicht.h>

// Brings up a whole GUI stack in its constructor, from null device to skin, and takes it down in
// its destructor; in between, draw() runs one frame over whatever elements the caller has put into
// the environment. It holds one reference of its own to each of device, environment and factory.
struct NullDeviceGui
{
    irr::IrrlichtDevice* device = nullptr;
    qvgui::QVGUIEnvironment* environment = nullptr;
    qvgui::QVGUIElementFactory* factory = nullptr;

    NullDeviceGui(irr::u32 width, irr::u32 height, const char* font = nullptr)
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(width, height);
        device = irr::createDeviceEx(params);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        // The relative path of skin.cfg below resolves against this folder, so the change has to
        // come before the skin loads.
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        factory = new qvgui::QVGUIElementFactory(environment);
        environment->registerGUIElementFactory(factory);
        auto* product = new qvgui::QVGUIQuorvaneSkin(driver);
        if (font)
            product->setFont(device->getGUIEnvironment()->getFont(font));
        const qvgui::ImageSkinConfig parts =
            qvgui::loadImageSkinConfig(device->getFileSystem(), driver, "UI/Images/Skin/skin.cfg");
        auto* skin = new qvgui::CImageGUISkin(driver, product, parts);
        environment->setSkin(skin);
        // Gives up only the references that new created, so neither local pointer should be used
        // after this.
        skin->drop();
        product->drop();
    }
    ~NullDeviceGui()
    {
        // The environment and the factory were built on top of the device, so the device goes
        // last.
        environment->drop();
        factory->drop();
        device->drop();
    }
    // A copy would drop the same three pointers a second time.
    NullDeviceGui(const NullDeviceGui&) = delete;
    NullDeviceGui& operator=(const NullDeviceGui&) = delete;

    void draw()
    {
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        environment->drawAll();
        driver->endScene();
    }
};
