// The station items tab's item actions on its selection: each names the docked station as the container and
// does nothing while not docked. After a box or prompt the items are looked up again, since the box's own
// loop applies server messages meanwhile.
#include "logic/inventory/items_manager.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/inventory/item_prompts.h"
#include "model/objects/space_base.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/social_messages.h"
#include "services/game_values.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Narrows a prompt's 64-bit answer by saturating instead of wrapping: 3000000000 becomes
// 2147483647.
int32_t ToCount(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The target's id for use messages, with 0 standing for no target.
int32_t CurrentTargetId()
{
    const SpaceObject* target = GetTargetSob();
    return target != nullptr ? target->m_id : 0;
}

} // namespace

// Opens a quantity prompt that starts at the maximum and allows 0, so "use 0" is a possible
// answer. The callback holds this manager and a member function but no item: the answering method
// finds the item again from the selection, and the manager must still exist when the answer
// arrives.
bool ItemsManager::OpenPrompt(const std::wstring& question, const std::wstring& caption, int64_t maximum,
                              void (ItemsManager::*answer)(bool, int64_t))
{
    QuantityPromptRequest request;
    request.question = question;
    request.confirmCaption = caption;
    request.initial = maximum;
    request.minimum = 0;
    request.maximum = maximum;
    return host_.OpenQuantityPrompt(request, [this, answer](bool confirmed, int64_t value)
                                    { (this->*answer)(confirmed, value); });
}

// --- tossing --------------------------------------------------------------------------------------------------

void ItemsManager::TossItems()
{
    const std::vector<Item*> items = SelectedStationItems();
    // The question is asked only for a weighty toss; an ordinary one goes straight to sending.
    if (items.empty() || (WeightyToss(items) && !ConfirmToss(items)))
        return;
    // Station and selection are read after the box, not before it. If the ship undocked or the
    // items went away meanwhile, nothing is sent; otherwise each remaining item goes with its
    // whole current quantity.
    const SpaceBase* station = Station();
    ItemCounts counts;
    for (const Item* item : SelectedStationItems())
        counts[item->m_itemId] = item->m_quantity;
    if (station != nullptr && !counts.empty())
        CSMdropitem(station->m_id, std::move(counts)).Send();
}

void ItemsManager::TossSomeSelected()
{
    const Item* item = FirstSelected();
    // A single unit has nothing to choose, so no prompt opens for it.
    if (item != nullptr && item->m_quantity > 1)
        OpenPrompt(L"How many to toss:", L"Toss", item->m_quantity, &ItemsManager::TossSome);
}

void ItemsManager::TossSome(bool confirmed, int64_t value)
{
    const SpaceBase* station = Station();
    const Item* item = FirstSelected();
    if (confirmed && station != nullptr && item != nullptr)
        CSMdropitem(station->m_id, {{item->m_itemId, ToCount(value)}}).Send();
}

// --- using ----------------------------------------------------------------------------------------------------

void ItemsManager::UseItem()
{
    const SpaceBase* station = Station();
    if (station == nullptr || !WindowInForeground)
        return;
    ItemCounts counts;
    // Uses one unit of each usable item however large its stack, and passes over the rest: a stack
    // of 20 still sends 1.
    for (const Item* item : SelectedStationItems())
        if (item->IsUsable())
            counts[item->m_itemId] = 1;
    if (!counts.empty())
        CSMuseitem(std::move(counts), CurrentTargetId(), station->m_id).Send();
}

void ItemsManager::UseSomeItems()
{
    const Item* item = FirstSelected();
    if (item != nullptr && item->m_quantity > 1)
        OpenPrompt(L"How many items do you want to use?", L"Use", item->m_quantity, &ItemsManager::ItemUse);
}

void ItemsManager::ItemUse(bool confirmed, int64_t value)
{
    const SpaceBase* station = Station();
    const Item* item = FirstSelected();
    // All conditions are tested at answer time, since docking, selection and window focus may have
    // changed while the prompt was open. The prompt accepts 0, which ends here.
    if (GetPlayerShip() == nullptr || station == nullptr || item == nullptr || !confirmed || value <= 0 ||
        !WindowInForeground)
        return;
    CSMuseitem({{item->m_itemId, ToCount(value)}}, CurrentTargetId(), station->m_id).Send();
}

// --- equipping ------------------------------------------------------------------------------------------------

void ItemsManager::SetEquipped(bool equip)
{
    // Shared path of equipping and unequipping. One selected stack leads to a prompt, whose answer
    // sends the message later; any other selection is sent at once with whole quantities. The
    // message tells the directions apart by sign: equipping stacks of 5 and 3 sends 5 and 3,
    // unequipping them sends -5 and -3.
    const SpaceBase* station = Station();
    if (station == nullptr)
        return;
    // Items already in the wanted state are left out, so a mixed selection changes just those that
    // differ.
    auto candidate = [equip](const Item& item)
    { return item.m_equippable && item.IsEquipped() != equip && item.m_quantity > 0; };
    const std::vector<Item*> items = SelectedStationItems();
    const auto first = std::find_if(items.begin(), items.end(), [&](const Item* item) { return candidate(*item); });
    if (first == items.end())
        return;
    // This counts the selection, not the candidates: with two items selected and one of them a
    // candidate stack of 10, all 10 are sent without a prompt.
    if (selection_.size() == 1 && (*first)->m_quantity > 1)
    {
        if (equip)
            OpenPrompt(L"Equip how many?", L"Equip", (*first)->m_quantity, &ItemsManager::ItemEquip);
        else
            OpenPrompt(L"Unequip how many?", L"Unequip", (*first)->m_quantity, &ItemsManager::ItemUnequip);
        return;
    }
    // Checked after the prompt branch because opening a prompt sends nothing; the answer methods
    // make the same check themselves.
    if (!WindowInForeground)
        return;
    ItemCounts counts;
    for (const Item* item : items)
        if (candidate(*item))
            counts[item->m_itemId] = equip ? item->m_quantity : -item->m_quantity;
    CSMequip(station->m_id, std::move(counts)).Send();
}

void ItemsManager::EquipItems()
{
    SetEquipped(true);
}

void ItemsManager::UnequipItems()
{
    SetEquipped(false);
}

void ItemsManager::ItemEquip(bool confirmed, int64_t value)
{
    const SpaceBase* station = Station();
    const Item* item = FirstSelected();
    if (station != nullptr && item != nullptr && confirmed && value > 0 && WindowInForeground)
        CSMequip(station->m_id, {{item->m_itemId, ToCount(value)}}).Send();
}

void ItemsManager::ItemUnequip(bool confirmed, int64_t value)
{
    const SpaceBase* station = Station();
    const Item* item = FirstSelected();
    // The value is above 0 here, so the saturated count lies between 1 and 2147483647 and can be
    // negated without overflow.
    if (station != nullptr && item != nullptr && confirmed && value > 0 && WindowInForeground)
        CSMequip(station->m_id, {{item->m_itemId, -ToCount(value)}}).Send();
}

// --- lasting changes ------------------------------------------------------------------------------------------

void ItemsManager::DestroyItem()
{
    // Destroying applies to exactly one selected item, and it must be equipped; the two questions
    // follow each other and both need a Yes.
    if (Station() == nullptr || selection_.size() != 1)
        return;
    const Item* item = FirstSelected();
    if (item == nullptr || !item->IsEquipped() || item->m_quantity == 0)
        return;
    // Id and name are copied out now because the item pointer must not be used once a box has run.
    const int32_t itemId = item->m_itemId;
    const std::wstring name = WidenBytes(item->GetName());
    if (!ConfirmYes(L"", L"Are you sure you want to destroy " + name + L"? Once destroyed it will be gone forever.", 0))
        return;
    if (!ConfirmYes(L"",
                    L"Are you really really sure you want to destroy " + name +
                        L"? Once destroyed it will be gone forever. Theres no turning back after this.",
                    0))
        return;
    // The id is looked up again in the station docked at now, so an item that vanished during the
    // questions sends nothing.
    if (const SpaceBase* station = Station(); station != nullptr && station->FindItem(itemId) != nullptr)
        CSMdestroyItem(station->m_id, {{itemId, 1}}).Send();
}

void ItemsManager::DissolveItems()
{
    std::vector<std::pair<int32_t, int32_t>> listed;
    // The tests run left to right, so the box does not open while undocked or with an empty
    // selection.
    if (Station() == nullptr || selection_.empty() || !ConfirmDissolve(SelectedStationItems(), listed))
        return;
    const SpaceBase* station = Station();
    // Each item gets a message of its own, and one that has left the station is skipped without
    // stopping the others. The quantity sent is the one shown in the question, even if the stack
    // changed while the box was open.
    for (const auto& [id, quantity] : listed)
        if (station != nullptr && station->FindItem(id) != nullptr)
            CSMdissolveItem(station->m_id, {{id, quantity}}).Send();
}

void ItemsManager::AddTradeGood()
{
    if (selection_.size() != 1)
        return;
    if (const Item* item = FirstSelected())
        OpenTradeGoodOffer(*item, true);
}

void ItemsManager::CheckMarketPrice()
{
    if (selection_.size() != 1)
        return;
    // The price check is a chat command sent as a text message: an item named Laser sends "/mc
    // Laser".
    if (const Item* item = FirstSelected())
        CSMtextmessage("/mc " + item->GetName(), 0).Send();
}

// --- transfers and pins ---------------------------------------------------------------------------------------

void ItemsManager::TransferToShip()
{
    // The menu's transfers to a ship go through its transfer lists; this entry has no source or target of
    // its own in the tab, so it moves nothing.
}

// Pinning and unpinning differ in one flag, 1 or 0, and the ids of the whole selection travel in a
// single message. Quantities play no part, and the window need not be in the foreground.
void ItemsManager::SetPinned(bool pinned)
{
    const SpaceBase* station = Station();
    if (station == nullptr || selection_.empty())
        return;
    std::vector<int32_t> ids;
    for (const Item* item : SelectedStationItems())
        ids.push_back(item->m_itemId);
    CSMSetItemPinned(station->m_id, pinned ? 1 : 0, std::move(ids)).Send();
}

void ItemsManager::PinItems()
{
    SetPinned(true);
}

void ItemsManager::UnpinItems()
{
    SetPinned(false);
}
