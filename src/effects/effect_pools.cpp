// The five component pools (every component class is known here) and the effects' start-up.
#include "effects/attached_effects.h"
#include "effects/effect_base.h"
#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/gas_cloud.h"
#include "effects/particle_thruster.h"

#include <array>

namespace effects
{
namespace
{
// effect_component_pool_table: the pool of each pool index.
std::array<std::unique_ptr<internal::IEffectComponentPool>, kComponentPoolCount> poolTable;
} // namespace

void CreateComponentPools()
{
    poolTable[kSceneBindingPool] = std::make_unique<internal::EffectComponentPool<EffectSceneBinding>>(kSceneBindingPool);
    poolTable[kExternalDataPool] = std::make_unique<internal::EffectComponentPool<ExternalDataComponent>>(kExternalDataPool);
    poolTable[kGenericParticlePool] =
        std::make_unique<internal::EffectComponentPool<GenericParticleEffect>>(kGenericParticlePool);
    poolTable[kParticleThrusterPool] =
        std::make_unique<internal::EffectComponentPool<ParticleThruster>>(kParticleThrusterPool);
    poolTable[kGasCloudPool] = std::make_unique<internal::EffectComponentPool<GasCloudComponent>>(kGasCloudPool);
}

void DestroyComponentPools()
{
    // The thrusters hand their systems to the root before the bindings let their nodes go.
    for (auto pool = poolTable.rbegin(); pool != poolTable.rend(); ++pool)
        pool->reset();
}

internal::IEffectComponentPool* ComponentPool(uint32_t poolIndex)
{
    return poolIndex < kComponentPoolCount ? poolTable[poolIndex].get() : nullptr;
}

void InitEffects()
{
    CreateEffectPools();
    RegisterEffectFactories();
}

} // namespace effects
