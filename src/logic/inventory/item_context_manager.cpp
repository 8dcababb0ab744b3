/*
 * Builds the right-click menu for items, and carries out what the player picks from it. ShowMenu
 * checks the selected items and the docking state, sends the entries and the list of transfer
 * targets to the GUI as bar-separated texts, and remembers the selected ids, the owner and the
 * source. The GUI later answers through the slots with only a number: an action for the main menu,
 * or a row of the target list for a transfer. The remembered owner and source then lead to the
 * window that has to act. ShowMenu must therefore run before any choice can be understood.
 */
#include "logic/inventory/item_context_manager.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/inventory/inventory_manager.h"
#include "managers/items_manager.h"
#include "managers/my_property_manager.h"
#include "managers/pvp_trade_manager.h"
#include "managers/station_manager.h"
#include "logic/inventory/tsl_manager.h"
#include "managers/tsl_manager.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/item_messages.h"
#include "services/event_lines.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <optional>

namespace
{

// The four Xfer slots receive a row of the transfer list, while OnInventoryMenuOptions receives an
// action number from the entry data.
#define ITEM_CONTEXT_SLOTS(SLOT)                                                                             \
    SLOT(OnInventoryMenuXferShip, &ItemContextManager::OnInventoryMenuXferShip)                              \
    SLOT(OnInventoryMenuXferShipSome, &ItemContextManager::OnInventoryMenuXferShipSome)                      \
    SLOT(OnInventoryMenuXferShipType, &ItemContextManager::OnInventoryMenuXferShipType)                      \
    SLOT(OnInventoryMenuXferShipAll, &ItemContextManager::OnInventoryMenuXferShipAll)                        \
    SLOT(OnInventoryMenuOptions, &ItemContextManager::OnInventoryMenuOptions)
QVGUI_SLOT_TABLE(kItemContextSlots, ITEM_CONTEXT_SLOTS)

using enum qvgui::ValueKind;
// The texts through which ShowMenu speaks to the GUI. The entry texts and the entry data run in
// parallel: the n-th text belongs to the n-th action number.
constexpr const char* kTransferText = "inventory_context_ship_transfer_text";
constexpr const char* kEntryText = "inventory_context_text";
constexpr const char* kEntryData = "inventory_context_data";
constexpr const char* kPopup = "inventory_context_popup";
constexpr qvgui::BoundValueName kItemContextValues[] = {
    {kEntryText, Text}, {kEntryData, Text}, {kPopup, Text}, {kTransferText, Text}};

constexpr qvgui::WindowDeclaration kItemContextWindow{managers::ItemContextManager::kName, kItemContextSlots,
                                                      kItemContextValues};

// Alive() demands this pattern in all three guards, and the destructor overwrites them with the
// other one.
constexpr uint32_t kGuardAlive = 0x55555555;
constexpr uint32_t kGuardDead = 0xAAAAAAAA;
constexpr int32_t kKindDrone = 12;
constexpr int32_t kKindAugmenter = 13;
constexpr int32_t kGenericItemIcon = 5;
constexpr const char* kSeparatorId = "__isseparator__";
constexpr const char* kVendorDialogManager = "NewVendibleManager";

// The index is the action number, so the order is fixed: id_item_sell is action 6 and
// id_aug_destroy is action 20. The null entries keep the later ones in place for numbers that have
// no menu text; removing one would shift every action after it.
constexpr const char* kEntryIds[] = {
    "id_item_equip",          "id_item_unequip",
    "id_item_use",            "id_item_use_some",
    "id_item_toss",           "id_item_toss_some",
    "id_item_sell",           "id_item_info",
    nullptr,                  nullptr,
    "id_menu_xfer_ship",      "id_menu_xfer_ship_some",
    "id_item_repair_creds",   "id_item_repair_some_creds",
    nullptr,                  nullptr,
    "id_item_xfer_type_ship", "id_item_xfer_all_ship",
    nullptr,                  nullptr,
    "id_aug_destroy",         "id_item_pvp_trade",
    "id_item_pvp_trade_some", "id_item_market_check",
    "id_item_market_add_trade_good", "id_item_neurobind",
    "id_item_rebind",         "id_item_pin",
    "id_item_unpin",          "id_item_disassemble",
    "id_item_share_to_chat",  "id_item_modstrip",
    "id_item_dissolve",
};

bool Valid(const Item* item)
{
    return item != nullptr && item->GuardsIntact();
}

// An item can carry the equipped mark with a quantity of 0; such an item does not count as
// equipped here.
bool EquippedWithQuantity(const Item& item)
{
    return item.IsEquipped() && item.m_quantity != 0;
}

// A locked item is not offered for unequipping, and while equipped it also loses the market check
// and chat entries unless it is an augmenter.
bool Locked(const Item& item)
{
    return item.m_option6 != 0;
}

bool Pinned(const Item& item)
{
    return (item.m_flags & kItemPinned) != 0;
}

bool Damaged(const Item& item)
{
    // The same condition as MissingPoints above 0 in the transfer actions, so the menu and the
    // repair bill agree on what is damaged.
    return item.m_durability >= 0 && item.m_maxDurability > 0 && item.m_durability < item.m_maxDurability;
}

bool Bindable(const Item& item)
{
    switch (item.m_kind)
    {
    case 1: case 2: case 4: case 6: case 7: case 9: case 10: case 11:
        return true;
    // Items of kind 5 qualify only with one of these three types; the kinds above qualify whatever
    // their type.
    case 5:
        return item.m_type == 26 || item.m_type == 29 || item.m_type == 35;
    default:
        return false;
    }
}

// A whole decimal number, or none.
std::optional<int32_t> ReadDecimal(const irr::core::stringw& text)
{
    const std::string narrow(text.c_str(), text.c_str() + text.size());
    int32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // The whole text must be the number: an empty text, "12x" and " 12" give none. "-1" is read as
    // a number, so callers have to check the range themselves.
    if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size())
        return std::nullopt;
    return value;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The docked ships in the transfer list's order: labelled ships first, then by label and name, lower-cased.
std::vector<Spaceship*> SortedShips(std::vector<Spaceship*> ships)
{
    // Ships labelled "Beta" and "alpha" and an unlabelled "Asp" come out as alpha, Beta, Asp. The
    // sort is stable, so ships with equal label and name keep the order in which the station lists
    // them.
    std::stable_sort(ships.begin(), ships.end(),
                     [](const Spaceship* a, const Spaceship* b)
                     {
                         // Exactly one of the two has a label here, and that one goes first; past
                         // this test either both have one or neither has.
                         if (a->m_alias.empty() != b->m_alias.empty())
                             return !a->m_alias.empty();
                         const std::wstring labelA = Lower(WidenBytes(a->m_alias));
                         const std::wstring labelB = Lower(WidenBytes(b->m_alias));
                         // Two unlabelled ships also have equal labels, both empty, so they are
                         // ordered by name here.
                         if (labelA == labelB)
                             return Lower(WidenBytes(a->m_name)) < Lower(WidenBytes(b->m_name));
                         return labelA < labelB;
                     });
    return ships;
}

std::wstring ShipLabel(const Spaceship& ship)
{
    // A ship named Asp with the label Miner reads "Miner, Asp"; without a label it reads "Asp".
    return ship.m_alias.empty() ? WidenBytes(ship.m_name) : WidenBytes(ship.m_alias) + L", " + WidenBytes(ship.m_name);
}

} // namespace

const qvgui::WindowDeclaration& ItemContextManager::Window()
{
    return kItemContextWindow;
}

const char* ItemContextManager::EntryId(int32_t action)
{
    if (action == kSeparator)
        return kSeparatorId;
    // Numbers outside the table give null, as do the table's own gaps, so a caller must add only
    // actions that have a text.
    if (action < 0 || action >= static_cast<int32_t>(std::size(kEntryIds)))
        return nullptr;
    return kEntryIds[action];
}

ItemContextManager::ItemContextManager(qvgui::BindingRegistry& registry, ItemContextHost& host)
    : host_(host), kit_(registry, kItemContextWindow, this)
{
}

ItemContextManager::~ItemContextManager()
{
    guard1_ = guard2_ = guard3_ = kGuardDead;
    // The logic manager may already be gone when the window is destroyed, hence the test.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

bool ItemContextManager::Alive() const
{
    return guard1_ == kGuardAlive && guard2_ == kGuardAlive && guard3_ == kGuardAlive;
}

// --- the menu -------------------------------------------------------------------------------------------------

void ItemContextManager::ShowMenuAtCursor(const std::vector<const Item*>& items, int32_t ownerId, int32_t source)
{
    int32_t x = 0;
    int32_t y = 0;
    host_.CursorPosition(x, y);
    ShowMenu(items, ownerId, source, x, y);
}

void ItemContextManager::ShowMenu(const std::vector<const Item*>& items, int32_t ownerId, int32_t source, int32_t x,
                                  int32_t y)
{
    if (!Alive())
        return;
    const managers::StationManager* stationWindow = managers::StationManager::Find();
    const managers::PvpTradeManager* trade = managers::PvpTradeManager::Find();
    const managers::TSLManager* locker = managers::TSLManager::Find();
    SpaceBase* station = GetDockedBase();
    // A docked-station id without its station object counts as not docked.
    const int32_t dockedId = station != nullptr ? dockedBaseId : 0;
    // Neurobinding, rebinding and mod stripping are offered only for items on the ship the player
    // is flying.
    const SpaceObject* player = GetPlayerShip();
    const bool ownShip = player != nullptr && player->m_id == ownerId;
    const bool fromLocker = source == kSourceLocker;
    // The station tab's own selection is not the ship window's: repairs, trade offers and disassembly
    // would act on nothing, so the tab does not offer them.
    const bool fromStation = source == kSourceStation;

    // The menu keeps ids, not item pointers, since the choice comes later and the items may have
    // been replaced by then.
    selection_.clear();
    // Each flag is set as soon as one item allows the action, so an entry can show for a selection
    // in which only some items qualify. It is left to the window to sort out the rest.
    bool equip = false, unequip = false, use = false, useSome = false, repair = false, repairSome = false;
    bool moreThanOne = false, destroy = false, dissolve = false, freeItem = false, neurobind = false;
    bool rebind = false, modStrip = false, pin = false, unpin = false, disassemble = false;
    for (const Item* item : items)
    {
        // Null items and items with broken guards are left out of both the flags and the
        // selection.
        if (!Valid(item))
            continue;
        selection_.insert(item->m_itemId);
        // An item marked equipped with a quantity of 0 can be equipped again, which is why the
        // mark alone does not rule it out.
        equip = equip || (!fromLocker && item->m_equippable && (!item->IsEquipped() || item->m_quantity == 0));
        unequip = unequip || (!fromLocker && item->m_equippable && item->IsEquipped() && item->m_quantity > 0 &&
                              !Locked(*item));
        // The first usable item decides whether "use some" is offered; later usable items are not
        // asked.
        if (!use && !fromLocker && item->IsUsable())
        {
            use = true;
            useSome = item->m_useSome != 0;
        }
        repair = repair || (!fromLocker && !fromStation && Damaged(*item));
        // The partial repair for credits leaves drones out, so it is offered for another damaged item.
        repairSome = repairSome || (!fromLocker && !fromStation && Damaged(*item) && item->m_kind != kKindDrone);
        moreThanOne = moreThanOne || item->m_quantity > 1;
        // Destroying takes a single item, so the size of the whole list passed in is tested, not
        // just this item.
        destroy = destroy || ((item->m_kind == kKindAugmenter || item->m_type == 73 || item->m_type == 75) &&
                              EquippedWithQuantity(*item) && items.size() == 1 && station != nullptr);
        dissolve = dissolve || (!Pinned(*item) && item->IsDissolvable() && dockedId != 0 && !EquippedWithQuantity(*item));
        // Only an item that is locked, equipped with a quantity and not an augmenter fails this
        // test. It matters for a selection of one, where it withholds the market check, the trade
        // good and the chat link.
        freeItem = freeItem || !(Locked(*item) && item->m_kind != kKindAugmenter && EquippedWithQuantity(*item));
        // A bound item with mods is offered for rebinding; any other bindable one, even a bound
        // one without mods, for neurobinding. Once neurobinding is set, the remaining items are
        // not looked at for either.
        if (!neurobind && station != nullptr && Bindable(*item) && ownShip)
        {
            if (item->IsNeurobound() && item->m_mods.mods != 0)
                rebind = true;
            else
                neurobind = true;
        }
        modStrip = modStrip || (item->m_mods.mods != 0 && station != nullptr && ownShip);
        pin = pin || !Pinned(*item);
        unpin = unpin || Pinned(*item);
        disassemble = disassemble || (!fromStation && item->m_disassemblable != 0);
    }
    // With no valid item nothing is sent to the GUI, so no menu opens.
    if (selection_.empty())
        return;

    const size_t n = selection_.size();
    const bool singleFree = n == 1 && freeItem;
    const bool addTradeGood = station != nullptr && stationWindow != nullptr && stationWindow->controlLevel != 0 &&
                              singleFree && LogicManager::Find<ILogicHandler>(kVendorDialogManager) != nullptr;
    const bool stationTransfer = source == kSourceShip && stationWindow != nullptr &&
                                 stationWindow->controlLevel > 0 && dockedId != 0;
    // A docked id other than 0 implies a station object, so reading its id at the end of this test
    // is covered.
    const bool storageTransfer = source == kSourceShip && locker != nullptr && dockedId != 0 &&
                                 locker->locker.baseId == station->m_id;
    // From the ship window a single docked ship is not enough, because the list below leaves out
    // the ship that holds the items.
    const bool shipTransfer = station != nullptr && dockedId != 0 &&
                              (source != kSourceShip || station->DockedShips().size() > 1);
    const bool sell = station != nullptr && ownerId != station->m_id && !fromLocker;
    const bool playerTrade = trade != nullptr && host_.DialogVisible("PVPTradeDialog") && !fromLocker && !fromStation;

    std::wstring texts;
    std::wstring data;
    // Text and number are added together to keep the two lists in step: the info and chat entries
    // alone give the data "7|30|" and two texts in the same order.
    auto add = [&](int32_t action)
    {
        texts += host_.GetString(EntryId(action)) + L"|";
        data += std::to_wstring(action) + L"|";
    };
    // Adds the group's entries whose condition holds; true when one was added.
    auto group = [&](std::initializer_list<std::pair<int32_t, bool>> entries)
    {
        bool added = false;
        for (const auto& [action, condition] : entries)
            if (condition)
            {
                add(action);
                added = true;
            }
        return added;
    };
    // The separator follows only a group that added something, so the menu neither starts with one
    // nor shows two in a row here.
    if (group({{kEquip, equip}, {kUnequip, unequip}}))
        add(kSeparator);
    if (group({{kMarketCheck, singleFree}, {kAddTradeGood, addTradeGood}, {kSell, sell}}))
        add(kSeparator);
    if (group({{kDestroy, destroy}, {kDissolve, dissolve}, {kNeurobind, neurobind}, {kModStrip, modStrip},
               {kRebind, rebind}, {kUse, use}, {kUseSome, useSome}}))
        add(kSeparator);
    // Tossing is offered whatever the items are, so the group is never empty and the menu has at
    // least this entry.
    group({{kPvpTrade, playerTrade}, {kPvpTradeSome, playerTrade && moreThanOne}, {kToss, true},
           {kTossSome, moreThanOne}});
    if (repair || repairSome || !fromLocker || pin || unpin || disassemble)
    {
        add(kSeparator);
        group({{kRepairWithCredits, repair}, {kRepairSomeWithCredits, repairSome}});
    }
    group({{kInfo, true}, {kShareToChat, singleFree}, {kPin, pin}, {kUnpin, unpin}, {kDisassemble, disassemble}});

    std::wstring labels;
    if (station != nullptr && (shipTransfer || stationTransfer))
    {
        add(kSeparator);
        group({{kTransferToShip, true}, {kTransferSomeToShip, moreThanOne}, {kTransferTypeToShip, true},
               {kTransferAllToShip, true}});
        // The row number the GUI sends back is an index into this list, so it has to match the
        // labels row by row.
        targets_.clear();
        auto list = [&](const std::wstring& label, int32_t target)
        {
            // Every label gets a target, including the separator, which gets 0. The labels
            // "Storage", "Station (X)", separator and "Miner, Asp" go with locker, station, 0 and
            // ship, so row 3 leads to the ship.
            labels += (targets_.empty() ? L"" : L"|") + label;
            targets_.push_back(target);
        };
        // A holder is not listed as a target for its own items; the station below is held to the
        // same rule.
        if (storageTransfer && locker->ContainerId() != ownerId)
            list(L"Storage", locker->ContainerId());
        if (stationTransfer && station->m_id != ownerId)
            list(L"Station (" + WidenBytes(station->GetName()) + L")", station->m_id);
        if (shipTransfer)
        {
            const bool listedHolder = !targets_.empty();
            bool first = true;
            for (Spaceship* ship : SortedShips(station->DockedShips()))
            {
                // The holding ship is left out only for the ship window; items from the station or
                // the locker may go to any docked ship.
                if (ship == nullptr || (source == kSourceShip && ship->m_id == ownerId))
                    continue;
                // The separator is added when the first ship is listed, so it appears only between
                // a locker or station row and a ship that follows.
                if (first && listedHolder)
                    list(host_.GetString(kSeparatorId), 0);
                first = false;
                list(ShipLabel(*ship), ship->m_id);
            }
        }
    }

    if (!texts.empty())
        texts.pop_back();
    kit_.EmitText(kTransferText, labels.c_str());
    kit_.EmitText(kEntryText, texts.c_str());
    kit_.EmitText(kEntryData, data.c_str());
    // The position goes out after the labels and entries, so these are already in place when the
    // popup is told where to open.
    kit_.EmitText(kPopup, (std::to_wstring(x) + L"|" + std::to_wstring(y)).c_str());
    // The choice arrives with nothing but a number; these two tell FindOwningWindow which window
    // it is meant for.
    ownerId_ = ownerId;
    source_ = source;
}

managers::BaseInventoryManager* ItemContextManager::FindOwningWindow(int32_t ownerId) const
{
    const SpaceObject* player = GetPlayerShip();
    if (player == nullptr)
        return nullptr;
    // The source is looked at before the owner, because items of the locker and the station tab
    // belong to those windows whatever their owner's id is.
    if (source_ == kSourceLocker)
        return LogicManager::Find<managers::BaseInventoryManager>(managers::TSLManager::kName);
    if (source_ == kSourceStation)
        return LogicManager::Find<managers::BaseInventoryManager>(managers::ItemsManager::kName);
    // Another ship's items belong to the remote window kept for that ship, and null comes back if
    // there is none. The player's own ship, and an id of 0 or less, lead to the main window.
    if (ownerId != player->m_id && ownerId > 0)
    {
        managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
        return property != nullptr ? property->FindInventoryForShip(ownerId) : nullptr;
    }
    return managers::InventoryManager::Find();
}

// --- choices --------------------------------------------------------------------------------------------------

void ItemContextManager::OnInventoryMenuOptions(const irr::core::stringw& text)
{
    const std::optional<int32_t> action = ReadDecimal(text);
    managers::BaseInventoryManager* window = FindOwningWindow(ownerId_);
    // An unreadable number and a missing window end the same way, with a warning line and no
    // action.
    if (!action || window == nullptr)
    {
        PostEventWarning(L"%hs", kNoOwnerLine);
        return;
    }
    Dispatch(*window, *action);
}

void ItemContextManager::Dispatch(managers::BaseInventoryManager& window, int32_t action)
{
    // Most actions work on the window's own current selection. Only tossing some, item info and
    // the chat link use the ids kept when the menu was opened, and they do nothing when there are
    // none.
    const bool none = selection_.empty();
    const int32_t first = none ? 0 : *selection_.begin();
    switch (action)
    {
    case kEquip: window.EquipItems(); break;
    case kUnequip: window.UnequipItems(); break;
    case kUse: window.UseItem(); break;
    case kUseSome: window.UseSomeItems(); break;
    case kToss: window.TossItems(); break;
    case kTossSome:
        if (!Alive() || none)
            break;
        // A single item goes by its id alone, while several are passed on as a set.
        if (selection_.size() == 1)
            window.TossSomeOfItem(ownerId_, first);
        else
            window.TossSomeItems(ownerId_, selection_);
        break;
    case kSell: window.SellItems(); break;
    case kInfo:
        if (!none)
            window.ShowItemInfo(first);
        break;
    case kTransferToStation: window.TransferToStation(); break;
    case kTransferSomeToStation: window.TransferSomeToStation(); break;
    case kTransferToShip: window.TransferToShip(); break;
    case kRepairWithCredits: window.RepairWithCredits(); break;
    case kRepairSomeWithCredits: window.RepairSomeWithCredits(); break;
    case kRepairWithParts: window.RepairWithParts(); break;
    case kRepairSomeWithParts: window.RepairSomeWithParts(); break;
    case kTransferType: window.TransferType(); break;
    case kTransferAll: window.TransferAll(); break;
    case kDestroy: window.DestroyItem(); break;
    case kPvpTrade: window.PvpTradeItems(); break;
    case kPvpTradeSome: window.PvpTradeSomeItems(); break;
    case kMarketCheck: window.CheckMarketPrice(); break;
    case kAddTradeGood: window.AddTradeGood(); break;
    case kNeurobind: window.NeurobindItem(); break;
    case kRebind: window.RebindItem(); break;
    case kPin: window.PinItems(); break;
    case kUnpin: window.UnpinItems(); break;
    case kDisassemble: window.DisassembleItems(); break;
    case kShareToChat:
        if (!none)
            window.ShareToChat(first);
        break;
    case kModStrip: window.ModStripItems(); break;
    case kDissolve: window.DissolveItems(); break;
    default:
        // 11, 16 and 17 open the transfer list; other numbers name no action.
        break;
    }
}

int32_t ItemContextManager::TargetAt(const irr::core::stringw& position) const
{
    const std::optional<int32_t> index = ReadDecimal(position);
    // Returns 0 for an unreadable text and for a row outside the list. The separator row also
    // holds 0, so the slots need only one test to ignore all three.
    if (!index || *index < 0 || *index >= static_cast<int32_t>(targets_.size()))
        return 0;
    return targets_[*index];
}

void ItemContextManager::OnInventoryMenuXferShip(const irr::core::stringw& position)
{
    const int32_t target = TargetAt(position);
    managers::BaseInventoryManager* window = FindOwningWindow(ownerId_);
    if (target == 0)
        return;
    if (source_ == kSourceLocker)
    {
        // The locker's items are sent directly from its own current selection, each as a whole
        // stack because of the -1. The cast also covers a missing window, which then sends
        // nothing.
        if (const auto* locker = dynamic_cast<const TSLManager*>(window))
        {
            const std::vector<Item*> selected = locker->SelectedItems();
            SendItemTransfer(ownerId_, target, std::vector<const Item*>(selected.begin(), selected.end()), -1);
        }
        return;
    }
    auto* inventory = dynamic_cast<InventoryManager*>(window);
    // The station items tab moves its own selection; it is not part of the client yet.
    if (inventory == nullptr || source_ != kSourceShip)
        return;
    inventory->TransferItems(ownerId_, target, inventory->GetSelectedItems(), -1);
}

void ItemContextManager::OnInventoryMenuXferShipSome(const irr::core::stringw& position)
{
    const int32_t target = TargetAt(position);
    managers::BaseInventoryManager* window = FindOwningWindow(ownerId_);
    if (!Alive() || target == 0 || window == nullptr || selection_.empty())
        return;
    // For one item the window can ask with that stack's size as a guide; for several it asks once
    // for all of them.
    if (selection_.size() == 1)
        window->TransferSomeOfItemTo(ownerId_, target, *selection_.begin());
    else
        window->TransferSomeItemsTo(ownerId_, target, selection_);
}

void ItemContextManager::OnInventoryMenuXferShipType(const irr::core::stringw& position)
{
    const int32_t target = TargetAt(position);
    managers::BaseInventoryManager* window = FindOwningWindow(ownerId_);
    if (target == 0 || window == nullptr)
        return;
    // Each remembered item is sent as a request of its own, even when two of them share a type.
    for (const int32_t itemId : selection_)
        if (itemId != 0)
            window->TransferTypeTo(ownerId_, target, itemId);
}

void ItemContextManager::OnInventoryMenuXferShipAll(const irr::core::stringw& position)
{
    const int32_t target = TargetAt(position);
    managers::BaseInventoryManager* window = FindOwningWindow(ownerId_);
    if (target == 0 || window == nullptr)
        return;
    // The selection plays no part here: the message names only the two holders.
    window->TransferAllTo(ownerId_, target);
}

// --- the drag icon and one-message transfers ------------------------------------------------------------------

void ItemContextManager::SetDragIcon(const Item* first, int32_t count)
{
    if (!Valid(first) || count <= 0)
        return;
    // One dragged item shows its own type's icon, while several share the generic one.
    host_.ShowDragIcon(count == 1 ? first->m_type : kGenericItemIcon);
}

bool SendItemTransfer(int32_t from, int32_t to, const std::vector<const Item*>& items, int32_t quantity)
{
    // A destination of 0 stands for no target throughout the menu, so nothing is sent for it and
    // the caller gets false.
    if (items.empty() || to == 0)
        return false;
    ItemCounts counts;
    for (const Item* item : items)
        if (item != nullptr)
            counts[item->m_itemId] = quantity < 0 ? item->m_quantity : quantity;
    CSMtransferitem(from, to, std::move(counts)).Send();
    return true;
}
