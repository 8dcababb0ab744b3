// The start-up options screen: before the game set-up, the graphics settings window with a manager and a
// dialog factory of its own (the window's host and hooks: logic/graphics/graphics_window.h).
#pragma once

#include "logic/graphics/graphics_window.h"

#include <functional>

class Config;
class IrrlichtManager;

// On the first start or with "show_startup_options" set, unless after an update in the mode "patch".
bool StartupOptionsScreenDue(const Config& config, bool postPatchPatch);

// One frame of the screen; false when the window was closed.
using StartupScreenFrame = std::function<bool()>;

enum class StartupScreenEnd
{
    Started,      // the start button ended it
    WindowClosed, // the player closed the window
    Terminated,   // a termination request (SIGTERM) came while it showed
    NotShown,     // nothing to show it in (no GUI, or the null driver's window-less device)
    NotBuilt,     // its dialog could not be built from UI/XML/startup.xml
};

// Game state 1, a DeviceOptionsManager and a dialog factory of its own building UI/XML/startup.xml, frames
// until the state leaves 1; then both go. Without a frame function, the device's own loop draws the GUI.
StartupScreenEnd RunStartupOptionsScreen(IrrlichtManager& irrlicht, StartupScreenFrame frame = {});
