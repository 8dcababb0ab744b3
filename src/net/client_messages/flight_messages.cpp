/*
 * Captures the position report's timing at construction and writes the jump and order-list
 * payloads.
 */
#include "net/client_messages/flight_messages.h"

#include "core/process_values.h"

namespace
{
PositionStamp LastPositionStamp()
{
    const auto& hook = GetClientMessageHooks().lastPositionStamp;
    return hook ? hook() : PositionStamp{};
}
} // namespace

// sinceStamp is computed from gameClock and stamp, so both must stay declared before it. Clock
// 5000 with a stamp received at 4800 gives 200.
CSMsobposition::CSMsobposition(const SobMotion& motion, int32_t galaxyId)
    : gameClock(GameClock), motion(motion), galaxyId(galaxyId), stamp(LastPositionStamp()),
      sinceStamp(stamp.stamp < 0 ? 0 : gameClock - stamp.receivedAt)
{
}

void CSMjump::WritePayload(BufOut& out) const
{
    if (const auto& hook = GetClientMessageHooks().jumpRequested)
        hook();
    WriteField(out, wormholeId);
}

void CSMorders::WritePayload(BufOut& out) const
{
    // The count is narrowed to int16_t, which holds up to 32767.
    WriteFields(out, slaveShipId, static_cast<int16_t>(orders.size()));
    for (const SlaveOrderEntry& order : orders)
        WriteFields(out, order.kind, order.target, order.extra);
}
