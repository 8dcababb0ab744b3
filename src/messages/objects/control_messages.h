// "SC_newcontrol": the server hands the player a ship to fly. Payload: ship id (i32).
#pragma once

#include "net/sc_message.h"

#include <cstdint>

class SCMnewcontrol : public SCmessage
{
public:
    explicit SCMnewcontrol(BufIn& in) : shipId(in.ReadInt32()) {}
    // The ship becomes the only controlled ship and the player's ship; the ship windows follow.
    void Action() override;

    int32_t shipId;
};
