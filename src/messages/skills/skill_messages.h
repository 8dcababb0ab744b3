// The player's skills, skill points, ownership slots and experience, all done in their readers except
// SC_xpupdate: "SC_skill", type 150 (the team's skills), "SC_stationskill", "SC_skillpoints", type 166 (class
// skills), "SC_ownershipslots" and "SC_xpupdate". None sends a client message.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: count (i16; 0 or less: none); per entry skill id (i16), level (i16; below 1 removes the skill).
// Applies each entry as it is read; then a single entry starts the training window's animation, and the
// character sheet rebuilds its skills.
class SCMskill : public SCmessage
{
public:
    explicit SCMskill(BufIn& in);
};

// Payload: count (i16; 0 or less: none); per entry team-skill index (i16, 0 to 14), level (i16). Without the
// team window nothing is read (the message is then too long).
class SCMteamskill : public SCmessage
{
public:
    explicit SCMteamskill(BufIn& in);
};

// Payload: skill id, offered level, highest level, needed-item count (i16 each); needed-item name (string);
// cost (i64). One entry of the station's training offer.
class SCMstationskill : public SCmessage
{
public:
    explicit SCMstationskill(BufIn& in);
};

// Payload: the free skill points (i32).
class SCMskillpoints : public SCmessage
{
public:
    explicit SCMskillpoints(BufIn& in);
};

// Payload: class-skill points (i32); the level of the next class skill (i32).
class SCMadvskillpoints : public SCmessage
{
public:
    explicit SCMadvskillpoints(BufIn& in);
};

// Payload: six pairs of maximum and in use (i32 each), then a seventh (ship slots) only with low bit 0x8000.
class SCMownershipslots : public SCmessage
{
public:
    explicit SCMownershipslots(BufIn& in);
};

// Payload: progress to the next level (f64); level (f64); experience still needed (i32).
class SCMxpupdate : public SCmessage
{
public:
    explicit SCMxpupdate(BufIn& in);
    void Action() override;

private:
    double progress_ = 0.0;
    double level_ = 0.0;
    int32_t experienceToGo_ = 0;
};
