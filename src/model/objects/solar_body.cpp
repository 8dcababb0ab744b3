/*
 * Moves orbiting and spinning bodies between server messages and eases a wormhole's shown size.
 * Unserialize stores an orbit with its starting angle and time; Update derives heading, orbit
 * angle, radii and position from the time elapsed since such bases rather than adding up frames.
 * For an orbiting body a position message carries just an angle, which replaces the base. With
 * m_orbiting at 0 a body keeps to the SpaceObject motion. Planet and Asteroid append their fields
 * to the Solarbody part, while Wormhole builds on SpaceObject directly.
 */
#include "model/objects/solar_body.h"

#include "core/saturating_cast.h"
#include "model/math/angles.h"
#include "model/objects/feature_words.h"
#include "net/bufio.h"
#include "net/ping.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double kCrazyHeading = 10000.0;
// Spin and orbit re-base themselves after this long, to keep the arithmetic small.
constexpr int64_t kRebaseMs = 60000;

void ReportCrazyHeading(const char* kind, const SpaceObject& object)
{
    std::cout << kind << "::Unserialize Angle was set to some crazy ass value... sobname:" << object.GetName()
              << std::endl;
}
} // namespace

Solarbody::Solarbody()
{
    m_signature = -100.0;
}

Solarbody::~Solarbody()
{
    m_centerLink.Unlink();
}

// Subtracts ever smaller multiples of a full turn, then lifts a negative remainder by one turn.
// 700 loses 628.32 once and 6.2832 eleven times and ends near 2.57; -7 becomes -0.72 and then
// 5.57.
void Solarbody::NormalizeOrbitAngle(double& angle)
{
    // The negated test also catches NaN, which fails the comparison and would otherwise pass
    // through the loops.
    if (!(std::fabs(angle) <= 6.283185482025147e100))
    {
        angle = 0.0;
        return;
    }
    // Large multiples first, so that a big angle takes a few dozen steps rather than billions.
    static constexpr double kSteps[] = {62831854820.251465, 62831.854820251465, 628.3185482025146, kTwoPiF};
    // Far beyond the largest step the subtraction would run for ages (a server value could hang the
    // client): the remainder of the largest step is where those subtractions end.
    if (std::fabs(angle) > 1000 * kSteps[0])
        angle = std::fmod(angle, kSteps[0]);
    for (double step : kSteps)
    {
        while (angle > step)
            angle -= step;
        while (angle < -step)
            angle += step;
    }
    if (angle < 0.0)
        angle += kTwoPiF;
}

void Solarbody::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_turnRate = in.ReadDouble();
    m_heading = in.ReadDouble();
    if (m_heading > kCrazyHeading)
        ReportCrazyHeading("Solarbody", *this);
    m_heading = std::fmod(m_heading, kTwoPiF);
    m_targetHeading = m_heading;
    m_orbiting = in.ReadUInt8();
    if (Feature1(kFeature1Elliptic))
        m_elliptic = in.ReadUInt8();
    if (m_orbiting == 0)
        return;
    m_orbitAngle = in.ReadDouble();
    if (m_elliptic != 0)
    {
        m_angularSpeed = in.ReadDouble();
        m_centerX = in.ReadDouble();
        m_centerY = in.ReadDouble();
        m_semiAxis = in.ReadDouble();
        // The Kepler solution needs 0 <= e < 1 (its square roots and the radius' divisor).
        const double eccentricity = in.ReadDouble();
        // A negative or NaN value fails the comparison and becomes 0, a circle; 1.2 is held at
        // 0.999.
        m_eccentricity = eccentricity >= 0.0 ? std::min(eccentricity, kMaxEccentricity) : 0.0;
        m_periapsisAngle = in.ReadDouble();
    }
    else
    {
        m_orbitRadiusX = in.ReadInt32();
        m_orbitRadiusY = in.ReadInt32();
        m_angularSpeed = in.ReadDouble();
        m_centerX = in.ReadDouble();
        m_centerY = in.ReadDouble();
        m_radiusGrowth = in.ReadDouble();
    }
    if (in.ReadUInt8() != 0)
    {
        // The id is read whether or not the object is known, so the stream stays aligned. Without
        // a link, the centre point read above applies.
        const int32_t centreId = in.ReadInt32();
        SpaceObject* centre = LookUpSob(centreId);
        if (centre != nullptr && centre != this)
            m_centerLink.Attach(centre, centre->m_id, this, centre->m_objectSink);
    }
    m_baseRadiusX = m_radiusX = m_orbitRadiusX;
    m_baseRadiusY = m_radiusY = m_orbitRadiusY;
    // Angle and time form a pair: a later orbit angle is this one plus the speed times the time
    // since.
    m_orbitAngle0 = m_orbitAngle;
    m_baseTime = m_orbitTimeBase = TimeBase();
}

void Solarbody::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteDouble(m_turnRate);
    out.WriteDouble(m_heading);
    out.WriteUInt8(m_orbiting);
    out.WriteUInt8(m_elliptic);
    if (m_orbiting == 0)
        return;
    out.WriteDouble(m_orbitAngle);
    if (m_elliptic != 0)
    {
        out.WriteDouble(m_angularSpeed);
        out.WriteDouble(m_centerX);
        out.WriteDouble(m_centerY);
        out.WriteDouble(m_semiAxis);
        out.WriteDouble(m_eccentricity);
        out.WriteDouble(m_periapsisAngle);
    }
    else
    {
        out.WriteInt32(m_orbitRadiusX);
        out.WriteInt32(m_orbitRadiusY);
        out.WriteDouble(m_angularSpeed);
        out.WriteDouble(m_centerX);
        out.WriteDouble(m_centerY);
        out.WriteDouble(m_radiusGrowth);
    }
    out.WriteUInt8(m_centerLink.IsLinked() ? 1 : 0);
    if (m_centerLink.IsLinked())
        out.WriteInt32(m_centerLink.TargetId());
}

void Solarbody::SerializePosition(BufOut& out)
{
    if (m_orbiting == 0)
    {
        SpaceObject::SerializePosition(out);
        return;
    }
    NormalizeOrbitAngle(m_orbitAngle);
    out.WriteDouble(m_orbitAngle);
}

void Solarbody::UnserializePosition(BufIn& in)
{
    if (m_orbiting == 0)
    {
        SpaceObject::UnserializePosition(in);
        return;
    }
    // More than an angle left: the message carries something else for this body.
    if (in.Remaining() > 9)
        return;
    const double angle = in.ReadDouble();
    // While orbiting, only the third argument counts, as the orbit angle; the position is filler.
    ApplyPositionCorrection(m_x, m_y, angle);
}

bool Solarbody::ApplyServerMotion(double x, double y, double vx, double vy, double heading)
{
    if (m_orbiting == 0)
        return SpaceObject::ApplyServerMotion(x, y, vx, vy, heading);
    // A body on its orbit keeps the place its orbit gives it; only the velocity is the server's.
    m_vx = vx;
    m_vy = vy;
    m_speed = std::hypot(vx, vy);
    MarkMotionBase();
    return UpdatePresentation();
}

// For an orbiting body the heading parameter holds the orbit angle, and x and y are ignored. Angle
// and current time become the new base pair from which ComputeOrbitPosition continues.
void Solarbody::ApplyPositionCorrection(const double& x, const double& y, const double& heading)
{
    if (m_orbiting == 0)
    {
        SpaceObject::ApplyPositionCorrection(x, y, heading);
        return;
    }
    m_orbitAngle = heading;
    NormalizeOrbitAngle(m_orbitAngle);
    m_orbitAngle0 = m_orbitAngle;
    m_orbitTimeBase = TimeBase();
    m_lastUpdate = 0;
}

// The order matters: spin comes first because ComputeOrbitPosition copies m_heading, the centre is
// refreshed before the position is worked out from it, and grown radii take effect at the next
// position.
void Solarbody::Update()
{
    if (m_orbiting == 0)
    {
        SpaceObject::Update();
        return;
    }
    const int64_t now = TimeBase();
    if (m_turnRate != 0.0)
    {
        // A time base of 0 means the spin has not started. Backdating it by the average ping
        // starts the spin that much further on.
        if (m_spinTimeBase == 0)
        {
            m_spinTimeBase = now - GetAveragePing();
            m_spinBaseAngle = m_heading;
        }
        const int64_t t = now - m_spinTimeBase;
        m_heading = static_cast<double>(t) * m_turnRate + m_spinBaseAngle;
        NormalizeOrbitAngle(m_heading);
        m_targetHeading = m_heading;
        // Base time and base angle advance by the same 60 seconds, so the heading does not jump.
        // At a turn rate of 0.001 with 60016 ms elapsed, the base gains 60 radians and 16 ms
        // remain.
        if (t > kRebaseMs)
        {
            m_spinBaseAngle += m_turnRate * static_cast<double>(kRebaseMs);
            NormalizeOrbitAngle(m_spinBaseAngle);
            m_spinTimeBase += kRebaseMs;
        }
    }
    if (m_orbitTimeBase == 0)
        m_orbitTimeBase = now - m_frameDelta;
    if (const SpaceObject* centre = OrbitCentre())
    {
        m_centerX = centre->m_x;
        m_centerY = centre->m_y;
    }
    ComputeOrbitPosition();
    if (m_elliptic == 0 && m_radiusGrowth != 0.0)
    {
        // ComputeOrbitPosition may have just moved m_orbitTimeBase, but it moved the base radii by
        // the same span. A base of 1000 growing by 0.01 per ms reaches 1600.1 after 60010 ms; the
        // re-base makes 1600.1 the new base with the time back near 0.
        const double t = static_cast<double>(TimeBase() - m_orbitTimeBase);
        m_radiusX = m_baseRadiusX + t * m_radiusGrowth;
        m_orbitRadiusX = SaturatingCast<int32_t>(m_radiusX);
        m_radiusY = m_baseRadiusY + t * m_radiusGrowth;
        m_orbitRadiusY = SaturatingCast<int32_t>(m_radiusY);
    }
    UpdatePresentation();
}

void Solarbody::ComputeOrbitPosition()
{
    const int64_t now = TimeBase();
    const int64_t t = now - m_orbitTimeBase;
    if (std::fabs(m_angularSpeed) > 1e-9)
    {
        m_orbitAngle = m_angularSpeed * static_cast<double>(t) + m_orbitAngle0;
        if (t > kRebaseMs)
        {
            NormalizeOrbitAngle(m_orbitAngle);
            m_orbitAngle0 = m_orbitAngle;
            m_orbitTimeBase = now;
            // A growing orbit keeps its radius across the re-base instead of falling back to the old one.
            m_baseRadiusX += static_cast<double>(t) * m_radiusGrowth;
            m_baseRadiusY += static_cast<double>(t) * m_radiusGrowth;
        }
    }
    NormalizeOrbitAngle(m_orbitAngle);

    double dx = 0.0;
    double dy = 0.0;
    if (m_elliptic != 0)
    {
        const double meanAnomaly = m_orbitAngle;
        const double e = m_eccentricity;
        // Newton's method solves E - e sin E = M. For a strongly stretched orbit it starts at pi,
        // where the divisor 1 - e cos E is largest; near 0 the divisor is tiny and the first step
        // would be thrown far off.
        double anomaly = e > 0.85 ? kPiF : meanAnomaly;
        for (int step = 0; step < 6; ++step)
        {
            const double next =
                anomaly - (anomaly - e * std::sin(anomaly) - meanAnomaly) / (1.0 - e * std::cos(anomaly));
            // Ends once a step would change less than 0.01, keeping the value from before that
            // step; six rounds cap the cost.
            if (std::fabs(anomaly - next) < 0.01)
                break;
            anomaly = next;
        }
        // The cosine term comes first in atan2, which gives pi minus the textbook true anomaly.
        // The minus in the radius divisor matches that, so the two must change together. With e =
        // 0.5, a semi-axis of 1000 and orbit angle 0, the result is pi and the radius 750 / 1.5 =
        // 500, the nearest point.
        const double trueAnomaly = 2.0 * std::atan2(std::sqrt(1.0 - e) * std::cos(anomaly / 2.0),
                                                    std::sqrt(1.0 + e) * std::sin(anomaly / 2.0));
        const double radius = m_semiAxis * (1.0 - e * e) / (1.0 - e * std::cos(trueAnomaly));
        const double angle = m_periapsisAngle + trueAnomaly;
        dx = radius * std::cos(angle);
        dy = radius * std::sin(angle);
    }
    else
    {
        dx = m_radiusX * std::cos(m_orbitAngle);
        dy = m_radiusY * std::sin(m_orbitAngle);
    }
    // The y offset is subtracted: on a circular orbit, an angle of pi / 2 puts the body at
    // m_centerY minus m_radiusY.
    m_x = m_centerX + dx;
    m_y = m_centerY - dy;
    m_ix = SaturatingCast<int32_t>(m_x);
    m_iy = SaturatingCast<int32_t>(m_y);
    m_corrX = 0.0;
    m_corrY = 0.0;
    m_targetHeading = m_heading;
}

Planet::Planet()
{
    m_size = m_size2 = 64;
    m_mass = 200000;
}

// The planet fields follow the whole Solarbody part and are read for a standing body too, since
// the early return there ends only the base's reading.
void Planet::Unserialize(BufIn& in)
{
    Solarbody::Unserialize(in);
    m_planetValue1 = in.ReadInt32();
    m_planetValue2 = in.ReadInt32();
    m_planetValue3 = in.ReadInt32();
    m_planetFlag = in.ReadUInt8();
}

void Planet::Serialize(BufOut& out)
{
    Solarbody::Serialize(out);
    out.WriteInt32(m_planetValue1);
    out.WriteInt32(m_planetValue2);
    out.WriteInt32(m_planetValue3);
    out.WriteUInt8(m_planetFlag);
}

Sun::Sun()
{
    m_size = m_size2 = 70;
    m_mass = 300000;
}

void Sun::MarkerScale(float& x, float& y, float& z) const
{
    x = y = z = 5000.0f;
}

bool Sun::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 4;
    b = 4;
    c = 3;
    return true;
}

bool Sun::IsClipped(bool forTarget)
{
    Solarbody::IsClipped(forTarget);
    return false;
}

Asteroid::Asteroid()
{
    m_size = m_size2 = 26;
    m_mass = 50000;
    m_signature = 25.0;
    m_scale = 0.5;
    m_expiry.started = true;
}

void Asteroid::Unserialize(BufIn& in)
{
    Solarbody::Unserialize(in);
    m_wreckage = in.ReadUInt8();
}

void Asteroid::Serialize(BufOut& out)
{
    Solarbody::Serialize(out);
    out.WriteUInt8(m_wreckage);
}

void Asteroid::Update()
{
    Solarbody::Update();
    // A period of 0 or less means no expiry. The asteroid is only marked here, not deleted.
    if (m_expiry.period > 0 && m_expiry.Elapsed() > 0)
        m_removed = true;
}

std::string Asteroid::ClassName() const
{
    if (!m_name.empty())
        return m_name;
    return m_wreckage != 0 ? "Wreckage" : "Asteroid";
}

Wormhole::Wormhole()
{
    m_size = m_size2 = 96;
    m_signature = -100.0;
}

// The size from the message becomes the target. At the first message m_shownSize is still 0 and
// takes it at once; later messages leave m_shownSize alone, and Update eases it toward the new
// size.
void Wormhole::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    m_targetSize = m_size;
    if (m_shownSize == 0.0)
        m_shownSize = m_size;
    m_turnRate = in.ReadDouble();
    m_heading = in.ReadDouble();
    m_wormholeValue = in.ReadInt32();
    m_wormholeByte = in.ReadUInt8();
    const uint8_t a = in.ReadUInt8();
    const uint8_t b = in.ReadUInt8();
    // Clears just the four bits that the message decides; other bits survive. Without the feature
    // bit no size bytes follow and both size flags end up off.
    uint8_t flags = m_wormholeFlags & ~(kWireFlagA | kWireFlagB | kEnlarge | kHalve);
    flags |= (a & 1) != 0 ? kWireFlagA : 0;
    flags |= (b & 1) != 0 ? kWireFlagB : 0;
    if (Feature1(kFeature1SizeFlags))
    {
        const uint8_t c = in.ReadUInt8();
        const uint8_t d = in.ReadUInt8();
        flags |= (c & 1) != 0 ? kHalve : 0;
        flags |= (d & 1) != 0 ? kEnlarge : 0;
    }
    m_wormholeFlags = flags;
    m_size = m_size2 = m_targetSize;
    if (m_heading > kCrazyHeading)
        ReportCrazyHeading("Wormhole", *this);
}

void Wormhole::Serialize(BufOut& out)
{
    // The wire carries the wanted size, not the one shown while easing.
    m_size = m_size2 = m_targetSize;
    SpaceObject::Serialize(out);
    m_size = m_size2 = SaturatingCast<int16_t>(m_shownSize);
    out.WriteDouble(m_turnRate);
    out.WriteDouble(m_heading);
    out.WriteInt32(m_wormholeValue);
    out.WriteUInt8(m_wormholeByte);
    out.WriteUInt8((m_wormholeFlags & kWireFlagA) != 0 ? 1 : 0);
    out.WriteUInt8((m_wormholeFlags & kWireFlagB) != 0 ? 1 : 0);
}

// The flags combine: a target of 96 gives 48 when halved, 144 when enlarged and 72 with both.
double Wormhole::WantedSize() const
{
    double wanted = m_targetSize;
    if ((m_wormholeFlags & kHalve) != 0)
        wanted /= 2.0;
    if ((m_wormholeFlags & kEnlarge) != 0)
        wanted *= 1.5;
    return wanted;
}

void Wormhole::Update()
{
    SpaceObject::Update();
    const double wanted = WantedSize();
    if (wanted != m_shownSize && m_shownSize > 0.0)
    {
        const double frame = m_frameDelta;
        // Each millisecond of the frame closes 0.4 percent of the gap: from 96 toward 144, a 25 ms
        // frame covers a tenth of 48 and gives 100.8. At 250 ms the share is the whole gap and
        // beyond that it would overshoot, hence the jump.
        double shown =
            frame >= 250.0 ? wanted : ((wanted / m_shownSize - 1.0) * frame * 0.004 + 1.0) * m_shownSize;
        // The steps shrink with the gap, so snapping within 1 is what makes the sizes exactly
        // equal, as the comparisons here need.
        if (std::fabs(shown - wanted) <= 1.0)
            shown = wanted;
        m_shownSize = shown;
        m_size = m_size2 = SaturatingCast<int16_t>(shown);
        SobServices& services = GetSobServices();
        if (GetSceneObjectId() != -1 && services.scaleGraph != nullptr && m_targetSize != 0)
            services.scaleGraph(GetSceneObjectId(), static_cast<float>(shown / m_targetSize));
    }
    // Enlarging is a pulse: once the swollen size is reached the flag goes, and later updates ease
    // the size back down.
    if (wanted == m_shownSize)
        m_wormholeFlags &= ~kEnlarge;
}

void Wormhole::MarkerScale(float& x, float& y, float& z) const
{
    x = 133.0f;
    y = 133.0f;
    z = 200.0f;
}

bool Wormhole::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 3;
    b = 2;
    c = 4;
    return true;
}
