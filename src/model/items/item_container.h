// The item list of everything that holds items (husks, the storage locker): it owns its items and answers the
// look-ups and counts the item windows, messages and tutorial ask.
#pragma once

#include "model/items/item.h"

#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

// The count of every item type in a container, taken in one walk of its items: what CountByType answers for
// each type, for callers that ask about many types at once.
class ItemTypeCounts
{
public:
    int32_t Of(int16_t typeId) const;

private:
    friend class Itemcontainer;
    // By type id.
    std::vector<std::pair<int16_t, int32_t>> counts_;
};

class Itemcontainer
{
public:
    // The forged weapon mods that change how much an equipped weapon counts.
    static constexpr int64_t kHalfWeightForgedMod = 0x2000000;
    static constexpr int64_t kDoubleWeightForgedMod = 0x2;
    // A used space past kUsedSpaceLimit is reported as kUsedSpaceOverflow; negative sizes from the wire
    // take the sum no lower than -kUsedSpaceLimit.
    static constexpr int64_t kUsedSpaceLimit = 2000000000;
    static constexpr int32_t kUsedSpaceOverflow = 2000000001;

    Itemcontainer() = default;
    Itemcontainer(const Itemcontainer&) = delete;
    Itemcontainer& operator=(const Itemcontainer&) = delete;
    virtual ~Itemcontainer() = default;

    // The used cargo space when the exemptCount largest cargo units take none; also kept in m_usedSpace.
    virtual int32_t UsedSpace(int32_t exemptCount);
    // The quantities of the cargo items in list order, summed until the sum reaches the limit.
    virtual int32_t CountCargoItems(int32_t limit) const;

    // Every look-up and count sees only counting items (Item::IsCounting) unless said otherwise.
    Item* FindItem(int32_t itemId) const;
    // The first equipped item of the type with a quantity, else the last item of the type.
    Item* FindItemByType(int16_t typeId) const;
    int32_t CountByType(int16_t typeId) const;
    ItemTypeCounts CountsByType() const;
    int32_t CountUnequippedOfKind(int32_t kind) const;
    // Equipped quantities of the kind; a weapon forged with kHalfWeightForgedMod counts half, with
    // kDoubleWeightForgedMod double.
    double WeightedEquippedCountOfKind(int32_t kind) const;
    // Equipped quantities of the item type code, over every entry.
    int32_t EquippedCountOfType(int32_t type) const;
    // The weapon that takes longest to recharge, or none when no weapon has a charge.
    Item* LongestRechargingWeapon() const;

    void AddItem(std::unique_ptr<Item> item);
    // Lowers the item's quantity: -1 (and nothing changes) when it holds less; at 0 the item is deleted.
    int32_t TakeItem(int32_t quantity, Item* item);
    Item* SetItemQuantity(int32_t quantity, Item* item);
    void Clear() { m_items.clear(); }
    // Puts the item in the place of the stored one, which is deleted; false, and the item stays with the
    // caller, when the stored one is not held here.
    bool ReplaceItem(const Item* stored, std::unique_ptr<Item>& item);
    const std::list<std::unique_ptr<Item>>& Items() const { return m_items; }

    int32_t m_usedSpace = 0;

private:
    template <typename Visit> void ForCounting(Visit visit) const
    {
        for (const std::unique_ptr<Item>& item : m_items)
            if (item->IsCounting())
                visit(*item);
    }

    std::list<std::unique_ptr<Item>> m_items;
};
