// What some client messages take from, or tell, parts of the client that live above the protocol: the game
// state, the tutorial, the station windows. Those parts fill the hooks when they start; an empty hook
// leaves the message with its neutral value and does nothing.
#pragma once

#include <cstdint>
#include <functional>

// The player's ship's last accepted position stamp from the server and the game-clock time it arrived.
struct PositionStamp
{
    int64_t stamp = -1;
    int64_t receivedAt = 0;
};

struct ClientMessageHooks
{
    // CSMsobposition echoes it; without the hook the message says "no stamp" (-1).
    std::function<PositionStamp()> lastPositionStamp;
    // CSMjump is being written: a jump is under way until the server answers.
    std::function<void()> jumpRequested;
    // CSMsell is being written: the tutorial's first-sale event may fire.
    std::function<void()> itemSold;
    // CSMRequestSkins is being written: the ships window starts choosing a skin for this visage.
    std::function<void(int16_t visageId)> beginSkinSelection;
};

// The process-wide hooks. Filled at start-up on the main thread, read by the writers on the main thread.
ClientMessageHooks& GetClientMessageHooks();
