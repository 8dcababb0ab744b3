// Scene-node parameter records: the serialisable description of one engine scene node (transform,
// material settings and the arguments of the call that makes it) that a node visage carries in its extras.
// The record's kind is never on the wire: the holder's kind follows from the visage kind. The kinds whose
// node the record itself makes (light, particle system, skybox, billboard text) add it under the scene root
// with id -1; the caller places it in its graph.
#pragma once

#include "visage/records/engine_types.h"
#include "visage/records/record_wire.h"
#include "visage/records/ref_counted.h"

#include <cstdint>
#include <string>
#include <vector>

// The wide text of a record's text bytes, each byte widened as unsigned (0xE9 is U+00E9).
std::wstring WidenTextBytes(const std::string& text);

class IrrSceneNodeParams : public RefCounted
{
public:
    struct Texture
    {
        int16_t layer = 0;
        std::string name;
        bool operator==(const Texture&) const = default;
    };
    struct MaterialFlag
    {
        int16_t flag = 0;
        int16_t value = 0;
        bool operator==(const MaterialFlag&) const = default;
    };

    // A new record with count 1 and its kind's defaults: kinds 1 to 11 their classes, any other a plain one.
    static IrrSceneNodeParams* Create(int32_t kind);

    // The common part, then the kind's own fields.
    virtual void Serialize(BufOut& out) const;
    // Overwrites the fields in place; a negative material type keeps the one held.
    virtual void Unserialize(BufIn& in);

    Vector3d position;
    Vector3d rotation;
    Vector3d scale{1.0, 1.0, 1.0};
    int16_t materialType = -1;
    std::vector<Texture> textures;
    std::vector<MaterialFlag> materialFlags;
};

class IrrMeshSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint8_t firstFlag = 0;
    uint8_t secondFlag = 1;
    std::string meshFile;
};

class IrrAniMeshSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint8_t flag = 0;
    double animationSpeed = 25.0;
    uint8_t loop = 1;
    std::string meshFile;
};

class IrrBillboardSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint32_t topColour = 0xFFFFFFFF;
    uint32_t bottomColour = 0xFFFFFFFF;
};

class IrrBillboardTextSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint32_t topColour = 0xFFFFFFFF;
    uint32_t bottomColour = 0xFFFFFFFF;
    uint32_t textColour = 0;
    std::string text;

    // Nothing without a scene manager; throws when the engine makes no node.
    irr::scene::IBillboardTextSceneNode* CreateNode(irr::scene::ISceneManager* scene,
                                                    irr::gui::IGUIFont* font,
                                                    const irr::core::dimension2df& size) const;
};

class IrrCubeSceneNodeParams : public IrrSceneNodeParams
{
};

class IrrLightSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    double radius = 100.0;
    uint32_t ambientColour = 0;
    uint32_t diffuseColour = 0xFFFFFFFF;
    uint32_t specularColour = 0xFFFFFFFF;
    // Constant, linear and quadratic.
    Vector3d attenuation{1.0, 0.0, 0.0};
    uint8_t castShadows = 1;
    // The engine's light-type numbers (0 point).
    int16_t lightType = 0;

    // Nothing without a scene manager; throws when the engine makes no node.
    irr::scene::ILightSceneNode* CreateNode(irr::scene::ISceneManager* scene) const;
};

class IrrSkyboxSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    // Top, bottom, left, right, front, back; under "Textures/Skyboxes/".
    std::string faces[6];

    // Faces that do not load stay untextured. Nothing without a scene manager; throws when the engine
    // makes no node.
    irr::scene::ISceneNode* CreateNode(irr::scene::ISceneManager* scene,
                                       irr::video::IVideoDriver* driver) const;
};

class IrrSkyDomeSceneNodeParams : public IrrSceneNodeParams
{
public:
    // The resolutions size the dome's mesh: the reader keeps them within these bounds.
    static constexpr int16_t kMinResolution = 1;
    static constexpr int16_t kMaxResolution = 128;

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    int16_t horizontalResolution = 20;
    int16_t verticalResolution = 20;
    double texturePercentage = 1.0;
    double spherePercentage = 2.0;
};

class IrrSphereSceneNodeParams : public IrrSceneNodeParams
{
public:
    // The polygon count sizes the sphere's mesh: the reader keeps it within these bounds.
    static constexpr int16_t kMinPolygons = 2;
    static constexpr int16_t kMaxPolygons = 128;

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    double radius = 5.0;
    int16_t polygonCount = 16;
};

class IrrTextSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint32_t colour = 0xFFFFFFFF;
    std::string text;
};

// The record of one node by kind. A visage's holder starts with kind 0 and a fresh kind-0 record.
class IrrSceneNodeParamDisposer : public RecordDisposer<IrrSceneNodeParams>
{
public:
    explicit IrrSceneNodeParamDisposer(int32_t kind = 0) { SetKind(kind); }

    // Nothing when the holder has this kind and a record; otherwise the record goes and one of the kind
    // comes (kinds 0 to 11; any other leaves it without a record).
    void SetKind(int32_t kind);
    // The record's fields, nothing without a record; the kind is not written.
    void Write(BufOut& out) const;
    void Read(BufIn& in);
};
