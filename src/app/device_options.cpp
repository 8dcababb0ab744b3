#include "app/device_options.h"

#include "app/custom_material_setup.h"
#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "app/present_thread.h"
#include "core/config.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/graphics/device_options_manager.h"
#include "platform/desktop.h"
#include "platform/end_requests.h"
#include "platform/memory_status.h"
#include "services/game_state.h"

#include <IrrlichtDevice.h>

#include <glog/logging.h>

namespace
{

// The start-up screen's dialog list and its one dialog.
constexpr const char* kStartupFile = "UI/XML/startup.xml";
constexpr const wchar_t* kStartupDialog = L"startupOptionsDialog";
constexpr const char* kStartupDialogName = "startupOptionsDialog";
// The screen draws about 60 frames a second; nothing on it moves faster.
constexpr irr::u32 kStartupFramePauseMs = 16;

DeviceOptionsHooks hooks;

// Applied device options: the shader materials that a raised graphics level allows, then the
// post-processing chain.
void ReloadRendering()
{
    RegisterCustomMaterials();
    if (hooks.reloadPostProcessing)
        hooks.reloadPostProcessing(false);
}

class ClientDeviceOptionsHost final : public DeviceOptionsHost
{
public:
    Config* GetConfig() override { return ::GetConfig(); }

    std::optional<DriverCapabilities> Driver() override
    {
        irr::video::IVideoDriver* driver = ::GetVideoDriver();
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
        std::vector<DisplayMode> modes;
        if (IrrlichtManager* irrlicht = GetIrrlichtManager())
            for (const VideoMode& mode : irrlicht->GetVideoModes())
                modes.push_back({mode.width, mode.height, mode.depth});
        return modes;
    }

    GraphicsSettings* DeviceSettings() override
    {
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        return irrlicht != nullptr ? &irrlicht->GetGraphicsSettings() : nullptr;
    }

    const platform::MemoryStatus& Memory() override { return platform::SystemMemoryStatus(); }
    const platform::Desktop& Desktop() override { return platform::SystemDesktop(); }

    void PlaceWindow() override
    {
        IrrlichtManager* irrlicht = GetIrrlichtManager();
        if (irrlicht != nullptr && ::GetConfig() != nullptr)
            irrlicht->PlaceWindow(::GetConfig()->Settings());
    }

    void StartPresentThread() override { ::StartPresentThread(::GetVideoDriver()); }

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

ClientDeviceOptionsHost& Host()
{
    static ClientDeviceOptionsHost host;
    return host;
}

// The device's message pump and the GUI drawn.
bool DrawStartupFrame(IrrlichtManager& irrlicht)
{
    irr::IrrlichtDevice* device = irrlicht.GetIrrlichtDevice();
    if (!device->run())
        return false;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    irrlicht.GetGUIEnvironment()->drawAll();
    driver->endScene();
    device->sleep(kStartupFramePauseMs);
    return true;
}

} // namespace

DeviceOptionsHooks& GetDeviceOptionsHooks()
{
    return hooks;
}

std::unique_ptr<ILogicHandler> CreateDeviceOptionsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<DeviceOptionsManager>(registry, Host());
}

void OnDeviceOptionsSet()
{
    if (GameState == kGameStateStartupOptions)
    {
        GameState = kGameStateRunning;
        return;
    }
    if (GameState > 3)
        ReloadRendering();
}

bool StartupOptionsScreenDue(const Config& config, bool postPatchPatch)
{
    return !postPatchPatch && (config.Settings().showStartupOptions || config.IsFirstRun());
}

StartupScreenEnd RunStartupOptionsScreen(IrrlichtManager& irrlicht, StartupScreenFrame frame)
{
    irr::IrrlichtDevice* device = irrlicht.GetIrrlichtDevice();
    qvgui::QVGUIEnvironment* environment = irrlicht.GetGUIEnvironment();
    // The null driver has no window in which the player could answer the screen.
    if (device == nullptr || environment == nullptr ||
        device->getVideoDriver()->getDriverType() == irr::video::EDT_NULL)
    {
        LOG(INFO) << "The start-up options screen is left out: there is no window to show it in";
        return StartupScreenEnd::NotShown;
    }
    if (!frame)
        frame = [&irrlicht] { return DrawStartupFrame(irrlicht); };

    StartupScreenEnd end = StartupScreenEnd::Started;
    {
        DeviceOptionsManager manager(environment->getBindingRegistry(), Host());
        qvgui::QVGUIFactory dialogs(*environment, kStartupFile);
        dialogs.setStringTableSource(&GetStringTable);
        // Without its dialog the screen could never be left but by closing the window.
        if (!dialogs.loadRoot() || dialogs.GetTopLevelElementForGuiDialog(kStartupDialogName) == nullptr)
        {
            LOG(ERROR) << "The start-up options screen's dialogs " << kStartupFile << " could not be built";
            return StartupScreenEnd::NotBuilt;
        }
        LOG(INFO) << "The start-up options screen is shown";
        GameState = kGameStateStartupOptions;
        while (GameState == kGameStateStartupOptions)
        {
            if (platform::TerminationRequested())
            {
                end = StartupScreenEnd::Terminated;
                break;
            }
            if (!frame())
            {
                end = StartupScreenEnd::WindowClosed;
                break;
            }
        }
        // Built dialogs stay in the GUI after their factory: this one goes with the screen.
        dialogs.DestroyGuiDialog(kStartupDialog);
    }
    if (end == StartupScreenEnd::WindowClosed)
        LOG(INFO) << "The window was closed on the start-up options screen";
    if (end == StartupScreenEnd::Terminated)
        LOG(INFO) << "Termination requested on the start-up options screen";
    return end;
}
