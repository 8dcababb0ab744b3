// The ship inventory's actions that change or remove items for good: destroy, dissolve, neurobind, rebind,
// mod strip and disassemble. Each asks first (destroy twice) and goes on only on an explicit Yes; the items
// are looked up again by id after every box, whose own loop applies server messages meanwhile.
#include "logic/inventory/inventory_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "model/items/mod_container.h"
#include "net/client_messages/item_messages.h"
#include "services/event_lines.h"
#include "services/message_box.h"

#include <sstream>
#include <utility>
#include <vector>

namespace
{

// Turns the table selection into client messages that destroy, dissolve, bind, strip or
// disassemble items; the item lists here are never edited directly. A handler reads the selection,
// builds its prompt from item names and mod descriptions, and carries plain ids and quantities
// across the box, because an Item pointer may be dead once the box's loop has run. After a Yes it
// checks the ids against snapshot_ and sends. Most handlers then call Refresh so that the window
// catches up. DisassembleItems is the short case: it sends at once, with no box in between.
std::wstring NameOf(const Item& item)
{
    return WidenBytes(item.GetDisplayName());
}

std::wstring DescriptionOf(const Item& item)
{
    return WidenBytes(item.m_mods.Description());
}

std::wstring ModNameOf(int64_t mod)
{
    // ModContainer writes the name into a stream, so it is collected there before being widened.
    std::ostringstream name;
    ModContainer::Instance().ModName(mod, name);
    return WidenBytes(name.str());
}

// One WARNING box per mod that the action converts to its higher-tech counterpart; false on anything but Yes.
template <class ConfirmFn>
bool ConfirmConversions(const Item& item, const std::wstring& action, ConfirmFn confirm)
{
    // The id pairs are taken out of the item before the first box opens, and the loop works on
    // them alone, so item may vanish while a box is up. With no pairs the loop is skipped and the
    // result is true without any question.
    std::vector<std::pair<int64_t, int64_t>> conversions;
    item.ForcedModUpgrades(conversions);
    for (const auto& [from, to] : conversions)
        if (!confirm(L"WARNING", action + L" will convert the mod " + ModNameOf(from) + L" to the higher tech mod " +
                                     ModNameOf(to) + L". Do you want to proceed?"))
            return false;
    return true;
}

// An equipped flag on a quantity of 0 does not count; InventoryOrder applies the same test.
bool EquippedWithQuantity(const Item& item)
{
    return item.IsEquipped() && item.m_quantity > 0;
}

bool HasMods(const Item& item)
{
    return item.m_mods.mods != 0;
}

} // namespace

void InventoryManager::DestroyItem()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() >= 2)
    {
        PostEventWarning(L"%hs", "Can only destroy one augmenter at a time.");
        return;
    }
    // An empty selection, an unequipped item or a quantity of 0 ends here silently; only a
    // multiple selection gets a warning line.
    if (items.empty() || !items.front()->IsEquipped() || items.front()->m_quantity == 0)
        return;
    // Id and name are copied now because both boxes and the message need them after the pointer
    // can no longer be relied on.
    const int32_t itemId = items.front()->m_itemId;
    const std::wstring name = NameOf(*items.front());
    if (!Confirm(L"", L"Are you sure you want to destroy " + name + L"? Once destroyed it will be gone forever.", 0))
        return;
    if (!Confirm(L"",
                 L"Are you really really sure you want to destroy " + name +
                     L"? Once destroyed it will be gone forever. Theres no turning back after this.",
                 0))
        return;
    if (snapshot_.FindItem(itemId) == nullptr)
        return;
    CSMdestroyItem(snapshot_.shipId, {{itemId, 1}}).Send();
    Refresh();
}

void InventoryManager::DissolveItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.empty())
        return;
    std::wstring text = L"Are you sure you want to dissolve the following items?\n";
    // Holds the id and quantity exactly as listed in the prompt, so the messages carry the amounts
    // the player agreed to even if a stack changes while the box is open.
    std::vector<std::pair<int32_t, int32_t>> noted;
    for (const Item* item : items)
    {
        // Equipped and undissolvable items drop out of both the text and the messages without a
        // notice.
        if (EquippedWithQuantity(*item) || !item->IsDissolvable())
            continue;
        if (!noted.empty())
            text += L"\n";
        text += L"- " + std::to_wstring(item->m_quantity) + L" x " + NameOf(*item);
        noted.emplace_back(item->m_itemId, item->m_quantity);
    }
    if (!Confirm(L"", text, 0))
        return;
    // One message goes out per item, so a vanished item skips only itself: with 5, 8 and 9 noted
    // and 8 gone, 5 and 9 are still sent.
    for (const auto& [itemId, quantity] : noted)
        if (snapshot_.FindItem(itemId) != nullptr)
            CSMdissolveItem(snapshot_.shipId, {{itemId, quantity}}).Send();
    Refresh();
}

void InventoryManager::NeurobindItem()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() >= 2)
    {
        PostEventWarning(L"%hs", "Can only Neurobind one item at a time.");
        return;
    }
    if (items.empty())
        return;
    const Item& item = *items.front();
    const int32_t itemId = item.m_itemId;
    const std::wstring named = NameOf(item) + DescriptionOf(item);
    // Only a neurobound item without mods gets the improvement wording; a neurobound item that has
    // mods reads the same as an unbound one.
    const std::wstring text =
        item.IsNeurobound() && !HasMods(item)
            ? named + L" is already neurobound but has room for improvement. Improving this item will consume 1 "
                      L"Bindomite. Would you like to proceed?"
            : L"Neurobinding " + named +
                  L" for added modifications will consume 1 Bindomite. Neurobound items can not be traded. Would you "
                  L"like to proceed?";
    if (!Confirm(L"", text, 0))
        return;
    // ConfirmConversions reads the item's mods, so it needs a fresh pointer after the first box.
    // Its own boxes can lose the item again, hence the second lookup before sending.
    const Item* again = snapshot_.FindItem(itemId);
    if (again == nullptr || !ConfirmConversions(*again, L"Neurobinding this item",
                                                [this](const std::wstring& caption, const std::wstring& body)
                                                { return Confirm(caption, body, 0); }))
        return;
    if (snapshot_.FindItem(itemId) == nullptr)
        return;
    CSMneurobind(snapshot_.shipId, {{itemId, 1}}).Send();
    Refresh();
}

void InventoryManager::RebindItem()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.size() != 1)
        return;
    const int32_t itemId = items.front()->m_itemId;
    // An item without forced upgrades passes straight through, so no box appears for it.
    if (!ConfirmConversions(*items.front(), L"Enhancing this item",
                            [this](const std::wstring& caption, const std::wstring& body)
                            { return Confirm(caption, body, 0); }))
        return;
    if (snapshot_.FindItem(itemId) == nullptr)
        return;
    CSMNeuroRoll(snapshot_.shipId, itemId).Send();
}

void InventoryManager::ModStripItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    if (items.empty())
        return;
    // Fixed before the box opens, so the message names the ship the counts were gathered from even
    // if the shown ship id changes meanwhile.
    const int32_t container = ShownShipId();
    ItemCounts counts;
    int64_t total = 0;
    int64_t bindomite = 0;
    for (const Item* item : items)
    {
        // A single item without mods cancels the whole action, including the items already
        // counted.
        if (!HasMods(*item))
        {
            ShowMessageBox({.text = L"You can only mod strip items that have mods on them.",
                            .caption = L"Unmodded item(s) selected",
                            .buttons = kMessageBoxOk,
                            .style = 0});
            return;
        }
        counts[item->m_itemId] = item->m_quantity;
        total += item->m_quantity;
        // Bindomite is counted per unit: a neurobound stack of 3 and an unbound stack of 4 give a
        // total of 7 and a bindomite of 3.
        if (item->IsNeurobound())
            bindomite += item->m_quantity;
    }
    std::wstring text;
    if (items.size() == 1)
    {
        const Item& item = *items.front();
        text = NameOf(item) + DescriptionOf(item) + L" can be stripped of all mods" +
               (item.IsNeurobound() ? L" by consuming 1 Bindomite" : L"");
    }
    else
    {
        // The total counts units and not rows: two stacks of 6 read 12 and get the exclamation
        // marks, while a total of exactly 10 does not.
        text = WidenBytes(FormatThousands(total)) + (total > 10 ? L"(!!!!!)" : L"") + L" items can be stripped of all mods";
        if (bindomite > 0)
            text += L" by consuming " + WidenBytes(FormatThousands(bindomite)) + L" Bindomite";
    }
    text += L". Would you like to proceed ? ";
    if (!Confirm(L"", text, 0))
        return;
    // Items the box's loop took away are left out.
    for (auto entry = counts.begin(); entry != counts.end();)
        entry = snapshot_.FindItem(entry->first) == nullptr ? counts.erase(entry) : std::next(entry);
    CSMmodstrip(container, std::move(counts)).Send();
    Refresh();
}

void InventoryManager::DisassembleItems()
{
    const std::vector<Item*> items = GetSelectedItems();
    // Anything but exactly one selected item is ignored without telling the player.
    if (items.size() != 1)
        return;
    CSMDisassemble(ShownShipId(), items.front()->m_itemId).Send();
}
