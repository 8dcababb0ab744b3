// The node of an explosion object: it draws nothing itself, but gives the object a running plasma particle
// system coloured by the explosion's damage type and sized by its third lead byte, scaled by the graphics
// level.
#pragma once

#include <ISceneNode.h>

#include <cstdint>

class Explosion;
class SpaceObject;

namespace effects
{

// The plasma parameters an explosion asks for.
struct ExplosionParticleLook
{
    float count = 0.0f;
    float startSizeMin = 0.0f;
    float startSizeMax = 0.0f;
    float speed = 0.0f;
    // The damage type's colour (a type outside 0..9 takes the Physical colour).
    uint8_t red = 0, green = 0, blue = 0;
};
ExplosionParticleLook ExplosionLook(int8_t damageType, int8_t h, int32_t graphicsLevel);

class ExplosionParticleNode : public irr::scene::ISceneNode
{
public:
    // Without a parent in the scene manager; graphicsLevel as the device settings give it.
    ExplosionParticleNode(irr::scene::ISceneManager* sceneManager, Explosion* explosion, int32_t graphicsLevel);

    // Keeps the particle system's emitter where the explosion is.
    void OnAnimate(irr::u32 timeMs) override;
    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    // The system given to the object (the null handle when none was made).
    uint64_t Handle() const { return handle_; }

private:
    void PlaceEmitter();

    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    Explosion* explosion_;
    uint64_t handle_;
};

// The visage's node for an explosion object; null for another kind of object.
irr::scene::ISceneNode* MakeExplosionParticleNode(SpaceObject& object);

} // namespace effects
