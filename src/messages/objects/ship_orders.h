// Orders the server gives the player's side directly: "SC_updatetarget" makes an object the target,
// "SC_cancelap" stops the autopilot, type 151 makes a ship roll.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: object id (i32).
class SCMupdateCurTarget : public SCmessage
{
public:
    explicit SCMupdateCurTarget(BufIn& in) : id(in.ReadInt32()) {}
    // Selects the object (the server hears of it); an unknown id clears the target. Applied after the
    // payload was found whole, so a malformed one changes nothing.
    void Action() override;

    int32_t id;
};

// Empty payload.
class SCMcancelAp : public SCmessage
{
public:
    explicit SCMcancelAp(BufIn& /*in*/) {}
    // The autopilot stops for good.
    void Action() override;
};

// Payload: ship id (i32).
class SCMBarrelRoll : public SCmessage
{
public:
    explicit SCMBarrelRoll(BufIn& in) : shipId(in.ReadInt32()) {}
    // The ship rolls unless its last roll began 1000 ms or less ago.
    void Action() override;

    int32_t shipId;
};
