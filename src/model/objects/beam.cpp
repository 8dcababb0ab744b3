// Tractor beams and lasers: the two kinds that join two ends, and their shared on-screen test.
#include "core/fast_random.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "model/objects/effect.h"
#include "model/objects/feature_words.h"
#include "model/objects/husk.h"
#include "net/bufio.h"

#include <cmath>
#include <iostream>

namespace
{
// Halfway between two coordinates, rounded toward zero, without overflowing.
int32_t Midpoint(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

// Coordinates from the wire may be anywhere: the difference wraps as the wire's 32 bits do.
int32_t WrappingDifference(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps by definition, whereas signed overflow would be undefined
    // behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Both widths are signed, so an offset from -128 to 127 fits the one-byte form.
int32_t ReadNarrow(BufIn& in, bool wide)
{
    return wide ? in.ReadInt16() : in.ReadInt8();
}
} // namespace

// Each test that cannot decide returns false, so a beam counts as visible unless it is shown to be
// outside. The caller owns view, which caches the visible rectangle between calls.
bool IsBeamClipped(SpaceObject& beam, bool forTarget, double x1, double y1, double x2, double y2,
                   BeamView& view)
{
    SobServices& services = GetSobServices();
    if (beam.m_visage != nullptr && services.visageClips != nullptr && !services.visageClips(*beam.m_visage))
        return false;
    if (forTarget && beam.m_wantedOnScreen)
        return false;
    const SpaceObject* ship = LookUpPlayerShip();
    if (ship == nullptr)
        return false;
    // The rectangle is worked out once per rendered frame, from a point 10 pixels outside the
    // screen's top left corner. A failed projection is cached too, so the rest of that frame clips
    // nothing.
    if (view.frame != RenderFrameCounter)
    {
        view.frame = RenderFrameCounter;
        double left = 0.0;
        double top = 0.0;
        view.known =
            services.screenToWorldPlane != nullptr && services.screenToWorldPlane(-10, -10, left, top);
        // The view is symmetric around the player's ship.
        view.left = left;
        view.top = top;
        // The far edges mirror the near ones: with the ship at x 500 and left at 100, right
        // becomes 900.
        view.right = left + 2.0 * std::fabs(ship->m_ix - left);
        view.bottom = top + 2.0 * std::fabs(ship->m_iy - top);
    }
    // Without a scene there is no view to leave.
    if (!view.known)
        return false;
    double height = beam.m_z;
    const int32_t graph = beam.GetSceneObjectId();
    if (beam.m_visage != nullptr && graph != -1 && services.graphHeight != nullptr)
        height += services.graphHeight(graph);
    if (height <= -3.0)
        return false;
    // Above height 1 the margin triples: a beam of m_size 4 at height 2 may lie 12 units outside
    // before it is clipped.
    const double margin = beam.m_size * (height > 1.0 ? 3.0 : 1.0);
    // Both ends must be beyond the same edge. A beam with one end past the left edge and the other
    // past the top is kept, since it may cross the view.
    return (x1 < view.left - margin && x2 < view.left - margin) ||
           (x1 > view.right + margin && x2 > view.right + margin) ||
           (y1 < view.top - margin && y2 < view.top - margin) ||
           (y1 > view.bottom + margin && y2 > view.bottom + margin);
}

TractorBeam::TractorBeam()
{
    m_effectValue = 0;
    m_targetable = 0;
    m_size = 0;
}

TractorBeam::~TractorBeam()
{
    // Both ends are released while the beam is still whole, so neither end's m_tractorSink goes on
    // listing a beam under destruction.
    m_sourceLink.Unlink();
    m_targetLink.Unlink();
}

void TractorBeam::Unserialize(BufIn& in)
{
    Effect::Unserialize(in);
    m_pullStrength = in.ReadDouble();
    m_beamValue = in.ReadDouble();
    m_pullRange = in.ReadDouble();
    m_sourceMassFactor = in.ReadDouble();
    m_restLength = in.ReadDouble();
    const int32_t sourceId = in.ReadInt32();
    const int32_t targetId = in.ReadInt32();
    // The pull mode is on the wire only when this feature is on; reading it otherwise would
    // consume bytes that belong to whatever follows.
    if (Feature2(kFeature2PullMode))
        m_pullMode = in.ReadInt32();
    // The ends are linked in Update, once the registry holds them.
    m_pendingSourceId = sourceId;
    m_pendingTargetId = targetId;
}

void TractorBeam::Serialize(BufOut& out)
{
    Effect::Serialize(out);
    out.WriteDouble(m_pullStrength);
    out.WriteDouble(m_beamValue);
    out.WriteDouble(m_pullRange);
    out.WriteDouble(m_sourceMassFactor);
    out.WriteDouble(m_restLength);
    // A missing end is only logged. Its id is still written, so the record keeps its layout.
    if (!m_sourceLink.IsLinked())
        std::cout << "TractorBeam: serializing beam with no source." << std::endl;
    out.WriteInt32(m_sourceLink.TargetId());
    if (!m_targetLink.IsLinked())
        std::cout << "TractorBeam: serializing beam with no target." << std::endl;
    out.WriteInt32(m_targetLink.TargetId());
}

void TractorBeam::SobOnAdd()
{
    // The base class's add step waits until both ends are linked. Until then m_addPending stays 1
    // and Update calls this method again.
    m_addPending = 1;
    if (m_sourceLink.IsLinked() && m_targetLink.IsLinked())
    {
        Effect::SobOnAdd();
        m_addPending = 0;
    }
}

// Returns true when nothing is left to link, either because the id was already 0 or because the
// end was found now. False means the object is not registered yet; the id is kept, so the next
// Update tries again.
bool TractorBeam::LinkPending(int32_t& pendingId, ObjectLink& link)
{
    if (pendingId == 0)
        return true;
    SpaceObject* end = LookUpSob(pendingId);
    if (end == nullptr)
        return false;
    link.Attach(end, end->m_id, static_cast<TractorPull*>(this), end->m_tractorSink);
    if (end->CanReportPosition())
        end->MarkMotionBase();
    pendingId = 0;
    return true;
}

void TractorBeam::Update()
{
    // The target is not looked up until the source is linked. While either end is pending, the
    // beam skips its whole update but is not removed.
    if (!LinkPending(m_pendingSourceId, m_sourceLink) || !LinkPending(m_pendingTargetId, m_targetLink))
        return;
    if (m_addPending != 0)
        SobOnAdd();
    UpdatePresentation();
    SpaceObject* source = PullSource();
    SpaceObject* target = PullTarget();
    // No id is pending here, so a null end is not one still to arrive, and the beam is marked as
    // removed.
    if (source == nullptr || target == nullptr)
    {
        m_removed = true;
        return;
    }
    int32_t sx = m_ix;
    int32_t sy = m_iy;
    int32_t sz = SaturatingCast<int32_t>(m_z);
    if (source->IsHusk())
        static_cast<Husk*>(source)->GetPositionAndHeight(sx, sy, sz);
    const int32_t tx = target->m_ix;
    const int32_t ty = target->m_iy;
    const int32_t tz = SaturatingCast<int32_t>(target->m_z);
    m_size2 = std::max(target->m_size2, target->m_size);
    // The size is the distance between the ends, capped at 32767. IsBeamClipped uses it as its
    // margin, so long beams are clipped later.
    m_size = SaturatingCast<int16_t>(std::hypot(target->m_x - source->m_x, target->m_y - source->m_y));
    // The heading is the negated mathematical angle: a target straight along +y from the source
    // gives -pi/2.
    m_heading = -std::atan2(target->m_y - source->m_y, target->m_x - source->m_x);
    SetPosition(Midpoint(sx, tx), Midpoint(sy, ty), Midpoint(sz, tz));
    source->m_wantedOnScreen = true;
    target->m_wantedOnScreen = true;
}

// Gives the direction from object towards the beam's other end, not negated as m_heading is: an
// object at (0, 0) with the other end at (0, 10) gets pi/2. An object that is neither end, or
// whose other end is missing, gets 0.
double TractorBeam::PullAngle(const SpaceObject& object) const
{
    const SpaceObject* source = PullSource();
    const SpaceObject* target = PullTarget();
    const SpaceObject* other = nullptr;
    if (&object == target)
        other = source;
    else if (&object == source)
        other = target;
    if (other == nullptr)
        return 0.0;
    return std::atan2(other->m_y - object.m_y, other->m_x - object.m_x);
}

bool TractorBeam::IsClipped(bool forTarget)
{
    // One cache serves all tractor beams, so the screen corner is projected for them once per
    // frame.
    static BeamView view;
    const SpaceObject* source = PullSource();
    const SpaceObject* target = PullTarget();
    if (source == nullptr || target == nullptr)
        return Effect::IsClipped(forTarget);
    return IsBeamClipped(*this, forTarget, source->m_x, source->m_y, target->m_x, target->m_y, view);
}

Laser::Laser()
{
    m_size = 4;
    m_size2 = 4;
    m_signature = 10000.0;
}

void Laser::Unserialize(BufIn& in)
{
    SpaceObject::Unserialize(in);
    if (Feature1(kFeature1Compact))
        ReadCompact(in);
    else
        ReadFull(in);
    // This has to follow the reading, since it needs the ids and offsets that either layout fills
    // in.
    AttachEnds();
}

void Laser::ReadFull(BufIn& in)
{
    m_endX = in.ReadInt32();
    m_endY = in.ReadInt32();
    m_endZ = in.ReadInt32();
    m_startObjectId = in.ReadInt32();
    // An offset pair follows only a nonzero id, here and for the end object; Serialize writes by
    // the same rule.
    if (m_startObjectId != 0)
    {
        m_startOffsetX = in.ReadInt32();
        m_startOffsetY = in.ReadInt32();
    }
    m_endObjectId = in.ReadInt32();
    if (m_endObjectId != 0)
    {
        m_endOffsetX = in.ReadInt32();
        m_endOffsetY = in.ReadInt32();
    }
    // Older servers end before the lifetime.
    m_lifetime = in.Remaining() >= 4 ? in.ReadInt32() : kDefaultLifetimeMs;
}

// One flag byte tells which fields are present and how wide they are. Bits 0x4 and 0x8 depend on
// 0x2: with an end object they widen its offsets from 8 to 16 bits, without one they widen the end
// point from 16 to 32. Flags 0x06 thus mean an end object id, a 16-bit x offset and an 8-bit y
// offset.
void Laser::ReadCompact(BufIn& in)
{
    const uint8_t flags = in.ReadUInt8();
    if ((flags & 0x1) != 0)
        m_startObjectId = in.ReadInt32();
    if ((flags & 0x2) != 0)
    {
        m_endObjectId = in.ReadInt32();
        m_endOffsetX = ReadNarrow(in, (flags & 0x4) != 0);
        m_endOffsetY = ReadNarrow(in, (flags & 0x8) != 0);
    }
    else
    {
        m_endX = (flags & 0x4) != 0 ? in.ReadInt32() : in.ReadInt16();
        m_endY = (flags & 0x8) != 0 ? in.ReadInt32() : in.ReadInt16();
        m_endZ = (flags & 0x40) != 0 ? in.ReadInt16() : 0;
    }
    // Unlike in ReadFull, the start offsets are present even without a start object.
    m_startOffsetX = ReadNarrow(in, (flags & 0x10) != 0);
    m_startOffsetY = ReadNarrow(in, (flags & 0x20) != 0);
    m_lifetime = (flags & 0x80) != 0 ? in.ReadInt32() : in.ReadUInt16();
}

void Laser::Serialize(BufOut& out)
{
    SpaceObject::Serialize(out);
    out.WriteInt32(WrappingDifference(m_endX, m_ix));
    out.WriteInt32(WrappingDifference(m_endY, m_iy));
    out.WriteInt32(WrappingDifference(m_endZ, SaturatingCast<int32_t>(m_z)));
    out.WriteInt32(m_startObjectId);
    if (m_startObjectId != 0)
    {
        out.WriteInt32(m_startOffsetX);
        out.WriteInt32(m_startOffsetY);
    }
    out.WriteInt32(m_endObjectId);
    if (m_endObjectId != 0)
    {
        out.WriteInt32(m_endOffsetX);
        out.WriteInt32(m_endOffsetY);
    }
    out.WriteInt32(m_lifetime);
}

// Runs after reading and again in each Update, so the laser follows the objects it is tied to. An
// end whose object is not found keeps its last coordinates.
void Laser::AttachEnds()
{
    if (m_startObjectId == 0 && m_endObjectId == 0)
        return;
    const SpaceObject* start = m_startObjectId != 0 ? LookUpSob(m_startObjectId) : nullptr;
    const SpaceObject* end = m_endObjectId != 0 ? LookUpSob(m_endObjectId) : nullptr;
    if (start != nullptr)
    {
        float ox = static_cast<float>(m_startOffsetX);
        float oy = static_cast<float>(m_startOffsetY);
        if (Feature1(kFeature1TurnedOffsets))
        {
            const float c = static_cast<float>(std::cos(start->m_heading));
            const float s = static_cast<float>(std::sin(start->m_heading));
            // Turns the offset by minus the heading: (10, 0) at heading pi/2 becomes (0, -10).
            // turnedX holds the new x because the next line still needs the old ox.
            const float turnedX = ox * c + oy * s;
            oy = oy * c - ox * s;
            ox = turnedX;
        }
        m_ix = SaturatingCast<int32_t>(start->m_x + ox);
        m_iy = SaturatingCast<int32_t>(start->m_y + oy);
        // The floating-point position is taken from the rounded one so that both agree.
        m_x = m_ix;
        m_y = m_iy;
        MarkMotionBase();
    }
    if (end != nullptr)
    {
        // Uses the m_x and m_y that the start block may just have moved, so the start must be
        // placed first.
        m_endX = SaturatingCast<int32_t>(m_endOffsetX + end->m_x - m_x);
        m_endY = SaturatingCast<int32_t>(m_endOffsetY + end->m_y - m_y);
        m_endZ = SaturatingCast<int32_t>(end->m_z - m_z);
    }
}

void Laser::Update()
{
    // Read before the base update, so the sound depends on the flag as it was on entry, whatever
    // that call does to it.
    const bool firing = (m_stateFlags & kLaunchSoundPending) != 0;
    SpaceObject::Update();
    if (firing)
    {
        const SobServices& services = GetSobServices();
        const bool tesla = m_visage != nullptr && services.laserVisageKind != nullptr &&
                           services.laserVisageKind(*m_visage) == kTeslaVisageKind;
        if (tesla)
        {
            // Scales the random entry by 1/32767 to 0 to 1. About half the shots play the first
            // sound, 30% the second and 20% the third; an entry of 20000 gives 0.61 and so the
            // second.
            const double r = FastRandomNext() * 0.00003051850947599719;
            PlaySoundAt(r < 0.5 ? "tesla/tesla1.wav" : r < 0.8 ? "tesla/tesla2.wav" : "tesla/tesla3.wav");
        }
        else
        {
            PlaySoundAt("fire-beam.wav");
        }
    }
    AttachEnds();
    // The comparison is strict: a laser exactly m_lifetime old lasts until a later update.
    if (TimeBase() - m_spawnTime > m_lifetime)
        m_removed = true;
}

bool Laser::IsClipped(bool forTarget)
{
    // Lasers share this cache among themselves, apart from the one the tractor beams use.
    static BeamView view;
    return IsBeamClipped(*this, forTarget, m_x, m_y, m_endX, m_endY, view);
}
