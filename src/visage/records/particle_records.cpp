/*
 * Carries a whole particle system over the wire: the node's parameters, one emitter and a list of
 * affectors. Each emitter class handles its shape's fields and then hands over to the shared
 * WriteCommon or ReadCommon, so the common block ends every emitter record. Holders for emitters
 * and affectors put a kind in front of the record and use the factories to make the right class
 * when reading. Fields have no tags, so writer and reader must stay in step, and the limits on
 * rates and lifetimes are applied only on reading.
 */
#include "visage/records/particle_records.h"

#include <algorithm>

IrrParticleEmitter* IrrParticleEmitter::Create(int32_t number)
{
    switch (number)
    {
    case 1: return new IrrPointEmitter;
    case 2: return new IrrAnimatedMeshEmitter;
    case 3: return new IrrBoxEmitter;
    case 4: return new IrrCylinderEmitter;
    case 5: return new IrrMeshEmitter;
    case 6: return new IrrRingEmitter;
    case 7: return new IrrSphereEmitter;
    default: return nullptr;
    }
}

// Serves kinds without fields of their own, such as the point emitter; the other emitter classes
// here override it.
void IrrParticleEmitter::Serialize(BufOut& out) const
{
    WriteCommon(out);
}

void IrrParticleEmitter::Unserialize(BufIn& in)
{
    ReadCommon(in);
}

void IrrParticleEmitter::WriteCommon(BufOut& out) const
{
    WriteVector3d(out, direction);
    out.WriteInt16(minParticlesPerSecond);
    out.WriteInt16(maxParticlesPerSecond);
    out.WriteInt32(minLifetime);
    out.WriteInt32(maxLifetime);
    out.WriteInt16(maxAngle);
    out.WriteUInt32(minStartColour);
    out.WriteUInt32(maxStartColour);
}

// Must read exactly what WriteCommon writes, in that order. The limits change only the stored
// values, never the number of bytes taken, so the fields after a corrected one still line up.
void IrrParticleEmitter::ReadCommon(BufIn& in)
{
    direction = ReadVector3d(in);
    minParticlesPerSecond = std::max<int16_t>(in.ReadInt16(), 0);
    // The minimum is already limited here and serves as the floor: a pair of 50 and 20 becomes 50
    // and 50, and a pair of -5 and -1 becomes 0 and 0.
    maxParticlesPerSecond = std::max<int16_t>(in.ReadInt16(), minParticlesPerSecond);
    // Lifetimes are later cast to unsigned for the engine, where a negative one would turn into an
    // enormous time.
    minLifetime = std::max(in.ReadInt32(), 0);
    maxLifetime = std::max(in.ReadInt32(), 0);
    maxAngle = in.ReadInt16();
    minStartColour = in.ReadUInt32();
    maxStartColour = in.ReadUInt32();
}

void IrrMeshEmitterBase::Serialize(BufOut& out) const
{
    out.WriteUInt8(useNormalDirection);
    out.WriteDouble(normalDirectionModifier);
    out.WriteInt16(meshBufferNumber);
    out.WriteUInt8(everyMeshVertex);
    // The source mesh's record lies between the mesh fields and the common block, so a reader has
    // to consume it in full before ReadCommon can start at the right byte.
    source.Write(out);
    WriteCommon(out);
}

void IrrMeshEmitterBase::Unserialize(BufIn& in)
{
    useNormalDirection = in.ReadUInt8();
    normalDirectionModifier = in.ReadDouble();
    meshBufferNumber = in.ReadInt16();
    everyMeshVertex = in.ReadUInt8();
    // Which class of record arrives is not checked here; LoadSourceMesh tests it when the engine
    // emitter is made.
    source.Read(in);
    ReadCommon(in);
}

void IrrBoxEmitter::Serialize(BufOut& out) const
{
    WriteVector3d(out, boxMin);
    WriteVector3d(out, boxMax);
    WriteCommon(out);
}

void IrrBoxEmitter::Unserialize(BufIn& in)
{
    boxMin = ReadVector3d(in);
    boxMax = ReadVector3d(in);
    ReadCommon(in);
}

void IrrCylinderEmitter::Serialize(BufOut& out) const
{
    WriteVector3d(out, center);
    WriteVector3d(out, normal);
    out.WriteDouble(radius);
    out.WriteDouble(length);
    out.WriteUInt8(outlineOnly);
    WriteCommon(out);
}

void IrrCylinderEmitter::Unserialize(BufIn& in)
{
    center = ReadVector3d(in);
    normal = ReadVector3d(in);
    radius = in.ReadDouble();
    length = in.ReadDouble();
    outlineOnly = in.ReadUInt8();
    ReadCommon(in);
}

void IrrRingEmitter::Serialize(BufOut& out) const
{
    WriteVector3d(out, center);
    out.WriteDouble(radius);
    out.WriteDouble(ringThickness);
    WriteCommon(out);
}

void IrrRingEmitter::Unserialize(BufIn& in)
{
    center = ReadVector3d(in);
    radius = in.ReadDouble();
    ringThickness = in.ReadDouble();
    ReadCommon(in);
}

void IrrSphereEmitter::Serialize(BufOut& out) const
{
    WriteVector3d(out, center);
    out.WriteDouble(radius);
    WriteCommon(out);
}

void IrrSphereEmitter::Unserialize(BufIn& in)
{
    center = ReadVector3d(in);
    radius = in.ReadDouble();
    ReadCommon(in);
}

// Takes the wire kind as it is, unlike the emitter factory, which takes the kind plus one.
IrrParticleAffector* IrrParticleAffector::Create(int32_t kind)
{
    switch (kind)
    {
    case 0: return new IrrAttractAffector;
    case 1: return new IrrFadeOutAffector;
    case 2: return new IrrGravityAffector;
    case 3: return new IrrRotateAffector;
    default: return nullptr;
    }
}

void IrrAttractAffector::Serialize(BufOut& out) const
{
    WriteVector3d(out, point);
    out.WriteDouble(speed);
    out.WriteUInt8(attract);
    out.WriteUInt8(affectX);
    out.WriteUInt8(affectY);
    out.WriteUInt8(affectZ);
}

void IrrAttractAffector::Unserialize(BufIn& in)
{
    point = ReadVector3d(in);
    speed = in.ReadDouble();
    attract = in.ReadUInt8();
    affectX = in.ReadUInt8();
    affectY = in.ReadUInt8();
    affectZ = in.ReadUInt8();
}

void IrrFadeOutAffector::Serialize(BufOut& out) const
{
    out.WriteUInt32(targetColour);
    out.WriteUInt32(fadeOutTime);
}

void IrrFadeOutAffector::Unserialize(BufIn& in)
{
    targetColour = in.ReadUInt32();
    fadeOutTime = in.ReadUInt32();
}

void IrrGravityAffector::Serialize(BufOut& out) const
{
    WriteVector3d(out, gravity);
    out.WriteUInt32(timeForceLost);
}

void IrrGravityAffector::Unserialize(BufIn& in)
{
    gravity = ReadVector3d(in);
    timeForceLost = in.ReadUInt32();
}

void IrrRotateAffector::Serialize(BufOut& out) const
{
    WriteVector3d(out, speed);
    WriteVector3d(out, pivotPoint);
}

void IrrRotateAffector::Unserialize(BufIn& in)
{
    speed = ReadVector3d(in);
    pivotPoint = ReadVector3d(in);
}

void IrrParticleEmitterDisposer::Write(BufOut& out) const
{
    WriteKindAndRecord(out);
}

void IrrParticleEmitterDisposer::Read(BufIn& in)
{
    // Shifts the kind to the factory's numbering: wire kind 0 becomes number 1, the point emitter,
    // and wire kind 6 becomes number 7, the sphere.
    ReadKindAndRecord(in, [](int32_t kind) { return IrrParticleEmitter::Create(kind + 1); });
}

void IrrParticleAffectorDisposer::Write(BufOut& out) const
{
    WriteKindAndRecord(out);
}

void IrrParticleAffectorDisposer::Read(BufIn& in)
{
    // No shift is needed, so the factory itself is passed.
    ReadKindAndRecord(in, &IrrParticleAffector::Create);
}

void IrrParticleSceneNodeParams::Serialize(BufOut& out) const
{
    // The base class's fields lead the record, and Unserialize calls its base first to match.
    IrrSceneNodeParams::Serialize(out);
    out.WriteDouble(particleWidth);
    out.WriteDouble(particleHeight);
    out.WriteUInt8(particlesGlobal);
    out.WriteUInt8(withDefaultEmitter);
    emitter.Write(out);
    out.WriteInt16(static_cast<int16_t>(affectors.size()));
    for (const IrrParticleAffectorDisposer& affector : affectors)
        affector.Write(out);
}

void IrrParticleSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    particleWidth = in.ReadDouble();
    particleHeight = in.ReadDouble();
    particlesGlobal = in.ReadUInt8();
    withDefaultEmitter = in.ReadUInt8();
    emitter.Read(in);
    // Empties the list so that a second read replaces the affectors instead of adding to them.
    affectors.clear();
    const int16_t count = in.ReadInt16();
    // Each pass adds an empty holder and reads into it in place. An entry of unknown kind still
    // takes its place in the list but holds no record, and CreateNode passes over it. A count of
    // zero or below adds nothing.
    for (int16_t i = 0; i < count; ++i)
        affectors.emplace_back().Read(in);
}
