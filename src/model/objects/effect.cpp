/*
 * Turns server bytes into effect objects and runs their share of each frame. The base update runs
 * first; then the field changes the velocity of the player's ship if the ship is inside its radii
 * and the interval has passed, and the new motion is reported. An attached effect does the same
 * and afterwards takes place and motion from its host. Each Unserialize calls its parent's first
 * and reads by position, so field order is the wire format.
 */
#include "model/objects/effect.h"

#include "core/saturating_cast.h"
#include "model/objects/feature_words.h"
#include "model/objects/spaceship.h"
#include "net/bufio.h"

#include <cmath>
#include <iostream>

namespace
{
Vec2d Plus(const Vec2d& a, const Vec2d& b)
{
    return {a.x + b.x, a.y + b.y};
}

Vec2d Times(const Vec2d& v, double factor)
{
    return {v.x * factor, v.y * factor};
}

bool IsZero(const Vec2d& v)
{
    return v.x == 0.0 && v.y == 0.0;
}

// The brake's divisor: the ship's detail value + 1, kept at least 1 so that a value from the wire can
// neither divide by zero nor turn the brake into a push.
double DetailDivisor(const SpaceObject& ship)
{
    const int64_t detail = ship.IsSpaceship() ? static_cast<const Spaceship&>(ship).m_detailValue : 0;
    return detail >= 0 ? static_cast<double>(detail) + 1.0 : 1.0;
}
} // namespace

Effect::Effect()
{
    m_signature = 1.0;
}

void Effect::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_effectValue = in.ReadInt32();
    m_targetable = in.ReadUInt8();
    m_heading = in.ReadDouble();
    m_turnRate = in.ReadDouble();
    if (Feature2(kFeature2Field))
    {
        m_pull = in.ReadDouble();
        m_drag = in.ReadDouble();
        // With both strengths zero the radii and flags are not on the wire; reading them would eat
        // the bytes that follow.
        if (m_pull != 0.0 || m_drag != 0.0)
        {
            m_innerRadius = in.ReadDouble();
            m_outerRadius = in.ReadDouble();
            m_directional = in.ReadUInt8();
            m_reverseSense = in.ReadUInt8();
            m_playSounds = in.ReadUInt8();
        }
    }
    if (m_heading > 10000.0)
        std::cout << "Effect::Unserialize Angle was set to some crazy ass value... sobname:" << GetName()
                  << std::endl;
}

void Effect::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteInt32(m_effectValue);
    out.WriteUInt8(m_targetable);
    out.WriteDouble(m_heading);
    out.WriteDouble(m_turnRate);
}

void Effect::Update()
{
    SpaceObject::Update();
    UpdateField();
}

// Elapsed must exceed 500 ms, so 500 does nothing and 501 acts. A gap of 3000 ms counts as 1000,
// which keeps a long pause from becoming one huge change of speed.
void Effect::UpdateField()
{
    if (m_pull == 0.0 && m_drag == 0.0)
        return;
    const int64_t now = TimeBase();
    int64_t elapsed = now - m_lastFieldTime;
    if (elapsed < 0 || elapsed <= kFieldIntervalMs)
        return;
    elapsed = std::min(elapsed, kMaxFieldStepMs);
    // Stamped before the ship is looked up, so time without a ship is not saved up for later.
    m_lastFieldTime = now;
    SpaceObject* ship = LookUpPlayerShip();
    if (ship == nullptr)
        return;
    // A field that only brakes has nothing to do on a ship standing still.
    if (ship->m_vx == 0.0 && ship->m_vy == 0.0 && m_drag >= 0.0)
        return;
    ApplyField(*ship, elapsed);
}

// Splits the velocity into a part the field acts on and a part it leaves alone, scales the first
// by the pull, then thrusts (negative drag) or brakes (positive drag).
void Effect::ApplyField(SpaceObject& ship, int64_t elapsed)
{
    const double e = static_cast<double>(elapsed);
    const Vec2d d{ship.m_x - m_x, ship.m_y - m_y};
    const double distanceSq = LengthSq(d);
    const double g = m_drag != 0.0 ? m_drag : 0.0005;
    if (distanceSq < m_innerRadius * m_innerRadius)
        return;
    if (m_outerRadius > 0.0 && distanceSq > m_outerRadius * m_outerRadius)
        return;

    const Vec2d velocity{ship.m_vx, ship.m_vy};
    Vec2d acted = velocity;
    Vec2d kept{};
    if (m_directional != 0)
    {
        // The dot product of the offset from effect to ship and the velocity is negative on
        // approach: (100, 0) and (-0.2, 0) give -20. At exactly 0 the ship is exempt under both
        // senses.
        const double sense = d.x * velocity.x + d.y * velocity.y;
        // Sense 0 acts on ships approaching the effect, sense 1 on ships moving away from it.
        if ((m_reverseSense == 0 && sense >= 0.0) || (m_reverseSense == 1 && sense <= 0.0))
        {
            kept = velocity;
            acted = {};
        }
    }

    Vec2d result = velocity;
    if (m_pull != 0.0 && !IsZero(acted))
    {
        const double sizeSq = static_cast<int16_t>(static_cast<int32_t>(ship.m_size) * ship.m_size);
        // The change is a share of the velocity: pull 0.00001, size 20, divisor 1 and 1000 ms give
        // 0.00001 * 0.1 * 400 * 1000 = 0.4, a loss of 40%. A positive pull as strong as the speed
        // itself ends at zero instead of reversing the ship.
        const double k = acted.Length() * m_pull * -0.1 * sizeSq / DetailDivisor(ship) * e;
        const Vec2d change = Times(acted.normalized(), k);
        acted = LengthSq(change) < LengthSq(acted) ? Plus(acted, change) : Vec2d{};
        result = Plus(acted, kept);
    }

    if (g < 0.0)
    {
        // Without a direction the thrust follows the flight. A directional field pushes outward
        // for sense 0 and inward otherwise, even on a ship exempted above. Drag -0.05 over 1000 ms
        // adds 0.1.
        Vec2d direction = result.normalized();
        if (m_directional != 0)
            direction = m_reverseSense == 0 ? d.normalized() : Times(d.normalized(), -1.0);
        result = Plus(result, Times(direction, -g * 0.002 * e));
    }
    else if (g > 0.0 && !(m_directional != 0 && IsZero(acted)))
    {
        const Vec2d change = Times(result.normalized(), -0.002 * g * e);
        result = LengthSq(change) < LengthSq(result) ? Plus(result, change) : Vec2d{};
    }
    // The limit is squared: speeds below 0.00001 become a full stop, except under thrust.
    if (LengthSq(result) < 1e-10 && g >= 0.0)
        result = {};

    if (result.x == velocity.x && result.y == velocity.y)
        return;
    ship.m_vx = result.x;
    ship.m_vy = result.y;
    // m_speed must agree with the velocity just written. The motion base and the report follow the
    // clamp so that they carry the final values.
    ship.m_speed = std::hypot(result.x, result.y);
    ship.ClampSpeed();
    ship.MarkMotionBase();
    ship.SendPositionReport();

    if (m_playSounds == 0)
        return;
    const SobServices& services = GetSobServices();
    // Read back from the ship after the clamp; the limit 0.000025 is the square of speed 0.005.
    const double shipSpeedSq = ship.m_vx * ship.m_vx + ship.m_vy * ship.m_vy;
    if (shipSpeedSq > 2.5e-5 && (m_pull > 0.0 || g > 0.0))
    {
        if (services.playSoundFile != nullptr)
            services.playSoundFile("airbreaks_short.wav");
    }
    else if (g < 0.0 && services.playSoundFileAtVolume != nullptr)
    {
        services.playSoundFileAtVolume("thruster_short.wav", 1.0f);
    }
}

void AttachedEffect::Unserialize(BufIn& in)
{
    Effect::Unserialize(in);
    m_hostId = in.ReadInt32();
    // The placement fields are optional: the read ends quietly at the first one missing.
    if (in.Remaining() < 1)
        return;
    m_relativeHeading = in.ReadUInt8();
    if (in.Remaining() < 8)
        return;
    m_headingOffset = in.ReadDouble();
    if (in.Remaining() < 8)
        return;
    m_hostDistance = in.ReadDouble();
}

// A later field forces out the earlier ones, because the reader goes by position: with only the
// distance set, a 0 flag and a 0.0 offset are written before it.
void AttachedEffect::Serialize(BufOut& out)
{
    Effect::Serialize(out);
    out.WriteInt32(m_hostId);
    if (m_relativeHeading != 0 || m_headingOffset != 0.0 || m_hostDistance != 0.0)
        out.WriteUInt8(m_relativeHeading);
    if (m_headingOffset != 0.0 || m_hostDistance != 0.0)
        out.WriteDouble(m_headingOffset);
    if (m_hostDistance != 0.0)
        out.WriteDouble(m_hostDistance);
}

SpaceObject* AttachedEffect::Host() const
{
    return m_hostId > 0 ? LookUpSob(m_hostId) : nullptr;
}

void AttachedEffect::Update()
{
    Effect::Update();
    const SpaceObject* host = Host();
    if (host == nullptr)
        return;
    if (m_relativeHeading != 0)
        m_heading = m_headingOffset + host->m_heading;
    if (m_hostDistance == 0.0)
    {
        m_ix = host->m_ix;
        m_iy = host->m_iy;
        m_x = host->m_x;
        m_y = host->m_y;
    }
    else
    {
        // With a relative heading the effect sits where it points (the offset turns with the host).
        const double angle = m_relativeHeading != 0 ? m_heading : m_headingOffset + m_heading;
        // The minus makes positive angles point toward smaller y: host (1000, 1000), distance 100
        // and angle pi/2 give (1000, 900).
        m_x = host->m_x + std::cos(angle) * m_hostDistance;
        m_y = host->m_y - std::sin(angle) * m_hostDistance;
        m_ix = SaturatingCast<int32_t>(m_x);
        m_iy = SaturatingCast<int32_t>(m_y);
    }
    m_z = host->m_z;
    m_vx = host->m_vx;
    m_vy = host->m_vy;
    m_vz = host->m_vz;
    m_signature = host->m_signature;
    // Should the host go, the effect carries on from here rather than from where it was read.
    MarkMotionBase();
}

bool AttachedEffect::IsClipped(bool forTarget)
{
    SpaceObject* host = Host();
    return host != nullptr ? host->IsClipped(forTarget) : Effect::IsClipped(forTarget);
}

void BackgroundEffect::Unserialize(BufIn& in)
{
    Effect::Unserialize(in);
    m_bgValue1 = in.ReadDouble();
    m_bgValue2 = in.ReadInt32();
    m_bgValue3 = in.ReadDouble();
    m_bgValue4 = in.ReadDouble();
    m_bgValue5 = in.ReadDouble();
    m_bgValue6 = in.ReadInt32();
    m_bgValue7 = in.ReadInt32();
}

void BackgroundEffect::Serialize(BufOut& out)
{
    Effect::Serialize(out);
    out.WriteDouble(m_bgValue1);
    out.WriteInt32(m_bgValue2);
    out.WriteDouble(m_bgValue3);
    out.WriteDouble(m_bgValue4);
    out.WriteDouble(m_bgValue5);
    out.WriteInt32(m_bgValue6);
    out.WriteInt32(m_bgValue7);
}

void DestinationEffect::Unserialize(BufIn& in)
{
    Effect::Unserialize(in);
    m_destX = in.ReadDouble();
    m_destY = in.ReadDouble();
    // Optional on reading: if it is absent, the member keeps its value.
    if (in.Remaining() >= 4)
        m_travellerId = in.ReadInt32();
}

void DestinationEffect::Serialize(BufOut& out)
{
    Effect::Serialize(out);
    out.WriteDouble(m_destX);
    out.WriteDouble(m_destY);
    out.WriteInt32(m_travellerId);
}
