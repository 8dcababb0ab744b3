// "SC_rangerMarks": the ranger marks of a ship, shown on it and in the target panel.
// Payload: object id (i32); marks (i32).
#pragma once

#include "net/sc_message.h"

#include <cstdint>

class SCMrangerMarks : public SCmessage
{
public:
    explicit SCMrangerMarks(BufIn& in) : id(in.ReadInt32()), marks(in.ReadInt32()) {}
    // The hull in space, or the player's own ship docked in the base, takes the marks; an unknown object
    // or one without a hull is logged and left alone.
    void Action() override;

    int32_t id;
    int32_t marks;
};
