// Animator records: the engine scene-node animators a visage asks for on the node it builds (fly circle,
// fly straight, follow spline, rotation, texture flip-book), kept in the visage's extras. The wire kinds
// are the engine's animator type numbers.
#pragma once

#include "visage/records/engine_types.h"
#include "visage/records/record_wire.h"
#include "visage/records/ref_counted.h"

#include <cstdint>
#include <string>
#include <vector>

class IrrAnimator : public RefCounted
{
public:
    // A new record of wire kind number - 1 (1 fly circle ... 5 texture); null for 0 and any other number.
    static IrrAnimator* Create(int32_t number);

    virtual void Serialize(BufOut& out) const = 0;
    virtual void Unserialize(BufIn& in) = 0;
    // A new engine animator made through the scene manager (the caller's reference), or null.
    virtual irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const = 0;
};

class IrrFlyCircleAnimator : public IrrAnimator
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const override;

    Vector3d center;
    double radius = 0.0;
    double speed = 0.0;
    Vector3d direction;
};

class IrrFlyStraightAnimator : public IrrAnimator
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const override;

    Vector3d start;
    Vector3d end;
    // Milliseconds; the reader keeps it at 0 or more.
    int16_t timeForWay = 0;
    uint8_t loop = 0;
};

class IrrFollowSplineAnimator : public IrrAnimator
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const override;

    int32_t startTime = 0;
    double speed = 0.0;
    double tightness = 0.0;
    std::vector<Vector3d> points;
};

class IrrRotationAnimator : public IrrAnimator
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const override;

    Vector3d rotationSpeed;
};

class IrrTextureAnimator : public IrrAnimator
{
public:
    void Serialize(BufOut& out) const override;
    void Unserialize(BufIn& in) override;
    irr::scene::ISceneNodeAnimator* CreateAnimator(irr::scene::ISceneManager* scene) const override;

    // Under "Textures/".
    std::vector<std::string> textures;
    int16_t timePerFrame = 0;
    uint8_t loop = 0;
};

// One entry of a visage's animator list: the kind (i16), then the record when the kind has one.
class IrrAnimatorDisposer : public RecordDisposer<IrrAnimator>
{
public:
    void Write(BufOut& out) const;
    void Read(BufIn& in);
};
