// How a space object moves between server messages: dead reckoning from its motion base, eased server
// corrections, heading toward the server's heading, attachments, drag and the player's position reports.
#include "model/space_object.h"

#include "app/services/game_values.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "net/bufio.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPiF = 6.2831854820251465;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kPiF = 3.1415927410125732;
// Below this many ms since entering a galaxy, a husk jumps to the server's position instead of easing.
constexpr int64_t kGalaxyEntrySettleMs = 1000;
// Server corrections larger than this (world units) are jumped, not eased.
constexpr double kJumpCorrection = 100.0;

// Keeps a heading off the narrow band around pi (the turning code misjudges headings right at pi).
void AvoidPiBand(double& heading, double low, double high, double replacement)
{
    if (heading > low && heading < high)
        heading = replacement;
}
} // namespace

// Brings an angle into the range 0 to kTwoPiF: 7 becomes about 0.717 and -1 about 5.283. NaN goes
// first because it fails the comparisons below and would pass through unchanged.
void SpaceObject::NormalizeAngle(double& angle)
{
    if (std::isnan(angle))
        angle = kPiF;
    if (angle > -0.00001 && angle < 0.00001)
        angle = 0.00001;
    // Angles beyond 10000 turns, infinity included, become pi; that bounds the loops. The next two
    // loops then take 100 turns at a time, so neither the coarse nor the fine pass runs more than
    // about 100 rounds.
    if (angle > 62831.854820251465 || angle < -62831.854820251465)
        angle = kPiF;
    while (angle > 628.3185482025146)
        angle -= 628.3185482025146;
    while (angle < -628.3185482025146)
        angle += 628.3185482025146;
    while (angle > kTwoPiF)
        angle -= kTwoPiF;
    while (angle < 0.0)
        angle += kTwoPiF;
}

double SpaceObject::GetMass() const
{
    if (m_mass == 0)
        return 1.0;
    if (m_mass < 0)
        return 2000000000.0;
    return m_mass;
}

double SpaceObject::DistanceTo(const SpaceObject* other) const
{
    return other == nullptr ? 0.0 : std::hypot(m_x - other->m_x, m_y - other->m_y);
}

// Update places the object at base + velocity * time since the base: from 100 at a speed of 0.2,
// 50 ms lead to 110. Code that changes position or velocity has to move the base too, or the new
// velocity would count for the time before the change.
void SpaceObject::MarkMotionBase()
{
    m_baseX = m_x;
    m_baseY = m_y;
    m_baseZ = m_z;
    m_baseTime = TimeBase();
}

void SpaceObject::SetPosition(int32_t ix, int32_t iy, double /*z*/)
{
    m_ix = ix;
    m_iy = iy;
    m_x = ix;
    m_y = iy;
    MarkMotionBase();
}

void SpaceObject::CopyPosition(const SpaceObject& other, bool withHeading)
{
    SetPosition(other.m_ix, other.m_iy, other.m_z);
    if (withHeading)
    {
        m_heading = other.m_heading;
        m_targetHeading = other.m_heading;
    }
}

void SpaceObject::AddVelocity(double dvx, double dvy)
{
    if (!IsHusk())
        return;
    m_vx += dvx;
    m_vy += dvy;
    m_speed = std::hypot(m_vx, m_vy);
    MarkMotionBase();
}

// Pushes along the target heading, not the one shown. y is subtracted because it runs against the
// angle: heading 0 pushes toward +x, a quarter turn toward -y.
void SpaceObject::Thrust(double amount)
{
    MarkMotionBase();
    m_vx += amount * FastCos(m_targetHeading);
    m_vy -= amount * FastSin(m_targetHeading);
    m_speed = std::hypot(m_vx, m_vy);
    MarkMotionBase();
}

void SpaceObject::Brake(double amount)
{
    if (std::fabs(m_vx) < 0.0001 && std::fabs(m_vy) < 0.0001)
    {
        m_vx = 0.0;
        m_vy = 0.0;
        return;
    }
    MarkMotionBase();
    // The negated y matches the heading convention of Thrust. Braking (0.3, 0.4) by 0.1 takes 0.06
    // and 0.08 off and leaves (0.24, 0.32), the same direction at speed 0.4.
    const double direction = std::atan2(-m_vy, m_vx);
    const double vx = m_vx - amount * std::cos(direction);
    const double vy = m_vy + amount * std::sin(direction);
    // Braking stops the object; it never pushes it backwards.
    m_vx = vx * m_vx < 0.0 ? 0.0 : vx;
    m_vy = vy * m_vy < 0.0 ? 0.0 : vy;
    m_speed = std::hypot(m_vx, m_vy);
}

void SpaceObject::Rotate(double delta)
{
    // Both headings turn together; otherwise Update would ease a husk's turn away again.
    m_heading += delta;
    m_targetHeading += delta;
}

// A husk normally keeps its place and stores the distance to the server's position as a
// correction, which Update works off. Other objects are placed directly, and take the heading only
// when a whole coordinate changed. The velocity is stored in both cases, after the position, and
// the base is marked so that it counts from now.
bool SpaceObject::ApplyServerMotion(double x, double y, double vx, double vy, double heading)
{
    const int32_t ix = SaturatingCast<int32_t>(x);
    const int32_t iy = SaturatingCast<int32_t>(y);
    if (IsHusk())
    {
        m_corrX = (x - m_x) - m_corrX;
        m_corrY = (y - m_y) - m_corrY;
        if (GameClock - GalaxyEnteredTime < kGalaxyEntrySettleMs || std::fabs(m_corrX) > kJumpCorrection ||
            std::fabs(m_corrY) > kJumpCorrection)
        {
            m_heading = heading;
            SetPosition(ix, iy, m_z);
            // The corrections are cleared after the jump, or Update would add the same distance
            // again.
            m_corrX = 0.0;
            m_corrY = 0.0;
            MarkMotionBase();
        }
        m_targetHeading = heading;
    }
    else if (ix != m_ix || iy != m_iy)
    {
        SetPosition(ix, iy, m_z);
        MarkMotionBase();
        m_heading = heading;
        m_targetHeading = heading;
        m_corrX = 0.0;
        m_corrY = 0.0;
    }
    m_vx = vx;
    m_vy = vy;
    m_speed = std::hypot(vx, vy);
    MarkMotionBase();
    return UpdatePresentation();
}

// Small differences are ignored: 0.1 in position, 0.01 in heading. The heading is set at once,
// while a position difference waits as a correction for Update.
void SpaceObject::ApplyPositionCorrection(const double& x, const double& y, const double& heading)
{
    if (std::fabs(x - m_x) > 0.1)
        m_corrX = x - m_x;
    if (std::fabs(y - m_y) > 0.1)
        m_corrY = y - m_y;
    if (std::fabs(heading - m_heading) > 0.01)
        m_heading = heading;
}

void SpaceObject::SerializePosition(BufOut& out)
{
    // Needed for the 16 bits below: a normalized heading times 10000 is at most 62831. 3.14
    // travels as 31400, and UnserializePosition multiplies by 0.0001.
    NormalizeAngle(m_heading);
    out.WriteInt32(m_ix);
    out.WriteInt32(m_iy);
    out.WriteUInt16(static_cast<uint16_t>(SaturatingCast<int32_t>(m_heading * 10000.0) & 0xFFFF));
}

void SpaceObject::UnserializePosition(BufIn& in)
{
    const double x = in.ReadInt32();
    const double y = in.ReadInt32();
    const double heading = in.ReadUInt16() * 0.0001;
    ApplyPositionCorrection(x, y, heading);
}

void SpaceObject::ClampSpeed()
{
    const double maxSpeed = MaxSpeed();
    if (m_speed > maxSpeed)
    {
        const double factor = maxSpeed / m_speed;
        m_vx *= factor;
        m_vy *= factor;
        m_speed = maxSpeed;
    }
}

void SpaceObject::ApplyDrag()
{
    const double drag = Drag();
    if (drag == 0.0)
        return;
    ClampSpeed();
    const double minSpeed = MinSpeed();
    if (m_speed <= minSpeed)
        return;
    // The loss covers the time since the motion base, and marking the base at the end keeps the
    // same time from being charged twice. A drag of 0.0001 over 20 ms takes 0.002.
    const double decrease = drag * static_cast<double>(TimeBase() - m_baseTime);
    if (minSpeed == 0.0 && decrease > m_speed)
    {
        ApplyServerMotion(m_x, m_y, 0.0, 0.0, m_heading);
        m_vx = 0.0;
        m_vy = 0.0;
        m_speed = 0.0;
        return;
    }
    const double speed = std::max(m_speed - decrease, minSpeed);
    const double factor = speed / m_speed;
    m_vx *= factor;
    m_vy *= factor;
    m_speed = speed;
    MarkMotionBase();
}

bool SpaceObject::IsWithin(int32_t x, int32_t y, int32_t radius) const
{
    const double dx = static_cast<double>(x) - m_x;
    const double dy = static_cast<double>(y) - m_y;
    // Squared as doubles: a radius of 50000 squared would not fit in 32 bits.
    return dx * dx + dy * dy <= static_cast<double>(radius) * radius;
}

bool SpaceObject::IsNear(const SpaceObject& other, double distance) const
{
    return DistanceTo(&other) <= distance;
}

bool SpaceObject::ContainsPoint(double x, double y) const
{
    return std::hypot(x - m_x, y - m_y) <= m_size;
}

bool SpaceObject::ContainsPoint3D(double x, double y, double z) const
{
    const double dx = x - m_x, dy = y - m_y, dz = z - m_z;
    return dx * dx + dy * dy + dz * dz <= static_cast<double>(m_size) * m_size;
}

bool SpaceObject::IntersectSegment(double x0, double y0, double x1, double y1) const
{
    return IntersectSegment3D(x0, y0, m_z, x1, y1, m_z);
}

bool SpaceObject::IntersectSegment3D(double x0, double y0, double z0, double x1, double y1, double z1) const
{
    // The closest point of the segment to the centre, against the size as a radius.
    const double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    const double lengthSq = dx * dx + dy * dy + dz * dz;
    // t stays 0 for a segment without length, which is then tested as a point. From (0, 0) to (10,
    // 0) with the centre at (4, 3) and one height, t is 0.4 and the distance 3, a hit from size 3
    // up.
    double t = 0.0;
    if (lengthSq > 0.0)
        t = std::clamp(((m_x - x0) * dx + (m_y - y0) * dy + (m_z - z0) * dz) / lengthSq, 0.0, 1.0);
    return ContainsPoint3D(x0 + t * dx, y0 + t * dy, z0 + t * dz);
}

double SpaceObject::DetectionRange()
{
    if (m_detectionFrame == RenderFrameCounter)
        return m_detectionCache;
    if (m_removed || m_signature == 0.0)
        return 0.0;
    const int64_t now = TimeBase();
    if (now - m_detectionLastTime < 50)
        return m_detectionLast;
    const double range = m_signature * 100.0;
    if (m_scale == 0.0 || range <= 0.0)
        return range;
    // Signature fields of other objects bend the range; they come with the registry's index (game status).
    m_detectionCache = range;
    m_detectionFrame = RenderFrameCounter;
    m_detectionLast = range;
    m_detectionLastTime = now;
    return range;
}

bool SpaceObject::ApplyTractorPull(double /*dt*/)
{
    if ((m_link != nullptr && m_link->faucet.IsLinked()) || !CanReportPosition() || !CanBePulled())
        return false;
    if (m_tractorSink.Faucets().empty())
    {
        if (m_wasPulled)
        {
            m_wasPulled = false;
            ApplyServerMotion(m_x, m_y, m_vx, m_vy, m_heading);
            SobServices& services = GetSobServices();
            if (services.playerShip != nullptr && services.playerShip() == this)
            {
                SendPositionReport();
                SetLastPositionSendTime(TimeBase());
            }
        }
        return false;
    }
    // Beams pull with the beam kinds (tractor beams); until they exist a listed beam pulls nothing.
    return false;
}

// Takes 4 % of the correction per call but at least 1 unit: 50 gives 2, 10 gives 1, and a rest
// below 1 goes whole, so it ends without overshoot. Above 100 it is taken whole and jump is set; a
// jump in x thereby makes y jump too, as Update handles x first.
double SpaceObject::EaseCorrection(double& correction, bool& jump)
{
    double step = correction * 0.04;
    if (step > 0.0 && step < 1.0)
        step = 1.0;
    else if (step < 0.0 && step > -1.0)
        step = -1.0;
    if (std::fabs(correction) > kJumpCorrection)
        jump = true;
    const double amount = std::fabs(correction) < 1.0 || jump ? correction : step;
    correction -= amount;
    return amount;
}

void SpaceObject::Update()
{
    NormalizeAngle(m_heading);
    NormalizeAngle(m_targetHeading);
    AvoidPiBand(m_heading, 3.134592741012573, 3.1485927410125734, 3.1344927410125734);
    AvoidPiBand(m_targetHeading, 3.134592741012573, 3.1485927410125734, 3.1344927410125734);
    const double dt = static_cast<double>(TimeBase() - m_baseTime);
    SobServices& services = GetSobServices();

    // The link's target is known by id until it can be looked up. The id is cleared even when no
    // object is found, so there is one attempt.
    if (m_link != nullptr && m_link->targetId != 0)
    {
        SpaceObject* target = services.findSob != nullptr ? services.findSob(m_link->targetId) : nullptr;
        if (target != nullptr)
            m_link->faucet.Attach(target, this, target->m_attachmentSink);
        m_link->targetId = 0;
    }
    bool jump = false;
    if (m_link != nullptr && m_link->faucet.IsLinked())
    {
        auto* target = static_cast<SpaceObject*>(m_link->faucet.m_target);
        const double angle = target->m_heading + m_link->angleOffset;
        m_x = target->m_x + FastCos(angle) * m_link->distance;
        m_y = target->m_y - FastSin(angle) * m_link->distance;
        m_ix = SaturatingCast<int32_t>(m_x);
        m_iy = SaturatingCast<int32_t>(m_y);
        if (!IsClipped(true))
            target->m_wantedOnScreen = true;
        if (IsSpaceship())
            m_heading = m_targetHeading;
        NormalizeAngle(m_heading);
    }
    else
    {
        // Both coordinates are computed before either is eased, because MarkMotionBase stores
        // both: a y computed after it would count this stretch of travel twice.
        m_x = m_vx * dt + m_baseX;
        m_y = m_vy * dt + m_baseY;
        if (std::fabs(m_corrX) > 0.01)
        {
            m_x += EaseCorrection(m_corrX, jump);
            MarkMotionBase();
        }
        if (std::fabs(m_corrY) > 0.01)
        {
            m_y += EaseCorrection(m_corrY, jump);
            MarkMotionBase();
        }
        if (IsHusk() && m_heading != m_targetHeading)
        {
            // Picks the shorter way round: from 6.0 to 0.5 the raw difference is -5.5, which
            // becomes about 0.783.
            double difference = std::fmod(m_targetHeading, kTwoPi) - std::fmod(m_heading, kTwoPi);
            if (difference > kPi)
                difference -= kTwoPi;
            else if (difference < -kPi)
                difference += kTwoPi;
            // A frame delta of 20 turns 4 % of the difference. Once that difference is below the
            // minimum, 0.0052 here, the target is taken exactly, so the easing comes to an end;
            // the second test does the same for a delta above 500.
            const double minimum = m_frameDelta * 0.0002617993950843811;
            const double step = m_frameDelta * difference * 0.002;
            if (minimum > std::fabs(difference) || std::fabs(step) > std::fabs(difference) || jump)
                m_heading = m_targetHeading;
            else
                m_heading += step;
            NormalizeAngle(m_heading);
        }
    }

    const bool pulled = ApplyTractorPull(dt);
    if (m_vx != 0.0 || m_vy != 0.0 || m_vz != 0.0)
    {
        if (!IgnoresHeight())
            m_z = m_vz * dt + m_baseZ;
        m_ix = SaturatingCast<int32_t>(m_x);
        m_iy = SaturatingCast<int32_t>(m_y);
        // The speed is derived again when the velocity changed; a speed altered without its
        // velocity is put back to the cached value.
        if (m_vx != m_cachedVx || m_vy != m_cachedVy)
        {
            m_speed = std::hypot(m_vx, m_vy);
            m_cachedSpeed = m_speed;
            m_cachedVx = m_vx;
            m_cachedVy = m_vy;
        }
        else if (m_speed != m_cachedSpeed)
        {
            m_speed = m_cachedSpeed;
        }
        if (pulled)
            MarkMotionBase();
    }
    if (m_turnRate != 0.0)
    {
        const double turn = m_frameDelta * m_turnRate;
        // The replacement lies beyond the band in the direction of turning. A fixed one would
        // throw a slow turn back to the same edge frame after frame.
        const double replacement = m_turnRate > 0.0 ? 3.1496927410125735 : 3.133492741012573;
        m_targetHeading += turn;
        m_heading += turn;
        AvoidPiBand(m_targetHeading, 3.1335927410125732, 3.1495927410125732, replacement);
        AvoidPiBand(m_heading, 3.1335927410125732, 3.1495927410125732, replacement);
    }
    if (CanReportPosition() && services.playerShip != nullptr && services.playerShip() == this)
    {
        const int64_t now = TimeBase();
        // Needs a control input in the last 5 seconds that came more than 500 ms after the last
        // report; without new input the reports stop.
        if (now - LastControlTime() < 5000 && LastControlTime() - LastPositionSendTime() > 500)
        {
            SendPositionReport();
            SetLastPositionSendTime(now & 0xFFFFFFFF);
        }
    }
    ApplyDrag();
    m_stateFlags &= static_cast<uint8_t>(~kLaunchSoundPending);
    if (m_missionIndicator && services.updateFloaty != nullptr)
        services.updateFloaty(*this, false);
    UpdatePresentation();
    if (m_sound != nullptr && m_sound->emitter != nullptr)
        m_sound->emitter->SetPosition(static_cast<float>(m_x), static_cast<float>(m_y),
                                      static_cast<float>(m_z));
    if (m_missionIndicator)
    {
        // Without the service the answer is no. The player ship's search for the nearest mission
        // reads the flag set here.
        const bool friendly = services.isFriendlyToPlayer != nullptr && services.isFriendlyToPlayer(*this);
        m_missionIndicatorShown = friendly;
    }
}
