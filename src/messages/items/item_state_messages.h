// Small item messages: "SC_itemdurability" the durability of items on a ship, type 152 an item's queue
// count, type 173 an item the player does not carry, described for item links.
#pragma once

#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>

// Payload: ship id (i32); then, until the payload ends, entries of item id (i32), durability (i32),
// maximum durability (i32) and a durability value (8 bytes). The reader does the work and never fails:
// a cut id or entry ends the reading.
class SCMitemdurability : public SCmessage
{
public:
    explicit SCMitemdurability(BufIn& in);
};

// Payload: ship id (i32); item id (i32); change (i32).
class SCMQueueCount : public SCmessage
{
public:
    explicit SCMQueueCount(BufIn& in) : shipId(in.ReadInt32()), itemId(in.ReadInt32()), change(in.ReadInt32())
    {
    }
    void Action() override;

    int32_t shipId;
    int32_t itemId;
    int32_t change;
};

// Payload: an item record. The item joins the dummy items, then a waiting item-link tooltip may take it.
class SCMDummyItem : public SCmessage
{
public:
    explicit SCMDummyItem(BufIn& in);
    void Action() override;

    // Null when the record did not read.
    std::shared_ptr<Item> item;
};
