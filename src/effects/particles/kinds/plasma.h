// Plasma particles (kind 6): the glowing exhaust of plasma projectiles. Sprites leave the object pushed
// backwards or sideways against its motion, may carry part of its velocity, and fade out through a
// two-colour gradient. Emits while its clock runs; an off-screen target updates about one frame in 31.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

namespace particles::plasma
{

class PlasmaParticles : public DrivenParticleSystem
{
public:
    PlasmaParticles();

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    // The group's birth: the driver's, then the push away from the target's motion.
    static void OnBirth(SPK::Particle& particle, void* driver);
    void Birth(SPK::Particle& particle);

private:
    // The target's velocity normalised, kept while the velocity stays within 1e-6; (1, 0, 0) for none.
    const irr::core::vector3df& MotionDirection(const irr::core::vector3df& velocity);

    irr::core::vector3df lastVelocity_;
    irr::core::vector3df motionDirection_{1.f, 0.f, 0.f};
};

} // namespace particles::plasma
