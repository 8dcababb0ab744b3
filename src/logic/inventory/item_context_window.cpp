/*
 * Binds the item context menu to the running client. The factory hands the manager a host that
 * answers its questions from the window hooks, and the installer fills two HUD hooks that pass a
 * single item to whichever manager is registered at the time of the call. The manager may
 * therefore be created before or after the hooks are installed.
 */
#include "logic/inventory/item_context_window.h"

#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "hud/hud_hooks.h"
#include "logic/inventory/item_context_manager.h"
#include "logic/window_hooks.h"


namespace
{

constexpr irr::s32 kMediumIconRow = 1;
constexpr const char* kMediumIcons = "items_medium";

class ClientItemContextHost final : public ItemContextHost
{
public:
    std::wstring GetString(const char* id) override { return WindowString(id); }
    void CursorPosition(int32_t& x, int32_t& y) override { WindowCursorPosition(x, y); }
    bool DialogVisible(const char* dialogName) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        irr::gui::IGUIElement* dialog = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(dialogName) : nullptr;
        return dialog != nullptr && dialog->isVisible();
    }
    void ShowDragIcon(int32_t iconEntry) override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        qvgui::QVGUISpriteBank* bank = gui != nullptr ? gui->getToolkitSpriteBank(kMediumIcons) : nullptr;
        // Nothing is touched until the bank and the entry are known to be good, so a refused icon
        // leaves the current drag image as it was.
        if (bank == nullptr || iconEntry < 0 || iconEntry >= qvgui::kItemIconRowSize)
            return;
        qvgui::QVGUIInput& input = gui->getInput();
        input.clearDragImage();
        qvgui::DragImage& image = input.getDragImage();
        // The drag image keeps a plain pointer to the bank, so a reference is taken on its behalf.
        bank->grab();
        image.spriteBank = bank;
        // Entries are laid out row after row: entry 5 of row 1 sits at the row size plus 5.
        image.spriteIndex = qvgui::IconIndexTable[qvgui::kItemIconRowSize * kMediumIconRow + iconEntry];
        image.color = irr::video::SColor(0x80FFFFFF);
    }
};

} // namespace

std::unique_ptr<ILogicHandler> CreateItemContextManager(qvgui::BindingRegistry& registry)
{
    // The manager stores a reference to its host, so the host has to outlive it; a static one
    // does.
    static ClientItemContextHost host;
    return std::make_unique<ItemContextManager>(registry, host);
}

void InstallItemContextHooks()
{
    // The HUD's item buttons and tooltips own no item list: the menu's owner is -1 and its actions go to the
    // player's inventory window.
    qvgui::GetHudHooks().openItemContextMenu = [](const Item& item)
    {
        if (managers::ItemContextManager* menu = managers::ItemContextManager::Find())
            menu->ShowMenuAtCursor({&item}, -1, ItemContextManager::kSourceShip);
    };
    qvgui::GetHudHooks().showItemDragIcon = [](const Item& item)
    {
        if (managers::ItemContextManager* menu = managers::ItemContextManager::Find())
            menu->SetDragIcon(&item, 1);
    };
}
