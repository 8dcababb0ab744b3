/*
 * Connects the device options manager to the running client through one table of function pointers
 * shared by the whole process. The host keeps no state of its own: each call reads the table or
 * asks the platform, config or driver at that moment, so hooks filled in later take effect without
 * making the host again. An empty hook turns its call into a no-op or a neutral answer. Once the
 * options are saved, OnDeviceOptionsSet either ends the start-up screen or rebuilds the rendering,
 * depending on the game state.
 */
#include "logic/graphics/graphics_window.h"

#include "core/config.h"
#include "logic/graphics/device_options_manager.h"
#include "logic/window_hooks.h"
#include "platform/desktop.h"
#include "platform/memory_status.h"
#include "services/game_state.h"

#include <IVideoDriver.h>

namespace
{

DeviceOptionsHooks hooks;

// Applied device options: the shader materials that a raised graphics level allows, then the
// post-processing chain.
void ReloadRendering()
{
    if (hooks.registerCustomMaterials)
        hooks.registerCustomMaterials();
    if (hooks.reloadPostProcessing)
        hooks.reloadPostProcessing(false);
}

class ClientHost final : public DeviceOptionsHost
{
public:
    Config* GetConfig() override { return ::GetConfig(); }

    std::optional<DriverCapabilities> Driver() override
    {
        // The driver is fetched anew for each query, and without one the answer is nullopt, which
        // callers can tell apart from a driver that supports nothing.
        irr::video::IVideoDriver* driver = WindowVideoDriver();
        if (driver == nullptr)
            return std::nullopt;
        DriverCapabilities capabilities;
        capabilities.pixelShader2 = driver->queryFeature(irr::video::EVDF_PIXEL_SHADER_2_0);
        capabilities.pixelShader3 = driver->queryFeature(irr::video::EVDF_PIXEL_SHADER_3_0);
        capabilities.hardwareCursor = driver->queryFeature(irr::video::EVDF_HARDWARE_CURSOR);
        capabilities.dxtTextures = driver->queryFeature(irr::video::EVDF_DXT_TEXTURES);
        return capabilities;
    }

    std::vector<DisplayMode> VideoModes() override
    {
        return hooks.videoModes ? hooks.videoModes() : std::vector<DisplayMode>{};
    }

    GraphicsSettings* DeviceSettings() override { return hooks.deviceSettings ? hooks.deviceSettings() : nullptr; }

    const platform::MemoryStatus& Memory() override { return platform::SystemMemoryStatus(); }
    const platform::Desktop& Desktop() override { return platform::SystemDesktop(); }

    void PlaceWindow() override
    {
        if (hooks.placeWindow)
            hooks.placeWindow();
    }

    void StartPresentThread() override
    {
        if (hooks.startPresentThread)
            hooks.startPresentThread();
    }

    void ReloadPostProcessing() override { ReloadRendering(); }

    void UseOrthographicCamera(bool orthographic) override
    {
        if (hooks.useOrthographicCamera)
            hooks.useOrthographicCamera(orthographic);
    }

    bool HardwareCursorMode() override { return hooks.hardwareCursorMode ? hooks.hardwareCursorMode() : false; }
    void SetHardwareCursorMode(bool hardware) override
    {
        if (hooks.setHardwareCursorMode)
            hooks.setHardwareCursorMode(hardware);
    }
};

} // namespace

DeviceOptionsHooks& GetDeviceOptionsHooks()
{
    return hooks;
}

DeviceOptionsHost& ClientDeviceOptionsHost()
{
    // Built on the first call and kept until the process ends, so all managers share this one
    // host.
    static ClientHost host;
    return host;
}

std::unique_ptr<ILogicHandler> CreateDeviceOptionsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<DeviceOptionsManager>(registry, ClientDeviceOptionsHost());
}

void OnDeviceOptionsSet()
{
    // Leaving the start-up screen only switches the state; the return skips the rebuild below.
    if (GameState == kGameStateStartupOptions)
    {
        GameState = kGameStateRunning;
        return;
    }
    if (GameState > 3)
        ReloadRendering();
}
