// The node of a shock wave object: it draws nothing itself but gives the wave up to three advanced plasma
// systems (from named particle-system definitions) that emit along the wave's current arc, and keeps that
// arc in step with the object every frame. The systems fade out when the node goes.
#pragma once

#include "effects/ray_node.h"

#include <array>
#include <cstdint>

class ParticleSystemDefinition;
class Shockwave;
class SpaceObject;

namespace effects
{

class ShockwaveSceneNode : public irr::scene::IRayNode
{
public:
    // Without a parent; the first definition is required, the others may be null. Makes and starts the
    // systems at once.
    ShockwaveSceneNode(irr::scene::ISceneManager* sceneManager, Shockwave* shockwave,
                       const ParticleSystemDefinition* first, const ParticleSystemDefinition* second,
                       const ParticleSystemDefinition* third);
    ~ShockwaveSceneNode() override;

    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    void setPostProcessPass(bool active) override { postProcess_ = active; }

    // The handle of system 0 to 2 (the null handle when none was made).
    uint64_t Handle(int index) const { return systems_[static_cast<std::size_t>(index)].handle; }

private:
    struct System
    {
        uint64_t handle;
        const ParticleSystemDefinition* definition;
    };

    void AttachSystems();
    // Writes the wave's arc into every valid system.
    void UpdateSystems();

    bool postProcess_ = false;
    Shockwave* shockwave_;
    std::array<System, 3> systems_;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
};

// The shock wave visage's node for the object, its definitions looked up by the names it carries; null
// for another kind of object or without a scene.
irr::scene::ISceneNode* MakeShockwaveNode(SpaceObject& object);

} // namespace effects
