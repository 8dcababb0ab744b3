/*
 * Turns numbers into empty animator records and moves each record's fields to and from the wire.
 * No field is tagged, so every Serialize and its Unserialize must name the same fields in the same
 * order and widths; a change to one needs the same change to the other. The disposer drives
 * reading: it takes the kind, has the factory make a record of that class and lets the record read
 * what follows.
 */
#include "visage/records/animator_records.h"

#include <algorithm>

IrrAnimator* IrrAnimator::Create(int32_t number)
{
    switch (number)
    {
    case 1: return new IrrFlyCircleAnimator;
    case 2: return new IrrFlyStraightAnimator;
    case 3: return new IrrFollowSplineAnimator;
    case 4: return new IrrRotationAnimator;
    case 5: return new IrrTextureAnimator;
    default: return nullptr;
    }
}

void IrrFlyCircleAnimator::Serialize(BufOut& out) const
{
    WriteVector3d(out, center);
    out.WriteDouble(radius);
    out.WriteDouble(speed);
    WriteVector3d(out, direction);
}

void IrrFlyCircleAnimator::Unserialize(BufIn& in)
{
    center = ReadVector3d(in);
    radius = in.ReadDouble();
    speed = in.ReadDouble();
    direction = ReadVector3d(in);
}

void IrrFlyStraightAnimator::Serialize(BufOut& out) const
{
    WriteVector3d(out, start);
    WriteVector3d(out, end);
    out.WriteInt16(timeForWay);
    out.WriteUInt8(loop);
}

void IrrFlyStraightAnimator::Unserialize(BufIn& in)
{
    start = ReadVector3d(in);
    end = ReadVector3d(in);
    // A negative time would reach the engine as an endless flight.
    timeForWay = std::max<int16_t>(in.ReadInt16(), 0);
    loop = in.ReadUInt8();
}

void IrrFollowSplineAnimator::Serialize(BufOut& out) const
{
    out.WriteInt32(startTime);
    out.WriteDouble(speed);
    out.WriteDouble(tightness);
    out.WriteInt16(static_cast<int16_t>(points.size()));
    for (const Vector3d& point : points)
        WriteVector3d(out, point);
}

void IrrFollowSplineAnimator::Unserialize(BufIn& in)
{
    startTime = in.ReadInt32();
    speed = in.ReadDouble();
    tightness = in.ReadDouble();
    // A record can be read more than once, so the old points go first; otherwise the new ones
    // would be added behind them.
    points.clear();
    const int16_t count = in.ReadInt16();
    // A count of zero or below runs no pass and leaves the list empty.
    for (int16_t i = 0; i < count; ++i)
        points.push_back(ReadVector3d(in));
}

void IrrRotationAnimator::Serialize(BufOut& out) const
{
    WriteVector3d(out, rotationSpeed);
}

void IrrRotationAnimator::Unserialize(BufIn& in)
{
    rotationSpeed = ReadVector3d(in);
}

void IrrTextureAnimator::Serialize(BufOut& out) const
{
    out.WriteInt16(static_cast<int16_t>(textures.size()));
    for (const std::string& texture : textures)
        out.WriteString(texture);
    out.WriteInt16(timePerFrame);
    out.WriteUInt8(loop);
}

void IrrTextureAnimator::Unserialize(BufIn& in)
{
    // Cleared for the same reason as the spline's points.
    textures.clear();
    const int16_t count = in.ReadInt16();
    for (int16_t i = 0; i < count; ++i)
        textures.push_back(ReadDataFileName(in));
    timePerFrame = in.ReadInt16();
    loop = in.ReadUInt8();
}

void IrrAnimatorDisposer::Write(BufOut& out) const
{
    WriteKindAndRecord(out);
}

void IrrAnimatorDisposer::Read(BufIn& in)
{
    // The factory counts from one and the wire from zero: kind 0 asks for Create(1), a fly circle,
    // and kind -1 asks for Create(0), which gives no record.
    ReadKindAndRecord(in, [](int32_t kind) { return IrrAnimator::Create(kind + 1); });
}
