#include "logic/possessions/possessions_window.h"

#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/inventory_window.h"
#include "logic/possessions/my_property_manager.h"
#include "logic/window_hooks.h"

#include <IrrlichtDevice.h>

namespace
{

class ClientMyPropertyHost final : public MyPropertyHost
{
public:
    std::unique_ptr<InventoryManager> CreateRemoteWindow(int32_t number, int32_t shipId) override
    {
        return CreateRemoteInventoryWindow(std::string(InventoryManager::kRemoteDialog) + "|" + std::to_string(number),
                                           shipId);
    }
    void RemoveRemoteDialog(int32_t number) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (irr::gui::IGUIElement* dialog =
                dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(InventoryManager::kRemoteDialog, number)
                                   : nullptr)
            dialog->remove();
    }
    EventTimer* Timer() override { return WindowEventTimer(); }
};

void CursorPosition(int32_t& x, int32_t& y)
{
    qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
    irr::IrrlichtDevice* device = gui != nullptr ? gui->getDevice() : nullptr;
    irr::gui::ICursorControl* cursor = device != nullptr ? device->getCursorControl() : nullptr;
    const irr::core::position2di at = cursor != nullptr ? cursor->getPosition() : irr::core::position2di();
    x = at.X;
    y = at.Y;
}

void EmptyPossessionsWindow()
{
    auto* window = dynamic_cast<MyPropertyManager*>(managers::MyPropertyManager::Find());
    if (window == nullptr)
        return;
    window->RefreshAllInventories();
    window->ShowEmpty();
}

} // namespace

std::unique_ptr<ILogicHandler> CreateMyPropertyManager(qvgui::BindingRegistry& registry)
{
    static ClientMyPropertyHost host;
    return std::make_unique<MyPropertyManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateRemoteCommandContextManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<RemoteCommandContextManager>(registry, &WindowString, &CursorPosition);
}

void InstallPossessionsWindowHooks()
{
    GetGameStatusHooks().resetAfterAutopilot.Set("possessionsWindow", &EmptyPossessionsWindow);
}
