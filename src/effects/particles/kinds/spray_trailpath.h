// Spray particles (kind 2) spray sprites from an emitter into a cone around a direction, optionally
// carrying the object's velocity along. Trailpath particles (kind 7) have no emitter: they lay one sprite
// every few units along the path their target travels, fading where they were laid. Both are put on space
// objects by attached effects.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

namespace particles
{

// The keys both kinds configure alike: opacity, up to four colours, texture, atlas, sprite, life, the
// start size (0x30) and the end size (0x31), and the capacity.
void ConfigureSprayKeys(spark::SparkParticles& driver);

namespace spray
{
class SprayParticles : public DrivenParticleSystem
{
public:
    SprayParticles() : DrivenParticleSystem(kSpray, true) {}

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    // Set by the legacy spray writer of the attached effects; only read by Initialize.
    uint8_t legacyMode = 0;
    uint8_t inheritVelocity = 0;
};
} // namespace spray

namespace trailpath
{
class TrailpathParticles : public DrivenParticleSystem
{
public:
    TrailpathParticles() : DrivenParticleSystem(kTrailpath, true) {}

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    float CarriedDistance() const { return carried_; }

private:
    // Lays a sprite every step along the target's path since the last frame.
    void LayTrail(const irr::core::vector3df& position);

    float carried_ = 0.f;
    irr::core::vector3df last_;
};
} // namespace trailpath

} // namespace particles
