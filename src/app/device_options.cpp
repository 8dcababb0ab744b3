#include "app/device_options.h"

#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/graphics/device_options_manager.h"
#include "services/game_state.h"

#include <IrrlichtDevice.h>

#include <glog/logging.h>

namespace
{

// The start-up screen's dialog list and its one dialog.
constexpr const char* kStartupFile = "UI/XML/startup.xml";
constexpr const wchar_t* kStartupDialog = L"startupOptionsDialog";
// The screen draws about 60 frames a second; nothing on it moves faster.
constexpr irr::u32 kStartupFramePauseMs = 16;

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

    LOG(INFO) << "The start-up options screen is shown";
    GameState = kGameStateStartupOptions;
    bool closed = false;
    {
        DeviceOptionsManager manager(environment->getBindingRegistry(), ClientDeviceOptionsHost());
        qvgui::QVGUIFactory dialogs(*environment, kStartupFile);
        dialogs.setStringTableSource(&GetStringTable);
        if (!dialogs.loadRoot())
            LOG(ERROR) << "The start-up options screen's dialogs " << kStartupFile << " could not be built";
        while (GameState == kGameStateStartupOptions)
        {
            if (!frame())
            {
                closed = true;
                break;
            }
        }
        // Built dialogs stay in the GUI after their factory: this one goes with the screen.
        dialogs.DestroyGuiDialog(kStartupDialog);
    }
    if (closed)
    {
        LOG(INFO) << "The window was closed on the start-up options screen";
        return StartupScreenEnd::WindowClosed;
    }
    return StartupScreenEnd::Started;
}
