/*
 * Reads hits from the server, picks their sound, and ages the marks until they are flagged for
 * removal. Debris differs mostly in size and mass, while credits also steer toward their collector
 * each frame. Blast age counts from m_baseTime, but the credits' chase counts from m_spawnTime,
 * since steering renews the motion base.
 */
#include "model/objects/explosion.h"

#include "model/objects/feature_words.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "net/bufio.h"

#include <cmath>

namespace
{
constexpr int64_t kCreditsFollowMs = 5000;
constexpr double kCreditsLostDistance = 2000.0;
constexpr uint32_t kFeature1CompactHitClass = 0x80;
constexpr uint32_t kFeature2CreditsSteady = 0x200000;
constexpr const char* kNoDamage = "no-damage-energy.wav";
} // namespace

Explosion::Explosion()
{
    m_signature = 10.0;
    m_heading = FastRandomNext() * 0.000012207403790398877 - 0.2;
}

void Explosion::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteUInt8(m_damageType);
    out.WriteUInt8(m_hitGrade);
    out.WriteUInt8(m_hitMark);
    out.WriteInt16(m_hitClass);
    out.WriteInt16(m_hitValue);
    out.WriteInt32(m_hitAmount);
    if (HasWeaponKind())
        out.WriteUInt8(m_weaponKind);
}

void Explosion::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_damageType = in.ReadUInt8();
    m_hitGrade = in.ReadUInt8();
    m_hitMark = in.ReadUInt8();
    // The width must match what the server sent, or each field after it is read from the wrong
    // place.
    m_hitClass = Feature1(kFeature1CompactHitClass) ? in.ReadInt8() : in.ReadInt16();
    m_hitValue = in.ReadInt16();
    m_hitAmount = in.ReadInt32();
    if (HasWeaponKind())
        m_weaponKind = in.ReadUInt8();
    // Comes last because the choice depends on all the hit fields, including the optional weapon
    // kind.
    const std::string sound = HitSound();
    if (!sound.empty())
        PlaySoundAt(sound);
}

std::string Explosion::HitSound() const
{
    // The signed cast matters: a grade byte of 200 counts as -56 and passes this test. The mark
    // and the hit class both take precedence over the damage type.
    if (static_cast<int8_t>(m_hitGrade) <= 2 && m_hitMark != 0)
        return kNoDamage;
    switch (m_hitClass)
    {
    case 1:
    case 2:
    case 3:
    case 8:
    case 26:
        return kNoDamage;
    default:
        break;
    }
    switch (m_damageType)
    {
    case 0:
        return m_weaponKind != 0 ? "PhysicalDamage-plink.wav" : "damage-physical.wav";
    case 1:
        return "damage-energy.wav";
    case 2:
        switch (m_weaponKind)
        {
        case 3:
            return "damage-laser.wav";
        case 1:
        case 2:
        case 5:
        case 7:
            return "LaserDamageLightning.wav";
        default:
            return "LaserDamage.wav";
        }
    case 3:
        return "damage-heat.wav";
    case 4:
        return "damage-mining.wav";
    case 5:
        return "damage-surgical.wav";
    case 6:
        return "damage-radiation.wav";
    default:
        return {};
    }
}

void Explosion::SizeForAge(int64_t age)
{
    // Grows 3 units per 100 ms from 6: a plain explosion reaches 15 at 300 ms, a sparkler 81 at
    // 2500 ms.
    m_size = m_size2 = SaturatingCast<int16_t>(age * 0.03 + 6.0);
}

void Explosion::Update()
{
    SpaceObject::Update();
    const int64_t age = TimeBase() - m_baseTime;
    if (age > m_lifetime)
        m_removed = true;
    SizeForAge(age);
}

Sparkler::Sparkler()
{
    m_lifetime = 2500;
    m_sparkTimer.period = 50;
    m_sparkTimer.paused = false;
    m_sparkTimer.last = GameClock;
    m_sparkTimer.started = true;
}

void Sparkler::Update()
{
    // Sampled before the base update, so the answer does not depend on what that update does to
    // the flag.
    const bool fresh = (m_stateFlags & kLaunchSoundPending) != 0;
    Explosion::Update();
    if (fresh)
        PlaySoundAt("BiggerExplosion.wav");
}

Debris::Debris()
{
    m_mass = 400;
    m_signature = 5.0;
    SetSize(31);
}

DebrisCredits::DebrisCredits()
{
    SetSize(20);
    m_scale = 3.0;
}

void DebrisCredits::Serialize(BufOut& out)
{
    Debris::Serialize(out);
    out.WriteInt32(0);
}

void DebrisCredits::Unserialize(BufIn& in)
{
    Debris::Unserialize(in);
    m_collectorId = in.ReadInt32();
}

double DebrisCredits::MinSpeed() const
{
    // While credits may still be chasing, the floor is 0.5; from 5000 ms on it is that of plain
    // debris.
    return PeekTimeBase() - m_spawnTime < kCreditsFollowMs ? 0.5 : 0.025;
}

void DebrisCredits::Update()
{
    // Taken before the base update, so the steering below uses the time since the motion base as
    // this frame found it.
    const double t = static_cast<double>(TimeBase() - m_baseTime);
    Debris::Update();
    const int64_t age = TimeBase() - m_spawnTime;
    if (m_magnetOn == 0 || m_removed || age > kCreditsFollowMs || m_collectorId <= 0)
        return;
    const SobServices& services = GetSobServices();
    SpaceObject* collector = services.findSob != nullptr ? services.findSob(m_collectorId) : nullptr;
    if (collector == nullptr)
        return;
    const double dx = collector->m_x - m_x;
    const double dy = collector->m_y - m_y;
    const double dist = std::hypot(dx, dy);
    if (dist > kCreditsLostDistance)
    {
        // The chase ends for good: nothing here switches the magnet on again.
        m_magnetOn = 0;
        return;
    }
    const double a = static_cast<double>(age);
    if (Feature2(kFeature2CreditsSteady))
    {
        const double speed = a * 0.0005555555555555556 + 0.1;
        // Within one step's reach the credits take the collector's velocity instead of
        // overshooting. At age 900 the speed is 0.6, so with t = 20 the reach is 12.
        if (dist < speed * t)
        {
            m_vx = collector->m_vx;
            m_vy = collector->m_vy;
        }
        else
        {
            // Aims at where the collector will be after another t, not at where it is now.
            const double px = collector->m_vx * t + dx;
            const double py = collector->m_vy * t + dy;
            const double length = std::hypot(px, py);
            if (length == 0.0)
                return;
            m_vx = px / length * speed;
            m_vy = py / length * speed;
        }
    }
    else
    {
        // Half the time needed to cover the distance at the present speed: speed 0.5 and distance
        // 100 give 100. Weighting the relative velocity by it steers against sideways drift.
        const double w = m_speed > 0.0 ? 0.5 / m_speed * dist : 1000.0;
        const double px = dx - m_vx * w + collector->m_vx * w;
        const double py = dy - m_vy * w + collector->m_vy * w;
        const double length = std::hypot(px, py);
        if (length == 0.0)
            return;
        // The push strengthens with nearness and age: distance 75, age 2500 and t = 20 give 2 * 1
        // * 20 * 0.00015 = 0.006.
        const double k = (100.0 / (dist + 25.0) + 1.0) * (a * 0.0002 + 0.5) * t * 0.00015;
        m_vx += px / length * k;
        m_vy += py / length * k;
    }
    MarkMotionBase();
}
