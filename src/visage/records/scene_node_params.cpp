/*
 * Turns scene-node records into bytes and back. A holder picks the class with SetKind, which calls
 * Create, and its Write and Read then reach the right fields through the virtual Serialize and
 * Unserialize. An overriding method runs the base version first and then handles its own fields,
 * so the common part leads the payload. No tag marks a field: both sides must agree on the kind
 * beforehand, and a Serialize and Unserialize pair must keep the same order and widths.
 */
#include "visage/records/scene_node_params.h"

#include "visage/records/particle_records.h"

#include <algorithm>

IrrSceneNodeParams* IrrSceneNodeParams::Create(int32_t kind)
{
    switch (kind)
    {
    case 1: return new IrrMeshSceneNodeParams;
    case 2: return new IrrAniMeshSceneNodeParams;
    case 3: return new IrrBillboardSceneNodeParams;
    case 4: return new IrrBillboardTextSceneNodeParams;
    // The cube overrides neither method, so its payload is just the common part.
    case 5: return new IrrCubeSceneNodeParams;
    case 6: return new IrrLightSceneNodeParams;
    case 7: return new IrrParticleSceneNodeParams;
    case 8: return new IrrSkyboxSceneNodeParams;
    case 9: return new IrrSkyDomeSceneNodeParams;
    case 10: return new IrrSphereSceneNodeParams;
    case 11: return new IrrTextSceneNodeParams;
    default: return new IrrSceneNodeParams;
    }
}

void IrrSceneNodeParams::Serialize(BufOut& out) const
{
    WriteVector3d(out, position);
    WriteVector3d(out, rotation);
    WriteVector3d(out, scale);
    out.WriteInt16(materialType);
    out.WriteInt16(static_cast<int16_t>(textures.size()));
    for (const Texture& texture : textures)
    {
        out.WriteInt16(texture.layer);
        out.WriteString(texture.name);
    }
    out.WriteInt16(static_cast<int16_t>(materialFlags.size()));
    for (const MaterialFlag& entry : materialFlags)
    {
        out.WriteInt16(entry.flag);
        out.WriteInt16(entry.value);
    }
}

void IrrSceneNodeParams::Unserialize(BufIn& in)
{
    position = ReadVector3d(in);
    rotation = ReadVector3d(in);
    scale = ReadVector3d(in);
    // The type is read whether or not it is used, so the next read starts at the texture count.
    // With 4 held, a received -1 leaves 4 and a received 0 replaces it.
    const int16_t type = in.ReadInt16();
    if (type >= 0)
        materialType = type;
    // Both lists are replaced, not added to, so a record that is read twice keeps nothing of its
    // old entries. A count of zero or less gives an empty list.
    const int16_t textureCount = in.ReadInt16();
    textures.clear();
    for (int16_t i = 0; i < textureCount; ++i)
    {
        Texture texture;
        texture.layer = in.ReadInt16();
        // A refused name still leaves an entry with its layer and an empty name, so the list keeps
        // the length that was sent.
        texture.name = ReadDataFileName(in);
        textures.push_back(std::move(texture));
    }
    const int16_t flagCount = in.ReadInt16();
    materialFlags.clear();
    for (int16_t i = 0; i < flagCount; ++i)
    {
        MaterialFlag entry;
        entry.flag = in.ReadInt16();
        entry.value = in.ReadInt16();
        materialFlags.push_back(entry);
    }
}

void IrrMeshSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteUInt8(firstFlag);
    out.WriteUInt8(secondFlag);
    out.WriteString(meshFile);
}

void IrrMeshSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    firstFlag = in.ReadUInt8();
    secondFlag = in.ReadUInt8();
    meshFile = ReadDataFileName(in);
}

void IrrAniMeshSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteUInt8(flag);
    out.WriteDouble(animationSpeed);
    out.WriteUInt8(loop);
    out.WriteString(meshFile);
}

void IrrAniMeshSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    flag = in.ReadUInt8();
    animationSpeed = in.ReadDouble();
    loop = in.ReadUInt8();
    meshFile = ReadDataFileName(in);
}

void IrrBillboardSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteUInt32(topColour);
    out.WriteUInt32(bottomColour);
}

void IrrBillboardSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    topColour = in.ReadUInt32();
    bottomColour = in.ReadUInt32();
}

void IrrBillboardTextSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteUInt32(topColour);
    out.WriteUInt32(bottomColour);
    out.WriteUInt32(textColour);
    out.WriteString(text);
}

void IrrBillboardTextSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    topColour = in.ReadUInt32();
    bottomColour = in.ReadUInt32();
    textColour = in.ReadUInt32();
    // The text names no file, so it skips the file-name check and is taken as ReadString gives it.
    text = in.ReadString();
}

void IrrLightSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteDouble(radius);
    out.WriteUInt32(ambientColour);
    out.WriteUInt32(diffuseColour);
    out.WriteUInt32(specularColour);
    WriteVector3d(out, attenuation);
    out.WriteUInt8(castShadows);
    out.WriteInt16(lightType);
}

void IrrLightSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    radius = in.ReadDouble();
    ambientColour = in.ReadUInt32();
    diffuseColour = in.ReadUInt32();
    specularColour = in.ReadUInt32();
    attenuation = ReadVector3d(in);
    castShadows = in.ReadUInt8();
    lightType = in.ReadInt16();
}

void IrrSkyboxSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    for (const std::string& face : faces)
        out.WriteString(face);
}

void IrrSkyboxSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    // Six names in a fixed order with no count. A refused one becomes empty without shifting the
    // others.
    for (std::string& face : faces)
        face = ReadDataFileName(in);
}

void IrrSkyDomeSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteInt16(horizontalResolution);
    out.WriteInt16(verticalResolution);
    out.WriteDouble(texturePercentage);
    out.WriteDouble(spherePercentage);
}

void IrrSkyDomeSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    // The clamp changes the stored value, so writing the record again sends the bounded number:
    // 500 becomes 128 and -3 becomes 1.
    horizontalResolution = std::clamp(in.ReadInt16(), kMinResolution, kMaxResolution);
    verticalResolution = std::clamp(in.ReadInt16(), kMinResolution, kMaxResolution);
    texturePercentage = in.ReadDouble();
    spherePercentage = in.ReadDouble();
}

void IrrSphereSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteDouble(radius);
    out.WriteInt16(polygonCount);
}

void IrrSphereSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    radius = in.ReadDouble();
    // 0 becomes 2 and 200 becomes 128. std::clamp needs its three arguments to be of one type, so
    // the bounds must stay int16_t like the value read.
    polygonCount = std::clamp(in.ReadInt16(), kMinPolygons, kMaxPolygons);
}

void IrrTextSceneNodeParams::Serialize(BufOut& out) const
{
    IrrSceneNodeParams::Serialize(out);
    out.WriteUInt32(colour);
    out.WriteString(text);
}

void IrrTextSceneNodeParams::Unserialize(BufIn& in)
{
    IrrSceneNodeParams::Unserialize(in);
    colour = in.ReadUInt32();
    text = in.ReadString();
}

void IrrSceneNodeParamDisposer::SetKind(int32_t kind)
{
    // Asking for the kind already held keeps the record and its field values; it does not go back
    // to the defaults.
    if (Kind() == kind && Get() != nullptr)
        return;
    // The cast tests both ends of the range at once: -1 becomes 4294967295 and fails. Without the
    // test, Create would answer an unknown kind with a plain record. The new record is made before
    // Reset releases the old one, which lives on if another copy of the holder shares it.
    Reset(kind, static_cast<uint32_t>(kind) <= 11 ? IrrSceneNodeParams::Create(kind) : nullptr);
}

void IrrSceneNodeParamDisposer::Write(BufOut& out) const
{
    if (Get() != nullptr)
        Get()->Serialize(out);
}

// The kind has to be set before this, since it decides which fields are taken from the stream. The
// values change inside the record, so holders sharing it see them too. Without a record the stream
// stays where it was.
void IrrSceneNodeParamDisposer::Read(BufIn& in)
{
    if (Get() != nullptr)
        Get()->Unserialize(in);
}
