/*
 * Builds gas-cloud effects from declarations and ties a maelstrom particle system to each one. The
 * factory puts a scene binding and a cloud component on a new effect, configures it, and only then
 * fills the system's parameter record from the declaration or from built-in defaults. The
 * component owns the system through a handle and looks it up again at each use, so a system that
 * has gone shows up as null instead of a stale pointer.
 */
#include "effects/gas_cloud.h"

#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/object_effects.h"
#include "effects/particles/key_schemas.h"

namespace effects
{
namespace
{
// The cloud's look when its declaration sets no parameter at all.
void StoreDefaults(decls::KeyValues& record)
{
    record.SetColour(0x90, ColourFromArgb(0x201FB800));
    record.SetColour(0x91, ColourFromArgb(0x2FB5682B));
    record.SetColour(0x92, ColourFromArgb(0x6FA1D082));
    record.SetVectorPair(0x60, {-1, -1, -0.5f, 1, 1, 0.1f});
    record.SetVectorPair(0x61, {-0.5f, -0.9f, -0.25f, 0.5f, 0.6f, 0.5f});
    record.SetVectorPair(0x62, {-1, -1, -0.15f, 0, 0, 0.4f});
    record.SetFloat(0x70, 10);
    record.SetFloat(0x71, 40);
    record.SetFloat(0x72, 40);
    record.SetFloat(0xD0, 0.03f);
    const float size = 400;
    // Stored as the raw bytes of a float, unlike the SetFloat entries around it.
    record.SetBytes(0x30, &size, sizeof size);
    record.SetFloat(0xB0, 25);
    record.SetFloat(0xA0, 3);
    record.SetFloat(0xF0, 1.0f);
    record.SetFloat(0xF1, 0.25f);
}

class GasCloudFactory : public decls::ClassHandler, public EnvironmentalEffectFactory
{
public:
    GasCloudFactory() : ClassHandler("gas_cloud") {}

    Effect* Create(irr::scene::ISceneManager* sceneManager, const decls::ExpandedDeclaration& declaration) override
    {
        Effect* effect = AllocateEffect(kEnvironmentalTag);
        if (effect == nullptr)
            return nullptr;
        auto* binding = AllocateComponent<EffectSceneBinding>(kSceneBindingPool, sceneManager);
        auto* cloud = AllocateComponent<GasCloudComponent>(kGasCloudPool);
        // Whichever component was made joins the effect before the failure check, so the effect
        // already holds it when FreeEffect is called.
        if (binding != nullptr)
            effect->AddComponent(binding);
        if (cloud != nullptr)
            effect->AddComponent(cloud);
        if (binding == nullptr || cloud == nullptr || !effect->Configure())
        {
            FreeEffect(effect);
            return nullptr;
        }
        decls::KeyValues* record = particles::GetParticleParameters(cloud->System());
        // The defaults are all or nothing: a declaration that sets even one parameter gets none of
        // them.
        if (record != nullptr && ReadEffectParameters(declaration.Bytes(), *record) == 0)
            StoreDefaults(*record);
        return effect;
    }
};

GasCloudFactory gasCloudFactory;
} // namespace

decls::ClassHandler& GasCloudFactoryHandler()
{
    return gasCloudFactory;
}

GasCloudComponent::GasCloudComponent() : system_(particles::CreateParticleSystem(particles::kMaelstrom)) {}

GasCloudComponent::~GasCloudComponent()
{
    particles::DestroyParticleSystem(system_);
    system_ = particles::kNullParticleHandle;
}

bool GasCloudComponent::Configure(Effect& effect)
{
    // The binding must already be on the effect, otherwise the cloud's node has nowhere to go and
    // configuring fails.
    auto* binding = effect.Find<EffectSceneBinding>(kSceneBindingPool);
    particles::ParticleSystem* system = particles::FindParticleSystem(system_);
    if (binding == nullptr || system == nullptr)
        return false;
    binding->AddNode(system->binding.Node());
    // A maelstrom lives while its clock runs or it holds puffs; a stopped one would be removed by the
    // registry the first frame all its puffs have faded, and the cloud would be gone for good.
    if (!system->clock.Running())
        system->clock.SetRunning(true);
    return true;
}

bool GasCloudComponent::Update(uint32_t)
{
    // False once the handle finds no system or the system reports itself dead; the time argument
    // plays no part.
    particles::ParticleSystem* system = particles::FindParticleSystem(system_);
    return system != nullptr && system->IsAlive();
}

} // namespace effects
