// The ships the player controls: "SC_newcontrol" hands the player a ship to fly, "SC_controldata" sets a
// controlled ship's three control values.
#pragma once

#include "net/sc_message.h"

#include <array>
#include <cstdint>

// Payload: ship id (i32).
class SCMnewcontrol : public SCmessage
{
public:
    explicit SCMnewcontrol(BufIn& in) : shipId(in.ReadInt32()) {}
    // The ship becomes the only controlled ship and the player's ship; the ship windows follow.
    void Action() override;

    int32_t shipId;
};

// "SC_controldata". Payload: ship id (i32); three control values (f64 each).
class SCMcontroldata : public SCmessage
{
public:
    explicit SCMcontroldata(BufIn& in)
        : shipId(in.ReadInt32()), values{in.ReadDouble(), in.ReadDouble(), in.ReadDouble()}
    {
    }
    // Enters the ship when it is missing.
    void Action() override;

    int32_t shipId;
    std::array<double, 3> values;
};
