/*
 * Writes and reads the wire form of a visage: the base fields with their animation tracks and
 * declaration text, the extras, and the two fields the indexed kind appends. The records carry no
 * field names, so a writer and its reader must handle the same fields in the same order. A track
 * sends its presence bits first and then the blocks those bits announce; a block that is absent
 * leaves the reader's fields as they were. Some fields depend on the server's feature word, which
 * is loaded anew at each use, so a record can be read back only under the word it was written
 * with.
 */
#include "visage/visage.h"

#include "net/bufio.h"
#include "net/server_globals.h"

#include <cmath>

namespace
{
// The bit values do not give the wire order: scale (0x8) is written before colour (0x4), and
// texture scale (0x200) before texture scroll (0x100).
constexpr uint32_t kHasMode = 0x0001;
constexpr uint32_t kHasRotationSpeed = 0x0002;
constexpr uint32_t kHasColour = 0x0004;
constexpr uint32_t kHasScale = 0x0008;
constexpr uint32_t kHasPositionFrom = 0x0010;
constexpr uint32_t kHasPositionTo = 0x0020;
constexpr uint32_t kHasRotationOffset = 0x0040;
constexpr uint32_t kHasGridSpacing = 0x0080;
constexpr uint32_t kHasTextureScroll = 0x0100;
constexpr uint32_t kHasTextureScale = 0x0200;
constexpr uint32_t kHasMeshMode = 0x0400;
constexpr uint32_t kHasMinimumLevel = 0x0800;
constexpr uint32_t kHasMission = 0x1000;

// The tolerance makes rounding noise count as unchanged: a rotation speed of 0.0000005 sets no
// presence bit.
bool Differs(double value, double from)
{
    return std::fabs(value - from) > 1e-6;
}

bool AnyDiffers(const Vector3d& vector)
{
    return Differs(vector.x, 0.0) || Differs(vector.y, 0.0) || Differs(vector.z, 0.0);
}

// Exact, unlike AnyDiffers: a position of 0.0000005 still counts and is sent.
bool AnyNonZero(const Vector3d& vector)
{
    return vector.x != 0.0 || vector.y != 0.0 || vector.z != 0.0;
}

// The extra data's storage grows in steps of 64 bytes.
constexpr uint32_t kExtraDataStep = 64;
} // namespace

uint32_t VisageFeatureWord()
{
    return ServerFeaturesHigh.load(std::memory_order_relaxed);
}

// Each field is compared with the default a fresh track holds, so a block left out reads back as
// that default. A track that only scales from 1 to 2 gives 0x8.
uint32_t Visage::Animatrix::DerivedFlags() const
{
    uint32_t bits = 0;
    if (mode != 0)
        bits |= kHasMode;
    if (AnyDiffers(rotationSpeed))
        bits |= kHasRotationSpeed;
    if (Differs(scaleFrom, 1.0) || Differs(scaleTo, 1.0))
        bits |= kHasScale;
    if (colourFrom != 0xFFFFFFFF || colourTo != 0xFFFFFFFF)
        bits |= kHasColour;
    if (AnyNonZero(positionFrom))
        bits |= kHasPositionFrom;
    if (AnyNonZero(positionTo))
        bits |= kHasPositionTo;
    if (AnyDiffers(rotationOffset))
        bits |= kHasRotationOffset;
    if (Differs(gridSpacing.x, 0.0) || Differs(gridSpacing.y, 0.0))
        bits |= kHasGridSpacing;
    if (Differs(textureScale, 0.0))
        bits |= kHasTextureScale;
    if (Differs(textureScroll.x, 0.0) || Differs(textureScroll.y, 0.0))
        bits |= kHasTextureScroll;
    if (meshMode != 0)
        bits |= kHasMeshMode;
    if (minimumLevel != -1)
        bits |= kHasMinimumLevel;
    if (missionId != -1)
        bits |= kHasMission;
    return bits;
}

void Visage::Animatrix::Serialize(BufOut& out) const
{
    // Flags already set are written as they stand. On such a track a changed field goes out only
    // when its bit is set as well.
    const uint32_t written = flags != 0 ? flags : DerivedFlags();
    out.WriteUInt32(written);
    out.WriteInt32(delay);
    out.WriteInt32(duration);
    // Without the feature the period has 16 bits, so 32767 is the longest that arrives unchanged.
    if ((VisageFeatureWord() & kVisageFeatureLongPeriod) != 0)
        out.WriteInt32(period);
    else
        out.WriteInt16(static_cast<int16_t>(period));
    if ((written & kHasMode) != 0)
        out.WriteUInt16(mode);
    if ((written & kHasRotationSpeed) != 0)
        WriteVector3d(out, rotationSpeed);
    if ((written & kHasScale) != 0)
    {
        out.WriteDouble(scaleFrom);
        out.WriteDouble(scaleTo);
    }
    if ((written & kHasColour) != 0)
    {
        out.WriteUInt32(colourFrom);
        out.WriteUInt32(colourTo);
    }
    if ((written & kHasPositionFrom) != 0)
        WriteVector3d(out, positionFrom);
    if ((written & kHasPositionTo) != 0)
        WriteVector3d(out, positionTo);
    if ((written & kHasRotationOffset) != 0)
        WriteVector3d(out, rotationOffset);
    if ((written & kHasGridSpacing) != 0)
        WriteVector2d(out, gridSpacing);
    if ((written & kHasTextureScale) != 0)
        out.WriteDouble(textureScale);
    if ((written & kHasTextureScroll) != 0)
        WriteVector2d(out, textureScroll);
    if ((written & kHasMeshMode) != 0)
        out.WriteInt32(meshMode);
    if ((written & kHasMinimumLevel) != 0)
        out.WriteInt32(minimumLevel);
    if ((written & kHasMission) != 0)
    {
        out.WriteInt16(missionId);
        out.WriteUInt8(missionState);
    }
}

void Visage::Animatrix::Unserialize(BufIn& in)
{
    // The bits are kept after reading, so that writing the track again repeats the same blocks.
    flags = in.ReadUInt32();
    delay = in.ReadInt32();
    duration = in.ReadInt32();
    period = (VisageFeatureWord() & kVisageFeatureLongPeriod) != 0 ? in.ReadInt32() : in.ReadInt16();
    if ((flags & kHasMode) != 0)
        mode = in.ReadUInt16();
    if ((flags & kHasRotationSpeed) != 0)
        rotationSpeed = ReadVector3d(in);
    if ((flags & kHasScale) != 0)
    {
        scaleFrom = in.ReadDouble();
        scaleTo = in.ReadDouble();
    }
    if ((flags & kHasColour) != 0)
    {
        colourFrom = in.ReadUInt32();
        colourTo = in.ReadUInt32();
    }
    if ((flags & kHasPositionFrom) != 0)
        positionFrom = ReadVector3d(in);
    if ((flags & kHasPositionTo) != 0)
        positionTo = ReadVector3d(in);
    if ((flags & kHasRotationOffset) != 0)
        rotationOffset = ReadVector3d(in);
    if ((flags & kHasGridSpacing) != 0)
        gridSpacing = ReadVector2d(in);
    if ((flags & kHasTextureScale) != 0)
        textureScale = in.ReadDouble();
    if ((flags & kHasTextureScroll) != 0)
        textureScroll = ReadVector2d(in);
    if ((flags & kHasMeshMode) != 0)
        meshMode = in.ReadInt32();
    if ((flags & kHasMinimumLevel) != 0)
        minimumLevel = in.ReadInt32();
    if ((flags & kHasMission) != 0)
    {
        missionId = in.ReadInt16();
        missionState = in.ReadUInt8();
    }
}

void Visage::Release()
{
    // The caller must not touch the visage after giving its share back. The count is a plain
    // integer, so holders on several threads need a lock of their own.
    if (--m_shares == 0)
        delete this;
}

void Visage::MakeNodeKind(int32_t recordKind)
{
    nodeParams.SetKind(recordKind);
    // The default mask 3 becomes 2, which leaves the second composite form.
    serializeMask &= ~uint8_t{1};
}

void Visage::Serialize(BufOut& out) const
{
    out.WriteInt32(visageId);
    if ((VisageFeatureWord() & kVisageFeatureSkins) != 0)
        out.WriteUInt8(skinsAvailable);
    out.WriteUInt8(static_cast<uint8_t>(animatrices.size()));
    for (const Animatrix& animatrix : animatrices)
        animatrix.Serialize(out);
    out.WriteInt32(static_cast<int32_t>(extraData.Length()));
    if (extraData.Length() > 0)
        out.WriteBytes(extraData.Bytes());
}

void Visage::Unserialize(BufIn& in)
{
    visageId = in.ReadInt32();
    if ((VisageFeatureWord() & kVisageFeatureSkins) != 0)
        skinsAvailable = in.ReadUInt8();
    const int8_t count = in.ReadInt8();
    // Assumed until a track below has a grid spacing other than zero on either axis.
    singleInstance = true;
    for (int8_t i = 0; i < count; ++i)
    {
        Animatrix animatrix;
        animatrix.Unserialize(in);
        if (animatrix.gridSpacing.x != 0.0 || animatrix.gridSpacing.y != 0.0)
            singleInstance = false;
        animatrices.push_back(animatrix);
    }
    const int32_t length = in.ReadInt32();
    // A length beyond the payload leaves its bytes for the readers that follow.
    if (length > 0 && static_cast<uint32_t>(length) <= in.Remaining())
    {
        extraData.Clear();
        // Rounds up to whole steps: 100 bytes reserve 128, while 64 bytes stay at 64.
        extraData.Reserve((static_cast<uint32_t>(length) + kExtraDataStep - 1) / kExtraDataStep * kExtraDataStep);
        extraData.Append(in.ReadBytes(static_cast<uint32_t>(length)));
    }
}

void Visage::SerializeExtras(BufOut& out) const
{
    out.WriteUInt8(extrasFlag);
    nodeParams.Write(out);
    out.WriteInt16(static_cast<int16_t>(animators.size()));
    for (const IrrAnimatorDisposer& animator : animators)
        animator.Write(out);
}

void Visage::UnserializeExtras(BufIn& in)
{
    extrasFlag = in.ReadUInt8();
    nodeParams.Read(in);
    // Reading replaces the animators of an earlier read. A count of zero or less leaves the list
    // empty.
    animators.clear();
    const int16_t count = in.ReadInt16();
    for (int16_t i = 0; i < count; ++i)
        animators.emplace_back().Read(in);
}

void IndexedVisage::Serialize(BufOut& out) const
{
    // The base fields go first, because the reader takes them before the index.
    Visage::Serialize(out);
    out.WriteInt16(index);
    out.WriteInt16(sobTypeOverride);
}

void IndexedVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    index = in.ReadInt16();
    sobTypeOverride = in.ReadInt16();
}
