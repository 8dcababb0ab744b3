// The galaxy list: "SC_galmap" (one whole galaxy record, answered with CSMgetgalmap until the list is
// complete), "SC_bulkgalmap" (many records in a compact form, answered once after a delay),
// "SC_galaxylistend" (the list is complete: galaxies it did not send again go, the star-map cache is
// written) and "SC_galcontext" (the mission flags of a galaxy). The records go through the ordered queue of
// universe changes, so a busy universe lock never holds up the main thread.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: galaxy id (i32), name (string), map x, map y (f64), protected (u8), owner, value A (i32),
// text A (string), values B, C, D (i32), bytes I, J (u8), danger factor (f64), link count (i16) and links
// (i32 each, -1 a hidden link), AI, player, team, own station counts (u8), bytes E, F, G, H (u8), show on
// map (u8); then optionally the point-of-interest byte, the population (flag u8, values i64 when set; high
// feature bit 0x40000) and the quality word (i32; low feature bit 0x4000).
class SCMgalmap : public SCmessage
{
public:
    explicit SCMgalmap(BufIn& in);
};

// Records one after the other while more than one byte is left: galaxy id (i32), name (string), map x, map
// y (f64), has details (u8), protected (u8), with details owner, value A (i32), text A flag (u8: "flag"
// or empty) and values B, C, D (i32); bytes I, J (u8), danger factor (f64), AI, player, team, own station
// counts (u8), bytes E, F, G, H (u8), link count (i16) and links; then the optional end as in SC_galmap.
class SCMBulkgalmap : public SCmessage
{
public:
    explicit SCMBulkgalmap(BufIn& in);
};

// No payload.
class SCMgalaxylistend : public SCmessage
{
public:
    explicit SCMgalaxylistend(BufIn&) {}
    void Action() override;
};

// Payload: galaxy id (i32), bytes I, J, K (u8): the mission pointer, complete and available flags.
class SCMgalcontext : public SCmessage
{
public:
    explicit SCMgalcontext(BufIn& in);
};

// Sends CSMgetgalmap at the game-clock time given (re-posting itself on the main-thread queue until then),
// unless the galaxy list is complete by then; at once without a task pool.
void RequestGalaxyMapAt(int64_t gameClockTime);
// The pause before the next request after a bulk message: one second less what the lag killer's map delay
// gives up, at least 100 ms.
int64_t BulkGalaxyMapDelayMs();
