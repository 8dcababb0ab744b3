// Numbers of the player and of the objects around: "SC_shields" sets a hull's shield values,
// "SC_credits" the player's or a station's credits, "SC_kills" the character's kills, level, death debt,
// Space Points and subscription days.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: object id (i32); shield value A (f64); shield value B (f64).
class SCMshields : public SCmessage
{
public:
    explicit SCMshields(BufIn& in)
        : id(in.ReadInt32()), shields(in.ReadDouble()), secondShields(in.ReadDouble())
    {
    }
    void Action() override;

    int32_t id;
    double shields;
    double secondShields;
};

// Payload: credits (i64); object id (i32; 0: the player).
class SCMcredits : public SCmessage
{
public:
    explicit SCMcredits(BufIn& in) : credits(in.ReadInt64()), id(in.ReadInt32()) {}
    void Action() override;

    int64_t credits;
    int32_t id;
};

// Payload: kills (i32); level (f64); death debt (f64); Space Points (i32); subscription days (i32). The
// reader does the work.
class SCMkills : public SCmessage
{
public:
    explicit SCMkills(BufIn& in);
};
