// The ship inventory's actions between holders and on the items' state: transfers to the docked station, a
// ship docked there, the storage locker or another of the player's ships; repairs for credits or with
// damaged parts; pins; the market check; an item offered as a trade good of the docked station; and a link to
// an item in the chat's input line.
#include "logic/inventory/inventory_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_service_windows.h"
#include "managers/tsl_manager.h"
#include "model/objects/space_base.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/social_messages.h"
#include "services/event_lines.h"

#include <algorithm>
#include <cmath>

namespace
{

// A partial repair for credits leaves items of this kind out of its bill; see the skipDrones
// argument of CountRepairs.
constexpr int32_t kKindDrone = 12;
// The most durability points a "some" repair restores on each item. Full repairs pass -1 instead,
// which RepairCost reads as no limit.
constexpr int32_t kPartialRepairLimit = 500;
constexpr int32_t kSeveralItemsStyle = 89;
// A prompt for several items has no single stack to take its maximum from, so it uses this fixed
// one.
constexpr int64_t kSeveralItemsMaximum = 1000000;
constexpr uint8_t kMarketChannel = 3;
const std::wstring kTransferQuestion = L"How many items do you want to transfer?";

// The id is read from the station object, so a result other than 0 also tells the caller that
// GetDockedBase() is not null.
int32_t DockedStationId()
{
    const SpaceBase* station = GetDockedBase();
    return station != nullptr ? station->m_id : 0;
}

// Missing points of an item with a durability; 0 for one without or undamaged.
int64_t MissingPoints(const Item& item)
{
    // A negative durability or a maximum of 0 or less means there is nothing to repair.
    // CountRepairs skips items with 0 missing points, and this keeps RepairCost from dividing by a
    // maximum of 0.
    if (item.m_durability < 0 || item.m_maxDurability <= 0)
        return 0;
    // The subtraction is done in 64 bits, and a durability above the maximum counts as undamaged
    // instead of giving a negative share.
    return std::max<int64_t>(0, int64_t{item.m_maxDurability} - item.m_durability);
}

// What one item's repair costs: its repair value for the repaired share of its durability, per unit.
int64_t RepairCost(const Item& item, int32_t limit)
{
    // A limit of 0 or less means all missing points. For a repair value of 1000, durability 1000
    // of 2000 and a quantity of 2, the full repair costs 1000 * 0.5 * 2 = 1000, while a limit of
    // 500 gives 1000 * 0.25 * 2 = 500.
    const int64_t missing = MissingPoints(item);
    const int64_t amount = limit > 0 && limit < missing ? limit : missing;
    const double cost = static_cast<double>(item.m_durabilityInfo) *
                        (static_cast<double>(amount) / static_cast<double>(item.m_maxDurability)) *
                        static_cast<double>(item.m_quantity);
    // The fraction is dropped for each item before the bill adds them up: two items at 10.6
    // credits make 20, not 21.
    return static_cast<int64_t>(std::trunc(cost));
}

// The result of one pass over the selection: the ids go into the repair message, while the cost
// and the name serve only the question put to the player.
struct RepairBill
{
    std::vector<int32_t> ids;
    int64_t cost = 0;
    std::wstring name;
};

// The damaged items a repair takes, their summed cost and the name the texts use (the first or the last).
RepairBill CountRepairs(int32_t limit, const std::vector<Item*>& items, bool skipDrones, bool lastName)
{
    RepairBill bill;
    for (const Item* item : items)
    {
        if (MissingPoints(*item) <= 0 || (skipDrones && item->m_kind == kKindDrone))
            continue;
        bill.cost += RepairCost(*item, limit);
        bill.ids.push_back(item->m_itemId);
        if (lastName || bill.ids.size() == 1)
            bill.name = WidenBytes(item->GetDisplayName());
    }
    return bill;
}

// The name is shown for a bill of one item only; a bill of three reads "those 3 items".
std::wstring RepairSubject(const RepairBill& bill)
{
    return bill.ids.size() > 1 ? L"those " + std::to_wstring(bill.ids.size()) + L" items" : bill.name;
}

void PostFullyRepaired()
{
    PostEventMessage(L"%s", L"This ship is fully repaired.");
}

} // namespace

// --- transfers ------------------------------------------------------------------------------------------------

int64_t InventoryManager::TransferInitial(const Item& item, int64_t capacity, int64_t used)
{
    // Finds how many units to suggest in the prompt. With capacity 1000, 940 used and a unit size
    // of 8, 60 is free: a stack of 20 needs 160, so 60 / 8 = 7 is suggested, while a stack of 5
    // needs 40 and is suggested whole.
    const int64_t free = capacity - used;
    const int64_t unit = item.GetModdedSize();
    // An item that takes no space fits in any number, and the division below needs a size above 0.
    if (unit <= 0)
        return item.m_quantity;
    // An overfull holder has negative free space; the clamp turns that into a suggestion of 0.
    if (free < 0 || int64_t{item.m_quantity} * unit >= free)
        return std::max<int64_t>(0, free / unit);
    return item.m_quantity;
}

bool InventoryManager::TransferDestination(int32_t to, int64_t& capacity, int64_t& used, bool& locker)
{
    // Resolves an id in a fixed order: the storage locker, the known space objects, then the
    // docked station and the ships docked there. False means that no holder was found. For the
    // locker, capacity and used are left as the caller set them, so the caller must look at the
    // locker flag before using them.
    locker = false;
    const int32_t docked = DockedStationId();
    const managers::TSLManager* tsl = managers::TSLManager::Find();
    // The locker counts as a destination only while its data belongs to the station the player is
    // docked at.
    if (tsl != nullptr && docked != 0 && to == tsl->ContainerId() && tsl->locker.baseId == docked)
    {
        locker = true;
        return true;
    }
    Husk* holder = nullptr;
    if (const auto found = sobs.find(to); found != sobs.end())
        holder = dynamic_cast<Husk*>(found->second);
    // A docked id other than 0 came from the same station object, so the pointer fetched here is
    // used without another null test.
    if (holder == nullptr && docked != 0)
    {
        SpaceBase* station = GetDockedBase();
        if (station->m_id == to)
            holder = station;
        else
            for (Spaceship* ship : station->DockedShips())
                if (ship != nullptr && ship->m_id == to)
                    holder = ship;
    }
    if (holder == nullptr)
        return false;
    capacity = holder->m_cargoCapacity;
    used = holder->Itemcontainer::UsedSpace(0);
    return true;
}

void InventoryManager::TransferToStation()
{
    const int32_t station = DockedStationId();
    const std::vector<Item*> items = GetSelectedItems();
    if (station == 0 || items.empty())
        return;
    // Shift moves one unit of each item; otherwise -1 is passed, the value that SendItemTransfer
    // takes as the whole stack.
    TransferItems(snapshot_.shipId, station, items, host_.ShiftHeld() ? 1 : -1);
}

void InventoryManager::TransferSomeToStation()
{
    SpaceBase* station = GetDockedBase();
    const std::vector<Item*> items = GetSelectedItems();
    if (station == nullptr || items.size() != 1 || snapshot_.shipId == 0)
        return;
    Item* item = items.front();
    // A stack of one leaves nothing to ask, so it is sent without a prompt.
    if (item->m_quantity < 2)
    {
        TransferQuantity(snapshot_.shipId, station->m_id, item, 1);
        return;
    }
    const int64_t initial = TransferInitial(*item, station->m_cargoCapacity, station->Itemcontainer::UsedSpace(0));
    // The action is registered first, and the prompt opens only if that succeeds, so that an
    // answer has an action to complete.
    if (BeginQuantityAction(QuantityActionKind::Transfer, item, snapshot_.shipId, station->m_id))
        OpenItemQuantityPrompt(*item, kTransferQuestion, L"Transfer", initial);
}

void InventoryManager::TransferSomeItemsTo(int32_t from, int32_t to, managers::ItemIdSet itemIds)
{
    // The lookup serves only to reject an unknown destination. Its figures are not used, because
    // one answer covers several stacks of different sizes.
    int64_t capacity = 0;
    int64_t used = 0;
    bool locker = false;
    if (from == 0 || to == 0 || !TransferDestination(to, capacity, used, locker))
        return;
    if (BeginQuantityActionForItems(QuantityActionKind::Transfer, std::move(itemIds), from, to))
        OpenQuantityPrompt(kTransferQuestion, L"Transfer", kSeveralItemsStyle, 1, kSeveralItemsMaximum);
}

void InventoryManager::TransferSomeOfItemTo(int32_t from, int32_t to, int32_t itemId)
{
    Item* item = snapshot_.FindItem(itemId);
    int64_t capacity = 0;
    int64_t used = 0;
    bool locker = false;
    if (item == nullptr || from == 0 || to == 0 || !TransferDestination(to, capacity, used, locker))
        return;
    if (item->m_quantity < 2)
    {
        TransferQuantity(from, to, item, 1);
        return;
    }
    // The locker reports no figures. With capacity and used both 0, TransferInitial would suggest
    // 0 for an item that takes space, so the whole stack is suggested instead.
    const int64_t initial = locker ? item->m_quantity : TransferInitial(*item, capacity, used);
    if (BeginQuantityAction(QuantityActionKind::Transfer, item, from, to))
        OpenItemQuantityPrompt(*item, kTransferQuestion, L"Transfer", initial);
}

void InventoryManager::TransferTypeTo(int32_t from, int32_t to, int32_t itemId)
{
    // Sends without a check of its own; the context menu's slot has already turned away a target
    // or an item id of 0.
    CSMtransfertype(itemId, from, to).Send();
}

void InventoryManager::TransferAllTo(int32_t from, int32_t to)
{
    CSMtransferall(from, to).Send();
}

void InventoryManager::TransferType()
{
    const int32_t station = DockedStationId();
    if (station == 0)
        return;
    // One message goes out for each selected item, so two selected items of the same type send
    // two.
    for (const Item* item : GetSelectedItems())
        CSMtransfertype(item->m_itemId, snapshot_.shipId, station).Send();
}

void InventoryManager::TransferAll()
{
    if (const int32_t station = DockedStationId(); station != 0)
        CSMtransferall(snapshot_.shipId, station).Send();
}

// --- repairs --------------------------------------------------------------------------------------------------

bool InventoryManager::RepairItemsWithCredits(int32_t limit, const std::vector<Item*>& items)
{
    if (items.empty() || snapshot_.shipId == 0)
        return false;
    // Only a partial repair leaves drones out: the full repair's limit of -1 makes the skip flag
    // false.
    const RepairBill bill = CountRepairs(limit, items, limit >= 0, false);
    // Nothing to repair sends nothing: a bill of 0 credits is not asked for.
    if (bill.ids.empty())
    {
        PostFullyRepaired();
        return false;
    }
    const bool docked = DockedStationId() != 0;
    const std::wstring subject = RepairSubject(bill);
    // The doubled price is for display only, so a bill of 1500 is shown as 3000 when undocked. The
    // message below carries the limit and the ids, not a price.
    std::wstring text = L"Repairing " + subject + L" will cost " +
                        WidenBytes(FormatThousands(docked ? bill.cost : bill.cost * 2)) +
                        L" credits.\nDo you wish to proceed?";
    if (!docked)
        text += L"\nP.S. Undocked repair cost twice as much and will paralyze your ship for 10 seconds";
    if (!Confirm(L"Repairing " + subject + L" using Credits", text, 2))
        return false;
    // The third argument tells the two ways of paying apart: 0 for credits here, 1 for parts in
    // RepairItemsWithParts.
    CSMrepairitems(limit, snapshot_.shipId, 0, bill.ids).Send();
    Refresh();
    return true;
}

bool InventoryManager::RepairItemsWithParts(int32_t limit, const std::vector<Item*>& items)
{
    if (items.empty() || snapshot_.shipId == 0)
        return false;
    // Drones stay in the bill here even with a limit, unlike in the partial repair for credits.
    const RepairBill bill = CountRepairs(limit, items, false, true);
    if (bill.ids.empty())
    {
        PostFullyRepaired();
        return false;
    }
    const bool docked = DockedStationId() != 0;
    const std::wstring subject = RepairSubject(bill);
    // The figure is not doubled when undocked, because the extra parts needed are not a fixed
    // amount; the text warns of up to twice as many instead.
    const std::wstring text = L"Repairing " + subject + L" will cost " + WidenBytes(FormatThousands(bill.cost)) +
                              L" credits in parts" +
                              (docked ? L"." : L"(warning, repairing undocked may cost up to twice as many parts).") +
                              L"\n Do you wish to proceed?";
    if (!Confirm(L"Repairing " + subject + L" using Damaged Parts", text, 2))
        return false;
    CSMrepairitems(limit, snapshot_.shipId, 1, bill.ids).Send();
    Refresh();
    return true;
}

void InventoryManager::RepairWithCredits()
{
    RepairItemsWithCredits(-1, GetSelectedItems());
}

void InventoryManager::RepairSomeWithCredits()
{
    RepairItemsWithCredits(kPartialRepairLimit, GetSelectedItems());
}

void InventoryManager::RepairWithParts()
{
    RepairItemsWithParts(-1, GetSelectedItems());
}

void InventoryManager::RepairSomeWithParts()
{
    RepairItemsWithParts(kPartialRepairLimit, GetSelectedItems());
}

// --- pins, the market check and chat links -------------------------------------------------------------------

void InventoryManager::SetPinned(bool pinned)
{
    std::vector<int32_t> ids;
    for (const Item* item : GetSelectedItems())
        ids.push_back(item->m_itemId);
    if (ids.empty())
        return;
    // One message carries the ids of the whole selection, so an empty selection has to be turned
    // away before this point.
    CSMSetItemPinned(ShownShipId(), pinned ? 1 : 0, std::move(ids)).Send();
}

void InventoryManager::PinItems()
{
    SetPinned(true);
}

void InventoryManager::UnpinItems()
{
    SetPinned(false);
}

void InventoryManager::CheckMarketPrice()
{
    const std::vector<Item*> items = GetSelectedItems();
    // The chat command below takes one item name, so a selection of several items does nothing.
    if (items.size() != 1)
        return;
    CSMtextmessage("/mc " + items.front()->GetDisplayName(), kMarketChannel).Send();
}

void InventoryManager::AddTradeGood()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() == 1)
        OpenTradeGoodOffer(*items.front(), false);
}

void InventoryManager::OpenTradeGoodOffer(const Item& item, bool rowNamesTheGood)
{
    // Without an offer for this item neither the dialog nor its manager is touched.
    const std::optional<VendibleOffer> offer = TradeGoodOffer(item, rowNamesTheGood);
    if (!offer)
        return;
    // The dialog is shown before the offer is handed to its manager. Each of the two may be
    // absent, and then only its own step is skipped.
    if (qvgui::QVGUIFactory* dialogs = host_.Dialogs())
        ShowVendorPriceDialog(*dialogs);
    if (auto* vendor = LogicManager::Find<NewVendibleManager>(NewVendibleManager::kName))
        vendor->Open(*offer, item.m_typeId);
}

void InventoryManager::ShareToChat(int32_t itemId)
{
    // The id is looked up again in the current snapshot, so an item that has left the window since
    // the menu opened shares nothing.
    const Item* item = snapshot_.FindItem(itemId);
    if (item == nullptr)
        return;
    host_.ShareToChat(L"[[" + WidenBytes(item->GetDisplayName()) + L"]]");
}
