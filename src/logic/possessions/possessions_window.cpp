/*
 * Connects the possessions window and its remote command menu to the running client. The factories
 * supply the host, string and cursor functions the two need, and the installed hook empties the
 * window on a game-status reset. The hook looks the window up when it runs, so it keeps no pointer
 * to it.
 */
#include "logic/possessions/possessions_window.h"

#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/inventory_window.h"
#include "logic/possessions/my_property_manager.h"
#include "logic/window_hooks.h"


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
        // Without a dialog factory or a matching dialog there is nothing to remove, and the call
        // does nothing.
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (irr::gui::IGUIElement* dialog =
                dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(InventoryManager::kRemoteDialog, number)
                                   : nullptr)
            dialog->remove();
    }
    EventTimer* Timer() override { return WindowEventTimer(); }
};

void EmptyPossessionsWindow()
{
    // The lookup gives the interface type; the cast is needed because ShowEmpty belongs to the
    // concrete window only.
    auto* window = dynamic_cast<MyPropertyManager*>(managers::MyPropertyManager::Find());
    if (window == nullptr)
        return;
    window->RefreshAllInventories();
    window->ShowEmpty();
}

} // namespace

std::unique_ptr<ILogicHandler> CreateMyPropertyManager(qvgui::BindingRegistry& registry)
{
    // The window stores a reference to its host, so the host must outlive this call; being
    // stateless, one can be shared.
    static ClientMyPropertyHost host;
    return std::make_unique<MyPropertyManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateRemoteCommandContextManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<RemoteCommandContextManager>(registry, &WindowString, &WindowCursorPosition);
}

void InstallPossessionsWindowHooks()
{
    GetGameStatusHooks().resetAfterAutopilot.Set("possessionsWindow", &EmptyPossessionsWindow);
}
