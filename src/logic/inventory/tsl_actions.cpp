// The storage locker's item actions on its selection: toss, partial toss, market check, item info, dissolve,
// quantity and whole transfers, pins. Each request names the locker's container as its source; after a box
// or prompt the items are looked up again, since the box's own loop applies server messages meanwhile.
#include "logic/inventory/tsl_manager.h"

#include "core/wide_text_rules.h"
#include "logic/inventory/item_prompts.h"
#include "gui/placement/tooltip_placement.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/social_messages.h"
#include "services/message_box.h"

#include <algorithm>

namespace
{

using namespace itemtooltip;

constexpr int32_t kGap = 4;

} // namespace

void TSLManager::TossItems()
{
    const std::vector<Item*> items = SelectedItems();
    // The confirmation is asked only when WeightyToss says so; the test for an empty selection
    // comes first, so no box opens for nothing.
    if (items.empty() || (WeightyToss(items) && !ConfirmToss(items)))
        return;
    ItemCounts counts;
    // Quantities are read from a fresh lookup, because pointers in items may be stale once the box
    // has closed.
    for (const Item* item : SelectedItems())
        counts[item->m_itemId] = item->m_quantity;
    CSMdropitem(containerId_, std::move(counts)).Send();
}

bool TSLManager::TossQuantity(const Item* item, int32_t count)
{
    if (item == nullptr || count < 1)
        return false;
    // The request is capped at what the locker holds: a count of 10 for a stack of 4 tosses 4.
    CSMdropitem(containerId_, {{item->m_itemId, std::min(count, item->m_quantity)}}).Send();
    return true;
}

void TSLManager::TossSomeSelected()
{
    const std::vector<Item*> items = SelectedItems();
    if (items.size() != 1)
        return;
    const Item* item = items.front();
    // A single piece leaves nothing to choose, so it is tossed without a prompt.
    if (item->m_quantity < 2)
    {
        TossQuantity(item, 1);
        return;
    }
    OpenPrompt(L"How many items do you want to throw overboard?", L"Discard", 0, 0, item->m_quantity,
               &TSLManager::DoItemTossSome);
}

void TSLManager::TossSomeOfItem(int32_t from, int32_t itemId)
{
    // The prompt's answer works on the selection, so the request is accepted only if the selection
    // is exactly this item. Otherwise the answer could toss something else.
    if (from == containerId_ && selection_ == std::set<int32_t>{itemId})
        TossSomeSelected();
}

void TSLManager::DoItemTossSome(bool confirmed, int64_t quantity)
{
    const std::vector<Item*> items = SelectedItems();
    // The selection may have changed while the prompt was open, so it must again be one item. The
    // clamp keeps the 64-bit answer from wrapping in the cast: 5000000000 becomes INT32_MAX, which
    // TossQuantity then cuts to the stack, and -5 becomes 0, which it refuses.
    if (confirmed && items.size() == 1)
        TossQuantity(items.front(), static_cast<int32_t>(std::clamp<int64_t>(quantity, 0, INT32_MAX)));
}

void TSLManager::CheckMarketPrice()
{
    const std::vector<Item*> items = SelectedItems();
    // The price check goes out as a chat command with the item's name, so it handles one item at a
    // time.
    if (items.size() == 1)
        CSMtextmessage("/mc " + items.front()->GetName(), 0).Send();
}

void TSLManager::ShowItemInfo(int32_t itemId)
{
    ItemTooltips* tooltips = host_.Tooltips();
    if (tooltips == nullptr || containerId_ < 0)
        return;
    std::vector<int32_t> ids;
    // An item within the selection is shown alone; any other id, such as -1, shows a tooltip for
    // each selected item.
    if (itemId >= 0 && selection_.count(itemId) != 0)
        ids.push_back(itemId);
    else
        for (const Item* item : SelectedItems())
            ids.push_back(item->m_itemId);
    for (const int32_t id : ids)
    {
        FloatingTooltip* tooltip = tooltips->CreateTooltip(id, containerId_);
        if (tooltip == nullptr)
            return;
        PlacementList& list = tooltip->Placement();
        list.Clear();
        list.Add(AddEdgeRects(L"itemTooltipDialog", kGap), 1.0);
        list.Add(AvoidNotWithin(), 5.0);
        list.Add(AvoidOverlapWith(L"stationDialog"), 2.0);
        list.Add(AvoidOverlapWith(L"itemTooltipDialog"), 1.0);
        list.Add(AvoidOverlapWith(L"shipInventoryDialog"), 0.01);
        tooltip->PlaceAtCurrentSize();
        // Set before the tooltip is released below, since this method keeps no pointer to it
        // afterwards and each item gets a tooltip of its own.
        tooltip->SetKeptOpen(true);
        tooltip->Show(1);
        tooltips->Release(tooltip);
    }
}

void TSLManager::DissolveItems()
{
    const std::vector<Item*> items = SelectedItems();
    std::vector<std::pair<int32_t, int32_t>> listed;
    if (items.empty() || !ConfirmDissolve(items, listed))
        return;
    // Ids and quantities come from the list the confirmation filled, not from items, whose
    // pointers may be stale by now. Each entry is sent as its own request.
    for (const auto& [id, quantity] : listed)
        CSMdissolveItem(containerId_, {{id, quantity}}).Send();
}

void TSLManager::TransferSomeItemsTo(int32_t from, int32_t to, managers::ItemIdSet itemIds)
{
    if (pending_.pending)
        return;
    // Stored before the prompt opens, so that TransferSome finds the ids when the answer arrives.
    // A transfer already pending is never overwritten, because its answer would then move the
    // wrong items.
    pending_ = {.pending = true, .kind = 3, .from = from, .to = to, .itemId = -1, .itemIds = std::move(itemIds)};
    // Only the first id sets the prompt's upper limit; TransferSome cuts the answer to each item's
    // own stack. If that item is gone or the prompt does not open, the pending state is cleared,
    // or later transfers would be blocked.
    const Item* first = pending_.itemIds.empty() ? nullptr : FindItem(*pending_.itemIds.begin());
    if (first == nullptr ||
        !OpenPrompt(L"How many items do you want to transfer?", L"Transfer", 1, 1, first->m_quantity,
                    &TSLManager::TransferSome))
        ClearPendingTransfer();
}

void TSLManager::TransferSomeOfItemTo(int32_t from, int32_t to, int32_t itemId)
{
    TransferSomeItemsTo(from, to, {itemId});
}

void TSLManager::TransferSome(bool confirmed, int64_t quantity)
{
    if (!pending_.pending)
        return;
    // Copied and cleared before anything else, so a cancelled prompt also frees the way for the
    // next transfer.
    const PendingTransfer transfer = pending_;
    ClearPendingTransfer();
    if (!confirmed || transfer.itemIds.empty() || quantity <= 0)
        return;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(quantity, INT32_MAX));
    ItemCounts counts;
    // One answer applies to every item, limited by its stack: 5 for stacks of 3 and 8 moves 3 and
    // 5. Items that have left the locker meanwhile are skipped.
    for (const int32_t id : transfer.itemIds)
        if (const Item* item = FindItem(id); item != nullptr && std::min(n, item->m_quantity) >= 1)
            counts[id] = std::min(n, item->m_quantity);
    CSMtransferitem(transfer.from, transfer.to, std::move(counts)).Send();
}

bool TSLManager::ClearPendingTransfer()
{
    if (!pending_.pending)
        return false;
    pending_ = {};
    return true;
}

void TSLManager::TransferAllTo(int32_t from, int32_t to)
{
    ItemCounts counts;
    // Walks all held items, so neither the selection nor the search text limits what is moved.
    for (const std::unique_ptr<Item>& item : Items())
        counts[item->m_itemId] = item->m_quantity;
    CSMtransferitem(from, to, std::move(counts)).Send();
}

void TSLManager::SetPinned(bool pinned)
{
    std::vector<int32_t> ids;
    for (const Item* item : SelectedItems())
        ids.push_back(item->m_itemId);
    CSMSetItemPinned(containerId_, pinned ? 1 : 0, std::move(ids)).Send();
}

void TSLManager::PinItems()
{
    SetPinned(true);
}

void TSLManager::UnpinItems()
{
    SetPinned(false);
}
