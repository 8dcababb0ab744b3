/*
 * Connects the station window's managers to the running client. The host classes here implement
 * the interfaces through which the managers reach dialogs, the mouse, the chat input and the video
 * driver, and the factories pass them in by reference, as objects with static lifetime.
 * InstallStationWindowHooks works the other way round: it fills global hook tables, so that other
 * parts of the game reach a manager without holding a pointer to it. Dialogs and managers are
 * looked up again at every use, because either can be absent at that moment.
 */
#include "logic/station/station_window.h"

#include "chat/chat_hooks.h"
#include "core/config.h"
#include "game/game_status.h"
#include "game/object_loop.h"
#include "game/ship_actions.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/inventory_window.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "model/objects/sob_services.h"
#include "net/client_messages/client_message_hooks.h"
#include "services/game_values.h"
#include "logic/social/generic_list_selection_manager.h"
#include "logic/station/control_manager.h"
#include "logic/station/ships_manager.h"
#include "logic/station/general_prop_manager.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/station_service_windows.h"
#include "logic/station/trade_prop_manager.h"
#include "logic/window_hooks.h"
#include "managers/tsl_manager.h"

#include <IVideoDriver.h>

namespace
{

constexpr const char* kShipInventoryDialog = "shipInventoryDialog";

// Null both when there is no dialog factory and when the factory does not find the name, so
// callers need a single test.
irr::gui::IGUIElement* FindPage(const std::string& dialog)
{
    qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
    return dialogs != nullptr ? dialogs->findDialog(irr::core::stringw(dialog.c_str())) : nullptr;
}

// The dialogs of the client's dialog factory and the windows of the registered managers.
class ClientStationHost final : public StationHost
{
public:
    bool PageExists(const std::string& dialog) override { return FindPage(dialog) != nullptr; }
    void SetPageVisible(const std::string& dialog, bool visible) override
    {
        // A page that is not found is passed over silently; the caller can ask PageExists first if
        // it has to know.
        if (irr::gui::IGUIElement* page = FindPage(dialog))
            page->setVisible(visible);
    }
    // Each step that can fail has its own result, so the caller can tell a missing factory from a
    // missing window or a missing tab control.
    TabRow SelectFirstTab() override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (dialogs == nullptr)
            return TabRow::kNoDialogs;
        irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(StationManager::kDialog);
        if (window == nullptr)
            return TabRow::kNoWindow;
        // The cast gives null both for an id that is not found and for an element of another type,
        // so one test covers both cases.
        auto* tabs = dynamic_cast<qvgui::QVGUITabControl*>(window->getElementFromId(StationManager::kTabControlId, true));
        if (tabs == nullptr)
            return TabRow::kNoTabControl;
        tabs->setActiveTab(0);
        return TabRow::kSelected;
    }
    bool StorageWindowExists() override { return managers::TSLManager::Find() != nullptr; }
    void CloseShipInventory() override
    {
        // Nothing happens unless the inventory has been asked to open, which keeps OnHide and the
        // hide signal from running for a window that is already closed.
        auto* inventory = LogicManager::Find<InventoryManager>(InventoryManager::kName);
        if (inventory == nullptr || !inventory->OpenRequested())
            return;
        inventory->OnHide();
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            if (irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog(kShipInventoryDialog))
                dialog->setVisible(false);
        // Sent last, after the manager's own OnHide and after the dialog has disappeared, and sent
        // even when no dialog was built.
        inventory->hide.emit();
    }
};

// The trade page's client services: the string table, the mouse, the chat input and the video driver.
class ClientTradeHost final : public TradeHost
{
public:
    // The item tooltips come with their own windows; until then the trade page shows none.
    bool ShowItemTooltip(int16_t) override { return false; }
    void HideItemTooltip() override {}
    std::wstring GetString(const std::string& id) override { return WindowString(id.c_str()); }
    void CursorPosition(int32_t& x, int32_t& y) override { WindowCursorPosition(x, y); }
    void AppendToChatInput(const std::wstring& text) override
    {
        // The hook is copied and tested before the call, since nothing may have been installed;
        // the text is then dropped.
        if (const auto share = chat::GetChatHooks().shareToChatInput)
            share(text);
    }
    void OpenVendorDialog() override { ShowVendorPriceDialog(); }
    std::string SkillSetName() override
    {
        // The configured host text serves as the name of the skill set, which the trade page uses
        // to look up skill names. It is empty without a configuration.
        const Config* config = GetConfig();
        return config != nullptr ? config->Settings().host : std::string();
    }
    // False when there is no driver, when the driver cannot render to a texture or when the
    // texture cannot be made.
    bool CreateShipRenderTarget() override
    {
        irr::video::IVideoDriver* driver = WindowVideoDriver();
        if (driver == nullptr || !driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET))
            return false;
        irr::video::ITexture* target = driver->addRenderTargetTexture(
            {128, 128}, TradePropManager::kRenderTarget, irr::video::ECF_A8R8G8B8);
        if (target == nullptr)
            return false;
        // Binding the target with both clear flags set wipes it to colour 0, which is fully
        // transparent. The frame buffer must be bound again straight afterwards, or later drawing
        // would land in the texture.
        driver->setRenderTarget(target, true, true, irr::video::SColor(0));
        driver->setRenderTarget(irr::video::ERT_FRAME_BUFFER, true, true, irr::video::SColor(0));
        return true;
    }
};

// The General page's list question goes to the list window.
class ClientGeneralPropHost final : public GeneralPropHost
{
public:
    bool AskList(const std::string& intro, const std::string& listKey, const std::vector<std::string>& titles,
                 const std::vector<ListRow>& rows, qvgui::SlotHolder* holder, const std::string& slotName) override
    {
        auto* lists = LogicManager::Find<GenericListSelectionManager>(GenericListSelectionManager::kName);
        if (lists == nullptr)
            return false;
        // The list window has its own row type, so every row is copied over with its choice id and
        // cells, in the order given.
        std::vector<GenericListSelectionManager::LocalRow> localRows;
        for (const ListRow& row : rows)
            localRows.push_back({row.choiceId, row.cells});
        // The window is shown only after it has accepted the list; a refusal is reported to the
        // caller and leaves the window as it was.
        if (!lists->ShowLocalList(intro, listKey, titles, localRows, holder, slotName))
            return false;
        lists->ShowList();
        return true;
    }
};

// The control page's dialogs come from the dialog factory.
class ClientControlHost final : public ControlHost
{
public:
    void ShowDialog(const std::string& dialog) override
    {
        // Without a dialog factory the request is dropped and the caller is not told.
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->CreateGuiDialog(irr::core::stringw(dialog.c_str()));
    }
};

irr::gui::IGUIElement* BuiltDialog(const char* dialog)
{
    qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
    return dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(dialog) : nullptr;
}

// The ships page's dialogs, menus, previews and inventory windows from the client's interface.
class ClientShipsHost final : public ShipsHost
{
public:
    void CursorPosition(int32_t& x, int32_t& y) override { WindowCursorPosition(x, y); }
    // Applies the same settings to each context menu that is a direct child of the ships dialog.
    // Items are addressed by position: 3 carries the skins text and 4 is the inventory entry, so a
    // change in the order of the menu's items must be matched here.
    void SetupShipsMenus(bool skinsEnabled, const std::wstring& skinsText, bool inventoryEntry) override
    {
        irr::gui::IGUIElement* dialog = BuiltDialog(ShipsManager::kDialog);
        if (dialog == nullptr)
            return;
        const auto& children = dialog->getChildren();
        for (irr::u32 i = 0; i < children.size(); ++i)
        {
            irr::gui::IGUIElement* child = children[i];
            // The type number sorts out other children first; the cast below then confirms that
            // the element really offers the menu interface.
            if (child->getType() != static_cast<irr::gui::EGUI_ELEMENT_TYPE>(qvgui::kContextMenuType))
                continue;
            auto* menu = dynamic_cast<qvgui::IQVGUIContextMenu*>(child);
            if (menu == nullptr)
                continue;
            // The entry is disabled as well as hidden, and both follow the same flag so that they
            // cannot disagree.
            menu->setItemEnabled(4, inventoryEntry);
            menu->setItemVisible(4, inventoryEntry);
            menu->setItemEnabled(3, skinsEnabled);
            menu->setItemText(3, skinsText.c_str());
        }
    }
    std::unique_ptr<InventoryManager> CreateInventoryWindow(const std::string& key, int32_t shipId) override
    {
        // The key becomes part of the dialog name, so a key of "7" gives the remote dialog's name
        // followed by "|7", and windows with different keys get different names.
        return CreateRemoteInventoryWindow(std::string(InventoryManager::kRemoteDialog) + "|" + key, shipId);
    }
    void ShowMainInventory() override
    {
        // This reveals a dialog that is already built; it does not build one.
        if (irr::gui::IGUIElement* dialog = BuiltDialog(kShipInventoryDialog))
            dialog->setVisible(true);
    }
    bool Foreground() override { return WindowInForeground; }
    void ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin) override
    {
        ShowPaintJobPreview(BuiltDialog(ShipsManager::kSkinDialog), slot, visageId, skin);
    }
};

ClientStationHost& StationClientHost()
{
    // Built at the first call and kept until the program exits, so the reference given to a
    // manager does not end with the factory call.
    static ClientStationHost host;
    return host;
}

} // namespace

std::unique_ptr<ILogicHandler> CreateStationManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<StationManager>(registry, StationClientHost());
}

std::unique_ptr<ILogicHandler> CreateTradePropManager(qvgui::BindingRegistry& registry)
{
    static ClientTradeHost host;
    // The icon tables are loaded before the manager exists because its table rebuild reads icon
    // numbers from them. Without a GUI environment the manager is still made.
    if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
        qvgui::loadItemIconTables(*gui);
    return std::make_unique<TradePropManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateNewVendibleManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<NewVendibleManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateGeneralPropManager(qvgui::BindingRegistry& registry)
{
    static ClientGeneralPropHost host;
    return std::make_unique<GeneralPropManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateControlManager(qvgui::BindingRegistry& registry)
{
    static ClientControlHost host;
    return std::make_unique<ControlManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateShipsManager(qvgui::BindingRegistry& registry)
{
    static ClientShipsHost host;
    return std::make_unique<ShipsManager>(registry, host);
}

// The lambdas capture nothing and search for their manager when they are called. They can
// therefore be installed before a manager exists and survive its replacement; while none is
// registered, the call has no effect.
void InstallStationWindowHooks()
{
    GetClientMessageHooks().beginSkinSelection = [](int16_t visageId)
    {
        if (auto* ships = LogicManager::Find<ShipsManager>(ShipsManager::kName))
            ships->BeginSkinSelection(visageId);
    };
    GetSobServices().visageSkinChanged = [](SpaceObject& object)
    {
        // Just the object's id is handed on, so the page keeps no reference to an object that may
        // disappear.
        if (auto* ships = LogicManager::Find<ShipsManager>(ShipsManager::kName))
            ships->OnShipSkinChanged(object.m_id);
    };
    GetObjectLoopHooks().vendibleRebuild = []
    {
        if (auto* control = LogicManager::Find<ControlManager>(ControlManager::kName))
            control->FrameRebuildCheck();
    };
    // At login and logout the base log forgets its stories.
    GetGameStatusHooks().resetBeforePlayer.Set("controlTab", []
    {
        if (auto* control = LogicManager::Find<ControlManager>(ControlManager::kName))
        {
            control->ClearVendorLists();
            control->RefreshBaseLog();
        }
    });
    GetKeyActionHooks().undock = []
    {
        if (auto* station = LogicManager::Find<StationManager>(StationManager::kName))
            station->OnDockKey();
    };
    // Docked without a ship, the station sees by radar only while the player holds no control of it.
    GetGameStatusHooks().dockedStationSeesByRadarOnly = []
    {
        const managers::StationManager* station = managers::StationManager::Find();
        // Both parts are needed: without a station manager the answer is false, so an unknown
        // control level is not mistaken for level 0.
        return station != nullptr && station->controlLevel == 0;
    };
}
