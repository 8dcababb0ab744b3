/*
 * Moves, steers and draws shots between server messages. A plasma bolt's position is worked out
 * from a motion base (a point and a time) plus speed and drift, so code that bends its path calls
 * MarkMotionBase to start a new base. Torpedoes choose between two flight models by a feature bit,
 * while Antimatter and JuxPod add swelling around the update they inherit. AttachVisage decides,
 * from a budget shared by the whole process, which shots get visuals; plasma bolts and torpedoes
 * without them skip their motion.
 */
#include "model/objects/projectile.h"

#include "model/math/angles.h"
#include "model/objects/feature_words.h"
#include "model/objects/husk.h"

#include "services/game_values.h"
#include "core/fast_random.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "net/bufio.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr int64_t kFullRateMs = 5000;
constexpr int64_t kLineOfSightMs = 300;
constexpr int32_t kRecedeChecks = 20;
constexpr int32_t kDetailProjectiles = 16;

// The float sine table, as the plasma bolts use it.
float SinF(double angle)
{
    if (!TrigTablesReady())
        InitTrigTables();
    return SineTableFloat()[static_cast<std::size_t>(SineTableIndex(angle))];
}

// A sine shared by every bolt whose heading lies within 5 degrees of the one it was taken for, so a volley
// of parallel bolts computes it once.
struct SineCache
{
    // Far from any real heading, so the first call computes a value.
    float heading = 2000000000.0f;
    float value = 0.0f;

    float Get(float wanted, double offset)
    {
        // The limit is 5 degrees in radians. Headings are compared as plain numbers, so two that
        // are close across a full turn still count as different.
        if (std::fabs(wanted - heading) > 0.0872664675f)
        {
            heading = wanted;
            value = SinF(static_cast<double>(wanted) + offset);
        }
        return value;
    }
};
// Plasma::Update asks both for the same heading each time, so they refresh together and describe
// one direction.
SineCache plasmaSine;
SineCache plasmaCosine;

void Attach(ObjectLink& link, SpaceObject* target, void* owner)
{
    if (target == nullptr)
        link.Unlink();
    else
        link.Attach(target, target->m_id, owner, target->m_objectSink);
}

// Lists a faucet of the copy's own in the same target's sink. The source's faucet cannot be
// copied, since the sink holds it by address. An unlinked source leaves the copy unlinked.
void CopyLink(ObjectLink& link, const ObjectLink& source, void* owner)
{
    Attach(link, static_cast<SpaceObject*>(source.Target()), owner);
}

int16_t TruncateSize(double size)
{
    return SaturatingCast<int16_t>(size);
}
} // namespace

ProjectileVisualBudget& ProjectileBudget()
{
    static ProjectileVisualBudget budget;
    return budget;
}

ProjectileServices& GetProjectileServices()
{
    static ProjectileServices services;
    return services;
}

Projectile::Projectile()
{
    m_speed = 0.1;
    m_size = m_size2 = 4;
    m_signature = 1000.0;
}

Projectile::Projectile(const Projectile& other)
    : SpaceObject(other), m_magnitude(other.m_magnitude), m_size0(other.m_size0),
      m_growthRate(other.m_growthRate), m_growthStart(other.m_growthStart), m_soundKind(other.m_soundKind),
      m_homingRate(other.m_homingRate)
{
    CopyLink(m_ownerLink, other.m_ownerLink, this);
    CopyLink(m_secondLink, other.m_secondLink, this);
    CopyLink(m_targetLink, other.m_targetLink, this);
}

Projectile::~Projectile()
{
    m_ownerLink.Unlink();
    m_secondLink.Unlink();
    m_targetLink.Unlink();
    ProjectileVisualBudget& budget = ProjectileBudget();
    // Gives back the place that AttachVisage counted; the test against 0 keeps the total from
    // going negative.
    if (m_hasVisuals == 1 && budget.liveVisuals > 0)
        --budget.liveVisuals;
}

void Projectile::LinkTarget(SpaceObject* target)
{
    Attach(m_targetLink, target, this);
}

void Projectile::LinkOwner(SpaceObject* owner)
{
    Attach(m_ownerLink, owner, this);
}

void Projectile::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteDouble(m_speed);
    out.WriteDouble(m_heading);
    out.WriteInt32(m_targetLink.TargetId());
    out.WriteInt16(m_size0);
    out.WriteDouble(m_growthRate);
    out.WriteInt16(m_soundKind);
}

void Projectile::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_speed = in.ReadDouble();
    m_heading = in.ReadDouble();
    const int32_t targetId = in.ReadInt32();
    m_size0 = in.ReadInt16();
    m_growthRate = in.ReadDouble();
    m_soundKind = in.ReadInt16();
    // A distance of 0 means that none has been measured yet, which UpdateVisageTransform relies
    // on.
    m_lastPlayerDistSq = 0.0;
    m_recedeCount = 0;
    if (m_heading > 10000.0)
        std::cout << "Projectile::Unserialize Angle was set to some crazy ass value... sobname:" << GetName()
                  << std::endl;
    if (m_registry != nullptr)
    {
        // The target may be unknown here, in which case the link stays as it was. Homing needs a
        // link, so an unlinked shot flies straight on.
        auto found = m_registry->find(targetId);
        if (found != m_registry->end() && found->second != nullptr)
            LinkTarget(found->second);
    }
    m_baseTime = TimeBase();
    m_growthStart = m_baseTime;
}

void Projectile::MarkMotionBase()
{
    SpaceObject::MarkMotionBase();
    // Set only once, so that later rebasing does not restart the growth.
    if (m_growthStart == 0)
        m_growthStart = m_baseTime;
}

// Adds the drift to the speed along the heading. Y takes the negative sine: at a quarter turn and
// speed 0.1 the shot moves by -0.1 in y.
void Projectile::GetVelocity3(double& vx, double& vy, double& vz) const
{
    vx = m_speed * FastCos(m_heading) + m_vx;
    vy = m_vy - m_speed * FastSin(m_heading);
    vz = m_vz;
}

// Works off the pending server correction a little each frame and returns a bit per axis moved: 1
// for x, 2 for y. With intoBase the step also goes into the motion base, for callers that compute
// from the base without starting a new one.
int32_t Projectile::CorrectPosition(double stepFactor, bool intoBase)
{
    int32_t moved = 0;
    struct Axis
    {
        double& correction;
        double& position;
        double& base;
        int32_t bit;
    } axes[] = {{m_corrX, m_x, m_baseX, 0x1}, {m_corrY, m_y, m_baseY, 0x2}};
    for (Axis& axis : axes)
    {
        const double pending = axis.correction;
        const double magnitude = std::fabs(pending);
        if (magnitude <= 0.3)
            continue;
        // The step grows with the error. With a frame delta of 16 and a factor of 0.0126 it is
        // about 0.2, doubled above 100 units and tripled above 300.
        double step = std::copysign(m_frameDelta * stepFactor, pending);
        if (magnitude > 100.0)
            step *= 2.0;
        if (magnitude > 300.0)
            step *= 1.5;
        // Large errors are taken in one jump, and a step longer than the error is cut to it, so
        // the shot does not swing around the right position.
        if (magnitude > 500.0 || std::fabs(step) > magnitude)
            step = pending;
        axis.position += step;
        if (intoBase)
            axis.base += step;
        axis.correction -= step;
        moved |= axis.bit;
    }
    return moved;
}

void Projectile::PlayFiringSound()
{
    static const char* const sounds[] = {"fire-pulse.wav", "FirePulseShort.wav", "FirePulseMedium.wav",
                                         "FirePulseLong.wav", "FireHeatmono.wav"};
    // The kind comes from the wire, so anything outside 1 to 4 plays the first sound instead of
    // reading past the table.
    const bool known = m_soundKind >= 1 && m_soundKind <= 4;
    PlaySoundAt(sounds[known ? m_soundKind : 0]);
}

void Projectile::SteerToTarget()
{
    SpaceObject* target = Target();
    if (target == nullptr)
        return;
    // Has to be read before MarkMotionBase below, which starts a new base; the turn allowance
    // covers the time since the old one.
    const double t = static_cast<double>(TimeBase() - m_baseTime);

    if (GameClock - m_losCheckTime > kLineOfSightMs)
    {
        // The random shift spreads the checks of shots fired together over several frames.
        m_losCheckTime = GameClock + FastRandomNext() % 30 - 15;
        SpaceObject* owner = Owner();
        // Only an owner that is a hull can deny the line of sight. While it is denied the shot
        // keeps its heading.
        m_hasLineOfSight =
            owner == nullptr || !owner->IsHusk() || static_cast<Husk*>(owner)->CanTarget(target) ? 1 : 0;
    }
    if (m_hasLineOfSight == 0)
        return;

    // Aim where the target will be when the shot arrives.
    const double distance = std::hypot(m_x - target->m_x, m_y - target->m_y);
    double lead = m_speed > 0.0 ? distance / m_speed : 0.0;
    // Taken relative to the shot's own drift, which carries it along anyway.
    const double relVx = target->m_vx - m_vx;
    const double relVy = target->m_vy - m_vy;
    if (distance > 0.0)
    {
        // Corrects the flight time for the target's motion along the line between them. At
        // distance 100 and speed 0.1 the first guess is 1000 ms; a target approaching at 0.1 makes
        // this 200 and the lead 1000 * 100 / 200 = 500 ms, when the two meet.
        const double closing = ((m_y - target->m_y) * relVy + (m_x - target->m_x) * relVx) / distance * lead +
                               distance;
        // A target that flees as fast as the shot flies cannot be met, so the shot aims at where
        // it is now.
        lead = closing <= 0.0 ? 0.0 : lead * distance / closing;
    }
    const double aimX = target->m_x + lead * relVx;
    const double aimY = target->m_y + lead * relVy;

    const double wanted = std::atan2(m_y - aimY, aimX - m_x);
    const double difference = AngleDifference(wanted, m_heading);
    MarkMotionBase();
    // The homing rate is in radians per ms: 0.001 over 16 ms allows 0.016. A smaller difference is
    // taken whole, which stops the heading from swinging around the wanted one.
    const double allowance = m_homingRate * t;
    if (allowance > std::fabs(difference))
        m_heading = wanted;
    else
        m_heading += difference > 0.0 ? allowance : -allowance;
    m_targetHeading = m_heading;

    const double wantedZ = target->IgnoresHeight() ? target->HeightOverBodies(aimX, aimY, false) : 0.0;
    if (m_speed > 0.0 && (wantedZ != 0.0 || m_vz != 0.0 || m_z != 0.0))
    {
        const double gap = std::hypot(aimX - m_x, aimY - m_y);
        // Standing on the aim point leaves the climb as it is rather than dividing by nothing.
        if (gap > 0.0)
        {
            // A climb is finished after three quarters of the way, while a descent is stretched to
            // five quarters. With 100 units to go at speed 0.1, rising by 30 takes 750 ms, so the
            // climb rate is 0.04.
            const double factor = wantedZ > m_z ? 0.75 : 1.25;
            m_vz = (wantedZ - m_z) / (gap * factor / m_speed);
            if (m_vz * m_vz < 1e-12)
                m_vz = 0.0;
        }
    }
}

bool Projectile::AttachVisage(bool force)
{
    // The choice was made when the scene object was created, and a bare shot is not upgraded
    // later.
    if (GetSceneObjectId() != -1)
        return m_hasVisuals == 1 ? SpaceObject::AttachVisage(force) : false;

    const SobServices& services = GetSobServices();
    const int32_t level = services.effectsDetailLevel != nullptr ? services.effectsDetailLevel() : 0;
    static const int64_t budgets[] = {200, 500, 1000, 3000};
    int64_t n = budgets[std::clamp(level, 0, 3)];

    double factor = DetailSettings.factors[kDetailProjectiles];
    if (factor < 0.0)
    {
        // A negative setting means automatic: nothing is saved until login, then the lag level
        // decides. Level 5 gives 0.5 times the weight.
        factor = 0.0;
        const ProjectileServices& projectile = GetProjectileServices();
        if (projectile.loggedIn != nullptr && projectile.loggedIn())
        {
            const double lag = LagKiller.level < 1 ? 0.0 : std::min<double>(LagKiller.level, 10) * 0.1;
            factor = lag * DetailSettings.weights[kDetailProjectiles];
        }
    }
    // Above 2 the budget is practically unlimited, while from there down to 1.01 there are no
    // visuals at all. Lower factors shrink it: a budget of 1000 at factor 0.5 is first cut to 800,
    // then by 360 to 440.
    if (factor > 2.0)
        n = 1000000000000;
    else if (factor > 1.01)
        n = 0;
    else if (factor > 0.01)
    {
        n = std::min<int64_t>(n, 800);
        n -= static_cast<int64_t>(static_cast<float>(n) * 0.9 * factor);
    }

    ProjectileVisualBudget& budget = ProjectileBudget();
    const int64_t now = GameClock;
    // The upper limit rises with the thinning level, so each further level needs more live shots:
    // a budget of 500 at level 2 allows 600.
    const int64_t t1 = n * (budget.thinLevel + 10) / 10;
    const int64_t t2 = n * 9 / 10;
    // The level and the calm count move at most about once a second, however many shots are
    // created.
    const bool settled = now - budget.lastLevelChange > 1000;
    if (budget.liveVisuals > t1 && settled)
    {
        // Rises by one, plus one more beyond twice and again beyond three times the limit: 1600
        // live shots against a limit of 500 add 3.
        budget.thinLevel += 1 + (budget.liveVisuals > 2 * t1 ? 1 : 0) + (budget.liveVisuals > 3 * t1 ? 1 : 0);
        budget.lastLevelChange = now;
        budget.calmCount = 0;
    }
    else if (budget.thinLevel >= 1 && budget.liveVisuals < t1 && settled)
    {
        // Thinning starts at once but eases slowly: five calm checks are only counted, and the
        // sixth lowers the level.
        if (budget.calmCount < 5)
        {
            ++budget.calmCount;
        }
        else
        {
            budget.calmCount = 0;
            // Falls faster the emptier the scene is: with a budget of 500 by 2 below 225 live
            // shots and by 3 below 150.
            budget.thinLevel -= 1 + (budget.liveVisuals < n * 9 / 20 ? 1 : 0) +
                                (budget.liveVisuals < n * 9 / 30 ? 1 : 0);
            budget.thinLevel = std::max(budget.thinLevel, 0);
        }
        budget.lastLevelChange = now;
    }
    else if (settled)
    {
        budget.calmCount = 0;
    }
    // Below a fifth of the budget the thinning ends without waiting for the calm checks.
    if (budget.thinLevel > 0 && budget.liveVisuals < n / 5)
        budget.thinLevel = 0;

    if (n == 0)
    {
        budget.thinLevel = 0;
        budget.cheapRun = 0;
    }
    else if (budget.cheapRun >= budget.thinLevel || budget.liveVisuals <= t2)
    {
        // At level 2 two bare shots pass between shots with visuals, so one in three is drawn.
        // Below nine tenths of the budget every shot is.
        ++budget.liveVisuals;
        budget.cheapRun = 0;
        m_hasVisuals = 1;
        return SpaceObject::AttachVisage(force);
    }
    else
    {
        ++budget.cheapRun;
    }
    const ProjectileServices& projectile = GetProjectileServices();
    m_sceneObjectId = projectile.makeBareGraph != nullptr ? projectile.makeBareGraph(*this) : -1;
    // The value 0 is what makes the plasma and torpedo updates return early.
    m_hasVisuals = 0;
    return true;
}

void Projectile::UpdateVisageTransform()
{
    const bool clipped = IsClipped(false);
    if (m_hasVisuals == 1 && ProjectileBudget().thinLevel > 0)
    {
        // While thinning is on, a shot that was found out of view and farther away 20 times is
        // removed. The checks need not follow one another, because coming closer does not reset
        // the count.
        if (m_recedeCount >= kRecedeChecks)
        {
            m_hasVisuals = 0;
            m_removed = true;
            return;
        }
        // Without a ship the distance is measured from the base the player is docked at; with
        // neither the count starts over.
        SpaceObject* viewer = LookUpPlayerShip();
        if (viewer == nullptr)
            viewer = LookUpDockedBase();
        if (viewer == nullptr)
        {
            m_recedeCount = 0;
        }
        else
        {
            const double distSq = SobDistanceSq(*this, viewer);
            if (m_lastPlayerDistSq <= 0.0)
                m_recedeCount = 0;
            else if (distSq > m_lastPlayerDistSq && clipped)
                ++m_recedeCount;
            m_lastPlayerDistSq = distSq;
        }
    }
    if (m_hasVisuals == 1 && !clipped)
        SpaceObject::UpdateVisageTransform();
}

bool Projectile::UpdatePresentation()
{
    if (m_hasVisuals != 1)
        return false;
    const bool shown = SpaceObject::UpdatePresentation();
    const ProjectileServices& services = GetProjectileServices();
    const int32_t graph = GetSceneObjectId();
    if (m_visage == nullptr || graph == -1 || services.plasmaVisageKind == nullptr)
        return shown;
    // A negative kind leaves the graph at its own scale.
    const int32_t kind = services.plasmaVisageKind(*m_visage);
    if (kind < 0)
        return shown;
    const auto scale = [&](float s)
    {
        if (services.scaleGraphRoot != nullptr)
            services.scaleGraphRoot(graph, s, s, s);
    };
    const float size = m_size;
    switch (kind)
    {
    case 2:
    case 7:
        // A start size of 0 from the server would give an endless scale: the visuals keep theirs.
        if (m_size0 != 0)
            scale(size / m_size0);
        break;
    case 13:
        scale(size * 0.0024999999f);
        break;
    case 14:
        scale(size);
        break;
    default:
        if (services.sizeRootBillboard != nullptr)
            services.sizeRootBillboard(graph, size, size);
        break;
    }
    return shown;
}

Plasma::Plasma()
{
    m_size = m_size2 = 12;
    m_magnitude = 10;
    m_speed = 0.1;
    m_signature = 5.0;
    m_turnRate = 0.0;
}

Plasma::Plasma(const Plasma& other)
    : Projectile(other), m_acceleration(other.m_acceleration), m_maxSpeed(other.m_maxSpeed)
{
}

void Plasma::Serialize(BufOut& out)
{
    Projectile::Serialize(out);
    out.WriteDouble(m_homingRate);
    out.WriteDouble(m_acceleration);
    out.WriteDouble(m_maxSpeed);
}

void Plasma::Unserialize(BufIn& in)
{
    Projectile::Unserialize(in);
    m_homingRate = in.ReadDouble();
    m_acceleration = in.ReadDouble();
    m_maxSpeed = in.ReadDouble();
    // Replaces the start size that Projectile read, so growth and scaling count from the present
    // size.
    m_size0 = m_size;
    m_baseTime = TimeBase();
    m_turnRate = 0.0;
    m_rebased = 0;
}

// Marks that the bolt no longer runs from the motion base set up by Unserialize, which clears the
// mark.
void Plasma::MarkMotionBase()
{
    Projectile::MarkMotionBase();
    m_rebased = 1;
}

void Plasma::Update()
{
    // A bolt without visuals stands still: thinned volleys cost nothing.
    if (m_hasVisuals == 0)
        return;
    m_fullRateUntil = GameClock + kFullRateMs;
    const int64_t now = TimeBase();
    const int64_t t = now - m_baseTime;
    const float heading = static_cast<float>(m_heading);
    // The whole way since the base, not one frame's step: 100 ms at speed 0.3 are 30 units.
    // Rounding errors therefore do not add up from frame to frame.
    const float travelled = static_cast<float>(t) * static_cast<float>(m_speed);
    const float sine = plasmaSine.Get(heading, 0.0);
    m_y = m_baseY - static_cast<double>(sine * travelled) + m_vy * t;
    const float cosine = plasmaCosine.Get(heading, kHalfPiF);
    m_x = m_baseX + static_cast<double>(cosine * travelled) + m_vx * t;
    if (SpaceObject* target = Target())
        target->m_fullRateUntil = GameClock + kFullRateMs;
    m_ix = SaturatingCast<int32_t>(m_x);
    m_iy = SaturatingCast<int32_t>(m_y);
    m_z = m_vz * t + m_baseZ;
    if (m_growthRate != 0.0)
    {
        // Growth is linear from its own start time: from size 10 at a rate of 0.01, 500 ms give
        // 15. A negative rate shrinks the bolt down to 1 at the least.
        const int16_t size = TruncateSize(m_size0 + (now - m_growthStart) * m_growthRate);
        m_size = m_size2 = std::max<int16_t>(size, 1);
    }
    if (m_homingRate != 0.0 && m_targetLink.IsLinked())
        SteerToTarget();
    // The next frame computes the position from the base again, so without a new base the
    // correction would be lost although it was already taken off the pending amount.
    if (CorrectPosition(static_cast<float>(m_speed) * 0.125 + 0.0001, false) != 0)
        MarkMotionBase();
    if (m_acceleration != 0.0 && m_maxSpeed > m_speed)
    {
        // Comes before the speed changes; otherwise the new speed would apply to the time already
        // flown and the bolt would jump ahead. The gain uses the old elapsed time: 20 ms at
        // 0.00005 add 0.001.
        MarkMotionBase();
        m_speed = std::min(m_speed + t * m_acceleration, m_maxSpeed);
    }
    UpdatePresentation();
    if ((m_stateFlags & kLaunchSoundPending) != 0)
    {
        m_stateFlags &= static_cast<uint8_t>(~kLaunchSoundPending);
        PlayFiringSound();
    }
}

Antimatter::Antimatter()
{
    // The bolt backs off first: with these values it stops after 200 ms and reaches its top speed
    // after 6200 ms.
    m_speed = -0.01;
    m_acceleration = 0.00005;
    m_maxSpeed = 0.3;
    m_size = m_size2 = 20;
    m_magnitude = 80;
    m_signature = 1.0;
    m_lastSwellTime = GameClock;
}

void Antimatter::Serialize(BufOut& out)
{
    Plasma::Serialize(out);
    out.WriteInt32(m_growthDivisor);
}

void Antimatter::Unserialize(BufIn& in)
{
    Plasma::Unserialize(in);
    m_growthDivisor = in.ReadInt32();
}

void Antimatter::Update()
{
    if (m_savedMagnitude == -1)
        m_savedMagnitude = m_magnitude;
    // The value -1 marks the first update, which takes the present size as the base for the
    // swelling.
    if (m_swell == -1.0)
    {
        m_swellBaseSize = m_size;
        m_swell = 1.0;
    }
    // A divisor of 0 from the server means the bolt does not swell.
    if (m_growthDivisor != 0)
    {
        const double dt = static_cast<double>(TimeBase() - m_lastSwellTime);
        // Swelling follows the speed, so a bolt moving backwards shrinks. Speed 0.3, 20 ms and a
        // divisor of 1000 add 0.06.
        m_swell += m_speed * dt / m_growthDivisor * 10.0;
    }
    // Limited to ten times the base size. Set before Plasma::Update, which draws the bolt with it.
    m_size = m_size2 = TruncateSize(std::min(m_swell * m_swellBaseSize, 10.0 * m_swellBaseSize));
    Plasma::Update();
    m_lastSwellTime = GameClock;
}

TorpedoPod::TorpedoPod()
{
    m_size = 4;
    m_size2 = 12;
    m_magnitude = 10;
    m_speed = 0.1;
    m_maxSpeed = 0.3;
    m_signature = 0.5;
}

// The burn progress goes along, so a copy made during flight continues at the same point of the
// burn.
TorpedoPod::TorpedoPod(const TorpedoPod& other)
    : Plasma(other), m_ignitionDelay(other.m_ignitionDelay), m_burnTime(other.m_burnTime),
      m_torpedoExtra(other.m_torpedoExtra), m_burnElapsed(other.m_burnElapsed),
      m_accelSoundPending(other.m_accelSoundPending)
{
}

void TorpedoPod::Serialize(BufOut& out)
{
    Plasma::Serialize(out);
    out.WriteInt32(m_ignitionDelay);
    out.WriteInt32(m_burnTime);
    out.WriteInt32(m_torpedoExtra);
}

void TorpedoPod::Unserialize(BufIn& in)
{
    Plasma::Unserialize(in);
    m_ignitionDelay = in.ReadInt32();
    m_burnTime = in.ReadInt32();
    m_torpedoExtra = in.ReadInt32();
    m_baseTime = TimeBase();
}

void TorpedoPod::PlayLaunchSoundOnce()
{
    if ((m_stateFlags & kLaunchSoundPending) == 0)
        return;
    m_stateFlags &= static_cast<uint8_t>(~kLaunchSoundPending);
    PlaySoundAt("fire-torpedo-launch.wav");
}

void TorpedoPod::PlayAccelerateSoundOnce()
{
    if (m_accelSoundPending == 0)
        return;
    m_accelSoundPending = 0;
    PlaySoundAt("fire-torpedo-accelerate.wav");
}

// Does not go through Plasma::Update, so each model has to handle position, homing, sounds and
// drawing itself.
void TorpedoPod::Update()
{
    m_fullRateUntil = GameClock + kFullRateMs;
    if (Feature1(0x4000000))
        BurnModel();
    else
        LegacyModel();
}

void TorpedoPod::DriftHeading()
{
    // The turn is added per call, not per ms.
    if (std::fabs(m_turnRate) > 0.0001)
        m_heading += m_turnRate;
    // The drift scales with the burn against the speed; a torpedo at rest keeps its drift.
    if (m_speed == 0.0)
        return;
    // With an acceleration of 0.0001 at speed 0.1 the drift grows by a tenth per call. When
    // braking at the same rate it falls to a tenth per call.
    if (m_acceleration > 0.00001)
        m_turnRate = (m_acceleration / m_speed * 100.0 + 1.0) * m_turnRate;
    else if (m_acceleration < -0.00001)
        m_turnRate = m_acceleration / m_speed * -100.0 * m_turnRate;
}

// Runs through three phases counted from the spawn time: standing still until ignition, burning
// along a path computed from the base, then coasting frame by frame.
void TorpedoPod::BurnModel()
{
    if (m_hasVisuals == 0)
        return;
    const int64_t now = TimeBase();
    const int64_t tb = now - m_baseTime;
    const int64_t tc = now - m_spawnTime;
    const int64_t dt = now - m_lastUpdate;
    m_lastUpdate = now;
    PlayLaunchSoundOnce();

    if (tc < m_ignitionDelay)
    {
        m_speed = 0.0;
        m_vz = 0.0;
        m_signature = 2.5;
    }
    else
    {
        int64_t coast = 0;
        if (m_burnElapsed < m_burnTime)
        {
            m_ignited = 1;
            // Stops exactly at the burn time, so the final speed and position do not depend on
            // where the frames fall. The rest of the frame is coasted.
            m_burnElapsed = tc >= static_cast<int64_t>(m_ignitionDelay) + m_burnTime
                                ? m_burnTime
                                : static_cast<int32_t>(tc - m_ignitionDelay);
            const double ax = m_acceleration * FastCos(m_heading);
            const double ay = -m_acceleration * FastSin(m_heading);
            const double burnSq = static_cast<double>(m_burnElapsed) * m_burnElapsed;
            m_speed = m_burnElapsed * m_acceleration;
            // Half the acceleration times the time squared: 0.0003 over 1000 ms gives 150 units
            // and a speed of 0.3.
            m_x = ax * 0.5 * burnSq + m_baseX;
            m_y = ay * 0.5 * burnSq + m_baseY;
            PlayAccelerateSoundOnce();
            m_signature = 5.0;
            if (m_burnElapsed >= m_burnTime)
                MarkMotionBase();
            // Negative while the burn lasts, which skips the coasting below. With a delay of 500
            // and a burn of 1000, an update at 1520 ms coasts for 20 ms.
            coast = tc - m_burnTime - m_ignitionDelay;
        }
        else
        {
            m_signature = 0.5;
            coast = dt;
        }
        if (coast > 0)
        {
            m_x += FastCos(m_heading) * m_speed * coast;
            m_y -= FastSin(m_heading) * m_speed * coast;
            if (m_targetLink.IsLinked() && m_homingRate != 0.0)
            {
                const double rate = m_homingRate;
                // Homing weakens while coasting: it is down to half after 1000 ms. SteerToTarget
                // reads the field, so the full rate is put back afterwards and the loss does not
                // build up.
                m_homingRate *= 1000.0 / static_cast<double>(tc + 1000 - m_burnTime - m_ignitionDelay);
                SteerToTarget();
                m_homingRate = rate;
            }
        }
    }
    // The burn computes from the base each frame, so the step has to go into the base too or the
    // next frame would undo it.
    CorrectPosition(static_cast<float>(m_speed) * 0.125 + 0.00009999999747378752, true);
    m_ix = SaturatingCast<int32_t>(m_x);
    m_iy = SaturatingCast<int32_t>(m_y);
    m_z = dt * m_vz + m_baseZ;
    // Homing starts a new base each time it steers, so at usual frame rates a homing torpedo stays
    // under this limit and does not drift.
    if (tb > 100)
        DriftHeading();
    m_targetHeading = m_heading;
    UpdatePresentation();
}

// Flies out with its launch speed and drift, halts at ignition and then gains speed in steps, each
// from a new motion base.
void TorpedoPod::LegacyModel()
{
    if (m_hasVisuals == 0)
        return;
    const int64_t now = TimeBase();
    const int64_t tb = now - m_baseTime;
    const int64_t tc = now - m_spawnTime;
    m_x = FastCos(m_heading) * tb * m_speed + m_baseX + tb * m_vx;
    m_y = m_baseY - FastSin(m_heading) * tb * m_speed + m_vy * tb;
    m_z = m_vz * tb + m_baseZ;

    if (tc > m_ignitionDelay && m_ignited == 0)
    {
        m_ignited = 1;
        // The launch motion ends here, so the burn starts from rest at the point reached.
        ApplyServerMotion(m_x, m_y, 0.0, 0.0, m_heading);
        m_vx = m_vy = m_speed = m_vz = 0.0;
    }
    int64_t burnStep = 0;
    if (m_acceleration != 0.0 && tc > m_ignitionDelay && m_burnElapsed < m_burnTime)
    {
        // The burn time not yet applied, cut to what is left. With a delay of 500, a burn of 1000
        // and 980 already used, an update at 1520 ms yields 20, not 40.
        burnStep = std::min<int64_t>(static_cast<int64_t>(m_burnTime) - m_burnElapsed,
                                     tc - m_burnElapsed - m_ignitionDelay);
        m_burnElapsed = static_cast<int32_t>(m_burnElapsed + burnStep);
    }
    if (tb > 100)
        DriftHeading();
    if (m_targetLink.IsLinked() && m_homingRate != 0.0 && m_ignited == 1)
    {
        // The first frame without thrust lowers the homing to a fifth for good; the flag keeps it
        // from shrinking again each frame.
        if (burnStep == 0 && m_homingReduced == 0)
        {
            m_homingRate *= 0.2;
            m_homingReduced = 1;
        }
        SteerToTarget();
    }
    if (burnStep > 0)
    {
        PlayAccelerateSoundOnce();
        m_signature = 5.0;
        // As with plasma, the new base comes before the new speed, so the way already flown is not
        // stretched.
        MarkMotionBase();
        m_speed = std::min(burnStep * m_acceleration + m_speed, m_maxSpeed);
    }
    if (tc > static_cast<int64_t>(m_burnTime) + m_ignitionDelay)
        m_signature = 0.5;
    m_targetHeading = m_heading;
    UpdatePresentation();
    PlayLaunchSoundOnce();
}

void JuxPod::Update()
{
    if (m_hasVisuals == 0)
        return;
    m_fullRateUntil = GameClock + kFullRateMs;
    TorpedoPod::Update();
    // The values -1 here and below mark the first update, which stores the starting magnitude and
    // size.
    if (m_magnitudeMark == -1.0)
    {
        m_baseMagnitude = m_magnitude;
        m_magnitudeMark = 1.0;
    }
    if (m_sizeFactor == -1.0)
    {
        m_baseSize = m_size;
        m_sizeFactor = 1.0;
    }
    const int64_t sinceIgnition = TimeBase() - m_spawnTime - m_ignitionDelay;
    if (sinceIgnition <= 0)
        return;
    // The magnitude holds for 3000 ms after ignition, then rises to double at 6000: at 4500 ms the
    // factor is 1.5. It is applied to the stored base, so it does not compound.
    const double factor = std::clamp(sinceIgnition / 3000.0, 1.0, 2.0);
    // Adds up over the updates with a growing step, so the swelling speeds up until the size
    // reaches 75.
    m_sizeFactor += sinceIgnition * 0.000006;
    m_magnitude = SaturatingCast<int32_t>(m_baseMagnitude * factor);
    m_size = m_size2 = TruncateSize(std::min(m_baseSize * m_sizeFactor, 75.0));
}

void Shockwave::Serialize(BufOut& out)
{
    Projectile::Serialize(out);
    out.WriteDouble(m_expandSpeed);
    out.WriteDouble(m_maxRadius);
    out.WriteDouble(m_arcHalfWidth);
    out.WriteInt64(TimeBase() - m_spawnTime);
    out.WriteString(m_system1);
    out.WriteString(m_system2);
    out.WriteString(m_system3);
}

void Shockwave::Unserialize(BufIn& in)
{
    Projectile::Unserialize(in);
    m_expandSpeed = in.ReadDouble();
    m_maxRadius = in.ReadDouble();
    m_arcHalfWidth = in.ReadDouble();
    // For a shockwave this holds its age on arrival, not a clock time.
    m_baseTime = in.ReadInt64();
    m_system1 = in.ReadString();
    m_system2 = in.ReadString();
    m_system3 = in.ReadString();
    const float heading = static_cast<float>(m_heading);
    // The sine a quarter turn ahead is the cosine, so this is the unit vector of the heading with
    // y negated.
    m_direction[0] = static_cast<float>(SinF(static_cast<double>(heading) + kHalfPiF));
    m_direction[1] = -SinF(heading);
    m_direction[2] = 0.0f;
}

void Shockwave::GetVelocity3(double& vx, double& vy, double& vz) const
{
    // The expansion speed is per second, velocities are per ms.
    const double perMs = m_expandSpeed * 0.001;
    vx = m_direction[0] * perMs;
    vy = m_direction[1] * perMs;
    vz = m_direction[2] * perMs;
}

double Shockwave::Radius()
{
    // Adds the age on arrival to the time lived here: at 200 per second, 500 ms plus 1000 ms give
    // a radius of 300.
    return m_expandSpeed * static_cast<double>(TimeBase() - m_spawnTime + m_baseTime) * 0.001;
}

void Shockwave::Update()
{
    if (m_maxRadius < Radius())
        m_removed = true;
    m_lastUpdate = TimeBase();
    if ((CorrectPosition(10.0, false) & 0x2) != 0)
        MarkMotionBase();
}

Shockwave::Bounds Shockwave::GetBounds()
{
    const double h = m_heading;
    const double w = m_arcHalfWidth;
    const double r = Radius();
    const double x = m_ix;
    const double y = m_iy;
    constexpr double kThreeHalfPiF = 4.71238911151886;
    Bounds bounds;
    // A side stays at the centre when the whole arc points away from it; otherwise it lies a full
    // radius out, so the box can be larger than the arc. For heading 0.5 and half width 0.3 the
    // left and bottom sides stay at the centre, while the right and top sides move out.
    bounds.left = h - w > kThreeHalfPiF || h + w < kHalfPiF ? x : x - r;
    bounds.right = h - w > kHalfPiF && h + w < kThreeHalfPiF ? x : x + r;
    bounds.top = h - w > kPiF && h + w < kTwoPiF ? y : y - r;
    bounds.bottom = h - w > 0.0 && h + w < kPiF ? y : y + r;
    return bounds;
}
