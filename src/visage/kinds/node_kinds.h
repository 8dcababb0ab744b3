// The node visage kinds: one engine node described by the visage's scene-node parameter record, which
// travels in the extras right after the base fields. The mesh node visage adds its file names and options
// and is the base of the player-base parts.
#pragma once

#include "visage/visage.h"

#include <string>

namespace irr::scene
{
class ISceneNode;
}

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
    // The node of the mesh with its materials, plate pass, glow and extra texture in a new graph.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
    virtual std::string TextureFolder() const { return "Textures/"; }
    virtual std::string ModelFolder() const { return "Models/"; }
    virtual std::string EnvironmentMapFolder() const { return "Textures/Environment Maps/"; }

    std::string modelFile;
    std::string textureFile;
    std::string glowTextureFile;
    std::string extraTextureFile;
    uint8_t options = 0;
    // Sent as a signed byte.
    int32_t materialMode = 0;
    uint8_t glowMode = 0;
};

// The lag killer's reduction of base extensions and trade bays above which they are not built.
inline constexpr float kBaseExtensionReductionLimit = 0.01f;

// The ring of expander segments of a player base: ten- and four-segment pieces where the model allows.
class UserbaseExtensionVisage : public MeshNodeVisage
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 33; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    // Degrees between two expander segments.
    double angleStep = 0.0;
};

class UserbaseTradeBayVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 34; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};

// The glowing parts of a base: their colour pulses between a bright and a dark shade every 8 seconds.
class UserbaseGlowVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 35; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
    void Animate(uint32_t handle, SpaceObject* sob) override;

    // The colour of a glow colour index (indexes above 20 take the last row).
    static uint32_t GlowColour(int32_t index);
    // The bright or the dark shade of the colour.
    static uint32_t ShadeGlowColour(uint32_t colour, bool bright);
    // Blends from one colour to the other over the half of the 8-second period that starts at the offset and
    // gives the node's lit materials the blend; nothing outside that half.
    static void ApplyGlowPulse(int64_t startOffset, uint32_t from, uint32_t to, SpaceObject* sob,
                               irr::scene::ISceneNode* node);
};

class UserbaseElevatorVisage : public MeshNodeVisage
{
public:
    int32_t VisageType() const override { return 36; }
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;
};
