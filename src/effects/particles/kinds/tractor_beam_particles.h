// Tractor beam particles (kind 5): sparks spiralling along a tractor beam from its target back to its source,
// with a cloud of sparks round the target's end. The beam's node writes the geometry every frame it shows
// the beam; a system that was not refreshed since its last update goes stale and lets its sparks die.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

#include <cstdint>

namespace particles::tractor_beam
{

// What a spark is: its beam coordinate c and the word w drawn at its birth decide it.
struct SparkPath
{
    float along = 0.f;  // share of the beam's length from the start
    float turns = 0.f;  // half turns of the spiral
    float pull = 0.f;   // pull towards the target's cloud, 0 to 1
    bool head = false;  // in the cloud round the target
};
SparkPath SparkPathOf(float c);

class TractorBeamParticles : public DrivenParticleSystem
{
public:
    TractorBeamParticles();

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;

    // The beam between two points with the spiral's radius (the node's refresh); clears the stale flag.
    void SetBeam(const irr::core::vector3df& start, const irr::core::vector3df& end, float spiralRadius);

    static void OnBirth(SPK::Particle& particle, void* driver);
    static bool OnUpdate(SPK::Particle& particle, float step, void* driver);
    void Birth(SPK::Particle& particle);
    bool Animate(SPK::Particle& particle, float step);

    uint8_t stale = 0;
    irr::core::vector3df start, end, axis, side1, side2;
    uint32_t shaftCounter = 0;
    uint32_t previousShaftCount = 0;
    uint32_t shaftTarget = 0;
    float length = 0.f;
    float inverseLength = 0.f;
    float radius = 50.f;
    float inverseRadius = 0.f;
    uint8_t startPresent = 0;
    uint8_t endPresent = 0;
    uint8_t geometryDirty = 0;

private:
    decls::Colour4 StopFor(uint32_t word) const;
};

} // namespace particles::tractor_beam
