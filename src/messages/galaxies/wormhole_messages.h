// "SC_wormholeupdate": a wormhole's halve and enlarge flags change, and its lock, unlock and warp sounds
// play at its place.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// Payload: wormhole id (i32), then six bytes: halve flag, enlarge flag (bit 0 each), lock sound, unlock
// sound, pre-warp sound, post-warp sound (non-zero: play). An id that names no wormhole is ignored.
class SCMwormholeUpdate : public SCmessage
{
public:
    explicit SCMwormholeUpdate(BufIn& in);
    void Action() override;

    int32_t wormholeId = 0;
    uint8_t halve = 0;
    uint8_t enlarge = 0;
    uint8_t lockSound = 0;
    uint8_t unlockSound = 0;
    uint8_t preWarpSound = 0;
    uint8_t postWarpSound = 0;
};
