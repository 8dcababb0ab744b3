// The particle-system kind of the scene-node parameter records with its emitter and affector records: a
// visage can carry a complete engine particle system over the wire. Kind numbers follow the engine's
// emitter and affector types.
#pragma once

#include "visage/records/scene_node_params.h"

#include <cstdint>
#include <vector>

class IrrParticleEmitter : public RefCounted
{
public:
    // A new record of kind number - 1 (1 point ... 7 sphere); null for 0 and any other number.
    static IrrParticleEmitter* Create(int32_t number);

    // The kind's own fields, then the common ones.
    virtual void Serialize(BufOut& out) const;
    virtual void Unserialize(BufIn& in);
    // A new engine emitter made by the node (the caller's reference), or null. Every emitter starts its
    // particles at 5 by 5: start sizes are not on the wire.
    virtual irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const = 0;

    Vector3d direction;
    // The reader keeps 0 <= minimum <= maximum and lifetimes >= 0: they size the engine's work.
    int16_t minParticlesPerSecond = 0;
    int16_t maxParticlesPerSecond = 0;
    int32_t minLifetime = 0;
    int32_t maxLifetime = 0;
    int16_t maxAngle = 0;
    uint32_t minStartColour = 0;
    uint32_t maxStartColour = 0;

protected:
    void WriteCommon(BufOut& out) const;
    void ReadCommon(BufIn& in);
};

class IrrPointEmitter : public IrrParticleEmitter
{
public:
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;
};

// The two mesh emitters: their own fields end with the source mesh's record (kind 2 animated, 1 static).
class IrrMeshEmitterBase : public IrrParticleEmitter
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    uint8_t useNormalDirection = 0;
    double normalDirectionModifier = 0.0;
    int16_t meshBufferNumber = 0;
    uint8_t everyMeshVertex = 0;
    IrrSceneNodeParamDisposer source;

protected:
    explicit IrrMeshEmitterBase(int32_t sourceKind) : source(sourceKind) {}
};

// Emits from an invisible animated mesh node of the source mesh, kept as a child of the particle node so
// that it goes with it.
class IrrAnimatedMeshEmitter : public IrrMeshEmitterBase
{
public:
    IrrAnimatedMeshEmitter() : IrrMeshEmitterBase(2) {}
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;
};

// Emits from frame 0 of the source mesh.
class IrrMeshEmitter : public IrrMeshEmitterBase
{
public:
    IrrMeshEmitter() : IrrMeshEmitterBase(1) {}
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;
};

class IrrBoxEmitter : public IrrParticleEmitter
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d boxMin;
    Vector3d boxMax;
};

class IrrCylinderEmitter : public IrrParticleEmitter
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d center;
    Vector3d normal;
    double radius = 0.0;
    double length = 0.0;
    uint8_t outlineOnly = 0;
};

class IrrRingEmitter : public IrrParticleEmitter
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d center;
    double radius = 0.0;
    double ringThickness = 0.0;
};

class IrrSphereEmitter : public IrrParticleEmitter
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleEmitter* CreateEmitter(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d center;
    double radius = 0.0;
};

class IrrParticleAffector : public RefCounted
{
public:
    // A new record of the kind (0 attract, 1 fade out, 2 gravity, 3 rotate); null for any other.
    static IrrParticleAffector* Create(int32_t kind);

    virtual void Serialize(BufOut& out) const = 0;
    virtual void Unserialize(BufIn& in) = 0;
    // A new engine affector made by the node (the caller's reference), or null.
    virtual irr::scene::IParticleAffector*
    CreateAffector(irr::scene::IParticleSystemSceneNode* node) const = 0;
};

class IrrAttractAffector : public IrrParticleAffector
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleAffector* CreateAffector(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d point;
    double speed = 0.0;
    uint8_t attract = 0;
    uint8_t affectX = 0;
    uint8_t affectY = 0;
    uint8_t affectZ = 0;
};

class IrrFadeOutAffector : public IrrParticleAffector
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleAffector* CreateAffector(irr::scene::IParticleSystemSceneNode* node) const override;

    uint32_t targetColour = 0;
    uint32_t fadeOutTime = 0;
};

class IrrGravityAffector : public IrrParticleAffector
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleAffector* CreateAffector(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d gravity;
    uint32_t timeForceLost = 0;
};

class IrrRotateAffector : public IrrParticleAffector
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::IParticleAffector* CreateAffector(irr::scene::IParticleSystemSceneNode* node) const override;

    Vector3d speed;
    Vector3d pivotPoint;
};

// Holders on the wire: the kind (i16), then the record's fields when one is held. Reading releases the
// record first; a kind without a class holds none and reads nothing more.
class IrrParticleEmitterDisposer : public RecordDisposer<IrrParticleEmitter>
{
public:
    void Write(BufOut& out) const;
    void Read(BufIn& in);
};

class IrrParticleAffectorDisposer : public RecordDisposer<IrrParticleAffector>
{
public:
    void Write(BufOut& out) const;
    void Read(BufIn& in);
};

class IrrParticleSceneNodeParams : public IrrSceneNodeParams
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;

    double particleWidth = 5.0;
    double particleHeight = 5.0;
    uint8_t particlesGlobal = 1;
    uint8_t withDefaultEmitter = 1;
    IrrParticleEmitterDisposer emitter;
    std::vector<IrrParticleAffectorDisposer> affectors;

    // The node with its size, its emitter and its affectors in list order; nothing without a scene manager
    // or when the engine makes no node.
    irr::scene::IParticleSystemSceneNode* CreateNode(irr::scene::ISceneManager* scene) const;
};
