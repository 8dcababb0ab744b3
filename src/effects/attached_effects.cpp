/*
 * Builds effects that each wrap one particle system and run the component tying the two together.
 * A factory's Create first has CreateAttachedParticleEffect make and configure the effect, then
 * lets its Fill write defaults and declared entries into the system's parameter record. The
 * component keeps a handle rather than a pointer and looks the system up again whenever it needs
 * it. A system made for a space object belongs to that object; without one, the component destroys
 * the system when it is detached.
 */
#include "effects/attached_effects.h"

#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/object_effects.h"
#include "effects/particles/kinds/spray_trailpath.h"
#include "effects/particles/particle_hooks.h"

#include <ISceneNode.h>

namespace effects
{
namespace
{
// Record code of the flag byte that ApplyLegacySprayParameters also writes, as the literal 0x00.
constexpr uint8_t kInheritVelocity = 0x00;

// A record without the flag counts as not following, so a factory that assigns this result
// overrides the component's default of true.
bool FollowsObject(const decls::KeyValues& record)
{
    const auto* flag = static_cast<const uint8_t*>(record.GetValue(kInheritVelocity));
    return flag != nullptr && *flag != 0;
}

// Holds the creation steps shared by the factories; a subclass supplies its class name, its
// particle kind and a Fill. Two factories may share a kind and differ only in how they fill the
// record.
class AttachedParticleFactory : public decls::ClassHandler, public AttachedEffectFactory
{
public:
    AttachedParticleFactory(const char* className, int32_t kind) : ClassHandler(className), kind_(kind) {}

    Effect* Create(SpaceObject* object, irr::scene::ISceneManager* sceneManager,
                   const decls::ExpandedDeclaration& declaration, IMobileObjectBinding* binding) override
    {
        GenericParticleEffect* component = nullptr;
        uint64_t handle = particles::kNullParticleHandle;
        Effect* effect = CreateAttachedParticleEffect(object, kind_, sceneManager, binding, &component, &handle);
        if (effect == nullptr)
            return nullptr;
        // Both out values are set once the effect is non-null. If the handle yields no record, the
        // effect is still returned, just without Fill.
        if (decls::KeyValues* record = particles::GetParticleParameters(handle))
            Fill(*component, handle, *record, declaration);
        return effect;
    }

protected:
    // Runs after the effect has been configured, so a change to the component here is first seen
    // by Update, not by Configure.
    virtual void Fill(GenericParticleEffect& component, uint64_t handle, decls::KeyValues& record,
                      const decls::ExpandedDeclaration& declaration) = 0;

private:
    int32_t kind_;
};

// Writes starting values, so callers run it before ReadEffectParameters to let declared entries
// have the last word.
void SetSpriteLook(decls::KeyValues& record)
{
    record.SetColour(0x90, {1, 1, 1, 1});
    record.SetColour(0x91, {0.6f, 0.3f, 0.5f, 1});
    record.SetColour(0x92, {0.3f, 0.2f, 0.4f, 1});
    record.SetColour(0x93, {0, 0, 0, 1});
    // These keys are found by name because their codes depend on the record's schema. A negative
    // code means the schema lacks the key; casting it unchecked would turn -1 into 255 and address
    // another field.
    if (const int32_t code = record.Schema().FindCode("duration"); code >= 0)
        record.SetFloat(static_cast<uint8_t>(code), 2.0f);
    if (const int32_t code = record.Schema().FindCode("sprite"); code >= 0)
        record.SetInt(static_cast<uint8_t>(code), 5);
}

class GrowingSpriteFactory : public AttachedParticleFactory
{
public:
    GrowingSpriteFactory() : AttachedParticleFactory("growing_sprite", particles::kGrowingSprite) {}

protected:
    void Fill(GenericParticleEffect&, uint64_t, decls::KeyValues& record,
              const decls::ExpandedDeclaration& declaration) override
    {
        SetSpriteLook(record);
        ReadEffectParameters(declaration.Bytes(), record);
    }
};

class ResistRingFactory : public AttachedParticleFactory
{
public:
    ResistRingFactory() : AttachedParticleFactory("resist_ring", particles::kGrowingSprite) {}

protected:
    void Fill(GenericParticleEffect&, uint64_t, decls::KeyValues& record,
              const decls::ExpandedDeclaration& declaration) override
    {
        SetSpriteLook(record);
        if (const int32_t code = record.Schema().FindCode("life"); code >= 0)
            record.SetFloat(static_cast<uint8_t>(code), 2.0f);
        ReadEffectParameters(declaration.Bytes(), record);
        // Runs after the declaration has been read, so that a declared opacity is already in the
        // record and gets scaled by the ring colour's brightness.
        const int32_t opacityCode = record.Schema().FindCode("opacity");
        decls::EntryReader reader(declaration.Bytes());
        // The code test sits in the loop condition, so a schema without an opacity key skips the
        // scan altogether.
        while (opacityCode >= 0 && reader.NextUnique(false))
        {
            if (!decls::KeysEqual(reader.Key(), "ring_color"))
                continue;
            const decls::Colour4 c = ColourFromArgb(reader.GetInt(0));
            // Starts at full opacity for a record that yields no value.
            float opacity = 1.0f;
            record.TryGetValue(static_cast<uint8_t>(opacityCode), opacity);
            // The factor is the mean of the three channels. A colour of (1, 0.5, 0) sums to 1.5
            // and gives 0.5, so a stored opacity of 0.8 becomes 0.4.
            record.SetFloat(static_cast<uint8_t>(opacityCode), (c.r + c.g + c.b) * 0.33333334f * opacity);
            // Only the first ring_color entry counts; a second would scale the opacity again.
            break;
        }
    }
};

class SprayFactory : public AttachedParticleFactory
{
public:
    SprayFactory() : AttachedParticleFactory("spray", particles::kSpray) {}

protected:
    void Fill(GenericParticleEffect& component, uint64_t handle, decls::KeyValues& record,
              const decls::ExpandedDeclaration& declaration) override
    {
        // The class name picks the parser: c1_particles declarations use the legacy keys, other
        // names the ordinary ones.
        if (!decls::KeysEqual(declaration.ClassName(), "c1_particles"))
            ReadEffectParameters(declaration.Bytes(), record);
        else
        {
            LegacySprayParameters legacy;
            // A result of zero leaves both the record and the spray's mode untouched.
            if (ReadLegacySprayParameters(declaration.Bytes(), legacy) != 0)
                ApplyLegacySprayParameters(handle, record, legacy);
        }
        // Must follow either parser, since both can store the flag that is read here.
        component.follow = FollowsObject(record);
    }
};

class TrailpathFactory : public AttachedParticleFactory
{
public:
    TrailpathFactory() : AttachedParticleFactory("trailpath", particles::kTrailpath) {}

protected:
    void Fill(GenericParticleEffect& component, uint64_t, decls::KeyValues& record,
              const decls::ExpandedDeclaration& declaration) override
    {
        ReadEffectParameters(declaration.Bytes(), record);
        component.follow = FollowsObject(record);
    }
};

SprayFactory sprayFactory;
GrowingSpriteFactory growingSpriteFactory;
ResistRingFactory resistRingFactory;
TrailpathFactory trailpathFactory;
} // namespace

decls::ClassHandler& SprayFactoryHandler()
{
    return sprayFactory;
}
decls::ClassHandler& GrowingSpriteFactoryHandler()
{
    return growingSpriteFactory;
}
decls::ClassHandler& ResistRingFactoryHandler()
{
    return resistRingFactory;
}
decls::ClassHandler& TrailpathFactoryHandler()
{
    return trailpathFactory;
}

// The system comes first because the particle component is initialised from its handle. Components
// are then added, and Configure runs last, since it searches the effect for them.
Effect* CreateAttachedParticleEffect(SpaceObject* object, int32_t kind, irr::scene::ISceneManager* sceneManager,
                                     IMobileObjectBinding* binding, GenericParticleEffect** component,
                                     uint64_t* handle)
{
    const uint64_t system =
        object != nullptr ? particles::AddParticleSystem(*object, kind) : particles::CreateParticleSystem(kind);
    if (system == particles::kNullParticleHandle)
        return nullptr;
    Effect* effect = AllocateEffect(kAttachedTag);
    auto* sceneBinding = effect != nullptr ? AllocateComponent<EffectSceneBinding>(kSceneBindingPool, sceneManager) : nullptr;
    auto* particle = effect != nullptr ? AllocateComponent<GenericParticleEffect>(kGenericParticlePool, &system) : nullptr;
    // Set before any path that can free the effect, because Detach reads it to decide whether the
    // system is to be destroyed.
    if (object != nullptr && particle != nullptr)
        particle->objectOwned = true;
    if (sceneBinding != nullptr)
        effect->AddComponent(sceneBinding);
    if (particle != nullptr)
        effect->AddComponent(particle);
    if (sceneBinding == nullptr || particle == nullptr)
    {
        // With no particle component there is no Detach to release the system, so an unowned one
        // is destroyed here. A system added to an object stays with it.
        if (particle == nullptr && object == nullptr)
            particles::DestroyParticleSystem(system);
        FreeEffect(effect);
        return nullptr;
    }
    // Has to precede Configure, which picks the mobile binding out of this component. If its
    // allocation fails the effect is still built, but Update then has nothing to follow.
    if (binding != nullptr)
    {
        const ExternalData data{kMobileBindingData, binding, nullptr};
        if (auto* external = AllocateComponent<ExternalDataComponent>(kExternalDataPool, &data))
            effect->AddComponent(external);
        if (auto* objectBinding = dynamic_cast<SpaceObjectBinding*>(binding))
            if (particles::ParticleSceneBinding* part = particles::GetParticleSceneBinding(system))
                part->SetTarget(objectBinding->Object());
    }
    if (!effect->Configure())
    {
        FreeEffect(effect);
        return nullptr;
    }
    // The out parameters are optional and are written only on success, so callers keep their own
    // initial values after a failure.
    if (component != nullptr)
        *component = particle;
    if (handle != nullptr)
        *handle = system;
    return effect;
}

void GenericParticleEffect::Init(const void* arg)
{
    // Copies the handle's value, so the caller's variable need not outlive the call.
    if (arg != nullptr)
        system_ = *static_cast<const uint64_t*>(arg);
}

bool GenericParticleEffect::Configure(Effect& effect)
{
    if (system_ == particles::kNullParticleHandle)
        return false;
    // The external component is optional. Its tag is checked before the cast because the data
    // pointer carries no type of its own.
    auto* external = effect.Find<ExternalDataComponent>(kExternalDataPool);
    if (external != nullptr && external->data.tag == kMobileBindingData)
        mobile_ = static_cast<IMobileObjectBinding*>(external->data.data);
    auto* binding = effect.Find<EffectSceneBinding>(kSceneBindingPool);
    particles::ParticleSystem* system = particles::FindParticleSystem(system_);
    // Unlike the external data, the scene binding and a live system are required.
    if (binding == nullptr || system == nullptr)
        return false;
    irr::scene::ISceneNode* node = system->binding.Node();
    if (node != nullptr)
    {
        if (objectOwned)
            node->setKeepMark(true);
        binding->AddNode(node);
    }
    if (!system->clock.Running())
        system->clock.SetRunning(true);
    return true;
}

bool GenericParticleEffect::Update(uint32_t)
{
    // Looked up on every update because the system can vanish while the effect still holds its
    // handle; a failed lookup reports the effect as finished.
    particles::ParticleSystem* system = particles::FindParticleSystem(system_);
    if (system == nullptr)
        return false;
    if (mobile_ != nullptr && follow)
    {
        particles::ParticleSceneBinding& part = system->binding;
        const float scale = mobile_->GetScale();
        // The change count moves only when the scale really differs, whereas the velocity is
        // handed over on every update.
        if (part.scaleValue != scale)
        {
            part.scaleValue = scale;
            ++part.changeCount;
        }
        irr::core::vector3df velocity;
        mobile_->GetVelocity(velocity);
        part.SetOffset(velocity);
    }
    return system->IsAlive();
}

void GenericParticleEffect::Detach()
{
    if (!objectOwned)
        particles::DestroyParticleSystem(system_);
    // With the handle cleared, a later Configure fails at its first test.
    system_ = particles::kNullParticleHandle;
}

// Each bit in found guards one key, so keys absent from the declaration leave the record's present
// values alone.
void ApplyLegacySprayParameters(uint64_t handle, decls::KeyValues& record, const LegacySprayParameters& legacy)
{
    using P = LegacySprayParameters;
    // The cast yields null when the handle leads to no spray system; the mode switch is then
    // skipped, but the record is still filled.
    if (auto* spray = dynamic_cast<particles::spray::SprayParticles*>(particles::FindParticleSystem(handle)))
        spray->legacyMode = 1;
    const uint32_t found = legacy.found;
    if (found & P::kStartColor)
        record.SetColour(0x90, legacy.startColor);
    if (found & P::kEndColor)
        record.SetColour(0x91, legacy.endColor);
    if (found & P::kLife)
        record.SetFloat(0xB0, legacy.life);
    if (found & P::kSize)
        record.SetBytes(0x30, &legacy.size, sizeof legacy.size);
    if (found & P::kSpeed)
        record.SetFloat(0x70, legacy.speed);
    if (found & P::kSpread)
        record.SetFloat(0xC1, legacy.spread);
    if (found & P::kOriginSpread)
        record.SetFloat(0xF0, legacy.originSpread);
    if (found & P::kQuantity)
        record.SetFloat(0x10, static_cast<float>(legacy.quantity));
    if (found & P::kAngle)
        record.SetFloat(0xC0, legacy.angle);
    if (found & P::kInitialDistance)
        record.SetFloat(0xF1, legacy.initialDistance);
    // The position is stored as one vector, so it needs both coordinates; x alone is ignored.
    if ((found & P::kX) && (found & P::kY))
        record.SetVector(0x40, legacy.x, legacy.y, 0);
    if (found & P::kInheritVelocity)
    {
        // Stored as a single byte of 0 or 1, the form FollowsObject reads back.
        const uint8_t flag = legacy.inheritVelocity ? 1 : 0;
        record.SetBytes(0x00, &flag, 1);
    }
}

} // namespace effects
