// The station's trade tab.
#pragma once

#include "model/items/item.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The trade values of one station good, in wire order.
struct StationGoodValues
{
    // The player pays the sell price and gets the buy price.
    int64_t sellPrice = 0;
    int64_t buyPrice = 0;
    int32_t minStock = 0;
    int32_t maxStock = 0;
    int32_t makeMax = 0;
    int32_t stock = 0;
};

// One good that a good made from others takes.
struct GoodComponent
{
    std::string name;
    int16_t typeId = 0;
    int32_t count = 0;
};
struct GoodComponentLists
{
    std::vector<GoodComponent> first;
    std::vector<GoodComponent> second;
};

namespace managers
{

class TradePropManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TradePropManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static TradePropManager* Find() { return LogicManager::Find<TradePropManager>(kName); }

    // Posts one deferred refresh of the trade tab.
    virtual void ScheduleRefresh() = 0;

    // One good of the docked station (the manager takes the item): one row per item type, a complex row
    // when the good comes with component lists (null: none), then the table follows.
    virtual void AddGood(std::unique_ptr<Item> item, const StationGoodValues& values,
                         const GoodComponentLists* components, int32_t lastValue) = 0;
    // Shows the player's credits.
    virtual void UpdateCredits() = 0;
    virtual void RebuildTable() = 0;
    // Whether the station's goods list is complete (the table may be rebuilt from the rows held).
    virtual bool GoodsListComplete() const = 0;
    // The goods category the goods tab at the index shows (0 for an index without one).
    virtual int32_t TabCategory(int32_t tabIndex) const = 0;
    // The goods tab at the index (decimal text) was selected.
    virtual void OnSelchangeGoodSelTab(const std::wstring& tabIndex) = 0;
    // Marks the station goods list complete.
    virtual void GoodsListEnd() = 0;
};

} // namespace managers
