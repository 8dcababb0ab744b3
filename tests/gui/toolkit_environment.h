// A GUI environment on the null device with the toolkit's element factory registered, as the client
// sets it up; released at the end of the test.
#pragma once

#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"

#include "support/null_device.h"

struct ToolkitEnvironment
{
    ToolkitEnvironment()
        : environment(new qvgui::QVGUIEnvironment(device.device, device.device->getGUIEnvironment())),
          factory(new qvgui::QVGUIElementFactory(environment))
    {
        environment->registerGUIElementFactory(factory);
    }
    ~ToolkitEnvironment()
    {
        environment->drop();
        factory->drop();
    }
    ToolkitEnvironment(const ToolkitEnvironment&) = delete;
    ToolkitEnvironment& operator=(const ToolkitEnvironment&) = delete;

    NullDevice device;
    qvgui::QVGUIEnvironment* environment;
    qvgui::QVGUIElementFactory* factory;
};
