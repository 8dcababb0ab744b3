/*
 * Loads the game's mouse pointers and connects them to the code that draws and switches them.
 * LoadGameCursors needs a live device and reads the pointer file from the content package.
 * InstallCursorHooks only fills hook tables, through which the frame renderer, the device options
 * and the selection code reach the cursor functions.
 */
#include "app/cursor_setup.h"

#include "app/irrlicht_manager.h"
#include "app/manager_table.h"
#include "core/config.h"
#include "logic/graphics/graphics_window.h"
#include "rendering/cursor.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/selection_hooks.h"

#include <IrrlichtDevice.h>
#include <glog/logging.h>

#include <string>

void LoadGameCursors(irr::IrrlichtDevice& device)
{
    if (const Config* config = GetConfig())
        rendering::SetHardwareCursorSetting(config->Settings().hardwareCursor);
    rendering::InitCursors(&device, GetGUIEnvironment());
    const IrrlichtManager* irrlicht = GetIrrlichtManager();
    // Without a manager or a package path the folder is empty and kCursorFile is tried on its own;
    // a failed load is only logged.
    const std::string folder = irrlicht != nullptr ? irrlicht->GetPackagePath().value_or("") : "";
    const std::string path = folder + rendering::kCursorFile;
    if (!rendering::LoadCursorFile(path.c_str()))
        LOG(WARNING) << "The mouse pointers could not be read from " << path;
}

void InstallCursorHooks()
{
    // The device is looked up at each draw, so the hook holds no pointer to it.
    rendering::GetRenderFrameHooks().drawCursor = []
    {
        irr::IrrlichtDevice* device = GetIrrlichtDevice();
        rendering::DrawCursor(device != nullptr ? device->getVideoDriver() : nullptr);
    };
    DeviceOptionsHooks& options = GetDeviceOptionsHooks();
    options.hardwareCursorMode = &rendering::HardwareCursorSetting;
    options.setHardwareCursorMode = &rendering::SetHardwareCursorSetting;
    selection::SelectionHooks& hooks = selection::GetSelectionHooks();
    hooks.raiseCursorOverride = [](int32_t kind) { rendering::PushCursorOverride(kind); };
    hooks.lowerCursorOverride = &rendering::PopCursorOverride;
}
