// The slave order window: the orders of one slave ship.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace managers
{

// One order of a slave ship as the server lists it.
struct SlaveOrder
{
    uint8_t kind = 0;
    int32_t target = 0;
    int16_t extra = 0;
};

// The order list of SC_orders, fields in wire order.
struct SlaveOrderList
{
    int32_t valueA = 0;
    int16_t valueB = 0;
    // Key and text, in wire order.
    std::vector<std::pair<int16_t, std::string>> namedEntries;
    std::vector<SlaveOrder> orders;
};

class SlaveOrderManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "SlaveOrderManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static SlaveOrderManager* Find() { return LogicManager::Find<SlaveOrderManager>(kName); }

    // "dialog_slaveorder_visible".
    virtual void SetOrderWindowVisible(bool visible) = 0;
    // Stores the list, refreshes the order table and points the window at the map of
    // "slaveJumpGalaxyMapDialog".
    virtual void ShowOrders(const SlaveOrderList& list) = 0;
};

} // namespace managers
