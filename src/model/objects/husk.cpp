/*
 * Holds the shared state of objects with a hull: reads it from the wire, refills energy and shield
 * each frame, and decides what one object can see or target. DetectionRange feeds all the sight
 * tests as a factor on the observer's radar range, where a negative value means seen at any
 * distance and 0 means hidden from strangers. CanTarget builds on SeesOnRadar, and DetectionFactor
 * grades the same sight from 0 to 1.
 */
#include "model/objects/husk.h"

#include "services/game_values.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "model/objects/sob_services.h"
#include "model/objects/feature_words.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace
{
bool SameOwnerOrGroup(SpaceObject& a, SpaceObject& b)
{
    // An owner of -1 means none; without this check two ownerless objects would count as allies.
    if (a.m_ownerId != -1 && a.m_ownerId == b.m_ownerId)
        return true;
    return (a.InPlayerSquad() && b.InPlayerSquad()) || (a.InPlayerTeam() && b.InPlayerTeam());
}

// Adds to a pool up to its maximum; a negative amount drains it to no less than 0.
void AddToPool(double& value, double maximum, double amount)
{
    if (amount == 0)
        return;
    // A pool already above its maximum is left alone, not cut back. Otherwise only the missing
    // part is added: 90 of 100 plus 25 gives 100.
    if (amount > 0)
    {
        if (value >= maximum)
            return;
        amount = std::min(amount, maximum - value);
    }
    value = std::max(value + amount, 0.0);
}
} // namespace

Husk::Husk()
{
    m_statFactors.fill(1.0);
}

void Husk::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteDouble(m_fieldDampening);
    out.WriteDouble(m_cloak);
    out.WriteDouble(TargetVisibility());
    out.WriteUInt8(m_driftMode);
}

void Husk::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_fieldDampening = in.ReadDouble();
    m_cloak = in.ReadDouble();
    m_statFactors[kTargetVisibility] = in.ReadDouble();
    if (Feature2(kFeature2CloakLook))
    {
        m_cloakColor = in.ReadInt32();
        m_cloakPattern = in.ReadUInt8();
    }
    m_teamId = in.ReadInt32();
    m_teamName.clear();
    // Team id 0 has no name or flag on the wire. The flag kind then decides what follows: two
    // numbers and an image, an index, or nothing.
    if (m_teamId != 0)
    {
        m_teamName = in.ReadString();
        m_flagKind = in.ReadUInt8();
        if (m_flagKind < kCustomFlagLimit)
        {
            m_flagValue1 = in.ReadInt32();
            m_flagValue2 = in.ReadInt32();
            m_flagImage = in.ReadString();
        }
        else if (m_flagKind == kPredefinedFlag)
            m_flagIndex = in.ReadInt16();
    }
    m_driftMode = in.ReadUInt8();
    m_animMode = in.ReadUInt8();
    for (int32_t& slots : m_kindSlots)
        slots = in.ReadInt32();
    if (Feature2(kFeature2SinceTime))
    {
        // Wrapping arithmetic: the age comes from the wire.
        uint64_t age = in.ReadUInt64();
        // The wire carries an age, stored as a point in time: clock 10000 and age 4000 give 6000.
        m_sinceTime = static_cast<int64_t>(static_cast<uint64_t>(GameClock) - age);
    }
}

void Husk::Update()
{
    // An energy out of range is replaced by 1 before the refill, so a bad value does not carry on
    // from frame to frame.
    int64_t energy = SaturatingCast<int64_t>(m_energy);
    if (energy < 0 || energy > kEnergyCeiling)
    {
        LOG(INFO) << "husk had fucked up juice:" << m_energy << " name:" << GetName();
        m_energy = 1.0;
    }
    SpaceObject::Update();
    const double dt = static_cast<double>(FrameDeltaMs);
    // Rates are per second and dt is in milliseconds: a rate of 20 over 50 ms adds 1. A negative
    // rate drains the pool down to 0.
    AddEnergy(dt * m_energyRegen * 0.001, 0, 1);
    AddShield(dt * m_shieldRegen * 0.001, 0, 1);
    // The fraction advances by the same gain divided by the maximum: 5 points of 500 add 0.01. The
    // guard also keeps a zero maximum out of the division.
    if (m_maxShield > 1.0)
        m_shieldFraction = std::clamp(m_shieldFraction + dt * m_shieldRegen * 0.001 / m_maxShield, 0.0, 1.0);
}

// The cloak scales the base value down, reaching 0 at cloak 1. Illumination is added on top and
// fades linearly: amount 0.8 with 1000 of 4000 ms left adds 0.2.
double Husk::DetectionRange()
{
    double range = (1 - m_cloak) * SpaceObject::DetectionRange();
    if (m_illuminationDuration > 0)
    {
        const int64_t now = PeekTimeBase();
        const int64_t end = m_illuminationStart + m_illuminationDuration;
        if (now < end)
            range += m_illuminationAmount * static_cast<double>(end - now) /
                     static_cast<double>(m_illuminationDuration);
    }
    return range;
}

double Husk::Drag() const
{
    if (m_driftMode == 1)
        return GetMass() * 2e-10;
    if (m_driftMode == 2)
        return GetMass() * 1e-10;
    return 0.0;
}

void Husk::AddShield(double amount, int32_t, int32_t)
{
    AddToPool(m_shield, m_maxShield, amount);
}

void Husk::AddEnergy(double amount, int32_t, int32_t)
{
    AddToPool(m_energy, static_cast<double>(m_maxEnergy), amount);
}

void Husk::GetPositionAndHeight(int32_t& x, int32_t& y, int32_t& z)
{
    GetIntPosition(x, y);
    z = SaturatingCast<int32_t>(m_z);
}

void Husk::GetIntPosition(int32_t& x, int32_t& y)
{
    x = m_ix;
    y = m_iy;
}

void Husk::WriteDetail(BufOut& out)
{
    out.WriteInt32(m_cargoCapacity);
    // Capped before the cast because the wire field has 32 bits, while the maximum is a double.
    out.WriteInt32(SaturatingCast<int32_t>(std::min(m_maxShield, 2000000000.0)));
    out.WriteInt32(m_maxEnergy);
    out.WriteDouble(m_radarRange);
    out.WriteDouble(m_targetingRange);
}

void Husk::ReadDetail(BufIn& in)
{
    m_cargoCapacity = in.ReadInt32();
    m_maxShield = Feature2(kFeature2RealDetail) ? in.ReadDouble() : in.ReadInt32();
    m_maxEnergy = in.ReadInt32();
    m_radarRange = in.ReadDouble();
    m_targetingRange = in.ReadDouble();
    if (Feature2(kFeature2Exempt))
        m_exemptItemCount = in.ReadInt32();
    // Runs after the last read, so the callback finds the player's details complete.
    SpaceObject* player = LookUpPlayerShip();
    if (player != nullptr && player->m_id == m_id && GetSobServices().playerShipDetailsRead)
        GetSobServices().playerShipDetailsRead(m_id);
}

// Ownership, squad and team are tested before visibility, so a fully cloaked friend is still seen.
// For others the radar range is scaled: 2000 with visibility 0.5 reaches 1000.
bool Husk::SeesOnRadar(SpaceObject* target)
{
    if (target == nullptr)
        return false;
    if (target == this)
        return true;
    if (m_ownerId != -1 && m_ownerId == target->m_ownerId)
        return true;
    if (target->IsHusk() && static_cast<Husk*>(target)->IsAlwaysVisible())
        return true;
    if ((InPlayerSquad() && target->InPlayerSquad()) || (InPlayerTeam() && target->InPlayerTeam()))
        return true;
    const double visibility = target->DetectionRange();
    if (visibility < 0)
        return true;
    if (visibility == 0)
        return false;
    return IsWithinRange(*this, m_radarRange * visibility, target);
}

bool Husk::IlluminatedFor(const SpaceObject& observer) const
{
    // Illumination serves a single observer id and ends by that observer's clock.
    return m_illuminatedFor == observer.m_id &&
           observer.PeekTimeBase() < m_illuminationStart + m_illuminationDuration;
}

bool Husk::CanTarget(SpaceObject* target)
{
    if (target == nullptr || target->m_removed)
        return false;
    if (SeesOnRadar(target))
        return true;
    if (target->DetectionRange() == 0)
        return false;
    Husk* husk = target->IsHusk() ? static_cast<Husk*>(target) : nullptr;
    if (husk != nullptr && husk->IlluminatedFor(*this))
        return true;
    // A larger scale extends the reach and dampening shortens it: range 1000, scale 2, dampening
    // 0.25 and visibility 1 give 1500.
    double range = m_targetingRange * target->m_scale;
    if (husk != nullptr)
        range *= (1 - husk->m_fieldDampening) * husk->TargetVisibility();
    return IsWithinRange(*this, range, target);
}

int32_t Husk::UsedSpace()
{
    int32_t used = Itemcontainer::UsedSpace(0);
    // A sum of 0 does not replace the cached value.
    if (used != 0)
        m_usedSpaceCache = used;
    return m_usedSpaceCache;
}

bool IsWithinRange(const SpaceObject& observer, double range, const SpaceObject* target)
{
    double distanceSq = 0;
    if (target != nullptr)
    {
        const double dx = target->m_x - observer.m_x;
        const double dy = target->m_y - observer.m_y;
        distanceSq = dx * dx + dy * dy;
    }
    // Comparing squares avoids the root. The test is strict, so a target exactly at the range is
    // outside; height is ignored, and a null target counts as distance 0.
    return range * range > distanceSq;
}

double DetectionFactor(Husk& observer, Husk& husk)
{
    if (&observer == &husk)
        return 1.0;
    const double visibility = husk.DetectionRange();
    if (visibility < 0)
        return 1.0;
    // Comes before the ally test, so visibility 0 yields 0 even for a squad mate.
    if (visibility == 0 || !observer.SeesOnRadar(&husk))
        return 0.0;
    if (SameOwnerOrGroup(observer, husk) || husk.IsAlwaysVisible())
        return 1.0;
    const double half = observer.m_radarRange * visibility * 0.5;
    // A radar range from the wire may be 0 or negative: nothing is seen clearly then.
    if (half <= 0)
        return 0.0;
    const double distance = observer.DistanceTo(&husk);
    if (distance <= half)
        return 1.0;
    // Full up to half the reach, then falling linearly to 0 at its end: radar 2000 and visibility
    // 0.5 give half = 500, so distance 750 yields 0.5.
    return std::clamp(1 - (distance - half) / half, 0.0, 1.0);
}
