// The scene nodes of the ink bomb and the radiation flower: each follows its parent's position without
// turning or scaling with it, and bursts rings of particles from the shared point-sprite nodes (through the
// effect hooks) at most once every 0.05 seconds of game time. Engine builds only.
#pragma once

#include "rendering/sprites.h"

#include <ISceneNode.h>

#include <cstdint>

class SpaceObject;

namespace visage_effects
{

// What the two nodes share: the fixed box, the placement, the burst clock.
class BurstNode : public irr::scene::ISceneNode
{
public:
    BurstNode(SpaceObject* sob, irr::scene::ISceneManager* scene);

    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    // Follows the parent's position; never turns or scales with it.
    void updateAbsolutePosition() override;

    int32_t ParticleCount() const { return particleCount_; }

protected:
    // Adds the frame's time; true (and the timer restarts) when a burst is due.
    bool BurstDue();

    // The object by id, looked up each frame: the node may outlive it until the graph's flush. Null once gone.
    SpaceObject* Object() const;

    int32_t objectId_ = 0;
    bool hasObject_ = false;
    int32_t particleCount_ = 0;
    float emissionTimer_ = 0.0f;

private:
    irr::core::aabbox3df box_{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
};

class BillboardInkBombNode : public BurstNode
{
public:
    BillboardInkBombNode(SpaceObject* sob, uint32_t colour);

    void OnRegisterSceneNode() override;
    void render() override;

    const CSimpleSprite& Sprite() const { return sprite_; }
    float Growth() const { return growth_; }

private:
    CSimpleSprite sprite_;
    // The object's two sizes (200 by 200 without one), kept when it goes.
    float width_ = 200.0f;
    float height_ = 200.0f;
    int32_t frames_ = 0;
    float growth_ = 0.0f;
};

class BillboardRadiationFlowerNode : public BurstNode
{
public:
    explicit BillboardRadiationFlowerNode(SpaceObject* sob);

    void OnRegisterSceneNode() override;
    void render() override;
};

} // namespace visage_effects
