// The node visage kinds: one engine node described by the visage's scene-node parameter record, which
// travels in the extras right after the base fields. The mesh node visage adds its file names and options
// and is the base of the player-base parts.
#pragma once

#include "visage/visage.h"

#include <string>

// A node kind: its id and the record kind of its node parameter holder.
template <int32_t Id, int32_t RecordKind> class NodeVisageOf : public Visage
{
public:
    NodeVisageOf() { MakeNodeKind(RecordKind); }

    void Serialize(BufOut& out) const override
    {
        Visage::Serialize(out);
        SerializeExtras(out);
    }
    void Unserialize(BufIn& in) override
    {
        Visage::Unserialize(in);
        UnserializeExtras(in);
    }
    int32_t VisageType() const override { return Id; }
};

class AniMeshNodeVisage : public NodeVisageOf<23, 2>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class CubeNodeVisage : public NodeVisageOf<24, 5>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class SphereNodeVisage : public NodeVisageOf<25, 10>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class BillboardNodeVisage : public NodeVisageOf<26, 3>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class TextNodeVisage : public NodeVisageOf<27, 11>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class BillboardTextNodeVisage : public NodeVisageOf<28, 4>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class LightNodeVisage : public NodeVisageOf<29, 6>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class ParticleNodeVisage : public NodeVisageOf<30, 7>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class SkyboxNodeVisage : public NodeVisageOf<31, 8>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
class SkyDomeNodeVisage : public NodeVisageOf<32, 9>
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// One mesh file with one texture (names relative to "Models/" and "Textures/").
class MeshNodeVisage : public Visage
{
public:
    static constexpr uint8_t kAnimatedMesh = 0x01;
    static constexpr uint8_t kFitPerAxis = 0x02;
    static constexpr uint8_t kHasGlowMode = 0x04;

    MeshNodeVisage() { MakeNodeKind(1); }
    MeshNodeVisage(std::string model, std::string texture, std::string glowTexture, std::string extraTexture);

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 22; }

    std::string modelFile;
    std::string textureFile;
    std::string glowTextureFile;
    std::string extraTextureFile;
    uint8_t options = 0;
    // Sent as a signed byte.
    int32_t materialMode = 0;
    uint8_t glowMode = 0;
};

class UserbaseExtensionVisage : public MeshNodeVisage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 33; }

    // Degrees between two expander segments.
    double angleStep = 0.0;
};

class UserbaseTradeBayVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 34; }
};

class UserbaseGlowVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 35; }
};

class UserbaseElevatorVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 36; }
};
