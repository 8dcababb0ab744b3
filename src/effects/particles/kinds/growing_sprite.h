// Growing sprite particles (kind 3): glowing sprites emitted from the system's place for a duration,
// growing from a start to an end size, fading in and out through a four-colour gradient. Once the duration
// has passed on its clock the emitter stops and the system ends with its last sprite.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

#include <limits>

namespace particles::growing_sprite
{

class GrowingSpriteParticles : public DrivenParticleSystem
{
public:
    GrowingSpriteParticles();

    void Initialize(irr::scene::ISceneManager* sceneManager) override;
    void Update(uint32_t time) override;
    bool IsAlive() override { return alive_; }

private:
    // The count thinned by the lag killer's detail entry, the life, the sizes and the flow.
    void ReadParameters();

    bool alive_ = true;
    bool stopping_ = false;
    // The "particle_count" as the owner set it, and the value this kind last wrote from it.
    float declaredCount_ = 0.f;
    float writtenCount_ = std::numeric_limits<float>::quiet_NaN();
};

} // namespace particles::growing_sprite
