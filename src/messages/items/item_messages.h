// The items of the containers the client knows (ships, the docked station, the storage locker):
// "SC_item" one item, "SC_itemquant" a new quantity, "SC_itemlist" the items of one container,
// "SC_itemdesc" the name and description of an item type.
#pragma once

#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Itemcontainer;

using ItemList = std::vector<std::unique_ptr<Item>>;

// Tells the item tooltips that an item of a container changed.
void NotifyItemChanged(int32_t itemId, int32_t containerId);

// Merges one item into a ship's items (SC_item): a stored item of its id takes its flags, mods and
// quantity, a new one is added; a quantity of 0 or less removes it. Keeps the current weapon in step.
void MergeShipItem(Itemcontainer& ship, std::unique_ptr<Item> item);

// Applies an item list to the locker, a ship or the docked station with that id. A list for a container
// not there yet is tried again on the main-thread queue until 30 s of game clock after receivedAt, then
// dropped.
void ApplyItemList(std::shared_ptr<ItemList> items, int32_t containerId, int64_t receivedAt);

// Payload: container id (i32); an item record.
class SCMitem : public SCmessage
{
public:
    explicit SCMitem(BufIn& in);
    void Action() override;

    int32_t containerId;
    // Null when the record did not read.
    std::unique_ptr<Item> item;
};

// Payload: item id (i32); quantity (i32); container id (i32).
class SCMitemquant : public SCmessage
{
public:
    explicit SCMitemquant(BufIn& in)
        : itemId(in.ReadInt32()), quantity(in.ReadInt32()), containerId(in.ReadInt32())
    {
    }
    void Action() override;

    int32_t itemId;
    int32_t quantity;
    int32_t containerId;
};

// Payload: count (i32); container id (i32); count item records.
class SCMitemlist : public SCmessage
{
public:
    explicit SCMitemlist(BufIn& in);
    void Action() override;

    int32_t count;
    int32_t containerId;
    ItemList items;
};

// Payload: item type id (i16); name (string); description (string). The reader stores them.
class SCMitemdesc : public SCmessage
{
public:
    explicit SCMitemdesc(BufIn& in);

    int16_t typeId = 0;
    std::string name;
    std::string description;
};
