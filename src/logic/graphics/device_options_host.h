// What the graphics settings window needs of the client application, the engine and the platform, which it
// reaches only through this interface: the application lives above the window managers, and the tests put
// doubles here (driver features, memory figures, work area, video modes).
#pragma once

#include "platform/desktop.h"
#include "platform/memory_status.h"

#include <cstdint>
#include <optional>
#include <vector>

class Config;
struct GraphicsSettings;

// The video driver's answers to the engine's named features.
struct DriverCapabilities
{
    bool pixelShader2 = false;
    bool pixelShader3 = false;
    // A coloured hardware cursor can be shown.
    bool hardwareCursor = false;
    // DXT1, DXT3 and DXT5 textures can be kept compressed.
    bool dxtTextures = false;
};

// One video mode of the display, as the device lists them.
struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

class DeviceOptionsHost
{
public:
    virtual ~DeviceOptionsHost() = default;

    // The client settings; null before they exist.
    virtual Config* GetConfig() = 0;
    // The video driver's features; nothing without an engine device or driver.
    virtual std::optional<DriverCapabilities> Driver() = 0;
    // The display's video modes in the device's order.
    virtual std::vector<DisplayMode> VideoModes() = 0;
    // The engine device manager's copy of the graphics settings; null without one.
    virtual GraphicsSettings* DeviceSettings() = 0;
    virtual const platform::MemoryStatus& Memory() = 0;
    virtual const platform::Desktop& Desktop() = 0;

    // Moves the game window to the settings' rectangle at once.
    virtual void PlaceWindow() = 0;
    // Starts the detached-present thread when the settings ask for it and the driver can.
    virtual void StartPresentThread() = 0;
    // Rebuilds the custom materials and the post-processing chain.
    virtual void ReloadPostProcessing() = 0;
    // The game view's orthographic (true) or perspective camera.
    virtual void UseOrthographicCamera(bool orthographic) = 0;
    // The cursor's hardware mode; a new mode marks the cursor as changed so that it is drawn anew.
    virtual bool HardwareCursorMode() = 0;
    virtual void SetHardwareCursorMode(bool hardware) = 0;
};
