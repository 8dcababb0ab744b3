// The graphics settings window's manager as the client makes it: its host reaches the settings, the
// platform, the engine's driver through the window hooks, and the engine device manager and the rendering
// through DeviceOptionsHooks. The start-up options screen (src/app) runs a second manager on the same host.
#pragma once

#include "logic/graphics/device_options_host.h"
#include "services/logic_manager.h"

#include <memory>
#include <vector>

namespace qvgui
{
class BindingRegistry;
}

// What the graphics settings window changes of the rendering at once, and what it reaches of the engine
// device manager. Each hook stays empty until the part that provides it exists; the window then only
// changes the settings.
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
    // The engine device manager's part: the video modes, the device's settings, the window placed by the
    // client settings, the present thread started, and the shader materials the graphics level allows
    // registered.
    std::vector<DisplayMode> (*videoModes)() = nullptr;
    GraphicsSettings* (*deviceSettings)() = nullptr;
    void (*placeWindow)() = nullptr;
    void (*startPresentThread)() = nullptr;
    void (*registerCustomMaterials)() = nullptr;
};
DeviceOptionsHooks& GetDeviceOptionsHooks();

// The client's host of the graphics settings window (one for the process).
DeviceOptionsHost& ClientDeviceOptionsHost();

// The DeviceOptionsManager of the registration table.
std::unique_ptr<ILogicHandler> CreateDeviceOptionsManager(qvgui::BindingRegistry& registry);

// The "GameManager" slot the start-up screen's start button reaches after saving: the screen ends (state
// 1 to 2); in the game the post-processing is built again for the saved settings.
void OnDeviceOptionsSet();
