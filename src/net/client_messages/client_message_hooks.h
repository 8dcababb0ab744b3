// What some client messages take from, or tell, parts of the client that live above the protocol: the game
// state, the tutorial, the station windows. Those parts fill the hooks when they start; an empty hook
// leaves the message with its neutral value and does nothing.
#pragma once

#include <cstdint>

// The player's ship's last accepted position stamp from the server and the game-clock time it arrived.
struct PositionStamp
{
    int64_t stamp = -1;
    int64_t receivedAt = 0;
};

struct ClientMessageHooks
{
    // CSMsobposition echoes it; without the hook the message says "no stamp" (-1).
    PositionStamp (*lastPositionStamp)() = nullptr;
    // CSMjump is being written: a jump is under way until the server answers.
    void (*jumpRequested)() = nullptr;
    // CSMsell is being written: the tutorial's first-sale event may fire.
    void (*itemSold)() = nullptr;
    // CSMRequestSkins is being written: the ships window starts choosing a skin for this visage.
    void (*beginSkinSelection)(int16_t visageId) = nullptr;
};

// The process-wide hooks. Filled at start-up on the main thread, read by the writers on the main thread.
ClientMessageHooks& GetClientMessageHooks();
