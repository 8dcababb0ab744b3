// The server's answer to a jump, and the hyperspace flash of a jump that goes ahead.
#pragma once

#include "net/sc_message.h"

// Plays the hyperspace flash on screen: the full-detail node while a post processor runs (none while it is
// paused), the low-detail node without one, nothing without a scene manager.
void StartHyperspaceEffect();

// "SC_jumpresult" (70). Payload: 4 bytes not used; result (u8; 0 = no jump). The jump is answered; a jump
// that goes ahead flashes.
class SCMjumpresult : public SCmessage
{
public:
    explicit SCMjumpresult(BufIn& in);
};
