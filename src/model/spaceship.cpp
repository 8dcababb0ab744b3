/*
 * Loads a ship's state from payloads, writes the parts that go back out, and derives speeds and
 * distances. Reads and writes run the Husk step first and then the ship's own fields, so statement
 * order is the wire format and a moved field shifts those after it. Unserialize reads far more
 * than Serialize writes, with flag and feature bits deciding which fields are present. A short
 * payload throws midway, leaving the fields already read changed.
 */
#include "model/spaceship.h"

#include "app/services/game_values.h"
#include "model/feature_words.h"
#include "model/sob_services.h"

#include <algorithm>

namespace
{
void AssignBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? flags | bit : flags & ~bit;
}

// The mean of the two objects' sizes and second sizes, as the wire's single precision keeps it.
double MeanSize(const SpaceObject& a, const SpaceObject& b)
{
    // Each mean drops its half before the two are averaged: sizes 32 and 35 give 33, and with
    // second sizes of 32 the result is 32.5.
    const int32_t size2 = (a.m_size2 + b.m_size2) / 2;
    const int32_t size = (a.m_size + b.m_size) / 2;
    return static_cast<float>((size2 + size) * 0.5);
}
} // namespace

Spaceship::Spaceship()
{
    m_size = 32;
    m_size2 = 32;
    m_maxShield = 1.0;
    m_shield = 0;
    m_cargoCapacity = 0;
    m_lastPresentationTime = PeekTimeBase();
}

void Spaceship::Serialize(BufOut& out)
{
    Husk::Serialize(out);
    out.WriteDouble(m_heading);
    out.WriteDouble(m_shield);
}

void Spaceship::Unserialize(BufIn& in)
{
    m_readComplete = false;
    Husk::Unserialize(in);
    // Cleared again after the base read, so a throw further down leaves the ship marked incomplete
    // whatever the base set.
    m_readComplete = false;
    // Read even for a locally driven ship, to keep the cursor in step.
    const double heading = in.ReadDouble();
    if (!m_locallyDriven)
        m_heading = heading;
    m_shield = in.ReadDouble();
    m_maxSpeed = in.ReadDouble();
    m_turnSpeed = in.ReadDouble();
    m_acceleration = in.ReadDouble();
    const uint8_t thrustState = in.ReadUInt8();
    m_turnState = in.ReadUInt8();
    m_thrustSignatureMax = in.ReadDouble();
    const uint8_t firstFlags = in.ReadUInt8();
    m_level = in.ReadInt16();
    m_shipTypeName = in.ReadString();
    m_classText = in.ReadString();
    if (Feature2(kFeature2ExtraText))
        m_extraText = in.ReadString();
    m_thrustState = thrustState;
    if (Feature2(kFeature2Role))
    {
        // With both bits set, 3 wins; with neither, m_role keeps its value.
        const uint8_t role = in.ReadUInt8();
        if (role & 0x1)
            m_role = 2;
        if (role & 0x2)
            m_role = 3;
    }

    const uint8_t flags = in.ReadUInt8();
    // Wire bits move to their own places: flags of 0x16 give 0x4, 0x10 and 0x20. Plain assignment
    // also drops the old bits, so the pair and records bits are set afterwards.
    m_shipFlags = static_cast<uint8_t>((firstFlags & kCanBePulled) | ((flags & 0x1) ? kPlayersShip : 0) |
                                       (flags & 0x4) | (flags & 0x10) | ((flags & 0x2) ? 0x20 : 0));
    if ((flags & 0x80) && m_role == 0)
        m_role = 1;
    if (flags & 0x1)
    {
        m_glory = in.ReadInt16();
        m_infamy = in.ReadInt16();
    }
    if (flags & 0x10)
        m_starValue = in.ReadInt16();
    AssignBit(m_shipFlags, kPairSent, flags & 0x20);
    if (flags & 0x20)
    {
        m_pairC1 = in.ReadInt16();
        m_pairC2 = in.ReadInt16();
    }
    AssignBit(m_shipFlags, kRecordsSent, flags & 0x40);
    // The count is signed, so zero or less skips nothing; 3 records skip 60 bytes.
    if (flags & 0x40)
    {
        // Records the client has no use for: two 16-bit values and two reals each.
        for (int8_t count = in.ReadInt8(), i = 0; i < count; ++i)
            in.Skip(2 + 2 + 8 + 8);
    }
    if (int8_t relation = in.ReadInt8(); relation >= 0)
        m_relation = static_cast<uint8_t>(relation);
    if (HasContext() && in.Remaining() > 1)
        ReadContext(in);
    m_targetHeading = m_heading;
    m_baseTime = TimeBase();
    m_readComplete = true;
}

void Spaceship::ReadContext(BufIn& in)
{
    m_alias = in.ReadString();
    m_dockingSpeedLimit = in.ReadDouble();
    const uint8_t visibility = in.ReadUInt8();
    AssignBit(m_visibilityFlags, kAlwaysVisible, visibility & 0x1);
    m_contextFlag &= ~0x1;
    m_smallTargetMode = 0;
    m_contextMode = 0;
    // One integer packs three values in bits 0-1, 2-3 and 4: 22 gives small target mode 2, context
    // mode 1 and the flag set.
    const int32_t modes = in.ReadInt32();
    m_smallTargetMode = modes & 3;
    m_contextMode = (modes >> 2) & 3;
    AssignBit(m_contextFlag, 0x1, (modes >> 4) & 1);
}

// Twice m_maxSpeed while that stays under 1, otherwise 1.01: 0.3 gives 0.6, but 0.5 already gives
// 1.01.
double Spaceship::MaxSpeed() const
{
    if (m_driftMode == 1 || m_driftMode == 2)
        return 0.01;
    return 2 * m_maxSpeed < 1 ? 2 * m_maxSpeed : 1.01;
}

void Spaceship::Thrust(double amount)
{
    SpaceObject::Thrust(amount);
    m_lastMotionChange = TimeBase();
    // Past the maximum the ship slows back toward it rather than stopping at once.
    if (m_speed > m_maxSpeed && m_speed > 0)
    {
        // With a maximum of 1.0 and amount 0.1, speed 1.5 drops to 1.3, and 1.1 to 1.0. Both
        // components shrink by one ratio to keep the direction, so m_speed must change last.
        const double speed = std::max(m_speed - 2 * amount, m_maxSpeed);
        m_vx *= speed / m_speed;
        m_vy *= speed / m_speed;
        m_speed = speed;
    }
}

bool Spaceship::ApplyServerMotion(double x, double y, double vx, double vy, double heading)
{
    // Compared before the base call, which receives the new velocity and may store it.
    if (vx != m_vx || vy != m_vy)
        m_lastMotionChange = TimeBase();
    return Husk::ApplyServerMotion(x, y, vx, vy, heading);
}

double Spaceship::DetectionRange()
{
    return Husk::DetectionRange() + m_thrustSignature * 100;
}

// With no docking service installed the ship counts as undocked, giving true.
bool Spaceship::FeelsSignatureFields() const
{
    const SobServices& services = GetSobServices();
    return services.hasDockedBase == nullptr || !services.hasDockedBase();
}

bool Spaceship::IsTargetable() const
{
    return !ShipActionIdSet.contains(m_id) && (m_stateFlags & kNotTargetable) == 0 && !m_suppressed;
}

bool Spaceship::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 2;
    b = 3;
    c = 1;
    return true;
}

void Spaceship::WriteDetail(BufOut& out)
{
    Husk::WriteDetail(out);
    out.WriteInt16(static_cast<int16_t>(BaseValue()));
    out.WriteInt32(static_cast<int32_t>(m_detailValue));
    out.WriteDouble(m_maxSpeed);
    // ReadDetail walks the same index list, so the list's order is part of the wire format.
    for (size_t index : kDetailStatFactors)
        out.WriteDouble(m_statFactors[index]);
    out.WriteUInt8(m_inventoryViewable);
}

void Spaceship::ReadDetail(BufIn& in)
{
    Husk::ReadDetail(in);
    m_techLevel = in.ReadInt16();
    const int32_t detailValue = in.ReadInt32();
    m_maxSpeed = in.ReadDouble();
    for (size_t index : kDetailStatFactors)
        m_statFactors[index] = in.ReadDouble();
    m_inventoryViewable = in.ReadUInt8();
    m_detailValue = detailValue;
}

// The first range wins when an item id repeats, and a count of zero or less leaves the table
// empty.
void Spaceship::ReadWeaponRanges(BufIn& in)
{
    m_weaponRanges.clear();
    // Each pair is read before it is stored: a lying count runs out of payload, not memory.
    for (int32_t count = in.ReadInt32(), i = 0; i < count; ++i)
    {
        const int32_t itemId = in.ReadInt32();
        const float range = in.ReadFloat();
        m_weaponRanges.try_emplace(itemId, range);
    }
}

// The floor is 100: a mean size of 32 gives 100, or 200 with plus.
double CollisionRadius(const SpaceObject& a, const SpaceObject& b, bool plus)
{
    return std::max(MeanSize(a, b), 100.0) + (plus ? 100.0 : 0.0);
}

// A mean size of 200 gives 180, while 110 gives 99 and is raised to 100.
double JumpRadius(const SpaceObject& a, const SpaceObject& b)
{
    return std::max(MeanSize(a, b) * 0.9, 100.0);
}
