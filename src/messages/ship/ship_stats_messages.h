// The player's ship's statistics and the buffs on it, for the statistics and active tweaks windows.
#pragma once

#include "managers/ship_info_manager.h"
#include "net/sc_message.h"

// "SC_sendShipStats" (159). Payload: augmenter and neuro tweaking (f64 fractions each); count (i32) and
// entries of statistic id (i32) and value (f32); a repeated id keeps its first value.
class SCMSendShipStats : public SCmessage
{
public:
    explicit SCMSendShipStats(BufIn& in);
    void Action() override;

    double augmenterTweaking = 0.0;
    double neuroTweaking = 0.0;
    managers::ShipStatMap stats;
};

// "SC_sendBuffs" (160). Payload: count (i32) and buffs of id (u8), value (f32), flag (u8) and duration
// (i32 ms; 0 or less: never expires); a repeated id takes the later buff.
class SCMSendBuffs : public SCmessage
{
public:
    explicit SCMSendBuffs(BufIn& in);
    void Action() override;

    managers::BuffMap buffs;
};

// "SC_sendBuffedStats" (161). Payload: a statistic map as in 159; list count (i32) and lists of name
// (string), value count (i32) and values (f32 each); a repeated name keeps its first list.
class SCMSendBuffedStats : public SCmessage
{
public:
    explicit SCMSendBuffedStats(BufIn& in);
    void Action() override;

    managers::ShipStatMap stats;
    managers::BuffedStatLists lists;
};
