// The visage: the visual description of a space object as the server sends it (its kind, animation
// tracks, node parameters, engine animators and declaration text). One wire format serves the whole
// client: the space-object reader, the visage messages, the cache and composite visages all go through it.
// The kinds append their own fields after the base fields (visage/kinds).
//
// Visages are shared by a count of shares: the creator holds the first, the cache and every object that
// shows the visage hold one each, and the last release deletes it.
#pragma once

#include "core/byte_buffer.h"
#include "model/objects/validation.h"
#include "visage/records/animator_records.h"
#include "visage/records/record_wire.h"
#include "visage/records/scene_node_params.h"

#include <cstdint>
#include <memory>
#include <vector>

class BufIn;
class BufOut;
class SpaceObject;

// The handle of no object scene graph: what every visage operation answers when it builds nothing.
inline constexpr uint32_t kNoVisageGraph = 0xFFFFFFFFu;

// A position or a rotation (degrees) of a visage's graph.
struct Vector3f
{
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    bool operator==(const Vector3f&) const = default;
};

// The animation state a visage keeps in its graph (the graph's data record of kind 0).
struct AnimatrixState
{
    uint8_t done = 0;
    int64_t lastTime = 0;
    Vector3f basePosition;
    Vector3f baseRotation;
    Vector3f baseScale;
    uint8_t visible = 0;
    uint8_t missionGated = 0;
    uint8_t missionMatch = 0;
};

// Bits of the first (high) protocol feature word that change visage records.
inline constexpr uint32_t kVisageFeatureSkins = 0x2;
inline constexpr uint32_t kVisageFeatureLongPeriod = 0x800;
inline constexpr uint32_t kVisageFeatureEffectNames = 0x08000000;
// The high feature word of the last server globals.
uint32_t VisageFeatureWord();

class Visage : public Validation
{
public:
    // One animation track. The wire order of its fields differs from their order here; flags says which
    // optional blocks are present.
    class Animatrix
    {
    public:
        virtual ~Animatrix() = default;

        void Serialize(BufOut& out) const;
        void Unserialize(BufIn& in);
        // The presence bits the writer derives when flags is 0.
        uint32_t DerivedFlags() const;
        // Prepares the graph at attach time: the perspective flag, grid repetition, a water surface, a
        // fixed rotation.
        void SetUp(uint32_t handle, SpaceObject* sob, Visage* parentVisage) const;
        // One animation step at the game clock.
        void Animate(uint32_t handle, AnimatrixState& state, SpaceObject* sob, Visage* visage);

        uint32_t flags = 0;
        uint16_t mode = 0;
        int32_t delay = 0;
        int32_t duration = 0;
        double scaleFrom = 1.0;
        double scaleTo = 1.0;
        uint32_t colourFrom = 0xFFFFFFFF;
        uint32_t colourTo = 0xFFFFFFFF;
        int32_t period = 0;
        Vector3d positionFrom;
        Vector3d positionTo;
        Vector3d rotationOffset;
        Vector3d rotationSpeed;
        Vector2d gridSpacing;
        double textureScale = 0.0;
        Vector2d textureScroll;
        int32_t meshMode = 0;
        int32_t minimumLevel = -1;
        int16_t missionId = -1;
        uint8_t missionState = 255;
    };

    Visage() = default;
    ~Visage() override = default;
    Visage(const Visage&) = delete;
    Visage& operator=(const Visage&) = delete;

    // A new visage of the kind, never null: an unknown kind (11, or outside 0 to 40) is reported on the
    // standard output and gives a plain visage.
    static Visage* CreateFromType(int32_t typeId);

    // The base fields: writing puts what reading takes under the current feature words.
    virtual void Serialize(BufOut& out) const;
    virtual void Unserialize(BufIn& in);
    // The extras: the flag byte, the node parameter record and the animator list (node kinds only).
    virtual void SerializeExtras(BufOut& out) const;
    virtual void UnserializeExtras(BufIn& in);
    virtual int32_t VisageType() const { return 0; }
    virtual void SetIndex(int16_t) {}

    // The scene side. The fuzz build has no engine: there a visage builds nothing and updates nothing.
    // Builds the graph through CreateSceneNode, lets every track prepare it and answers its handle.
    uint32_t Attach(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle, int32_t minimumLevel);
    // Per frame: the root follows the object's position, the orientation its heading; then Animate.
    void UpdateTransform(uint32_t handle, SpaceObject* sob);
    // The kind's builder; a plain visage builds nothing.
    virtual uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                     int32_t minimumLevel);
    // Applies the node parameter record and the animator records to the graph's model node.
    virtual void ApplySkin(uint32_t handle, SpaceObject* sob);
    virtual Vector3f SobRotation(uint32_t handle, SpaceObject* sob);
    virtual Vector3f SobPosition(uint32_t handle, SpaceObject* sob);
    // Runs the tracks of this visage and of the graphs nested in a composite.
    virtual void Animate(uint32_t handle, SpaceObject* sob);
    // What every builder calls on its new graph: owner, flags, layout, graph state, shield, skin.
    void SetupNode(uint32_t handle, SpaceObject* sob, Visage* parentVisage, uint32_t options);

    const ByteBuffer& ExtraData() const { return extraData; }

    // Enters the visage in the cache (which takes a share of its own) and answers its id: an id already
    // cached changes nothing; id 0 takes the next free local id.
    int32_t RegisterInCache();

    void Grab() { ++m_shares; }
    // Deletes the visage with its last share.
    void Release();
    int32_t Shares() const { return m_shares; }

    int32_t visageId = 0;
    uint8_t skinsAvailable = 0;
    uint8_t offPlane = 0;
    std::vector<Animatrix> animatrices;
    // False once a track asks for grid repetition.
    bool singleInstance = true;
    // Bit 0 and bit 1: written as a part of a composite in the first and in the second form.
    uint8_t serializeMask = 3;
    // Declaration text.
    ByteBuffer extraData;
    uint8_t extrasFlag = 1;
    IrrSceneNodeParamDisposer nodeParams;
    std::vector<IrrAnimatorDisposer> animators;

protected:
    // The node kinds: their record kind, and they are not written in a composite's first form.
    void MakeNodeKind(int32_t recordKind);

private:
    int32_t m_shares = 1;
};

// A visage whose look is a declaration index of its object's kind.
class IndexedVisage : public Visage
{
public:
    explicit IndexedVisage(int16_t index = 0) : index(index) {}

    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    int32_t VisageType() const override { return 1; }
    void SetIndex(int16_t value) override { index = value; }
    // Built by the process-wide indexed factory; no graph without one.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                             int32_t minimumLevel) override;

    int16_t index = 0;
    // A SobType whose builder is used instead of the object's own (0: none).
    int16_t sobTypeOverride = 0;
};

// One share of a visage, given back when the holder goes.
struct VisageRelease
{
    void operator()(Visage* visage) const { visage->Release(); }
};
using VisageRef = std::unique_ptr<Visage, VisageRelease>;
