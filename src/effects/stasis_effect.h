// A ship in stasis: its hull turns translucent under a coloured glassy shell, a refraction ripple plays once
// on screen and the ship tumbles into a random attitude; leaving stasis it turns back to its heading and
// the shell goes.
#pragma once

#include <ISceneNodeAnimator.h>
#include <quaternion.h>

#include <cstdint>

class Husk;
class SpaceObject;
struct ObjectEffectState;

namespace irr::video
{
class IVideoDriver;
}

namespace ose
{

// The rotation animators of stasis; they end themselves (removed from their node) when done.
class StasisRotationAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    explicit StasisRotationAnimator(SpaceObject* object) : object_(object) {}

    // The attitude the object should have: its heading, and for a ship its bank; identity without an object.
    static irr::core::quaternion TargetOrientation(const SpaceObject* object);

    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

protected:
    SpaceObject* object_;
    float speed_ = 1.0f;
    float progress_ = 0.0f;
    irr::u32 lastTime_ = 0xFFFFFFFFu;
};

// The tumble into stasis: 10 to 12 random turns of 45 to 90 degrees about each axis, one per 1/0.006 ms.
class StasisEnterRotationAnimator : public StasisRotationAnimator
{
public:
    explicit StasisEnterRotationAnimator(SpaceObject* object);
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;

    int32_t StepsLeft() const { return stepsLeft_; }
    const irr::core::quaternion& To() const { return to_; }

private:
    irr::core::quaternion step_;
    irr::core::quaternion from_;
    irr::core::quaternion to_;
    int32_t stepsLeft_;
};

// The turn back from the node's attitude to the object's proper one over 250 ms; then the visage turns the
// object again.
class StasisExitRotationAnimator : public StasisRotationAnimator
{
public:
    StasisExitRotationAnimator(SpaceObject* object, const irr::core::quaternion& start)
        : StasisRotationAnimator(object), start_(start)
    {
    }
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;

private:
    irr::core::quaternion start_;
};

// The animators' own random floats in [2, 4): restarts their sequence (tests).
void ResetStasisRandom();

} // namespace ose

namespace effects
{

inline constexpr uint32_t kStasisBlue = 0x300000ff;
inline constexpr uint32_t kStasisYellow = 0x30ffff00;

// The shell's materials in blue or yellow, additive and without texture.
void ApplyStasisMaterials(irr::scene::ISceneNode* overlay, bool blue);
// The stasis step of the object's effects over its collected graphs.
void UpdateStasisEffect(Husk& husk, irr::video::IVideoDriver* driver, uint32_t graph, const uint32_t* graphs,
                        int count, ObjectEffectState& state, float visibility);

} // namespace effects
