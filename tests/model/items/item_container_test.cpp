/*
 * The tests fill a container with items built from a few named fields, then check its lookups,
 * counts, quantity changes and space sums. Several turn on when an item counts as present: intact
 * guard words are enough, and with broken ones it needs a quantity. The container owns the items,
 * and the tests change them through raw pointers that hold only while it keeps them.
 */
#include "model/items/item_container.h"
#include "model/mod_fixture.h"

namespace
{
// Tests name just the fields they need; the defaults describe a single unequipped unit of size 1
// outside the cargo.
struct ItemFields
{
    int32_t id = 0;
    int16_t typeId = 0;
    int32_t kind = 0;
    int32_t quantity = 1;
    uint8_t flags = 0;
    int32_t size = 1;
    int64_t forgedMod = 0;
    int32_t type = 0;
    bool freeWhenEquipped = false;
};

Item* Add(Itemcontainer& container, const ItemFields& fields)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = fields.id;
    item->m_typeId = fields.typeId;
    item->m_kind = fields.kind;
    item->m_quantity = fields.quantity;
    item->m_flags = fields.flags;
    item->m_size = fields.size;
    item->m_mods.forgedMod = fields.forgedMod;
    item->m_type = fields.type;
    item->m_freeWhenEquipped = fields.freeWhenEquipped;
    // Taken before the move, which leaves item null.
    Item* raw = item.get();
    container.AddItem(std::move(item));
    return raw;
}

// An item whose guard words are broken counts only while it has a quantity.
void BreakGuards(Item& item)
{
    // Breaking one guard word is enough. The tests that do so write kItemGuardAlive back before
    // their container goes out of scope.
    WriteGuard(item.m_guard1, 0u);
}

using ItemContainerTest = ModTest;
} // namespace

TEST_F(ItemContainerTest, FindsByIdAndType)
{
    Itemcontainer container;
    EXPECT_EQ(container.FindItemByType(5), nullptr);
    Item* first = Add(container, {.id = 1, .typeId = 5});
    Item* second = Add(container, {.id = 2, .typeId = 5});
    Item* empty = Add(container, {.id = 3, .typeId = 6, .quantity = 0});
    // Equipped and of the type searched for, but once its guards are broken it has neither those
    // nor a quantity, so no lookup may return it.
    Item* broken = Add(container, {.id = 4, .typeId = 5, .quantity = 0, .flags = kItemEquipped});
    BreakGuards(*broken);

    EXPECT_EQ(container.FindItem(2), second);
    EXPECT_EQ(container.FindItem(3), empty) << "intact guard words count with quantity 0";
    EXPECT_EQ(container.FindItem(4), nullptr);
    EXPECT_EQ(container.FindItemByType(5), second) << "none equipped: the last one";
    second->m_quantity = 3;
    first->m_flags = kItemEquipped;
    first->m_quantity = 0;
    EXPECT_EQ(container.FindItemByType(5), second) << "equipped without a quantity does not end the walk";
    first->m_quantity = 2;
    // Equipped and with a quantity, the first item now ends the walk and wins over the later
    // match.
    EXPECT_EQ(container.FindItemByType(5), first);
    WriteGuard(broken->m_guard1, kItemGuardAlive);
}

TEST_F(ItemContainerTest, Counts)
{
    Itemcontainer container;
    Add(container, {.typeId = 5,
                    .kind = 1,
                    .quantity = 4,
                    .flags = kItemEquipped,
                    .forgedMod = Itemcontainer::kHalfWeightForgedMod,
                    .type = 30});
    Add(container, {.typeId = 5,
                    .kind = 1,
                    .quantity = 3,
                    .flags = kItemEquipped,
                    .forgedMod = Itemcontainer::kDoubleWeightForgedMod,
                    .type = 30});
    Add(container, {.typeId = 5, .kind = 1, .quantity = 2, .type = 30});
    Add(container, {.typeId = 6,
                    .kind = 2,
                    .quantity = 5,
                    .flags = kItemEquipped,
                    .forgedMod = Itemcontainer::kHalfWeightForgedMod});
    Item* broken =
        Add(container, {.typeId = 5, .kind = 1, .quantity = 0, .flags = kItemEquipped, .type = 30});
    BreakGuards(*broken);
    broken->m_quantity = 0;

    // 4 + 3 + 2: equipped or not, the units of type 5 count, and the broken item adds nothing.
    EXPECT_EQ(container.CountByType(5), 9);
    EXPECT_EQ(container.CountUnequippedOfKind(1), 2);
    EXPECT_DOUBLE_EQ(container.WeightedEquippedCountOfKind(1), 4 * 0.5 + 3 * 2.0);
    // These items carry the half-weight mod too, yet they give 5 and not 2.5.
    EXPECT_DOUBLE_EQ(container.WeightedEquippedCountOfKind(2), 5.0) << "only weapons are weighted";
    // 4 + 3 from the equipped stacks, without the mods' weights; the 2 unequipped units stay out.
    EXPECT_EQ(container.EquippedCountOfType(30), 7);

    Add(container, {.typeId = 7, .quantity = INT32_MAX});
    Add(container, {.typeId = 7, .quantity = INT32_MAX});
    EXPECT_EQ(container.CountByType(7), INT32_MAX) << "wire quantities saturate";
    // The counts of every type taken at once answer as the count of each type.
    const ItemTypeCounts counts = container.CountsByType();
    // Type 7 checks that the combined counts stop at INT32_MAX as well, and type 8 that a type
    // without items gets the same answer.
    for (int16_t typeId : {5, 6, 7, 8})
        EXPECT_EQ(counts.Of(typeId), container.CountByType(typeId)) << typeId;
    WriteGuard(broken->m_guard1, kItemGuardAlive);
}

TEST_F(ItemContainerTest, LongestRechargingWeapon)
{
    Itemcontainer container;
    EXPECT_EQ(container.LongestRechargingWeapon(), nullptr);
    // The charge rate is fixed at 1, so the items differ only in maximum, charge and kind.
    auto weapon = [&](double max, double charge, int32_t kind = 1)
    {
        Item* item = Add(container, {.kind = kind});
        item->m_maxCapacitance = max;
        item->m_chargeRate = 1;
        item->m_capacitance = charge;
        return item;
    };
    // A negative maximum rules a weapon out, even when it is the only one.
    weapon(-1, 0);
    EXPECT_EQ(container.LongestRechargingWeapon(), nullptr);
    // A fully charged weapon is still returned while nothing else takes longer.
    Item* full = weapon(5, 5);
    EXPECT_EQ(container.LongestRechargingWeapon(), full);
    Item* slow = weapon(10, 2);
    weapon(10, 2);
    weapon(100, 0, 2);
    // The twin with equal values loses because the first one found wins a tie, and the item with
    // maximum 100 is passed over because it is of kind 2.
    EXPECT_EQ(container.LongestRechargingWeapon(), slow);
}

TEST_F(ItemContainerTest, TakeAndSetQuantities)
{
    Itemcontainer container;
    Item* item = Add(container, {.id = 1, .quantity = 5});
    // Asking for more than the stack holds gives -1 and takes nothing. Otherwise the answer is
    // what remains, so taking 2 of 5 gives 3.
    EXPECT_EQ(container.TakeItem(6, item), -1);
    EXPECT_EQ(item->m_quantity, 5);
    EXPECT_EQ(container.TakeItem(2, item), 3);
    EXPECT_EQ(container.SetItemQuantity(4, item), item);
    // Taking the last unit removes the item from the container, so the pointer must not be used
    // after this.
    EXPECT_EQ(container.TakeItem(4, item), 0);
    EXPECT_TRUE(container.Items().empty());
    EXPECT_EQ(container.FindItem(1), nullptr);
}

TEST_F(ItemContainerTest, UsedSpaceAndCargo)
{
    // Above the upper limit the answer is a fixed value: 1000000 * 2000 and one more unit give
    // kUsedSpaceOverflow. At the lower limit the sum is held, and later items still add to it, as
    // 3 * 4 raises it by 12.
    struct Case
    {
        std::vector<ItemFields> items;
        // Cargo units that use no space, taken from the largest sizes first. In the fourth case
        // the 4 exempt units are the three of size 4 and the one of size 3, which leaves two of
        // size 2.
        int32_t exempt;
        // A cargo unit is charged at most 5, so 5 units of size 9 use 25. Outside the cargo they
        // use 45, and there the exemption of 2 takes nothing off.
        int32_t used;
    } cases[] = {
        {{{.quantity = 5, .flags = kItemCargo, .size = 3}}, 2, 9},
        {{{.quantity = 5, .flags = kItemCargo, .size = 9}}, 0, 25},
        {{{.quantity = 5, .size = 9}}, 2, 45},
        {{{.quantity = 2, .flags = kItemCargo, .size = 2},
          {.quantity = 3, .flags = kItemCargo, .size = 4},
          {.quantity = 1, .flags = kItemCargo, .size = 3}},
         4,
         2 + 2},
        {{{.quantity = 3, .flags = kItemCargo | kItemEquipped, .size = 4, .freeWhenEquipped = true},
          {.quantity = 2, .size = 0},
          {.quantity = 2, .flags = kItemEquipped, .size = 7}},
         0,
         14},
        {{{.quantity = 2000000, .flags = kItemCargo, .size = 5}}, 1000000000, 0},
        {{{.quantity = 1000000, .size = 2000}, {.quantity = 1, .size = 1}},
         0,
         Itemcontainer::kUsedSpaceOverflow},
        // Sizes from the wire may be negative: the sum stops at the limit below as above, never
        // overflowing (the undefined-behaviour sanitizer's run checks it).
        {{{.quantity = 2000000000, .size = -2000000000},
          {.quantity = 2000000000, .size = -2000000000},
          {.quantity = 2000000000, .size = -2000000000}},
         0,
         -Itemcontainer::kUsedSpaceLimit},
        {{{.quantity = 2000000000, .size = -2000000000}, {.quantity = 3, .size = 4}},
         0,
         -Itemcontainer::kUsedSpaceLimit + 12},
    };
    for (const Case& c : cases)
    {
        Itemcontainer container;
        for (const ItemFields& fields : c.items)
            Add(container, fields);
        EXPECT_EQ(container.UsedSpace(c.exempt), c.used);
        // The call also stores its result in the container.
        EXPECT_EQ(container.m_usedSpace, c.used);
    }

    Itemcontainer cargo;
    Add(cargo, {.quantity = 6, .flags = kItemCargo});
    Add(cargo, {.quantity = 9});
    Add(cargo, {.quantity = 7, .flags = kItemCargo});
    Add(cargo, {.quantity = 8, .flags = kItemCargo});
    // Whole cargo stacks are added until the number asked for is reached: 6 + 7 = 13 passes 10, so
    // the 8 is not added, and the 9 is not cargo. Asked for 6, the first stack is enough.
    EXPECT_EQ(cargo.CountCargoItems(10), 13);
    EXPECT_EQ(cargo.CountCargoItems(6), 6);
}
