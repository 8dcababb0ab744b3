// Shockwave particles (kind 8): a flame of sprites born on a shockwave's current arc and thrown outward along
// its direction; the emission rate grows with the radius. Reads its values from a bound Shockwave and emits
// nothing without one.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

namespace particles::shockwave
{

// The flame sprite the kind draws.
inline constexpr const char* kFlameTexture = "Textures/Particles/flame0_256.jpg";

// Particles a second at the radius over the arc's half-width (radians).
float ShockwaveEmissionRate(float radius, float arcHalfWidth);

class ShockwaveParticles : public DrivenParticleSystem
{
public:
    ShockwaveParticles();

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    static void OnBirth(SPK::Particle& particle, void* driver);
    void Birth(SPK::Particle& particle);

    float arcCentre = 0.f;
    float arcHalfWidth = 1.5707964f;
    float radius = 100.f;
    irr::core::vector3df centre;
};

} // namespace particles::shockwave
