// The graphics settings window as the client application makes it: its host reaches the engine device
// manager, the settings and the platform, and the rendering's parts through hooks; the start-up options
// screen runs before the game set-up with a manager and a dialog factory of its own.
#pragma once

#include "services/logic_manager.h"

#include <functional>
#include <memory>

class Config;
class IrrlichtManager;
namespace qvgui
{
class BindingRegistry;
}

// What the graphics settings window changes of the rendering at once. Each hook stays empty until the
// rendering that provides it exists; the window then only changes the settings.
struct DeviceOptionsHooks
{
    // Waits a moment (without the wait flag), rebuilds the custom materials and the post-processing chain.
    // The custom materials that a raised graphics level allows are registered before it is called.
    void (*reloadPostProcessing)(bool wait) = nullptr;
    // The game view's orthographic (true) or perspective camera as the active camera.
    void (*useOrthographicCamera)(bool orthographic) = nullptr;
    // The cursor's hardware mode; setting a new one raises the cursor's changed mark.
    bool (*hardwareCursorMode)() = nullptr;
    void (*setHardwareCursorMode)(bool hardware) = nullptr;
};
DeviceOptionsHooks& GetDeviceOptionsHooks();

// The DeviceOptionsManager of the registration table.
std::unique_ptr<ILogicHandler> CreateDeviceOptionsManager(qvgui::BindingRegistry& registry);

// The "GameManager" slot the start-up screen's start button reaches after saving: the screen ends (state
// 1 to 2); in the game the post-processing is built again for the saved settings.
void OnDeviceOptionsSet();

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
