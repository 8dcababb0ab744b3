// The slowly rippling translucent sphere around an enveloped object. The node draws nothing itself: a child
// empty node carries a water-surface node over a shared sphere mesh, whose vertex animation is the ripple.
#pragma once

#include "effects/effect_node_common.h"

#include <IAnimatedMesh.h>

#include <cstdint>

class SpaceObject;

namespace materials
{
class CustomMaterials;
}

namespace effects
{

class EnvelopmentNode : public UprightEffectNode
{
public:
    // Builds the subtree in the scene manager with the current graphics level; without custom materials the
    // sphere takes the additive fallback.
    EnvelopmentNode(irr::scene::ISceneManager* sceneManager, materials::CustomMaterials* customMaterials,
                    SpaceObject* object, irr::video::SColor emissive, irr::video::SColor diffuse);

    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    irr::scene::ISceneNode* WaterNode() const { return water_; }
    irr::scene::IAnimatedMesh* SphereMesh() const { return sphere_; }

private:
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    SpaceObject* object_;
    irr::scene::IAnimatedMesh* sphere_ = nullptr;
    irr::scene::ISceneNode* water_ = nullptr;
};

// The envelopment visage's node for the object, made with no parent; null without a scene.
irr::scene::ISceneNode* MakeEnvelopmentNode(SpaceObject& object, uint32_t emissive, uint32_t diffuse);

} // namespace effects
