/*
 * Holds a list of owned items and answers questions about it by walking the list: space used,
 * quantities by type or kind, and single items to act on. Sums run in 64 bits and are cut to the
 * 32-bit range at the end, as quantities come from the server. Space is the total of size times
 * quantity, less the largest cargo units that the caller exempts, which LargestUnits picks out
 * during the same walk. Item pointers handed out remain owned by the container and end with
 * TakeItem's last unit or with ReplaceItem.
 */
#include "model/items/item_container.h"

#include <algorithm>
#include <map>

namespace
{
// Sums of quantities from the wire are taken in 64 bits and reported within the 32-bit range.
int32_t Saturated(int64_t sum)
{
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The largest unit sizes offered so far, at most `capacity` units, kept as size -> unit count so that a
// stack of millions is offered in one step.
class LargestUnits
{
public:
    // A negative capacity counts as 0; nothing is then ever held and Sum gives 0.
    explicit LargestUnits(int32_t capacity) : capacity_(std::max(capacity, 0)) {}

    // Fills free room first, then swaps out the smallest sizes. With capacity 3 and three units of
    // size 1 held, offering two of size 5 leaves one of size 1 and two of size 5, a sum of 11.
    void Offer(int32_t size, int64_t units)
    {
        int64_t added = std::min(units, capacity_ - held_);
        if (added > 0)
        {
            sizes_[size] += added;
            held_ += added;
            units -= added;
        }
        // Full: each further unit replaces a smaller held one.
        while (units > 0 && !sizes_.empty() && sizes_.begin()->first < size)
        {
            auto smallest = sizes_.begin();
            int64_t replaced = std::min(units, smallest->second);
            // An emptied size must leave the map, or the next round would find 0 units to replace
            // and never get further.
            if ((smallest->second -= replaced) == 0)
                sizes_.erase(smallest);
            sizes_[size] += replaced;
            units -= replaced;
        }
    }

    int64_t Sum() const
    {
        int64_t sum = 0;
        for (const auto& [size, count] : sizes_)
            sum += int64_t(size) * count;
        return sum;
    }

private:
    int64_t capacity_;
    int64_t held_ = 0;
    std::map<int32_t, int64_t> sizes_;
};
} // namespace

// Also stores the result in m_usedSpace. With 3 exempt units, cargo stacks of two at size 5 and
// four at size 1 total 14; the exemption takes 5 + 5 + 1, leaving 3.
int32_t Itemcontainer::UsedSpace(int32_t exemptCount)
{
    LargestUnits exempt(exemptCount);
    int64_t total = 0;
    for (const std::unique_ptr<Item>& item : m_items)
    {
        if (item->IsFreeWhenEquipped() && item->IsEquipped() && item->m_quantity != 0)
            continue;
        int32_t moddedSize = item->GetModdedSize();
        if (moddedSize == 0)
            continue;
        // Cargo counts by its size class, 0 to 5, and other items by their full modded size.
        int32_t size = item->IsCargo() ? item->SizeClass() : moddedSize;
        int64_t quantity = item->IsCounting() ? item->m_quantity : 0;
        // Sizes and quantities come from the wire and may be negative: the sum stays within the limits
        // at both ends, so it never overflows.
        total = std::max(total + size * quantity, -kUsedSpaceLimit);
        // Ends the walk at the first stack that passes the limit; later stacks are not looked at.
        if (total > kUsedSpaceLimit)
            return m_usedSpace = kUsedSpaceOverflow;
        if (item->IsCargo() && item->m_quantity > 0)
            exempt.Offer(size, item->m_quantity);
    }
    return m_usedSpace = Saturated(total - exempt.Sum());
}

// Stops once the limit is reached but doesn't cut the last stack: with limit 10, stacks of 8 and 8
// give 16. Callers should test the result with >= limit.
int32_t Itemcontainer::CountCargoItems(int32_t limit) const
{
    int64_t sum = 0;
    for (const std::unique_ptr<Item>& item : m_items)
    {
        if (sum >= limit)
            break;
        if (item->IsCargo())
            sum += item->m_quantity;
    }
    return Saturated(sum);
}

Item* Itemcontainer::FindItem(int32_t itemId) const
{
    // The id first: it rules out nearly every item without reading the guard words.
    for (const std::unique_ptr<Item>& item : m_items)
        if (item->m_itemId == itemId && item->IsCounting())
            return item.get();
    return nullptr;
}

// Prefers an equipped stack with a quantity, at which the search ends; otherwise the last counting
// stack of the type is returned, or null if there is none.
Item* Itemcontainer::FindItemByType(int16_t typeId) const
{
    Item* found = nullptr;
    for (const std::unique_ptr<Item>& item : m_items)
    {
        if (!item->IsCounting() || item->m_typeId != typeId)
            continue;
        found = item.get();
        if (item->IsEquipped() && item->m_quantity != 0)
            break;
    }
    return found;
}

int32_t Itemcontainer::CountByType(int16_t typeId) const
{
    int64_t count = 0;
    ForCounting(
        [&](const Item& item)
        {
            if (item.m_typeId == typeId)
                count += item.m_quantity;
        });
    return Saturated(count);
}

// Sorts by type id and then merges equal neighbours: (7, 3), (2, 1), (7, 4) become (2, 1), (7, 7).
// ItemTypeCounts::Of does a binary search and relies on this order.
ItemTypeCounts Itemcontainer::CountsByType() const
{
    std::vector<std::pair<int16_t, int64_t>> quantities;
    ForCounting([&](const Item& item) { quantities.emplace_back(item.m_typeId, item.m_quantity); });
    std::sort(quantities.begin(), quantities.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ItemTypeCounts counts;
    for (size_t i = 0; i < quantities.size();)
    {
        const int16_t typeId = quantities[i].first;
        int64_t sum = 0;
        for (; i < quantities.size() && quantities[i].first == typeId; ++i)
            sum += quantities[i].second;
        counts.counts_.emplace_back(typeId, Saturated(sum));
    }
    return counts;
}

int32_t ItemTypeCounts::Of(int16_t typeId) const
{
    const auto found = std::lower_bound(counts_.begin(), counts_.end(), typeId,
                                        [](const auto& entry, int16_t id) { return entry.first < id; });
    return found != counts_.end() && found->first == typeId ? found->second : 0;
}

int32_t Itemcontainer::CountUnequippedOfKind(int32_t kind) const
{
    int64_t count = 0;
    ForCounting(
        [&](const Item& item)
        {
            if (item.m_kind == kind && !item.IsEquipped())
                count += item.m_quantity;
        });
    return Saturated(count);
}

// Quantity times weight, where only weapons have a weight other than 1: two half-weight weapons
// and one plain one give 2.0.
double Itemcontainer::WeightedEquippedCountOfKind(int32_t kind) const
{
    double count = 0;
    ForCounting(
        [&](const Item& item)
        {
            if (item.m_kind != kind || !item.IsEquipped())
                return;
            double weight = 1.0;
            if (kind == kItemKindWeapon && item.m_mods.forgedMod == kHalfWeightForgedMod)
                weight = 0.5;
            else if (kind == kItemKindWeapon && item.m_mods.forgedMod == kDoubleWeightForgedMod)
                weight = 2.0;
            count += item.m_quantity * weight;
        });
    return count;
}

// Compares m_type, not m_kind or the type id used by CountByType.
int32_t Itemcontainer::EquippedCountOfType(int32_t type) const
{
    int64_t count = 0;
    for (const std::unique_ptr<Item>& item : m_items)
        if (item->m_type == type && item->IsEquipped())
            count += item->m_quantity;
    return Saturated(count);
}

Item* Itemcontainer::LongestRechargingWeapon() const
{
    Item* longest = nullptr;
    double longestReadiness = 0;
    ForCounting(
        [&](Item& weapon)
        {
            if (weapon.m_kind != kItemKindWeapon)
                return;
            double readiness = weapon.Readiness();
            // Skips weapons without a charge. The first one with a charge is taken even at
            // readiness 0, so null means that no weapon has a charge; on a tie the earlier one
            // stays.
            if (readiness == -1 || (longest != nullptr && readiness <= longestReadiness))
                return;
            longest = &weapon;
            longestReadiness = readiness;
        });
    return longest;
}

void Itemcontainer::AddItem(std::unique_ptr<Item> item)
{
    m_items.push_back(std::move(item));
}

// The new item takes the old one's place in the list, and the old one is destroyed, so stored must
// not be used after true. On false, item still belongs to the caller.
bool Itemcontainer::ReplaceItem(const Item* stored, std::unique_ptr<Item>& item)
{
    for (std::unique_ptr<Item>& entry : m_items)
        if (entry.get() == stored)
        {
            entry = std::move(item);
            return true;
        }
    return false;
}

// Returns what is left, or -1 with nothing changed when the stack holds less than asked. A result
// of 0 means the item was removed from the list and destroyed, so the caller's pointer is then
// dead.
int32_t Itemcontainer::TakeItem(int32_t quantity, Item* item)
{
    if (item->m_quantity < quantity)
        return -1;
    // Negated in 64 bits: the lowest quantity has no 32-bit negation.
    int32_t left =
        item->DeltaQuantity(static_cast<int32_t>(std::min<int64_t>(-int64_t(quantity), INT32_MAX)));
    if (left == 0)
        m_items.remove_if([item](const std::unique_ptr<Item>& entry) { return entry.get() == item; });
    return left;
}

// Unlike TakeItem, this leaves an item in the list when its quantity becomes 0, so the returned
// pointer is still valid.
Item* Itemcontainer::SetItemQuantity(int32_t quantity, Item* item)
{
    item->SetQuantity(quantity);
    return item;
}
