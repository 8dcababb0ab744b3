// The goods the docked station trades, for its trade tab: "SC_stngood" one good, "SC_stngoodlist" a list,
// type 172 a good made from other goods. Each good is its trade values and an item.
#pragma once

#include "managers/trade_prop_manager.h"
#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>
#include <vector>

struct StationGood
{
    StationGoodValues values;
    // Null when the item did not read.
    std::unique_ptr<Item> item;
};

// Payload: the trade values (sell price, buy price: i64; minimum stock, maximum stock, make maximum,
// stock: i32); an item record.
class SCMstngood : public SCmessage
{
public:
    explicit SCMstngood(BufIn& in);
    void Action() override;

    StationGood good;
};

// Payload: count (i32); count goods as in SC_stngood.
class SCMstngoodlist : public SCmessage
{
public:
    explicit SCMstngoodlist(BufIn& in);
    void Action() override;

    int32_t count;
    std::vector<StationGood> goods;
};

// Payload: the trade values; a last value (i32); two component lists, each a count (i32) and entries of
// name (string), type id (i16) and count (i32); an item record.
class SCMstngoodcomplexvendible : public SCmessage
{
public:
    explicit SCMstngoodcomplexvendible(BufIn& in);
    void Action() override;

    StationGood good;
    int32_t lastValue = 0;
    GoodComponentLists components;
};
