/*
 * Connects the item windows to the running client. One shared host object answers their requests
 * for dialogs, fonts, keys, focus and chat, and each factory passes it to the window it makes.
 * Remote windows are built from an instance text that ends in a number, and an item search covers
 * the main window, the remote windows and the chat's sample items. The hook installation at the
 * end makes these functions reachable from the server messages, the game status reset, the space
 * objects and the HUD, so it has to run before any of them needs a window.
 */
#include "logic/inventory/inventory_window.h"

#include "chat/chat_window.h"
#include "core/fatal_check.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "hud/hud_hooks.h"
#include "logic/inventory/inventory_host.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/item_context_window.h"
#include "logic/inventory/items_manager.h"
#include "logic/inventory/neurobinding_manager.h"
#include "logic/inventory/pvp_trade_manager.h"
#include "logic/inventory/tsl_manager.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/window_hooks.h"
#include "managers/my_property_manager.h"
#include "messages/message_hooks.h"
#include "model/items/dummy_items.h"
#include "model/objects/sob_services.h"

#include <IGUIFont.h>
#include <IGUISkin.h>

#include <charconv>

namespace
{

constexpr irr::s32 kHeaderFont = 12;
constexpr irr::s32 kContextMenuKind = 103;
// OpenQuantityPrompt treats a GUI without this layer as a fatal error, not as a prompt that cannot
// open.
constexpr const char* kPromptLayer = "upperOverlayLayer";

// Keeps no pointers of its own: each call fetches the GUI, the devices or the chat again and copes
// with their absence. One instance can therefore serve across a GUI that is torn down and rebuilt.
class ClientHost final : public InventoryHost
{
public:
    qvgui::QVGUIFactory* Dialogs() override { return WindowDialogFactory(); }
    qvgui::QVGUIEnvironment* Gui() override { return WindowGuiEnvironment(); }
    int32_t HeaderTextWidth(const std::wstring& text) override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        irr::gui::IGUISkin* skin = gui != nullptr ? gui->getSkin() : nullptr;
        irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(kHeaderFont))
                                                   : nullptr;
        // Without a font every header fits.
        return font != nullptr ? static_cast<int32_t>(font->getDimension(text.c_str()).Width) : 0;
    }
    bool ShiftHeld() override
    {
        const input::InputDeviceManager* devices = WindowInputDevices();
        // The key may be reported under the general code or under that of its side, so all three
        // are tested.
        return devices != nullptr && (devices->IsKeyDown(irr::KEY_SHIFT) || devices->IsKeyDown(irr::KEY_LSHIFT) ||
                                      devices->IsKeyDown(irr::KEY_RSHIFT));
    }
    bool OpenQuantityPrompt(const QuantityPromptRequest& request,
                            std::function<void(bool confirmed, int64_t value)> done) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        if (dialogs == nullptr)
            return false;
        if (dialogs->GetTopLevelElementForGuiDialog(kPromptLayer) == nullptr)
            FatalCheckFailed("'parent' Must be non NULL");
        // The prompt itself is opened through a hook; while none is set, the caller learns by
        // false that no answer will come.
        const auto open = GetServerMessageHooks().openQuantityEntry;
        if (open == nullptr)
            return false;
        QuantityPrompt prompt;
        // The limit is unsigned, so a negative maximum becomes 0 here; a plain cast would turn -1
        // into a huge limit.
        prompt.limit = request.maximum > 0 ? static_cast<uint64_t>(request.maximum) : 0;
        prompt.unit = request.unit;
        prompt.prompt = request.question;
        prompt.confirm = request.confirmCaption;
        // The callback is copied into the lambda because the answer may come after this call has
        // returned. The amount is capped before the cast, so a value beyond the signed range
        // cannot arrive as a negative one.
        open(prompt, [done](bool accepted, uint64_t amount)
             { done(accepted, static_cast<int64_t>(std::min<uint64_t>(amount, INT64_MAX))); });
        return true;
    }
    ItemTooltips* Tooltips() override { return itemtooltip::ItemTooltipManager::Find(); }
    bool ContextMenuFocused() override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        irr::gui::IGUIElement* focus = gui != nullptr ? gui->getFocus() : nullptr;
        return focus != nullptr && static_cast<irr::s32>(focus->getType()) == kContextMenuKind;
    }
    void Focus(irr::gui::IGUIElement* element) override
    {
        if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
            gui->setFocus(element);
    }
    void ShareToChat(const std::wstring& text) override
    {
        if (qvgui::beta::chatelement::QVGUIChat* chat = qvgui::beta::chatelement::QVGUIChat::Current())
            chat->shareToInput(text);
    }
};

InventoryManager* MainWindow()
{
    // Gives null both when no main window is registered and when the registered one is of another
    // class; callers test for it.
    return dynamic_cast<InventoryManager*>(managers::InventoryManager::Find());
}

// Looks the item up in one window's copies; the place is its ship's name.
bool FindIn(const InventoryManager& window, int32_t itemId, Item& item, std::wstring& location)
{
    const Item* found = window.Snapshot().FindItem(itemId);
    if (found == nullptr)
        return false;
    // The item is copied out, so the caller holds no pointer into a snapshot that the window may
    // replace. On a miss both outputs stay untouched.
    item = *found;
    location = WidenBytes(window.Snapshot().name);
    return true;
}

} // namespace

InventoryHost& ClientInventoryHost()
{
    // Built at the first call and kept until the program ends, so it outlasts the windows that
    // were given a reference to it.
    static ClientHost host;
    return host;
}

std::unique_ptr<ILogicHandler> CreateInventoryManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<InventoryManager>(registry, ClientInventoryHost());
}

std::unique_ptr<ILogicHandler> CreateItemsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<ItemsManager>(registry, ClientInventoryHost());
}

std::unique_ptr<ILogicHandler> CreateNeurobindingManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<NeurobindingManager>(registry, ClientInventoryHost());
}

std::unique_ptr<ILogicHandler> CreatePvpTradeManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<PvpTradeManager>(registry, ClientInventoryHost());
}

std::unique_ptr<ILogicHandler> CreateTSLManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<TSLManager>(registry, ClientInventoryHost());
}

std::unique_ptr<InventoryManager> CreateRemoteInventoryWindow(const std::string& instance, int32_t shipId)
{
    qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
    qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
    // The text after the bar names the window: "shipInventoryDialogEx*|3" gives the number "3".
    // Without a bar there is no number and no window.
    const size_t bar = instance.find('|');
    if (dialogs == nullptr || gui == nullptr || bar == std::string::npos)
        return nullptr;
    const std::string number = instance.substr(bar + 1);
    int32_t n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole rest must be a number above 0, so "|", "|0", "|-2" and "|3x" are all refused.
    if (error != std::errc() || end != number.data() + number.size() || n <= 0)
        return nullptr;
    // The dialog is created only after the checks, so a refused instance leaves no empty dialog
    // behind.
    dialogs->CreateGuiDialog(irr::core::stringw(instance.c_str()));
    return std::make_unique<InventoryManager>(gui->getBindingRegistry(), ClientInventoryHost(), number, shipId);
}

bool FindItemInInventoryWindows(int32_t itemId, int32_t containerId, Item& item, std::wstring& location)
{
    InventoryManager* main = MainWindow();
    // When the main window shows this container its answer is final; a miss does not go on to the
    // other windows.
    if (main != nullptr && containerId != 0 && main->ShownShipId() == containerId)
        return FindIn(*main, itemId, item, location);
    if (containerId == 0)
    {
        if (main != nullptr && FindIn(*main, itemId, item, location))
            return true;
        // An item without a holder is a sample the chat's item links show.
        const std::shared_ptr<Item> sample = DummyItems::Instance().Find(itemId);
        if (sample == nullptr)
            return false;
        item = *sample;
        location.clear();
        return true;
    }
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    // The property manager knows the remote windows by ship. A missing manager, a ship without a
    // window and a window of another class all end as null here.
    const auto* kept = property != nullptr ? dynamic_cast<const InventoryManager*>(property->FindInventoryForShip(containerId))
                                           : nullptr;
    return kept != nullptr && FindIn(*kept, itemId, item, location);
}

void UpdateInventoryWindows()
{
    // This static pass serves the inventory windows; the station items tab has a build of its own
    // and is updated separately.
    InventoryManager::RunDeferredPass();
    if (auto* stationItems = dynamic_cast<ItemsManager*>(managers::ItemsManager::Find()))
        stationItems->UpdateTable();
}

void ResetItemWindows()
{
    if (managers::TSLManager* locker = managers::TSLManager::Find())
        locker->ResetLocker();
    if (managers::PvpTradeManager* trade = managers::PvpTradeManager::Find())
        trade->ResetTrade();
}

void InstallInventoryWindowHooks()
{
    GetGameStatusHooks().resetBeforePlayer.Set("itemWindows", &ResetItemWindows);
    // The lambda hands the window over as its base class; a null result from a refused instance
    // stays null.
    GetServerMessageHooks().createShipInventoryWindow = [](const std::string& instance, int32_t shipId)
    { return std::unique_ptr<managers::InventoryManager>(CreateRemoteInventoryWindow(instance, shipId)); };
    // The ship id is ignored: details of any player ship make the main window match its items
    // again.
    GetSobServices().playerShipDetailsRead = [](int32_t)
    {
        if (managers::InventoryManager* main = managers::InventoryManager::Find())
            main->MatchShipItems();
    };
    qvgui::GetHudHooks().findListedItem = &FindItemInInventoryWindows;
    InstallItemContextHooks();
}
