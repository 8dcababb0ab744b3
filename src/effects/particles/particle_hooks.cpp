/*
 * Ties particle systems to the space objects that carry them and offers this to lower layers
 * through callbacks set by InstallParticleHooks. The map keeps handles rather than pointers, so a
 * system the registry has already destroyed is simply not found later. AddRunningSystem and
 * AddAdvancedPlasmaParticles both create through AddParticleSystem, so what they make goes when
 * the object is destroyed or the game status is reset.
 */
#include "effects/particles/particle_hooks.h"

#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/particle_registry.h"
#include "game/game_status.h"
#include "model/objects/sob_services.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneNode.h>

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
    // A refused creation leaves no entry, so the map never holds the null handle.
    if (handle != kNullParticleHandle)
        HeldSystems()[&object].push_back(handle);
    return handle;
}

void ReleaseObjectParticleSystems(SpaceObject& object)
{
    const auto it = HeldSystems().find(&object);
    if (it == HeldSystems().end())
        return;
    // The list is taken out and the entry erased before anything is destroyed, so a destructor
    // that changes the map cannot disturb this loop.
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
        // Taking the last listed slot means the release moves no other entry, and it lowers the
        // used count, which ends the loop.
        const uint32_t slot = registry.SlotAt(static_cast<uint16_t>(registry.Used() - 1));
        std::unique_ptr<ParticleSystem>& cell = registry.CellAt(slot);
        // The object goes before its slot, as releasing the slot does not delete it.
        cell.reset();
        ReleaseParticleSystemSlot(&cell);
    }
    HeldSystems().clear();
}

namespace
{
// A held system of the kind for the object, running, its node under the main node in the render pass.
ParticleSystem* AddRunningSystem(SpaceObject& object, int32_t kind, irr::scene::ISceneNode* main, int32_t pass)
{
    // A refused creation yields the null handle, for which the lookup returns null.
    ParticleSystem* system = FindParticleSystem(AddParticleSystem(object, kind));
    if (system == nullptr)
        return nullptr;
    system->clock.SetRunning(true);
    system->binding.SetTarget(&object);
    if (irr::scene::ISceneNode* node = system->binding.Node())
    {
        // With culling off Irrlicht does not drop the node by its bounding box.
        node->setAutomaticCulling(irr::scene::EAC_OFF);
        if (main != nullptr)
            node->setParent(main);
        node->setRenderPass(static_cast<irr::u32>(pass));
    }
    return system;
}

bool AddPlasmaParticles(SpaceObject& object, irr::scene::ISceneNode* main, int32_t pass,
                        const PlasmaParticleParameters& parameters)
{
    ParticleSystem* system = AddRunningSystem(object, kPlasma, main, pass);
    if (system == nullptr)
        return false;
    decls::KeyValues& values = *system->GetParameters();
    for (const ParticleParameter& parameter : parameters)
    {
        // An id the plasma kind does not declare is refused by the record and so ignored.
        switch (parameter.kind)
        {
        case ParticleParameter::Kind::kFloat:
            values.SetFloat(parameter.id, parameter.values[0]);
            break;
        case ParticleParameter::Kind::kInteger:
            values.SetInt(parameter.id, parameter.integer);
            break;
        case ParticleParameter::Kind::kColour:
            values.SetColour(parameter.id,
                             {parameter.values[0], parameter.values[1], parameter.values[2], parameter.values[3]});
            break;
        }
    }
    return true;
}

bool AddAdvancedPlasmaParticles(SpaceObject& object, const ParticleSystemDefinition& definition,
                                irr::scene::ISceneNode* main, int32_t pass)
{
    const uint64_t handle = AddParticleSystem(object, kAdvPlasma);
    // The cast gives null for a null pointer as well, so one test covers a refused creation and a
    // system of another type.
    auto* system = dynamic_cast<adv_plasma::AdvancedPlasmaParticles*>(FindParticleSystem(handle));
    if (system == nullptr)
        return false;
    // Play receives the main node, so unlike AddRunningSystem no parent is set here.
    system->Play(definition, &object, main);
    system->clock.SetRunning(true);
    if (irr::scene::ISceneNode* node = system->binding.Node())
    {
        node->setAutomaticCulling(irr::scene::EAC_OFF);
        node->setRenderPass(static_cast<irr::u32>(pass));
    }
    return true;
}
} // namespace

void InstallParticleHooks()
{
    VisageEffectHooks& hooks = GetVisageEffectHooks();
    hooks.addPlasmaParticles = &AddPlasmaParticles;
    hooks.addAdvancedPlasmaParticles = &AddAdvancedPlasmaParticles;
    GetSobServices().objectDestroyed.Set("particleSystems", &ReleaseObjectParticleSystems);
    GetGameStatusHooks().resetAfterObjects.Set("particles", &DestroyAllParticleSystems);
}

} // namespace particles
