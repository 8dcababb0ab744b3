// How a space object moves between server messages: dead reckoning from its motion base, eased server
// corrections, heading toward the server's heading, attachments, drag and the player's position reports.
#include "model/math/angles.h"
#include "model/objects/space_object.h"

#include "services/game_values.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "net/bufio.h"
#include "net/server_globals.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this many ms since entering a galaxy, a husk jumps to the server's position instead of easing.
constexpr int64_t kGalaxyEntrySettleMs = 1000;
// Server corrections larger than this (world units) are jumped, not eased.
constexpr double kJumpCorrection = 100.0;
// Feature word 2: beams pull by their own mode (else all pull as mode 1).
constexpr uint32_t kBeamModes = 0x40000;

// Keeps a heading off the narrow band around pi (the turning code misjudges headings right at pi).
void AvoidPiBand(double& heading, double low, double high, double replacement)
{
    // Both bounds are exclusive, and the callers pass a replacement just outside the band, so
    // running a corrected heading through the same check again leaves it alone.
    if (heading > low && heading < high)
        heading = replacement;
}
} // namespace

// Brings an angle, in place, into the range from 0 to kTwoPiF. An input within 0.00001 of zero
// becomes 0.00001, and values that cannot be reduced sensibly become pi.
void SpaceObject::NormalizeAngle(double& angle)
{
    // This has to come first: comparisons with NaN are false, so a NaN would pass through the
    // tests and loops below unchanged.
    if (std::isnan(angle))
        angle = kPiF;
    if (angle > -0.00001 && angle < 0.00001)
        angle = 0.00001;
    // The limit is 10000 turns. It also catches both infinities, for which the subtracting and
    // adding loops below would never end.
    if (angle > 62831.854820251465 || angle < -62831.854820251465)
        angle = kPiF;
    // Blocks of 100 turns go first, so the single-turn loops stay short. An angle of 700.0 becomes
    // 71.68 here, and eleven more turns off leave about 2.57.
    while (angle > 628.3185482025146)
        angle -= 628.3185482025146;
    while (angle < -628.3185482025146)
        angle += 628.3185482025146;
    while (angle > kTwoPiF)
        angle -= kTwoPiF;
    while (angle < 0.0)
        angle += kTwoPiF;
}

// The result is above zero in each case, so ApplyTractorPull can divide by it. A mass of 0 counts
// as 1, and a negative mass as two billion, which makes the object practically immovable.
double SpaceObject::GetMass() const
{
    if (m_mass == 0)
        return 1.0;
    if (m_mass < 0)
        return 2000000000.0;
    return m_mass;
}

// A null object gives 0, the same answer as two objects at one spot, so a caller that must tell
// these apart has to test the pointer itself.
double SobDistanceSq(const SpaceObject& a, const SpaceObject* b)
{
    if (b == nullptr || (a.m_x == b->m_x && a.m_y == b->m_y))
        return 0.0;
    const double dx = b->m_x - a.m_x;
    const double dy = b->m_y - a.m_y;
    return dx * dx + dy * dy;
}

Vec2d SobVelocity(const SpaceObject& object)
{
    return {object.m_vx, object.m_vy};
}

double SpaceObject::DistanceTo(const SpaceObject* other) const
{
    return other == nullptr ? 0.0 : std::hypot(m_x - other->m_x, m_y - other->m_y);
}

void SpaceObject::MarkMotionBase()
{
    m_baseX = m_x;
    m_baseY = m_y;
    m_baseZ = m_z;
    m_baseTime = TimeBase();
}

// Sets the exact and the whole-number position together, so any fraction is lost. The z argument
// is ignored: m_z keeps its value and goes into the new base.
void SpaceObject::SetPosition(int32_t ix, int32_t iy, double /*z*/)
{
    m_ix = ix;
    m_iy = iy;
    m_x = ix;
    m_y = iy;
    MarkMotionBase();
}

// Takes over the other object's whole-number position, not its velocity. With the heading, the
// target heading is set as well, so Update has no turn left to ease.
void SpaceObject::CopyPosition(const SpaceObject& other, bool withHeading)
{
    SetPosition(other.m_ix, other.m_iy, other.m_z);
    if (withHeading)
    {
        m_heading = other.m_heading;
        m_targetHeading = other.m_heading;
    }
}

// Has an effect on husks only. The base is marked because Update would otherwise apply the added
// velocity to the time since the last base too.
void SpaceObject::AddVelocity(double dvx, double dvy)
{
    if (!IsHusk())
        return;
    m_vx += dvx;
    m_vy += dvy;
    m_speed = std::hypot(m_vx, m_vy);
    MarkMotionBase();
}

// Accelerates along the target heading, not the heading currently shown. World y runs opposite to
// the heading's sine, hence the subtraction: a heading of a quarter turn lowers m_vy.
void SpaceObject::Thrust(double amount)
{
    MarkMotionBase();
    m_vx += amount * FastCos(m_targetHeading);
    m_vy -= amount * FastSin(m_targetHeading);
    m_speed = std::hypot(m_vx, m_vy);
    MarkMotionBase();
}

// Takes amount off the speed along the direction of travel, each axis stopping at zero. With
// velocity (3, 4) and amount 1 the result is (2.4, 3.2), so the speed goes from 5 to 4; with
// amount 6 both axes would change sign and are set to 0.
void SpaceObject::Brake(double amount)
{
    if (std::fabs(m_vx) < 0.0001 && std::fabs(m_vy) < 0.0001)
    {
        m_vx = 0.0;
        m_vy = 0.0;
        return;
    }
    MarkMotionBase();
    const double direction = std::atan2(-m_vy, m_vx);
    const double vx = m_vx - amount * std::cos(direction);
    const double vy = m_vy + amount * std::sin(direction);
    // Braking stops the object; it never pushes it backwards.
    m_vx = vx * m_vx < 0.0 ? 0.0 : vx;
    m_vy = vy * m_vy < 0.0 ? 0.0 : vy;
    m_speed = std::hypot(m_vx, m_vy);
}

// Both headings move by the same amount, so the turn still to be eased stays as it was. Neither is
// normalized here; Update does that.
void SpaceObject::Rotate(double delta)
{
    m_heading += delta;
    m_targetHeading += delta;
}

bool SpaceObject::KeepsOwnMotionValues() const
{
    switch (SobType())
    {
    case SOB_WORMHOLE:
    case SOB_DEBRIS:
    case SOB_DEBRISCREDITS:
    case SOB_DEBRISBLACKBOX:
    case SOB_DEBRISAUGMENTER:
        return true;
    default:
        return IsHusk();
    }
}

// Takes a motion state from the server. A husk keeps small position differences as a correction
// that Update works off, and jumps when just after galaxy entry or when either axis is more than
// 100 units out. Other objects are placed directly. The result is that of UpdatePresentation:
// false while the graph is hidden.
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
            m_corrX = 0.0;
            m_corrY = 0.0;
            MarkMotionBase();
        }
        // Without a jump only the target changes, and Update turns the shown heading toward it
        // over the next frames.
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
    // The velocity is replaced on both paths, and the new base makes it count from now on.
    m_vx = vx;
    m_vy = vy;
    m_speed = std::hypot(vx, vy);
    MarkMotionBase();
    return UpdatePresentation();
}

// Records where the object should be without moving it: Update eases the position. The heading is
// set at once. Differences up to 0.1 units or 0.01 radians are ignored, and an earlier correction
// on that axis then stays in force.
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
    // Normalizing first makes the heading fit the 16 bits written below: a full turn times 10000
    // is about 62832, under 65535. A heading of 3.1416 travels as 31416.
    NormalizeAngle(m_heading);
    out.WriteInt32(m_ix);
    out.WriteInt32(m_iy);
    out.WriteUInt16(static_cast<uint16_t>(SaturatingCast<int32_t>(m_heading * 10000.0) & 0xFFFF));
}

// Reads the fields in the order and scale SerializePosition writes them, so the two have to change
// together.
void SpaceObject::UnserializePosition(BufIn& in)
{
    const double x = in.ReadInt32();
    const double y = in.ReadInt32();
    const double heading = in.ReadUInt16() * 0.0001;
    ApplyPositionCorrection(x, y, heading);
}

// Scales both components by one factor, which keeps the direction: (3, 4) with a maximum of 4
// becomes (2.4, 3.2). It relies on m_speed matching the velocity, so callers that change the
// velocity must update m_speed first.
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
    // The loss grows with the time since the motion base, which is why the base is marked again at
    // the end: the same stretch would otherwise be charged twice. A drag of 0.001 over 100 ms
    // takes 0.1, so a speed of 0.5 becomes 0.4 and both components shrink by 0.8.
    const double decrease = drag * static_cast<double>(TimeBase() - m_baseTime);
    // When drag would use up more than the remaining speed and no minimum speed applies, the
    // object is brought to a full stop through the same path as a server update, with zero
    // velocity.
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

// Works in doubles so that the differences and squares of large coordinates cannot overflow. The
// test is strict, so a radius of 0 never matches, not even at the centre.
bool SpaceObject::IsWithin(int32_t x, int32_t y, int32_t radius) const
{
    const double dx = static_cast<double>(m_ix) - x;
    const double dy = static_cast<double>(m_iy) - y;
    return static_cast<double>(radius) * radius > dy * dy + dx * dx;
}

bool SpaceObject::IsNear(double extra, double x, double y) const
{
    const double reach = extra + m_size / 2;
    const double dx = x - m_x;
    const double dy = y - m_y;
    return reach * reach >= dx * dx + dy * dy;
}

// The point must lie strictly inside both the size box and the circle on the larger side. For a
// 100 by 100 object at the origin, (45, 45) is in the box but about 63.6 away, beyond the radius
// of 50, and so fails.
bool SpaceObject::ContainsPoint(int32_t x, int32_t y) const
{
    const int64_t halfX = m_size / 2;
    const int64_t halfY = m_size2 / 2;
    return x > m_ix - halfX && x < m_ix + halfX && y > m_iy - halfY && y < m_iy + halfY &&
           IsWithin(x, y, std::max(m_size, m_size2) / 2);
}

// Finds where the segment from a to b meets the circle on the larger side; out is written only
// when the result is true. With a at 0, b at 100 on the x axis, an object at 50 and a radius of
// 10, t is 0.5, the nearest point is 50 and out becomes 40.
bool SpaceObject::IntersectSegment(const Vec2d& a, const Vec2d& b, Vec2d& out) const
{
    const double radius = std::max(m_size, m_size2) / 2;
    const Vec2d d{b.x - a.x, b.y - a.y};
    const double lengthSq = d.x * d.x + d.y * d.y;
    // t is the place of the nearest point along the line, 0 at a and 1 at b. The clamped copy
    // decides whether the segment hits; the unclamped t is needed later to step back along the
    // whole line.
    const double t = lengthSq > 0.0 ? ((m_x - a.x) * d.x + (m_y - a.y) * d.y) / lengthSq : 0.0;
    const double clamped = std::clamp(t, 0.0, 1.0);
    const double nx = a.x + d.x * clamped - m_x;
    const double ny = a.y + d.y * clamped - m_y;
    if (nx * nx + ny * ny > radius * radius)
        return false;
    const double length = std::sqrt(lengthSq);
    if (length == 0.0)
    {
        out = a;
        return true;
    }
    // A segment that starts inside has no entry point ahead of it, so the answer is a point 20
    // units from a toward b, even if the segment is shorter than that.
    if (ContainsPoint(SaturatingCast<int32_t>(a.x), SaturatingCast<int32_t>(a.y)))
    {
        out = {a.x + d.x * 20.0 / length, a.y + d.y * 20.0 / length};
        return true;
    }
    // Back from the nearest point of the whole line to where the line enters the circle.
    const Vec2d nearest{a.x + d.x * t, a.y + d.y * t};
    const double offX = nearest.x - m_x;
    const double offY = nearest.y - m_y;
    // The nearest point of the line is no farther away than that of the segment, which passed the
    // radius test, so only rounding can make this negative. The max keeps the square root valid.
    const double back = std::sqrt(std::max(0.0, radius * radius - offX * offX - offY * offY));
    out = {nearest.x - d.x / length * back, nearest.y - d.y / length * back};
    return true;
}

bool SpaceObject::ContainsPoint3D(const Point3d& p) const
{
    const double radius = std::max(m_size, m_size2) / 2;
    const double dx = p.x - m_x, dy = p.y - m_y, dz = p.z - m_z;
    return radius * radius >= dx * dx + dy * dy + dz * dz;
}

bool SpaceObject::IntersectSegment3D(const Point3d& a, const Point3d& b, Point3d& out) const
{
    const double radius = std::max(m_size, m_size2) / 2;
    Point3d roots[2];
    if (!IntersectLineSphere(m_x, m_y, m_z, radius, a, b, roots[0], roots[1]))
        return false;
    const auto distanceSq = [](const Point3d& p, const Point3d& q)
    { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z); };
    const double lengthSq = distanceSq(a, b);
    const Point3d* best = nullptr;
    for (const Point3d& root : roots)
    {
        // The roots lie on the endless line, so one counts only if it is nearer to both ends than
        // the ends are to each other. On a segment from 0 to 10, a root at 12 is 12 away from a
        // and is dropped. A segment of zero length therefore never hits.
        if (distanceSq(root, a) >= lengthSq || distanceSq(root, b) >= lengthSq)
            continue;
        if (best == nullptr || distanceSq(root, a) <= distanceSq(*best, a))
            best = &root;
    }
    if (best == nullptr)
        return false;
    out = *best;
    return true;
}

// Answers from two caches, first the one for this render frame, then a value less than 50 ms old.
// The early returns for a removed object, no signature, no scale or a range of zero or less leave
// both caches untouched.
double SpaceObject::DetectionRange()
{
    if (m_detectionFrame == RenderFrameCounter)
        return m_detectionCache;
    if (m_removed || m_signature == 0.0)
        return 0.0;
    const int64_t now = TimeBase();
    if (now - m_detectionLastTime < 50)
        return m_detectionLast;
    double range = m_signature * 100.0;
    if (m_scale == 0.0 || range <= 0.0)
        return range;
    const double dampening = IsHusk() ? FieldDampening() : 0.0;
    SobServices& services = GetSobServices();
    if (FeelsSignatureFields() && services.signatureFieldIndex != nullptr)
    {
        for (const auto& [id, other] : *services.signatureFieldIndex())
        {
            if (other == this || other->m_signatureField == nullptr)
                continue;
            double strength = other->m_signatureField->strength;
            const double radius = other->m_signatureField->radius;
            if (!other->IsWithin(m_ix, m_iy, SaturatingCast<int32_t>(radius)))
                continue;
            const double closeness = 1.0 - other->DistanceTo(this) / radius;
            if (closeness < 0.0)
                break;
            // A strength between 0 and 1 stands for a field that shortens the range, and the
            // smaller the fraction the stronger the effect: 0.5 turns into -0.1, while 0.1 turns
            // into -0.5.
            if (strength > 0.0 && strength < 1.0)
                strength = -0.05 / strength;
            const double sign = strength < 0.0 ? -1.0 : 1.0;
            // Dampening weakens only the fields that lengthen the range; the shortening ones
            // always work with a third of m_scale.
            const double factor = sign < 0.0 ? m_scale * 0.33333 : m_scale * (1.0 - dampening);
            // The effect falls with the cube of closeness. Strength 4, scale 1 and no dampening at
            // half the radius add 2 * 300 * 0.125, which is 75.
            if (closeness <= 1.0)
                range += std::sqrt(std::fabs(strength)) * sign * factor * 300.0 * closeness * closeness *
                         closeness;
            if (sign < 0.0)
                range = std::max(range, 0.01);
        }
    }
    m_detectionCache = range;
    m_detectionFrame = RenderFrameCounter;
    m_detectionLast = range;
    m_detectionLastTime = now;
    return range;
}

void SpaceObject::TurnBy(double step)
{
    // The replacement lies beyond the band in the direction of the turn, so a slow turn crosses pi
    // instead of sticking at it. From 3.13, a step of 0.01 would land on 3.14 and goes on to about
    // 3.1497.
    const double replacement = step > 0.0 ? 3.1496927410125735 : 3.133492741012573;
    m_targetHeading += step;
    m_heading += step;
    AvoidPiBand(m_targetHeading, 3.1335927410125732, 3.1495927410125732, replacement);
    AvoidPiBand(m_heading, 3.1335927410125732, 3.1495927410125732, replacement);
}

// The cast holds only while the owners of the faucets in m_tractorSink are TractorPull objects.
// Faucets without an owner are skipped, and the list is a copy that stays intact when the sink
// changes.
std::vector<const TractorPull*> SpaceObject::TractorBeams() const
{
    std::vector<const TractorPull*> beams;
    // The beams that hold the object list themselves as their faucets' owners.
    for (const LinkFaucet* faucet : m_tractorSink.Faucets())
        if (faucet->owner != nullptr)
            beams.push_back(static_cast<const TractorPull*>(faucet->owner));
    return beams;
}

SpaceObject* SpaceObject::TractoringObject() const
{
    for (const TractorPull* beam : TractorBeams())
        if (beam->PullSource() == this)
            return beam->PullTarget();
    return nullptr;
}

// Adds the pull of the beams in range to the velocity. Returns true only if a direct pull or a
// spring acted, which tells Update to mark a new base; mode 8 changes the velocity without that.
bool SpaceObject::ApplyTractorPull(double dt)
{
    if ((m_link != nullptr && m_link->faucet.IsLinked()) || !CanReportPosition() || !CanBePulled())
        return false;
    if (m_tractorSink.Faucets().empty())
    {
        // Runs once after the last beam is gone: the object settles at its present position and
        // velocity, and the player's own ship reports this at once instead of waiting for the
        // interval in Update.
        if (m_wasPulled)
        {
            m_wasPulled = false;
            ApplyServerMotion(m_x, m_y, m_vx, m_vy, m_heading);
            if (LookUpPlayerShip() == this)
            {
                SendPositionReport();
                SetLastPositionSendTime(TimeBase());
            }
        }
        return false;
    }
    bool pulled = false;
    bool clamped = false;
    double dvx = 0.0;
    double dvy = 0.0;
    // A beam's own sink may drop it while we walk: walk a copy of the list.
    for (const TractorPull* beam : TractorBeams())
    {
        SpaceObject* source = beam->PullSource();
        SpaceObject* target = beam->PullTarget();
        if (source == nullptr || target == nullptr)
            continue;
        const double distance = source->DistanceTo(target);
        const double range = beam->Range();
        if (distance > range)
            continue;
        if (!clamped)
        {
            // Caps the time step, so that a long gap since the motion base cannot turn into one
            // huge kick.
            dt = std::min(dt, 500.0);
            clamped = true;
        }
        double angle = beam->PullAngle(*this);
        double mass = GetMass() * (this == source ? beam->SourceMassFactor() : 1.0);
        if (mass <= 0.0)
            mass = 1.0;
        const int32_t mode =
            (ServerFeaturesLow.load(std::memory_order_relaxed) & kBeamModes) != 0 ? beam->Mode() : 1;
        m_wasPulled = true;
        const double strength = beam->Strength();
        if (mode == 3 || mode == 4 || mode == 9 || mode == 10)
        {
            double pull = 0.0;
            if (mode == 10)
            {
                pull = strength / mass;
            }
            else
            {
                double falloff = 1.0;
                if (distance > 200.0)
                {
                    // Full strength up to 200 units, then a quadratic fall to 15 percent at the
                    // end of the range. With a range of 600 and a distance of 400, remaining is
                    // 0.5 and falloff is 0.3625. The range is above 200 here, because the distance
                    // is and does not exceed it.
                    const double remaining = 1.0 - (distance - 200.0) / (range - 200.0);
                    falloff = remaining * remaining * 0.85 + 0.15;
                }
                pull = strength * 200.0 * falloff / mass;
            }
            SetLastControlTime(TimeBase());
            pulled = true;
            pull *= dt;
            dvx += std::cos(angle) * pull;
            dvy += std::sin(angle) * pull;
        }
        else if (mode == 8)
        {
            const bool planetTarget = target->SobType() == SOB_PLANET;
            // Mode 8 works along the mover's own velocity: the target's, or the source's when the
            // target is a planet. The mover loses speed and the other end gains along that
            // direction.
            const SpaceObject& mover = planetTarget ? *source : *target;
            const Vec2d unit = Vec2d{mover.m_vx, mover.m_vy}.normalized();
            const double near = std::max(distance, 150.0);
            const double magnitude =
                10000000000.0 * strength / (near * near) / mass * mover.m_speed * mover.m_speed * dt;
            // Limited to the mover's own speed on each axis, so a single beam can stop the mover
            // but not reverse it.
            double cx = std::clamp(unit.x * magnitude, -std::fabs(mover.m_vx), std::fabs(mover.m_vx));
            double cy = std::clamp(unit.y * magnitude, -std::fabs(mover.m_vy), std::fabs(mover.m_vy));
            if (planetTarget ? this == source : this != source)
            {
                cx = -cx;
                cy = -cy;
            }
            dvx += cx;
            dvy += cy;
        }
        else
        {
            const int32_t targetType = target->SobType();
            const bool debris = targetType == SOB_DEBRIS || targetType == SOB_DEBRISCREDITS ||
                                targetType == SOB_DEBRISBLACKBOX || targetType == SOB_DEBRISAUGMENTER;
            // Debris is drawn all the way in, other targets only to the rest length, and nearer
            // than that the force reverses. With rest length 200, strength 0.01 and mass 2, a
            // distance of 300 gives 0.5 and a distance of 150 gives -0.25.
            double spring = debris ? strength * distance : (distance - beam->RestLength()) * strength;
            spring /= mass;
            if (spring == 0.0)
                continue;
            SetLastControlTime(TimeBase());
            pulled = true;
            if (spring < 0.0)
                angle += kPiF;
            dvx += std::cos(angle) * std::fabs(spring) * dt;
            dvy += std::sin(angle) * std::fabs(spring) * dt;
        }
    }
    // The sum is applied only after the loop, since mode 8 reads velocities that may be this
    // object's own and must not see the effect of earlier beams.
    m_vx += dvx;
    m_vy += dvy;
    m_speed = std::hypot(m_vx, m_vy);
    ClampSpeed();
    return pulled;
}

// Returns the part of the correction to apply now and takes it off the remainder: 4 percent, but
// at least one unit. Of 50 it applies 2, of 10 it applies 1, and a remainder under 1 goes whole.
double SpaceObject::EaseCorrection(double& correction, bool& jump)
{
    double step = correction * 0.04;
    if (step > 0.0 && step < 1.0)
        step = 1.0;
    else if (step < 0.0 && step > -1.0)
        step = -1.0;
    // The caller passes the same flag for both axes, so a jump in x also makes y, handled after
    // it, and the heading jump.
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
    // Taken once at the start, because easing below marks a new base, while the tractor pull still
    // needs the time of the whole step.
    const double dt = static_cast<double>(TimeBase() - m_baseTime);
    SobServices& services = GetSobServices();

    if (m_link != nullptr && m_link->targetId != 0)
    {
        SpaceObject* target = services.findSob != nullptr ? services.findSob(m_link->targetId) : nullptr;
        if (target != nullptr)
            m_link->faucet.Attach(target, target->m_id, this, target->m_attachmentSink);
        // The id is cleared even when no object was found, so a pending attachment is looked up
        // just once.
        m_link->targetId = 0;
    }
    bool jump = false;
    if (m_link != nullptr && m_link->faucet.IsLinked())
    {
        auto* target = static_cast<SpaceObject*>(m_link->faucet.Target());
        const double angle = target->m_heading + m_link->angleOffset;
        // A linked object takes its place from the target alone; its own velocity and corrections
        // do not move it. The whole-number position is set here because the refresh further down
        // runs only for a nonzero velocity.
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
        m_x = m_vx * dt + m_baseX;
        m_y = m_vy * dt + m_baseY;
        if (std::fabs(m_corrX) > 0.01)
        {
            m_x += EaseCorrection(m_corrX, jump);
            // The eased position has to become the new base, or the next Update would recompute
            // from the old one and lose the step. Both x and y are already advanced at this point,
            // so restarting the clock loses no travel.
            MarkMotionBase();
        }
        if (std::fabs(m_corrY) > 0.01)
        {
            m_y += EaseCorrection(m_corrY, jump);
            MarkMotionBase();
        }
        if (IsHusk() && m_heading != m_targetHeading)
        {
            // Picks the shorter way round. From 6.0 to 0.3 the raw difference of -5.7 becomes
            // about 0.58, so the object turns forward through zero; a 16 ms frame covers about
            // 0.019 of it.
            double difference = std::fmod(m_targetHeading, kTwoPi) - std::fmod(m_heading, kTwoPi);
            if (difference > kPi)
                difference -= kTwoPi;
            else if (difference < -kPi)
                difference += kTwoPi;
            const double minimum = m_frameDelta * 0.0002617993950843811;
            const double step = m_frameDelta * difference * 0.002;
            // Snaps when the rest is less than the smallest turn for this frame, or when a frame
            // longer than 500 ms would overshoot the target.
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
        // The root is computed only when the velocity has changed. Otherwise a differing m_speed
        // is put back to the cached value, so the velocity decides and not the field.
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
        TurnBy(m_frameDelta * m_turnRate);
    if (CanReportPosition() && LookUpPlayerShip() == this)
    {
        const int64_t now = TimeBase();
        // Sends only if there was control input within the last 5 seconds and it is more than 500
        // ms newer than the last report. After a report at 1000, input at 1400 sends nothing, but
        // input at 1600 does.
        if (now - LastControlTime() < 5000 && LastControlTime() - LastPositionSendTime() > 500)
        {
            SendPositionReport();
            SetLastPositionSendTime(now & 0xFFFFFFFF);
        }
    }
    // Comes after the position is advanced, because drag marks the motion base at the current m_x
    // and m_y.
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
        const bool friendly = services.isFriendlyToPlayer != nullptr && services.isFriendlyToPlayer(*this);
        // The service is called only when the answer changes, not in every frame.
        if (friendly != m_missionIndicatorShown)
        {
            m_missionIndicatorShown = friendly;
            if (services.showMissionIndicator != nullptr)
                services.showMissionIndicator(*this, friendly);
        }
    }
}
