// Where the X server has an OpenGL device's window. Include after the test framework, whose names clash
// with Xlib's macros.
#pragma once

#include <irrlicht.h>

#include "support/x11_window_name.h"

#include <X11/Xlib.h>

#include <string>

struct WindowGeometry
{
    int x, y;
    unsigned width, height;
};

inline Display* DisplayOf(irr::IrrlichtDevice* device)
{
    return static_cast<Display*>(device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display);
}

inline Window WindowOf(irr::IrrlichtDevice* device)
{
    return static_cast<Window>(device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window);
}

// The client area's rectangle on the screen.
inline WindowGeometry Geometry(irr::IrrlichtDevice* device)
{
    Display* display = DisplayOf(device);
    const Window window = WindowOf(device);
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, unsigned(attributes.width), unsigned(attributes.height)};
}

// The window's title as the X server has it.
inline std::string WindowTitle(irr::IrrlichtDevice* device)
{
    XSync(DisplayOf(device), False);
    return WindowName(DisplayOf(device), WindowOf(device));
}
