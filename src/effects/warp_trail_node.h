// Two one-shot nodes that play over an effect object's lifetime and then rest until its graph removes them,
// both following their parent's position upright.
// - The warp trail: a long-lived glow particle at the object and particles strewn along the line to the
//   warp's destination (into the shared point-sprite nodes), a strip along that line drawn only in the
//   post processor's distortion pass (its visage registers it there), and a refraction bubble that follows
//   the node.
// - The weapon-safety halo: a camera-facing ring that swells, turns half a turn and fades, green with the
//   safety on, red with it off.
#pragma once

#include <ICameraSceneNode.h>
#include <ISceneNode.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include <cstdint>

class DestinationEffect;
class Effect;
class SpaceObject;

namespace effects
{

// The shared point-sprite slot (0..5) for a particle size: the first of 2, 4, 8, 16, 32, 64 whose midpoint
// with the next lies above the size.
int32_t PointSpriteSlotForSize(int32_t size);

// What both share: drawn in the overlay pass (128), following the parent upright.
class UprightOverlayNode : public irr::scene::ISceneNode
{
public:
    using ISceneNode::ISceneNode;
    void OnRegisterSceneNode() override;
    void updateAbsolutePosition() override;
};

class WarpTrailNode : public UprightOverlayNode
{
public:
    // The graphics level decides the duration (0 at level 0), the rate and the refraction bubble.
    WarpTrailNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, DestinationEffect* owner,
                  int32_t graphicsLevel);

    // Emits the frame's particles and shapes the strip; draws nothing.
    void render() override;
    // Draws the strip while the trail plays; always answers true (the node drew its own glow).
    bool renderBrightPass();
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kType; }
    // 'w', 't', 'r', 'l' from the lowest byte up.
    static constexpr irr::scene::ESCENE_NODE_TYPE kType = static_cast<irr::scene::ESCENE_NODE_TYPE>(0x6C727477);

    // One frame's step of the trail by dt seconds (render calls it with the frame's step).
    void Advance(float dt);

    float Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    float Accumulator() const { return accumulator_; }
    const irr::core::vector3df& End() const { return end_; }
    const irr::video::S3DVertex* Strip() const { return vertices_; }

private:
    DestinationEffect* owner_;
    int32_t graphicsLevel_;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    float width_ = 8.0f;
    float accumulator_ = 10.0f;
    irr::core::vector3df start_;
    irr::core::vector3df end_;
    irr::core::aabbox3df box_;
    irr::video::SMaterial material_;
    irr::u16 indices_[6] = {2, 0, 1, 2, 1, 3};
    irr::video::S3DVertex vertices_[4];
};

class WeaponSafetyNode : public UprightOverlayNode
{
public:
    // Without a parent; the safety flag comes from the owner's weapon-safety visage (clear without one).
    WeaponSafetyNode(irr::scene::ISceneManager* sceneManager, ::Effect* owner);

    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }

    // Advances by dt seconds and answers the fade; the halo is drawn when the fade is above 0.
    float Advance(float dt);
    // The halo's colour for the fade: green with the safety on, red with it off.
    irr::video::SColor Colour(float fade) const;
    // The world transformation of the halo at the current elapsed time, facing the camera.
    irr::core::matrix4 HaloTransform(const irr::scene::ICameraSceneNode& camera) const;

    // Opacity for the elapsed share of the duration: fades in over the first half, holds, and fades out over
    // the last quarter.
    static float Fade(float elapsed, float duration);
    // Swells from 0.6 to 1 over the first 0.4 / 1.8 of the duration.
    static float Growth(float elapsed, float duration);

    bool SafetyOn() const { return safety_ != 0; }
    float Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    const irr::video::S3DVertex* Vertices() const { return vertices_; }

private:
    uint8_t safety_ = 0;
    ::Effect* owner_;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    float fade_ = 0.0f;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SMaterial material_;
    irr::u16 indices_[6] = {0, 2, 1, 0, 3, 2};
    irr::video::S3DVertex vertices_[4];
};

// The visage hooks' makers: the node under the container, or for the effect object; null for another kind.
irr::scene::ISceneNode* MakeWarpTrailNode(irr::scene::ISceneNode* container, SpaceObject& effect);
irr::scene::ISceneNode* MakeWeaponSafetyNode(SpaceObject& effect);

} // namespace effects
