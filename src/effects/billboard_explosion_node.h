// A sparkler's explosion, drawn by its own render: a short orange flash, a cloud of animated explosion
// sprites that spread out and fade, and blue sparks fed into a shared point-sprite node; at high detail one
// refraction bubble. The work follows the graphics level read every frame.
#pragma once

#include "effects/effect_node_common.h"
#include "rendering/sprites.h"

#include <ISceneNode.h>
#include <irrArray.h>

#include <cstdint>

class Explosion;
class SpaceObject;

namespace effects
{

class BillboardExplosionNode : public UprightEffectNode
{
public:
    struct SExplosionBillboard
    {
        irr::video::SMaterial material;
        irr::core::vector3df position;
        irr::core::vector3df velocity;
        float age = 0.0f;
        float lifetime = 0.0f;
    };

    // Without a parent in the scene manager; the clock is read now.
    BillboardExplosionNode(irr::scene::ISceneManager* sceneManager, Explosion* explosion);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    float Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    const irr::core::array<SExplosionBillboard>& Puffs() const { return puffs_; }
    const CSimpleSprite& Flash() const { return flash_; }
    bool RefractionPending() const { return refractionPending_; }
    // R: the size field x 1.5, 50 for size 0.
    float Radius() const;

private:
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    Explosion* explosion_;
    bool refractionPending_ = true;
    float lastTime_;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    float sparkAccumulator_ = 0.0f;
    float spriteAccumulator_ = 0.0f;
    CSimpleSprite flash_;
    irr::video::SMaterial halo_;
    CSimpleSprite puff_;
    irr::core::array<SExplosionBillboard> puffs_;
};

// The sparkler visage's node for an explosion object; null for another kind.
irr::scene::ISceneNode* MakeBillboardExplosionNode(SpaceObject& object);

} // namespace effects
