/*
 * Applies the server's motion data to objects already in view. A position message is brought from
 * its full or compact form into the same fields while it is read; Action then takes its stamp,
 * resolves a delta against the object's previous update and stores the result as the base of the
 * next delta. Deltas therefore depend on the messages being applied in order.
 */
#include "messages/objects/position_messages.h"

#include "game/game_status.h"
#include "game/universe/universe_changes.h"
#include "core/process_values.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/bufio.h"
#include "net/server_globals.h"
#include "services/game_values.h"

#include <iostream>

namespace
{
constexpr uint8_t kAbsoluteUpdate = 0xFF;
constexpr double kVelocityScale = 0.00005;
constexpr double kAngleScale = 0.0002;
constexpr double kCrazyAngle = 10000.0;

SpaceObject* FindLive(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

// One compact coordinate by its two control bits.
double CompactCoordinate(BufIn& in, uint8_t control, int shift)
{
    // Control 0x0D, for example, reads x with shift 0 as an i8 (bits 01) and y with shift 2 as an
    // i32 (bits 11).
    const bool present = ((control >> shift) & 1) != 0;
    const bool wide = ((control >> (shift + 1)) & 1) != 0;
    if (present)
        return wide ? in.ReadInt32() : in.ReadInt8();
    return wide ? in.ReadInt16() : 0.0;
}

double CompactScaled(BufIn& in, uint8_t control, uint8_t bit, double scale)
{
    // A raw 2000 becomes a velocity of 0.1; the i16 limits such values to about 1.64 either way.
    return (control & bit) != 0 ? in.ReadInt16() * scale : 0.0;
}
} // namespace

SCMsobposition::SCMsobposition(BufIn& in) : id(in.ReadInt32())
{
    if ((ServerFeaturesHigh.load(std::memory_order_relaxed) & kCompactFeature) != 0)
        ReadCompact(in);
    else
        ReadFull(in);
    // With fewer than 8 bytes left the stamp stays -1, which AcceptStamp ignores.
    if (in.Remaining() >= 8)
        stamp = in.ReadInt64();
}

void SCMsobposition::ReadFull(BufIn& in)
{
    x = in.ReadDouble();
    y = in.ReadDouble();
    vx = in.ReadDouble();
    vy = in.ReadDouble();
    angle = in.ReadDouble();
    motionA = in.ReadDouble();
    motionB = in.ReadDouble();
    CheckAngle();
    // An update may end after the seven values; hasEngine then stays false and Action leaves the
    // engine alone. Any further bytes are taken as engine state first, so a full form can carry a
    // stamp only after one.
    if (in.Remaining() == 0)
        return;
    hasEngine = true;
    thrust = in.ReadUInt8();
    turn = in.ReadInt8();
    headingFlag = in.ReadUInt8() != 0;
    if (headingFlag)
        targetHeading = in.ReadDouble();
}

void SCMsobposition::ReadCompact(BufIn& in)
{
    const uint8_t control = in.ReadUInt8();
    // 0xFF still serves as a bit mask below: x and y come as i32, and motion A, both velocities
    // and motion B as i16 each.
    delta = control != kAbsoluteUpdate;
    x = CompactCoordinate(in, control, 0);
    y = CompactCoordinate(in, control, 2);
    motionA = (control & 0x10) != 0 ? in.ReadInt16() : 0.0;
    vx = CompactScaled(in, control, 0x20, kVelocityScale);
    vy = CompactScaled(in, control, 0x40, kVelocityScale);
    motionB = CompactScaled(in, control, 0x80, kVelocityScale);
    const uint8_t engine = in.ReadUInt8();
    if ((engine & 0xFC) != 0)
    {
        hasEngine = true;
        // Engine byte 0x64, for example, gives thrust 1, turn 2 - 1 = 1 and a set heading flag, so
        // a target heading follows.
        thrust = static_cast<uint8_t>((engine >> 2) & 3);
        turn = static_cast<int8_t>(((engine >> 4) & 3) - 1);
        headingFlag = (engine & 0x40) != 0;
        if (headingFlag)
            targetHeading = in.ReadInt16() * kAngleScale;
    }
    // The i8 form reaches only about 0.025 either way, the i16 form about 6.55; with neither bit
    // the angle stays 0.
    if ((engine & 0x1) != 0)
        angle = in.ReadInt8() * kAngleScale;
    else if ((engine & 0x2) != 0)
        angle = in.ReadInt16() * kAngleScale;
    if ((engine & 0x3) != 0)
        CheckAngle();
}

void SCMsobposition::CheckAngle() const
{
    if (angle > kCrazyAngle)
        std::cout << "SCMsobposition::SCMsobposition Angle was set to some crazy ass value... sobid:" << id
                  << std::endl;
}

void SCMsobposition::AcceptStamp() const
{
    // Only stamps of the player's ship count. A missing, repeated or older one leaves the record
    // alone, though Action still applies the position.
    if (stamp <= 0 || id != playerShipId || stamp <= positionStamps.highest)
        return;
    positionStamps.highest = positionStamps.highest < positionStamps.last ? positionStamps.last : stamp;
    positionStamps.last = stamp;
    positionStamps.lastArrivedAt = GameClock;
}

void SCMsobposition::Action()
{
    AcceptStamp();
    SpaceObject* object = FindLive(id);
    if (object == nullptr)
        return;
    // A body on its orbit takes the server's place as a correction, as sent (a delta's base is not its own).
    if (object->FollowsOrbit())
        object->ApplyPositionCorrection(x, y, angle);
    SpaceObject::PositionUpdate update{.x = x, .y = y, .motionA = motionA, .vx = vx, .vy = vy, .motionB = motionB};
    // With a previous x of 500, a delta of 3 gives 503. The angle is not part of the update, so it
    // is taken as sent even in a delta.
    if (delta)
        update += object->m_previousUpdate;
    if (!object->KeepsOwnMotionValues())
    {
        object->m_motionA = update.motionA;
        object->m_motionB = update.motionB;
    }
    // The IsSpaceship test is what makes the unchecked cast valid; other objects drop the engine
    // state.
    if (hasEngine && object->IsSpaceship())
        static_cast<Spaceship&>(*object).SetEngineState(thrust, turn, headingFlag, targetHeading);
    // The resolved server values are kept even for an object with its own motion values, because
    // the next delta is counted from them.
    object->m_previousUpdate = update;
    object->ApplyServerMotion(update.x, update.y, update.vx, update.vy, angle);
}

SCMsoblocation::SCMsoblocation(BufIn& in)
    : id(in.ReadInt32()), x(in.ReadDouble()), y(in.ReadDouble()), vx(in.ReadDouble()), vy(in.ReadDouble()),
      motionA(in.ReadDouble()), motionB(in.ReadDouble())
{
}

void SCMsoblocation::Action()
{
    SpaceObject* object = FindLive(id);
    if (object == nullptr)
        return;
    // This message carries no angle, so the object's current heading is passed back in.
    object->ApplyServerMotion(x, y, vx, vy, object->m_heading);
    if (!object->KeepsOwnMotionValues())
    {
        object->m_motionA = motionA;
        object->m_motionB = motionB;
    }
}

void SCMnudge::Action()
{
    // Objects that cannot be pushed (anything but a hull) ignore it.
    if (SpaceObject* object = FindLive(id))
        object->AddVelocity(dvx, dvy);
}

void SCMsobgone::Action()
{
    const SpaceBase* base = GetDockedBase();
    // Asked before the removal, because the answer decides whether RemoveSob may destroy the
    // object.
    const bool staysKnown = base != nullptr && base->HasDockedShip(id);
    RemoveSob(id, !staysKnown);
    if (CurrentGalaxyId != 0)
        ForgetGalaxyBase(id, CurrentGalaxyId);
}

SCMmicroposupdate::SCMmicroposupdate(BufIn& in)
{
    if (SpaceObject* object = FindLive(in.ReadInt32()))
        object->UnserializePosition(in);
}
