// The inventory windows of ships: opening one, another ship's items and further data, the player's
// selected items and an item's charge.
#pragma once

#include "model/items/item.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// "SC_selectitems" (104). Payload: owner id (i32); count (i32); count item ids (i32 each). The player's
// ship (unless the owner is the docked base) takes them as its selected items.
class SCMselectitems : public SCmessage
{
public:
    explicit SCMselectitems(BufIn& in);
};

// "SC_itemlist_independent" (108). Payload: count (i32); ship id (i32); further value (i32); count item
// records. The window open for that ship takes the items; without one they are dropped.
class SCMitemlist_independent : public SCmessage
{
public:
    explicit SCMitemlist_independent(BufIn& in);
    void Action() override;

    int32_t shipId = 0;
    int32_t furtherValue = 0;
    std::vector<std::unique_ptr<Item>> items;
};

// "SC_sendashipsecondaryinfos" (109). Payload: ship id (i32); values A and B (i32 each); texts A and B
// (string each); maximum juice (i32); juice (f64); maximum shields (i32); shields (f64).
class SCMsendashipsecondaryinfo : public SCmessage
{
public:
    explicit SCMsendashipsecondaryinfo(BufIn& in);
    void Action() override;

    int32_t shipId = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    std::string textA;
    std::string textB;
    int32_t maxJuice = 0;
    double juice = 0.0;
    int32_t maxShields = 0;
    double shields = 0.0;
};

// "SC_capacitancedata" (114). Payload: owner id (i32); item id (i32); charge, maximum charge and charge
// rate (f64 each). A non-weapon that has just become full chimes.
class SCMcapacitancedata : public SCmessage
{
public:
    explicit SCMcapacitancedata(BufIn& in)
        : ownerId(in.ReadInt32()), itemId(in.ReadInt32()), charge(in.ReadDouble()),
          maxCharge(in.ReadDouble()), chargeRate(in.ReadDouble())
    {
    }
    void Action() override;

    int32_t ownerId;
    int32_t itemId;
    double charge;
    double maxCharge;
    double chargeRate;
};

// "SC_openinventory" (116). Payload: ship id (i32; 0 the player's own ship). Another ship's window opens
// (once per ship) and its items are asked for with CSMgetashipinventory.
class SCMopeninventory : public SCmessage
{
public:
    explicit SCMopeninventory(BufIn& in) : shipId(in.ReadInt32()) {}
    void Action() override;

    int32_t shipId;
};
