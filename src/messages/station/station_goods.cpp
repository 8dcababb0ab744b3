/*
 * Reads station goods and passes them to the trade tab. The constructors decode values and items
 * into StationGood records, and Action then moves each item into the TradePropManager, so a
 * message can deliver its goods once. A good whose item is null is held in the message but not
 * handed over.
 */
#include "messages/station/station_goods.h"

#include <glog/logging.h>

namespace
{
StationGoodValues ReadGoodValues(BufIn& in)
{
    StationGoodValues values;
    values.sellPrice = in.ReadInt64();
    values.buyPrice = in.ReadInt64();
    values.minStock = in.ReadInt32();
    values.maxStock = in.ReadInt32();
    values.makeMax = in.ReadInt32();
    values.stock = in.ReadInt32();
    return values;
}

// An item record; null when the item reports it unusable.
std::unique_ptr<Item> ReadGoodItem(BufIn& in)
{
    auto item = std::make_unique<Item>();
    if (!item->Unserialize(in))
        return nullptr;
    return item;
}

// A count of 0 or less gives an empty list. An entry cut short ends the reading before it is
// added.
std::vector<GoodComponent> ReadComponents(BufIn& in)
{
    std::vector<GoodComponent> components;
    // The count sizes nothing: each entry is read before it is kept.
    for (int32_t count = in.ReadInt32(), i = 0; i < count; ++i)
    {
        GoodComponent component;
        component.name = in.ReadString();
        component.typeId = in.ReadInt16();
        component.count = in.ReadInt32();
        components.push_back(std::move(component));
    }
    return components;
}

// A plain good has no component lists, hence the null pointer, and passes 1 where a good made from
// others passes its own last value. The item is null afterwards.
void HandOver(managers::TradePropManager& trade, StationGood& good)
{
    trade.AddGood(std::move(good.item), good.values, nullptr, 1);
}
} // namespace

SCMstngood::SCMstngood(BufIn& in)
{
    good.values = ReadGoodValues(in);
    good.item = ReadGoodItem(in);
}

void SCMstngood::Action()
{
    // This test comes before the manager lookup, so an unusable item does not log the warning
    // about a missing station.
    if (!good.item)
        return;
    if (managers::TradePropManager* trade = managers::TradePropManager::Find())
        HandOver(*trade, good);
    else
        LOG(WARNING) << "SCMstngood::Action received good but had no station";
}

SCMstngoodlist::SCMstngoodlist(BufIn& in) : count(in.ReadInt32())
{
    for (int32_t i = 0; i < count; ++i)
    {
        StationGood good;
        good.values = ReadGoodValues(in);
        good.item = ReadGoodItem(in);
        // A good with a null item is kept as well, and Action passes over it.
        goods.push_back(std::move(good));
    }
}

void SCMstngoodlist::Action()
{
    if (count < 1)
        return;
    managers::TradePropManager* trade = managers::TradePropManager::Find();
    if (trade == nullptr)
        return;
    for (StationGood& good : goods)
        if (good.item)
            HandOver(*trade, good);
}

SCMstngoodcomplexvendible::SCMstngoodcomplexvendible(BufIn& in)
{
    good.values = ReadGoodValues(in);
    lastValue = in.ReadInt32();
    // The two lists share one layout, so their order alone tells them apart, and both must be read
    // before the item record that follows them.
    components.first = ReadComponents(in);
    components.second = ReadComponents(in);
    good.item = ReadGoodItem(in);
}

void SCMstngoodcomplexvendible::Action()
{
    if (!good.item)
        return;
    managers::TradePropManager* trade = managers::TradePropManager::Find();
    if (trade == nullptr)
    {
        LOG(WARNING) << "SCMstngoodcomplexvendible::Action received good but had no station";
        return;
    }
    // The manager keeps its own copy of the lists.
    const GoodComponentLists copy = components;
    // The pointer refers to a local variable and is valid only until this call returns.
    trade->AddGood(std::move(good.item), good.values, &copy, lastValue);
}
