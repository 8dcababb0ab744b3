/*
 * Turns server messages into a ship's state and carries that state forward frame by frame.
 * Unserialize, ReadContext, ReadDetail and SetEngineState fill the flight values; Update then
 * applies them in a fixed order: docked position, surroundings, turn, the hull's own update and
 * last the engine. The player's ship takes its own path in several methods, since its buffs can
 * overrule the steering state and it follows the base it is docked at. Calls to frames, indicator
 * and dock display go through optional SobServices entries, tested for null before use.
 */
#include "model/objects/spaceship.h"

#include "services/game_values.h"
#include "core/config.h"
#include "core/fast_random.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "core/task_pool.h"
#include "model/objects/feature_words.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_base.h"
#include "net/bufio.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
void AssignBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? flags | bit : flags & ~bit;
}

// The mean of the two objects' sizes and second sizes, as the wire's single precision keeps it.
double MeanSize(const SpaceObject& a, const SpaceObject& b)
{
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
    // The bank angle eases by the time since this moment; left at 0, the first frame would count
    // as a huge elapsed time.
    m_lastPresentationTime = PeekTimeBase();
}

void Spaceship::Serialize(BufOut& out)
{
    Husk::Serialize(out);
    out.WriteDouble(m_heading);
    out.WriteDouble(m_shield);
}

// Reads the fields in wire order, so a field that is not wanted still has to be read or skipped,
// or those after it shift. m_readComplete stays false until the last line, whatever the hull's
// read leaves in it.
void Spaceship::Unserialize(BufIn& in)
{
    m_readComplete = false;
    Husk::Unserialize(in);
    m_readComplete = false;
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
        // Bit 0x2 wins when both are set: 0x3 ends as role 3, which TargetKind reports as 37. With
        // neither bit the role held before stays.
        const uint8_t role = in.ReadUInt8();
        if (role & 0x1)
            m_role = 2;
        if (role & 0x2)
            m_role = 3;
    }

    const uint8_t flags = in.ReadUInt8();
    // Wire bits move to other places: 0x1 becomes kPlayersShip and 0x2 becomes 0x20. A firstFlags
    // of 0x1 with flags of 0x13 gives 0x33. The assignment drops the old bits, and the pair and
    // record bits are set again below.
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
    // One integer packs three values: bits 0-1, bits 2-3 and bit 4. For 22 (binary 10110) the
    // small-target mode is 2, the context mode is 1 and the flag is set.
    const int32_t modes = in.ReadInt32();
    m_smallTargetMode = modes & 3;
    m_contextMode = (modes >> 2) & 3;
    AssignBit(m_contextFlag, 0x1, (modes >> 4) & 1);
}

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
        // Twice the push comes off, since the base call has just added it once. With a maximum of
        // 0.3, a speed of 0.35 and an amount of 0.01 the result is 0.33. m_speed changes last
        // because both scalings divide by its old value.
        const double speed = std::max(m_speed - 2 * amount, m_maxSpeed);
        m_vx *= speed / m_speed;
        m_vy *= speed / m_speed;
        m_speed = speed;
    }
}

bool Spaceship::ApplyServerMotion(double x, double y, double vx, double vy, double heading)
{
    // The comparison has to come first: once the new velocity is stored, no change would be seen.
    if (vx != m_vx || vy != m_vy)
        m_lastMotionChange = TimeBase();
    return Husk::ApplyServerMotion(x, y, vx, vy, heading);
}

double Spaceship::DetectionRange()
{
    double range = Husk::DetectionRange() + m_thrustSignature * 100;
    // A ship that tows something is easier to see.
    for (const TractorPull* beam : TractorBeams())
    {
        if (beam->PullSource() != this)
            continue;
        if (beam->PullTarget() != nullptr)
            range += 100 * beam->BeamValue();
        break;
    }
    return range;
}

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

// ReadDetail takes the fields in this same order, so a change here needs its twin there.
void Spaceship::WriteDetail(BufOut& out)
{
    Husk::WriteDetail(out);
    out.WriteInt16(static_cast<int16_t>(BaseValue()));
    out.WriteInt32(static_cast<int32_t>(m_detailValue));
    out.WriteDouble(m_maxSpeed);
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

double CollisionRadius(const SpaceObject& a, const SpaceObject& b, bool plus)
{
    return std::max(MeanSize(a, b), 100.0) + (plus ? 100.0 : 0.0);
}

double JumpRadius(const SpaceObject& a, const SpaceObject& b)
{
    return std::max(MeanSize(a, b) * 0.9, 100.0);
}

namespace
{
// Bits of the first buff mask that steer the player's own ship.
constexpr int kBuffForcedThrust = 27;
constexpr int kBuffThrustOverride = 40;
constexpr int kBuffTurningStopped = 44;
constexpr int kBuffForcedTurnBack = 60;
constexpr int kBuffForcedTurn = 61;
// The directional mission indicator helps new players only.
constexpr double kIndicatorMaxLevel = 20.0;
// Squared like the distances they are compared with: 200 and 500 units.
constexpr double kIndicatorShownDistanceSq = 40000.0;
constexpr double kIndicatorBehindDistanceSq = 250000.0;
constexpr int32_t kIndicatorBehind = 4;
// Bank angle in quarter turns: one barrel roll is four.
constexpr double kBarrelRoll = 4.0;
constexpr int64_t kRollPauseMs = 1000;
constexpr int64_t kSmallTargetDelayMs = 1000;

bool Buff(const SpaceObject& ship, int bit)
{
    return (ship.m_buffMasks[0] >> bit) & 1;
}

void AddSmallTarget(SpaceObject* object)
{
    if (GetSobServices().addSmallTarget != nullptr)
        GetSobServices().addSmallTarget(object);
}

void RetryAutopilot()
{
    if (GetSobServices().autopilotRetry != nullptr)
        GetSobServices().autopilotRetry();
}

std::string DockTooltip(bool docked, double dockingSpeedLimit)
{
    if (docked)
        return "Undock (R)";
    return "Request docking. Maximum docking speed: " +
           std::to_string(SaturatingCast<int64_t>(dockingSpeedLimit * 1000)) + " (R)";
}
} // namespace

bool Spaceship::IsPlayerShip() const
{
    const SpaceObject* ship = LookUpPlayerShip();
    return ship != nullptr && ship->m_id == m_id;
}

bool Spaceship::IsClipped(bool forTarget)
{
    if (IsPlayerShip() && LookUpDockedBase() != nullptr)
        return true;
    return Husk::IsClipped(forTarget);
}

void Spaceship::SobOnAdd()
{
    Husk::SobOnAdd();
    if ((IsAlwaysVisible() && m_smallTargetMode == 0) || m_smallTargetMode == 1)
        AddSmallTargetLater(m_id, GameClock);
}

void AddSmallTargetLater(int32_t id, int64_t time)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    // Queues itself again until the second is over, with the original time so the wait does not
    // start anew. The task holds the id instead of a pointer because the ship may be gone by then.
    // Without a task pool the frame is added at once.
    if (GameClock < time + kSmallTargetDelayMs && pool != nullptr)
    {
        pool->AddMainThreadTask([id, time] { AddSmallTargetLater(id, time); });
        return;
    }
    const SobServices& services = GetSobServices();
    AddSmallTarget(services.findSob != nullptr ? services.findSob(id) : nullptr);
}

// The order matters: ClampSpeed needs the new m_speed, the report should carry the clamped
// velocity, and the fresh motion base makes it count from now. With a cap of 0.6, a velocity of
// (0.6, 0.8) becomes (0.36, 0.48).
void Spaceship::AddVelocity(double dvx, double dvy)
{
    m_vx += dvx;
    m_vy += dvy;
    m_speed = std::hypot(m_vx, m_vy);
    ClampSpeed();
    SendPositionReport();
    MarkMotionBase();
}

void Spaceship::SetEngineState(uint8_t thrust, int8_t turn, bool headingGoal, double goalHeading)
{
    m_thrustState = thrust;
    // A turn of -1 is stored as 255, which TurnDirection casts back and UpdateBankAngle tests for.
    m_turnState = static_cast<uint8_t>(turn);
    if (headingGoal)
        m_markerFlags |= kHeadingGoal;
    else
        m_markerFlags &= static_cast<uint8_t>(~kHeadingGoal);
    m_goalHeading = goalHeading;
}

void Spaceship::UpdateRelation(BufIn& in)
{
    const int32_t value = in.ReadInt32();
    const int16_t shortValue = in.ReadInt16();
    const int16_t relation = in.ReadInt16();
    if (GetSobServices().setTargetData != nullptr)
        GetSobServices().setTargetData(value >= 0 ? std::optional(value) : std::nullopt,
                                       shortValue >= 0 ? std::optional(shortValue) : std::nullopt);
    m_relation = static_cast<uint8_t>(relation & 0xFF);
    SpaceObject::UpdateRelation();
}

// The override answers yes for both directions; Update asks for forward first and so thrusts. The
// forced thrust also denies braking. In a drift mode other than 0 the buffs are ignored.
bool Spaceship::ThrustActive(bool backward) const
{
    if (IsPlayerShip() && m_driftMode == 0)
    {
        if (Buff(*this, kBuffThrustOverride))
            return true;
        if (Buff(*this, kBuffForcedThrust))
            return !backward;
    }
    return m_thrustState == (backward ? 2 : 1);
}

int8_t Spaceship::TurnDirection() const
{
    if (IsPlayerShip() && m_driftMode == 0)
    {
        // The list order is the priority: a forced turn beats a forced turn back, and both beat
        // the stop. The first hit also asks the autopilot to retry, so this query has a side
        // effect.
        for (auto [bit, direction] :
             {std::pair{kBuffForcedTurn, 1}, {kBuffForcedTurnBack, -1}, {kBuffTurningStopped, 0}})
        {
            if (Buff(*this, bit))
            {
                RetryAutopilot();
                return static_cast<int8_t>(direction);
            }
        }
    }
    return static_cast<int8_t>(m_turnState);
}

void Spaceship::Update()
{
    const bool playerShip = IsPlayerShip();
    SpaceObject* base = LookUpDockedBase();
    if (playerShip && base != nullptr)
        CopyPosition(*base, true);

    SpaceObject* player = LookUpPlayerShip();
    if ((IsAlwaysVisible() && m_smallTargetMode == 0 && player != nullptr &&
         player->m_ownerId != m_ownerId) ||
        m_smallTargetMode == 1)
        AddSmallTarget(this);

    if (playerShip)
        UpdatePlayerShipSurroundings(base);
    else if (GameClock - m_creationTime > kSmallTargetDelayMs)
        UpdateSquadFrame(base);

    if (const int8_t direction = TurnDirection(); direction != 0)
    {
        const double step = m_frameDelta * m_turnSpeed * direction;
        // A goal no further than one step away is taken exactly and the turn ends; otherwise the
        // ship could step past it and keep turning. With a frame delta of 20 and a turn speed of
        // 0.002 the step is 0.04, so a goal 0.03 away is reached now.
        if ((m_markerFlags & kHeadingGoal) != 0 &&
            std::fabs(AngleDifference(m_heading, m_goalHeading)) <= std::fabs(step))
        {
            m_heading = m_goalHeading;
            m_targetHeading = m_goalHeading;
            m_markerFlags &= ~kHeadingGoal;
            m_turnState = 0;
        }
        else
        {
            TurnBy(step);
        }
    }

    Husk::Update();

    const bool forward = ThrustActive(false);
    const bool backward = !forward && ThrustActive(true);
    if (forward)
        Thrust(m_frameDelta * m_acceleration);
    else if (backward)
        Brake(m_acceleration * 0.4 * m_frameDelta);
    // Braking shows half as much as thrusting.
    if (forward || backward)
    {
        // From 0 the signature needs a summed frame delta of 1000 to reach its maximum under
        // thrust and 2000 under braking. The test leaves a signature above a newly lowered maximum
        // alone while the engine runs, where std::min alone would cut it at once.
        if (m_thrustSignatureMax > m_thrustSignature)
            m_thrustSignature =
                std::min(m_thrustSignature + m_frameDelta * m_thrustSignatureMax * (forward ? 0.001 : 0.0005),
                         m_thrustSignatureMax);
    }
    else
    {
        m_thrustSignature = std::max(m_thrustSignature - m_frameDelta * m_thrustSignatureMax * 0.001, 0.0);
    }
    // Set last, so a bank angle computed during this update still measures from the previous one.
    m_lastPresentationTime = TimeBase();
}

void Spaceship::UpdatePlayerShipSurroundings(SpaceObject* base)
{
    const SobServices& services = GetSobServices();
    const bool docked = base != nullptr;
    if (docked)
    {
        // CopyPosition has set whole coordinates; this restores the base's fractions and its
        // pending corrections, which keeps the ship exactly on the base.
        m_x = base->m_x;
        m_y = base->m_y;
        m_corrX = base->m_corrX;
        m_corrY = base->m_corrY;
        m_ix = base->m_ix;
        m_iy = base->m_iy;
    }
    bool wormholeNear = false;
    bool dockNear = false;
    const SpaceObject* nearestMission = nullptr;
    double nearestMissionSq = 0.0;
    if (services.targetableIndex != nullptr)
    {
        for (const auto& [id, object] : *services.targetableIndex())
        {
            const double distanceSq = SobDistanceSq(*this, object);
            const int32_t type = object->SobType();
            if (type == SOB_WORMHOLE)
            {
                const double reach = JumpRadius(*this, *object);
                wormholeNear = wormholeNear || distanceSq < reach * reach;
            }
            else if (type == SOB_SPACEBASE || type == SOB_USERBASE)
            {
                const double reach = CollisionRadius(*this, *object, false);
                dockNear = dockNear || distanceSq < reach * reach;
            }
            if (!docked && object->m_missionIndicatorShown &&
                (nearestMission == nullptr || distanceSq < nearestMissionSq))
            {
                nearestMission = object;
                nearestMissionSq = distanceSq;
            }
        }
    }
    if (services.playerDockState != nullptr)
        services.playerDockState(wormholeNear, dockNear, DockTooltip(docked, m_dockingSpeedLimit));

    if (services.directionalIndicator == nullptr)
        return;
    const double level = services.characterLevel != nullptr ? services.characterLevel() : 0.0;
    if (level > kIndicatorMaxLevel)
    {
        services.directionalIndicator(*this, nullptr, 0, false, false);
        return;
    }
    int32_t mode = 0;
    if (nearestMission != nullptr && nearestMissionSq > kIndicatorBehindDistanceSq)
    {
        const Vec2d velocity = SobVelocity(*this);
        const double towardX = nearestMission->m_x - m_x;
        const double towardY = nearestMission->m_y - m_y;
        // A negative dot product means the course leads away from the mission: flying (1, 0) with
        // the mission at 600 in the -x direction gives -600. A ship at rest gives 0 and keeps mode
        // 0. The mode is looked at beyond 500 units, while the indicator is shown from beyond 200.
        if (velocity.x * towardX + velocity.y * towardY < 0.0)
            mode = kIndicatorBehind;
    }
    services.directionalIndicator(*this, nearestMission, mode,
                                  nearestMission != nullptr && nearestMissionSq > kIndicatorShownDistanceSq,
                                  true);
}

void Spaceship::UpdateSquadFrame(SpaceObject* base)
{
    const SobServices& services = GetSobServices();
    if (!InPlayerSquad())
    {
        if (services.removeSmallTarget != nullptr)
            services.removeSmallTarget(*this);
        return;
    }
    const bool inDockedBase =
        base != nullptr && base->IsSpaceBase() && static_cast<SpaceBase*>(base)->HasDockedShip(m_id);
    if (!inDockedBase && services.addSquadSmallTarget != nullptr)
        services.addSquadSmallTarget(*this);
}

bool Spaceship::UpdatePresentation()
{
    const Config* config = GetConfig();
    const bool orthographic = config != nullptr && config->Settings().orthographicCamera;
    if (orthographic || (m_turnState == 0 && m_bankAngle == 0 && !m_rollPending))
        m_bankAngle = 0;
    else
        UpdateBankAngle();
    return Husk::UpdatePresentation();
}

void Spaceship::UpdateBankAngle()
{
    const int64_t now = TimeBase();
    const double elapsed = static_cast<double>(now - m_lastPresentationTime);
    // A roll adds a full turn of 4 in the direction of the present lean, so the picture is
    // unchanged at first and the easing back to level plays the roll by unwinding it. A request
    // within the pause stays pending.
    if (m_rollPending && now - m_lastRollTime > kRollPauseMs)
    {
        if (m_bankAngle > 0)
            m_bankAngle += kBarrelRoll;
        else if (m_bankAngle < 0)
            m_bankAngle -= kBarrelRoll;
        else
            m_bankAngle = FastRandomNext() * (1.0 / kFastRandomMax) > 0.5 ? kBarrelRoll : -kBarrelRoll;
        m_lastRollTime = now;
        m_rollPending = false;
        return;
    }
    const double steepness = std::sqrt(std::max(m_turnSpeed, 0.0) * 111.11111111111111);
    // A fast ship leans further into its turns; the maximum speed comes from the wire and may be 0.
    const double speedShare =
        m_maxSpeed > 0 ? std::min(m_speed * 0.5 / m_maxSpeed, 0.5) : (m_speed > 0 ? 0.5 : 0.0);
    if (m_turnState == 1)
    {
        // With a steepness of 1 the lean goes from 0.2 at rest to 0.6 at maximum speed. Over 25 ms
        // a tenth of the gap is closed, so a level ship at that speed gets to 0.06.
        const double low = 0.2 * steepness;
        const double lean = speedShare * (steepness - low) + low;
        if (m_bankAngle < lean)
            m_bankAngle += (lean - m_bankAngle) * elapsed * 0.004;
    }
    else if (m_turnState == 255)
    {
        double lean = -0.2 * steepness;
        lean -= speedShare * (lean + steepness);
        if (m_bankAngle > lean)
            m_bankAngle -= (m_bankAngle - lean) * elapsed * 0.004;
    }
    else
    {
        // The floor of 0 keeps a gap over 500 ms from flipping the lean to the other side. Below
        // 0.01 it becomes exactly 0, which lets UpdatePresentation skip this method.
        m_bankAngle *= std::max(1 - elapsed * 0.002, 0.0);
        if (std::fabs(m_bankAngle) < 0.01)
            m_bankAngle = 0;
    }
}
