/*
 * Writes and reads the mesh node visage and the expander ring as a flat byte sequence: base
 * fields, four file names, material mode, option bits, an optional glow mode, then the extras.
 * Each reader must take the fields in exactly the order its writer puts them, since nothing in the
 * stream marks where a field begins.
 */
#include "visage/kinds/node_kinds.h"

#include "net/bufio.h"

#include <utility>

// Starts in material mode 1, while the default constructor leaves it at 0.
MeshNodeVisage::MeshNodeVisage(std::string model, std::string texture, std::string glowTexture,
                               std::string extraTexture)
    : modelFile(std::move(model)), textureFile(std::move(texture)), glowTextureFile(std::move(glowTexture)),
      extraTextureFile(std::move(extraTexture)), materialMode(1)
{
    MakeNodeKind(1);
}

void MeshNodeVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteString(modelFile);
    out.WriteString(textureFile);
    out.WriteString(glowTextureFile);
    out.WriteString(extraTextureFile);
    out.WriteInt8(static_cast<int8_t>(materialMode));
    // The option bits that steer the reader follow what is written: the record's kind and the glow mode.
    uint8_t written = static_cast<uint8_t>(options & ~kAnimatedMesh);
    if (nodeParams.Kind() == 2)
        written |= kAnimatedMesh;
    if (glowMode != 0)
        written |= kHasGlowMode;
    out.WriteUInt8(written);
    if ((written & kHasGlowMode) != 0)
        out.WriteUInt8(glowMode);
    SerializeExtras(out);
}

void MeshNodeVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    modelFile = ReadDataFileName(in);
    textureFile = ReadDataFileName(in);
    glowTextureFile = ReadDataFileName(in);
    extraTextureFile = ReadDataFileName(in);
    materialMode = in.ReadInt8();
    options = in.ReadUInt8();
    // The kind is set before UnserializeExtras, because the node parameter record is read there.
    if ((options & kAnimatedMesh) != 0)
        nodeParams.SetKind(2);
    // Without the bit no byte follows, and glowMode keeps its present value.
    if ((options & kHasGlowMode) != 0)
        glowMode = in.ReadUInt8();
    UnserializeExtras(in);
}

void UserbaseExtensionVisage::Serialize(BufOut& out) const
{
    MeshNodeVisage::Serialize(out);
    out.WriteDouble(angleStep);
}

void UserbaseExtensionVisage::Unserialize(BufIn& in)
{
    MeshNodeVisage::Unserialize(in);
    // Lies behind the extras of the mesh part.
    angleStep = in.ReadDouble();
}
