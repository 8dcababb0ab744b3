// Visage skins (a replaced or tinted texture, a replaced model or visage) from the server: one ship's skin
// ("SC_visageskin", and the same record at the end of the new-object messages), the skins the player owns
// (type 158) and the independent skin record that other messages carry.
#pragma once

#include "messages/visages/visage_shares.h"
#include "net/sc_message.h"

#include <cstdint>

class SpaceObject;

// Reads one ship's skin record: ship id (i32), kind (i32; 0 removes the ship's skin), then for another kind
// the skin's name and its own fields; applies it to preferred when the record names its id, else to the
// ship of the id. Answers whether the record was read whole: a skin for no known ship (id 0 or less, or not
// found) and a kind the skins do not know leave the name or the skin's fields unread.
bool ReadShipSkinRecord(BufIn& in, SpaceObject* preferred);

// Payload: one ship's skin record. A skin for a ship not known leaves bytes unread: too long.
class SCMVisageSkin : public SCmessage
{
public:
    explicit SCMVisageSkin(BufIn& in) { ReadShipSkinRecord(in, nullptr); }
};

// The record: kind (i32), flag (u8), then for a kind other than 0 the skin's name and its own fields (a
// kind the skins do not know yields no skin and leaves its fields unread). Never dispatched by itself.
class SCMVisageSkinIndependent : public SCmessage
{
public:
    explicit SCMVisageSkinIndependent(BufIn& in);

    OwnedVisageSkin skin;
    uint8_t flag = 0;
    int32_t kind = 0;
};

// Payload: count (i32), then that many independent records. Every skin read goes, with its flag, to the
// ships window, which then rebuilds its skin view; without the window the skins are released. The skins
// are handed over only once all records are read, so a cut payload hands over none.
class SCMVisageSkinList : public SCmessage
{
public:
    explicit SCMVisageSkinList(BufIn& in);
};
