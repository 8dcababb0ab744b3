#include "app/device_options.h"

#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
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

    StartupScreenEnd end = StartupScreenEnd::Started;
    {
        DeviceOptionsManager manager(environment->getBindingRegistry(), ClientDeviceOptionsHost());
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
