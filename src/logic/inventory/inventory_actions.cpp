// The ship inventory's everyday item actions: the selection, the single pending quantity action and its
// prompt, confirmations, and equip, use, toss, sell and trade offers. Actions send client messages and
// refill; the server's item messages change the items. After a box or prompt every item is looked up again
// by id, since the box's own loop applies server messages meanwhile.
#include "logic/inventory/inventory_manager.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/inventory/item_prompts.h"
#include "managers/my_property_manager.h"
#include "managers/pvp_trade_manager.h"
#include "net/client_messages/item_messages.h"
#include "services/game_values.h"
#include "services/message_box.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr int32_t kKindAugmenter = 13;
constexpr int64_t kJustAfterTradeMs = 2000;
// The prompt style for stacks of 1000 or more and for a toss of several items at once; smaller
// stacks use style 7.
constexpr int32_t kSeveralItemsStyle = 89;
// The upper bound of a prompt over several items, where no single stack's quantity can serve as
// the limit.
constexpr int64_t kSeveralItemsMaximum = 1000000;
const std::wstring kTossQuestion = L"How many items do you want to throw overboard?";

// An item can be marked equipped and still have quantity 0; it then counts as not equipped here,
// so equipping it remains possible.
bool EquippedWithQuantity(const Item& item)
{
    return item.IsEquipped() && item.m_quantity > 0;
}

// A locked item cannot be freely unequipped: the item's wire flag 0x40, the one the item menu reads.
bool Locked(const Item& item)
{
    return item.m_option6 != 0;
}

} // namespace

// --- the selection and lookups --------------------------------------------------------------------------------

std::vector<Item*> InventoryManager::FindItems(const managers::ItemIdSet& ids) const
{
    // Ids that no longer resolve are dropped, so the result can be shorter than the id set, or
    // empty. Its order is the set's own, not the order of selecting.
    std::vector<Item*> items;
    for (const int32_t id : ids)
        if (Item* item = snapshot_.FindItem(id))
            items.push_back(item);
    return items;
}

std::vector<Item*> InventoryManager::GetSelectedItems() const
{
    return FindItems(selection_);
}

// Skips selected ids whose items are gone, so the result is the first one still present and not
// necessarily the first id. Null when none is left.
Item* InventoryManager::FirstSelectedItem() const
{
    for (const int32_t id : selection_)
        if (Item* item = snapshot_.FindItem(id))
            return item;
    return nullptr;
}

bool InventoryManager::Confirm(const std::wstring& caption, const std::wstring& text, int32_t style) const
{
    return ConfirmYes(caption, text, style);
}

// True means go on. Items that cannot be equipped, are not locked or are already equipped with a
// quantity pass without a question; only a locked item about to be equipped asks.
bool InventoryManager::ConfirmLockedEquip(const Item& item) const
{
    if (!item.m_equippable || !Locked(item) || EquippedWithQuantity(item))
        return true;
    const std::wstring name = WidenBytes(item.GetName());
    const std::wstring text =
        item.m_kind == kKindAugmenter
            ? name + L" cannot be freely unequipped. Augmenters can only be removed via destruction or an Augmenter "
                     L"Retrieval Module. Are you sure you want to equip this item?"
            : name + L" cannot be unequipped. Are you sure you want to equip it?";
    return Confirm(L"", text, 0);
}

// --- the pending quantity action ------------------------------------------------------------------------------

bool InventoryManager::BeginQuantityAction(QuantityActionKind kind, const Item* item, int32_t from, int32_t to)
{
    // One action can wait at a time. Callers open a prompt only after true, otherwise the new
    // prompt's answer would complete the older action.
    if (pendingAction_.pending)
        return false;
    // An item id of -1 is what FinishQuantityAction reads as an action on several items, so a
    // single-item action needs a real item here.
    pendingAction_ = {kind, from, to, item != nullptr ? item->m_itemId : -1, {}, true};
    return true;
}

bool InventoryManager::BeginQuantityActionForItems(QuantityActionKind kind, managers::ItemIdSet itemIds,
                                                   int32_t from, int32_t to)
{
    if (pendingAction_.pending)
        return false;
    // The ids are stored instead of item pointers, because items may change or vanish while the
    // prompt is open.
    pendingAction_ = {kind, from, to, -1, std::move(itemIds), true};
    return true;
}

// An initial value of -1 stands for the whole stack. A stack of 40 opens with style 7, 40 entered
// and a maximum of 40; a stack of 1000 already gets the other style.
void InventoryManager::OpenItemQuantityPrompt(const Item& item, const std::wstring& question,
                                              const std::wstring& title, int64_t initial)
{
    OpenQuantityPrompt(question, title, item.m_quantity < 1000 ? 7 : kSeveralItemsStyle,
                       initial == -1 ? item.m_quantity : initial, item.m_quantity);
}

void InventoryManager::OpenQuantityPrompt(const std::wstring& question, const std::wstring& title, int32_t style,
                                          int64_t initial, int64_t maximum)
{
    QuantityPromptRequest request;
    request.question = question;
    request.confirmCaption = title;
    request.initial = initial;
    // Zero can be entered and confirmed, so the single-item actions check the count themselves and
    // do nothing for 0.
    request.minimum = 0;
    request.maximum = maximum;
    request.style = style;
    // No prompt could open: the action is not left pending for good.
    if (!host_.OpenQuantityPrompt(request, [this](bool confirmed, int64_t value)
                                  { OnQuantityEntryClosed(confirmed, value); }))
        CancelQuantityAction();
}

void InventoryManager::OnQuantityEntryClosed(bool confirmed, int64_t value)
{
    if (!confirmed)
    {
        CancelQuantityAction();
        return;
    }
    // The prompt works in 64 bits and the messages' counts in 32. Clamping before the cast keeps a
    // large entry from wrapping: 3000000000 becomes 2147483647.
    const int64_t clamped = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
    FinishQuantityAction(static_cast<int32_t>(clamped));
}

void InventoryManager::CancelQuantityAction()
{
    // Cancelling with nothing pending changes nothing, so it may be called more than once.
    if (!pendingAction_.pending)
        return;
    // Only the flag and the id set are reset. Kind, containers and item id keep their old values
    // until the next Begin call overwrites them, so they mean something only while the flag is
    // set.
    pendingAction_.pending = false;
    pendingAction_.itemIds.clear();
}

// Carries out the pending action with the entered quantity: it frees the pending slot, finds the
// item again by id and hands over to the method for the action's kind. Without a pending action
// the answer is ignored.
void InventoryManager::FinishQuantityAction(int32_t quantity)
{
    if (!pendingAction_.pending)
        return;
    // Work goes on with a copy, so the slot is cleared before any message is sent or the window
    // refills, and a new action can begin from then on.
    const PendingQuantityAction action = pendingAction_;
    pendingAction_.pending = false;
    pendingAction_.itemIds.clear();

    const bool several = action.itemId == -1;
    Item* item = nullptr;
    if (!several)
    {
        Item* first = FirstSelectedItem();
        // The selection may have changed while the prompt was open, so the selected item is taken
        // only if its id matches. The result is null if the item is gone, which every single-item
        // branch below turns into no action.
        item = first != nullptr && first->m_itemId == action.itemId ? first : snapshot_.FindItem(action.itemId);
    }
    switch (action.kind)
    {
    case QuantityActionKind::Equip:
        EquipQuantity(item, quantity);
        break;
    case QuantityActionKind::Unequip:
        // EquipQuantity takes a signed count: an entry of 3 is passed as -3 and unequips three.
        EquipQuantity(item, -quantity);
        break;
    case QuantityActionKind::Use:
        UseQuantity(item, quantity);
        break;
    case QuantityActionKind::TradeOffer:
        OfferQuantityInTrade(item, quantity);
        break;
    case QuantityActionKind::Transfer:
        if (several)
            TransferItems(action.from, action.to, FindItems(action.itemIds), quantity);
        else
            TransferQuantity(action.from, action.to, item, quantity);
        break;
    case QuantityActionKind::Toss:
        if (!several)
        {
            if (item == nullptr || quantity < 1)
                break;
            // The stack may have shrunk since the prompt opened: with 30 entered and 20 left, 20
            // are tossed.
            TossQuantityOf(action.from, item->m_itemId, std::min(quantity, item->m_quantity));
            break;
        }
        {
            ItemCounts counts;
            // Each item found gets the same entered quantity, and a negative one stands for its
            // whole stack. Items gone meanwhile are left out.
            for (const Item* found : FindItems(action.itemIds))
                counts[found->m_itemId] = quantity < 0 ? found->m_quantity : quantity;
            if (counts.empty())
                break;
            CSMdropitem(action.from, std::move(counts)).Send();
            Refresh();
        }
        break;
    }
}

// Sends without checking its arguments, so the container, item and quantity are the caller's to
// verify.
void InventoryManager::TossQuantityOf(int32_t container, int32_t itemId, int32_t quantity)
{
    CSMdropitem(container, {{itemId, quantity}}).Send();
    Refresh();
}

// --- equipping ------------------------------------------------------------------------------------------------

bool InventoryManager::EquipQuantity(Item* item, int32_t count)
{
    // A positive count equips and a negative one unequips; zero would change nothing and is
    // refused. Nothing is sent either while the game window is in the background or no ship is
    // shown.
    if (item == nullptr || count == 0 || snapshot_.shipId == 0 || !item->m_equippable || !WindowInForeground)
        return false;
    CSMequip(snapshot_.shipId, {{item->m_itemId, count}}).Send();
    Refresh();
    return true;
}

bool InventoryManager::ToggleEquip(Item* item)
{
    if (item == nullptr)
        return false;
    // An item that is not equipped gets one equipped, however large its stack, while an equipped
    // one is taken off whole: quantity 5 gives -5. Equipped with quantity 0 gives 1, since -0
    // would be refused as no change.
    const int32_t count = item->IsEquipped() ? (item->m_quantity == 0 ? 1 : -item->m_quantity) : 1;
    return EquipQuantity(item, count);
}

bool InventoryManager::SetEquippedForItems(const std::vector<Item*>& items, bool equip)
{
    if (items.empty() || snapshot_.shipId == 0 || !WindowInForeground)
        return false;
    ItemCounts counts;
    for (const Item* item : items)
    {
        const int32_t equipped = item->IsEquipped() ? item->m_quantity : 0;
        // Items already in the wanted state are skipped. When equipping, one with 4 equipped is
        // left out; when unequipping, it goes in as -4.
        if (!item->m_equippable || (equipped > 0) == equip)
            continue;
        // Whole stacks are equipped here, unlike ToggleEquip, which equips a single one.
        counts[item->m_itemId] = equip ? item->m_quantity : -equipped;
    }
    // Read before the map is moved into the message, after which its contents can no longer be
    // relied on.
    const bool sent = !counts.empty();
    CSMequip(snapshot_.shipId, std::move(counts)).Send();
    Refresh();
    return sent;
}

void InventoryManager::EquipItems()
{
    if (remote_)
        return;
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() > 1)
    {
        SetEquippedForItems(items, true);
        return;
    }
    if (items.empty() || EquippedWithQuantity(*items.front()))
        return;
    const int32_t itemId = items.front()->m_itemId;
    if (!ConfirmLockedEquip(*items.front()))
        return;
    // The item may have vanished while the question was open; then nothing is equipped.
    Item* item = snapshot_.FindItem(itemId);
    if (item == nullptr)
        return;
    // A single item needs no prompt. A quantity of 0 also comes this way and asks to equip one.
    if (item->m_quantity < 2)
    {
        EquipQuantity(item, 1);
        return;
    }
    if (BeginQuantityAction(QuantityActionKind::Equip, item, 0, 0))
        OpenItemQuantityPrompt(*item, L"Equip how many items?", L"Equip", item->m_quantity);
}

void InventoryManager::UnequipItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() > 1)
    {
        SetEquippedForItems(items, false);
        return;
    }
    if (items.empty())
        return;
    Item* item = items.front();
    // Equipped with quantity 0 leaves nothing to take off.
    if (!item->IsEquipped() || item->m_quantity == 0)
        return;
    if (item->m_quantity < 2)
    {
        EquipQuantity(item, -1);
        return;
    }
    if (BeginQuantityAction(QuantityActionKind::Unequip, item, 0, 0))
        OpenItemQuantityPrompt(*item, L"Unequip how many items?", L"Unequip", item->m_quantity);
}

// --- using ----------------------------------------------------------------------------------------------------

namespace
{
// Items with any other name pass without a question. For this one, only the Yes button counts as
// consent; closing the box another way stops the use.
bool ConfirmSpex(const Item& item)
{
    if (item.GetName() != "SPEX")
        return true;
    return ShowMessageBox({.text = L"Are you sure you want to redeem SPEX? This will add 20SP to your account and "
                                   L"cannot be undone.",
                           .caption = L"",
                           .buttons = kMessageBoxYes | kMessageBoxNo,
                           .style = 0}) == kMessageBoxAnsweredYes;
}

int32_t CurrentTargetId()
{
    // Without a target the use message carries 0 as the target id.
    const SpaceObject* target = GetTargetSob();
    return target != nullptr ? target->m_id : 0;
}
} // namespace

bool InventoryManager::UseQuantity(Item* item, int32_t count)
{
    if (item == nullptr || count <= 0)
        return false;
    // Both values are read before the question, because the item pointer may no longer be valid
    // once the box has closed.
    const int32_t itemId = item->m_itemId;
    const bool inQuantity = item->m_useSome != 0;
    // The foreground is checked after the question, so it reflects the moment of sending.
    if (!ConfirmSpex(*item) || !WindowInForeground)
        return false;
    // The condition groups as (inQuantity or count below 2). Asked for 5, an item that can be used
    // in quantity sends 5 and any other sends 1.
    CSMuseitem({{itemId, inQuantity || count < 2 ? count : 1}}, CurrentTargetId(), snapshot_.shipId).Send();
    Refresh();
    return true;
}

// Uses one of each item in a single message. Declining the question for one item drops the use of
// all of them, not only of that one.
bool InventoryManager::UseItems(const std::vector<Item*>& items)
{
    if (items.empty() || !WindowInForeground)
        return false;
    ItemCounts counts;
    for (const Item* item : items)
        counts[item->m_itemId] = 1;
    for (const Item* item : items)
        if (!ConfirmSpex(*item))
            return false;
    CSMuseitem(std::move(counts), CurrentTargetId(), snapshot_.shipId).Send();
    Refresh();
    return true;
}

void InventoryManager::UseItem()
{
    const std::vector<Item*> items = GetSelectedItems();
    // With several items selected one of each is used; a single selected item goes through the
    // quantity path with a count of 1.
    if (items.size() > 1)
        UseItems(items);
    else if (items.size() == 1)
        UseQuantity(items.front(), 1);
}

void InventoryManager::UseSomeItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() != 1)
        return;
    Item* item = items.front();
    // A prompt makes sense only from two items up; below that one is used directly.
    if (item->m_quantity < 2)
    {
        UseQuantity(item, 1);
        return;
    }
    if (BeginQuantityAction(QuantityActionKind::Use, item, 0, 0))
        OpenItemQuantityPrompt(*item, L"How many items do you want to use?", L"Use", item->m_quantity);
}

// --- tossing --------------------------------------------------------------------------------------------------

void InventoryManager::TossItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.empty())
        return;
    // The ids are saved now, since the pointers gathered above may not outlive the question below.
    managers::ItemIdSet ids;
    for (const Item* item : items)
        ids.insert(item->m_itemId);
    const managers::PvpTradeManager* trade = managers::PvpTradeManager::Find();
    // True from the moment a trade closed until just under two seconds later: closed at 10000, a
    // clock of 11999 still asks and 12000 does not. A closing time ahead of the clock does not
    // count.
    const bool afterTrade = trade != nullptr && trade->closedAt > 0 && GameClock - trade->closedAt >= 0 &&
                            GameClock - trade->closedAt < kJustAfterTradeMs;
    // The question appears only for a weighty toss or right after a trade; other tosses go out at
    // once.
    if ((WeightyToss(items) || afterTrade) && !ConfirmToss(items))
        return;
    // Tested after the question, because the shown ship may have changed while the box was open.
    if (snapshot_.shipId == 0)
        return;
    ItemCounts counts;
    // The quantities come from the items as they are now, so each whole stack is tossed even if it
    // changed during the question.
    for (const Item* item : FindItems(ids))
        counts[item->m_itemId] = item->m_quantity;
    if (counts.empty())
        return;
    CSMdropitem(snapshot_.shipId, std::move(counts)).Send();
    Refresh();
}

bool InventoryManager::TossOne(Item* item)
{
    if (item == nullptr || snapshot_.shipId == 0)
        return false;
    // A stack of 5 loses one, while a stack below two is sent with its own quantity.
    TossQuantityOf(snapshot_.shipId, item->m_itemId, item->m_quantity < 2 ? item->m_quantity : 1);
    return true;
}

void InventoryManager::TossSomeSelected()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() != 1)
        return;
    Item* item = items.front();
    // A stack below two is tossed without a prompt, as there is no amount to choose.
    if (item->m_quantity < 2)
    {
        TossOne(item);
        return;
    }
    // The prompt's answer tosses from the shown ship, as every other toss does.
    if (BeginQuantityAction(QuantityActionKind::Toss, item, snapshot_.shipId, 0))
        OpenQuantityPrompt(kTossQuestion, L"Discard", item->m_quantity < 1000 ? 7 : kSeveralItemsStyle, 1,
                           item->m_quantity);
}

void InventoryManager::TossSomeOfItem(int32_t from, int32_t itemId)
{
    Item* item = snapshot_.FindItem(itemId);
    // Unlike TossSomeSelected, a stack below two is left alone here instead of being tossed
    // directly.
    if (item == nullptr || from == 0 || item->m_quantity < 2)
        return;
    // With another prompt of this window open nothing is tossed unasked.
    if (!BeginQuantityAction(QuantityActionKind::Toss, item, from, 0))
        return;
    // The entry starts at 1 and not at the full stack, so confirming it untouched tosses a single
    // item.
    OpenQuantityPrompt(kTossQuestion, L"Discard", item->m_quantity < 1000 ? 7 : kSeveralItemsStyle, 1,
                       item->m_quantity);
}

void InventoryManager::TossSomeItems(int32_t from, managers::ItemIdSet itemIds)
{
    if (from == 0)
        return;
    // One entry applies to each item alike: 10 for three items asks to toss 10 of each, not 10 in
    // total.
    if (BeginQuantityActionForItems(QuantityActionKind::Toss, std::move(itemIds), from, 0))
        OpenQuantityPrompt(kTossQuestion, L"Discard", kSeveralItemsStyle, 1, kSeveralItemsMaximum);
}

// --- selling and trade offers ---------------------------------------------------------------------------------

void InventoryManager::SellItems()
{
    const size_t count = GetSelectedItems().size();
    // Up to five items sell without a question; it is asked from the sixth.
    if (count > 5 && !Confirm(L"Sell items?", L"Are you sure you want to sell these " + std::to_wstring(count) + L" items?",
                              2))
        return;
    // The selection is read again after the question, since the items counted above may be gone or
    // changed by now.
    const std::vector<Item*> items = GetSelectedItems();
    if (items.empty() || snapshot_.shipId == 0)
        return;
    ItemCounts counts;
    // Whole stacks are sold; there is no prompt for a part of one.
    for (const Item* item : items)
        counts[item->m_itemId] = item->m_quantity;
    CSMsell(snapshot_.shipId, std::move(counts)).Send();
    Refresh();
}

bool InventoryManager::OfferQuantityInTrade(Item* item, int32_t count)
{
    if (item == nullptr || count <= 0)
        return false;
    CSMtradeitem(item->m_itemId, count, 0).Send();
    Refresh();
    return true;
}

// Offers each item's whole stack in a message of its own, then refills once after the last.
bool InventoryManager::OfferItemsInTrade(const std::vector<Item*>& items)
{
    if (items.empty() || snapshot_.shipId == 0)
        return false;
    for (const Item* item : items)
        CSMtradeitem(item->m_itemId, item->m_quantity, 0).Send();
    Refresh();
    return true;
}

void InventoryManager::PvpTradeItems()
{
    OfferItemsInTrade(GetSelectedItems());
}

void InventoryManager::PvpTradeSomeItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() != 1)
        return;
    Item* item = items.front();
    // A single item is offered at once; larger stacks ask for the amount, and FinishQuantityAction
    // makes the offer when the prompt closes.
    if (item->m_quantity < 2)
    {
        OfferQuantityInTrade(item, 1);
        return;
    }
    if (BeginQuantityAction(QuantityActionKind::TradeOffer, item, 0, 0))
        OpenItemQuantityPrompt(*item, L"How many items do you want to trade?", L"Trade", item->m_quantity);
}

// --- transfers ------------------------------------------------------------------------------------------------

bool RefreshInventoryOfShip(int32_t shipId)
{
    // Returns false when there is no property manager, no inventory open for the ship, or one that
    // is not an InventoryManager. Callers here ignore the result, as the destination need not have
    // a window.
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    auto* window = property != nullptr ? dynamic_cast<InventoryManager*>(property->FindInventoryForShip(shipId))
                                       : nullptr;
    if (window == nullptr)
        return false;
    window->Refresh();
    return true;
}

bool InventoryManager::TransferItems(int32_t from, int32_t to, const std::vector<Item*>& items, int32_t count)
{
    if (items.empty() || to == 0)
        return false;
    ItemCounts counts;
    // A negative count moves whole stacks: with -1, stacks of 3 and 8 move as 3 and 8, while a
    // count of 2 asks for 2 of each.
    for (const Item* item : items)
        counts[item->m_itemId] = count < 0 ? item->m_quantity : count;
    CSMtransferitem(from, to, std::move(counts)).Send();
    Refresh();
    // The destination may be shown in its own window, which has to refill as well as this one.
    RefreshInventoryOfShip(to);
    return true;
}

bool InventoryManager::TransferQuantity(int32_t from, int32_t to, Item* item, int32_t count)
{
    // Only positive counts are accepted here; the negative shorthand for a whole stack works in
    // TransferItems alone.
    if (item == nullptr || to == 0 || count <= 0)
        return false;
    CSMtransferitem(from, to, {{item->m_itemId, count}}).Send();
    Refresh();
    RefreshInventoryOfShip(to);
    return true;
}
