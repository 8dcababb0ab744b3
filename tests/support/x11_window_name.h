// A window's name as the X server has it. Include after the test framework, whose names clash with Xlib's
// macros.
#pragma once

#include <X11/Xlib.h>

#include <string>

// Empty when the window has none.
inline std::string WindowName(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return {};
    std::string text = name;
    XFree(name);
    return text;
}
