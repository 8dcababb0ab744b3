// The gas cloud: the one environmental effect, a maelstrom particle system around its object.
#pragma once

#include "effects/effect_base.h"
#include "effects/particles/particle_registry.h"

namespace effects
{

class GasCloudComponent final : public EffectComponent
{
public:
    // Makes the maelstrom system (the null handle when none can be made).
    GasCloudComponent();
    // Destroys the system.
    ~GasCloudComponent() override;
    bool Configure(Effect& effect) override;
    bool Update(uint32_t time) override;

    uint64_t System() const { return system_; }

private:
    uint64_t system_ = particles::kNullParticleHandle;
};

} // namespace effects
