#include "effects/particles/particle_hooks.h"

#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/particle_registry.h"
#include "game/game_status.h"
#include "model/objects/sob_services.h"
#include "visage/visage_scene_hooks.h"

#include <unordered_map>
#include <vector>

namespace particles
{
namespace
{
// The systems each object holds, by the object.
std::unordered_map<const SpaceObject*, std::vector<uint64_t>>& HeldSystems()
{
    static std::unordered_map<const SpaceObject*, std::vector<uint64_t>> held;
    return held;
}
} // namespace

uint64_t AddParticleSystem(SpaceObject& object, int32_t kind)
{
    const uint64_t handle = CreateParticleSystem(kind);
    if (handle != kNullParticleHandle)
        HeldSystems()[&object].push_back(handle);
    return handle;
}

void ReleaseObjectParticleSystems(SpaceObject& object)
{
    const auto it = HeldSystems().find(&object);
    if (it == HeldSystems().end())
        return;
    const std::vector<uint64_t> handles = std::move(it->second);
    HeldSystems().erase(it);
    for (const uint64_t handle : handles)
        DestroyParticleSystem(handle); // nothing for one the registry has destroyed already
}

void DestroyAllParticleSystems()
{
    ParticleSystemRegistry& registry = GetParticleSystemRegistry();
    while (registry.Used() > 0)
    {
        const uint32_t slot = registry.SlotAt(static_cast<uint16_t>(registry.Used() - 1));
        std::unique_ptr<ParticleSystem>& cell = registry.CellAt(slot);
        cell.reset();
        ReleaseParticleSystemSlot(&cell);
    }
    HeldSystems().clear();
}

void InstallParticleHooks()
{
    VisageEffectHooks& hooks = GetVisageEffectHooks();
    hooks.addParticleSystem = &AddParticleSystem;
    hooks.setParticleFloat = [](uint64_t handle, uint8_t code, float value)
    {
        decls::KeyValues* values = GetParticleParameters(handle);
        return values != nullptr && values->SetFloat(code, value);
    };
    hooks.setParticleInt = [](uint64_t handle, uint8_t code, int32_t value)
    {
        decls::KeyValues* values = GetParticleParameters(handle);
        return values != nullptr && values->SetInt(code, value);
    };
    hooks.setParticleColour = [](uint64_t handle, uint8_t code, float r, float g, float b, float a)
    {
        decls::KeyValues* values = GetParticleParameters(handle);
        return values != nullptr && values->SetColour(code, {r, g, b, a});
    };
    hooks.particleSystemNode = [](uint64_t handle) -> irr::scene::ISceneNode*
    {
        ParticleSceneBinding* binding = GetParticleSceneBinding(handle);
        return binding != nullptr ? binding->Node() : nullptr;
    };
    hooks.bindParticleSystem = [](uint64_t handle, SpaceObject* object)
    {
        ParticleSceneBinding* binding = GetParticleSceneBinding(handle);
        if (binding != nullptr)
            binding->SetTarget(object);
        return binding != nullptr;
    };
    hooks.setParticleClockRunning = [](uint64_t handle, bool running)
    {
        ParticleClock* clock = GetParticleClock(handle);
        if (clock != nullptr)
            clock->SetRunning(running);
        return clock != nullptr;
    };
    hooks.playAdvancedPlasma = [](uint64_t handle, const ParticleSystemDefinition& definition, SpaceObject& object,
                                  irr::scene::ISceneNode* parent)
    {
        auto* system = dynamic_cast<adv_plasma::AdvancedPlasmaParticles*>(FindParticleSystem(handle));
        if (system != nullptr)
            system->Play(definition, &object, parent);
        return system != nullptr;
    };
    GetSobServices().objectDestroyed.Set("particleSystems", &ReleaseObjectParticleSystems);
    GetGameStatusHooks().resetAfterObjects.Set("particles", &DestroyAllParticleSystems);
}

} // namespace particles
