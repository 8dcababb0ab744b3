/*
 * Builds, feeds and ends the particle effects at a ship's thruster points. A factory's Create has
 * AssembleParticleThruster put a scene binding, the owner of the thruster binding and a
 * ParticleThruster into one effect and configure it, which makes stopped particle systems under a
 * shared container node. Only then can Fill write the declaration's values, because it walks the
 * handles that Configure stored. Update runs or stops the systems' clocks and passes on velocity
 * and jump scale; the destructor lets particles finish or frees the system. Systems are held by
 * handle and looked up at each use, so one that has gone is skipped.
 */
#include "effects/particle_thruster.h"

#include "core/profiler.h"
#include "effects/effect_declarations.h"
#include "effects/effect_scene_binding.h"
#include "effects/object_effects.h"
#include "effects/particles/key_schemas.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/particle_registry.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "services/game_values.h"
#include "visage/declarations/visage_factory.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <SColor.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace effects
{
namespace
{
constexpr int32_t kParticleLagEntry = 14;
// The tests against this are strict and leave a margin over 1, so a factor that lands a rounding
// error above 1.0 still gets its thrusters.
constexpr float kRefuseThrustersAbove = 1.01f;
// An absolute difference, not a relative one: from 16 upwards neighbouring floats lie about 1.9e-6
// or more apart, so there every change counts.
constexpr float kChangeEpsilon = 1e-6f;

using Marker = profiler::ScopedMark;

void DeleteBinding(void* binding)
{
    // The holder keeps the binding as a void pointer, so the cast must name the very type it was
    // stored from, IThrusterBinding; the virtual destructor then reaches the concrete class.
    delete static_cast<IThrusterBinding*>(binding);
}

// The weights apply to alpha as well and are not normalised. Callers pass pairs that add up to 1,
// so mixing two opaque colours stays opaque; callers that need another alpha set it afterwards.
decls::Colour4 Mix(const decls::Colour4& a, float wa, const decls::Colour4& b, float wb)
{
    return {a.r * wa + b.r * wb, a.g * wa + b.g * wb, a.b * wa + b.b * wb, a.a * wa + b.a * wb};
}

// Sets a named code of the record's schema (names the schema does not know are skipped).
template <class Setter> void SetNamed(decls::KeyValues& record, const char* name, Setter set)
{
    const int32_t code = record.Schema().FindCode(name);
    if (code >= 0)
        set(static_cast<uint8_t>(code));
}
void SetNamedInt(decls::KeyValues& record, const char* name, int32_t value)
{
    SetNamed(record, name, [&](uint8_t code) {
        // The code alone decides the width. A one-byte key takes the low eight bits, so 1 stays 1
        // but 256 would become 0.
        if (decls::KeyValueSize(code) == 1)
        {
            const auto flag = static_cast<uint8_t>(value);
            record.SetBytes(code, &flag, 1);
        }
        else
            record.SetInt(code, value);
    });
}
void SetNamedColour(decls::KeyValues& record, const char* name, const decls::Colour4& colour)
{
    SetNamed(record, name, [&](uint8_t code) { record.SetColour(code, colour); });
}

// The colour with its hue turned by an eighth of a turn (kept below a full turn).
decls::Colour4 TurnHue(const decls::Colour4& c)
{
    irr::video::SColorHSL hsl;
    hsl.fromRGB(irr::video::SColorf(c.r, c.g, c.b, c.a));
    constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
    // The engine keeps hue in degrees.
    float hue = hsl.Hue * std::numbers::pi_v<float> / 180.0f + std::numbers::pi_v<float> / 4.0f;
    // Wraps the sum: a hue of 330 degrees becomes 375 and then 15, while pure red at 0 ends at 45.
    // Alpha takes no part and is put back from the input.
    hue = std::fmod(hue, kFullTurn);
    hsl.Hue = hue * 180.0f / std::numbers::pi_v<float>;
    irr::video::SColorf rgb;
    hsl.toRGB(rgb);
    return {rgb.r, rgb.g, rgb.b, c.a};
}

// Fixes the order of work for the thruster classes: assemble, then fill. A subclass names its
// declaration class and particle kind and supplies only Fill.
class ParticleThrusterFactory : public decls::ClassHandler, public ThrusterFactory
{
public:
    ParticleThrusterFactory(const char* className, int32_t kind) : ClassHandler(className), kind_(kind) {}

    Effect* Create(irr::scene::ISceneManager* sceneManager, const decls::ExpandedDeclaration& declaration,
                   IThrusterBinding* binding, uint32_t index) override
    {
        // Has to be read before the assembly, which takes over the binding and deletes it when it
        // fails; afterwards the pointer may be dead.
        const float size = binding != nullptr ? ShipSizeOf(*binding) : 0.0f;
        Effect* effect = AssembleParticleThruster(kind_, sceneManager, binding, index);
        if (effect == nullptr)
            return nullptr;
        auto* thruster = effect->Find<ParticleThruster>(kParticleThrusterPool);
        if (thruster != nullptr)
            Fill(*thruster, declaration, size);
        return effect;
    }

protected:
    // Runs after the effect is configured and before Create returns it, so the systems exist and
    // their clocks are still stopped. The ship size is the larger of the two sides: 40 by 25 gives
    // 40.
    virtual void Fill(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration, float shipSize) = 0;
    int32_t Kind() const { return kind_; }

private:
    static float ShipSizeOf(const IThrusterBinding& binding)
    {
        irr::core::vector2df size;
        binding.GetShipSize(&size);
        return std::max(size.X, size.Y);
    }
    int32_t kind_;
};

class OilFireThrusterFactory : public ParticleThrusterFactory
{
public:
    OilFireThrusterFactory() : ParticleThrusterFactory("oil_fire", particles::kOilFire) {}

protected:
    void Fill(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration, float) override
    {
        // The schema must have its keys declared by now. A name it does not know is skipped
        // without a message, so the defaults below would not reach the record.
        decls::KeyValues record(*particles::KindSchema(particles::kOilFire));
        SetNamedInt(record, "enable_smoke", 1);
        SetNamedColour(record, "fire_color_0", {1, 1, 1, 0.5f});
        SetNamedColour(record, "fire_color_1", {0.95f, 0.59f, 0.05f, 0.6f});
        SetNamedColour(record, "fire_color_2", {0.33f, 0.16f, 0, 0.5f});
        SetNamedColour(record, "fire_color_3", {0.3f, 0.3f, 0.3f, 0.8f});
        decls::SetNamedFloat(record, "fire_lifetime", 2);
        decls::SetNamedFloat(record, "smoke_lifetime", 2);
        decls::SetNamedFloat(record, "rotation_speed", 1);
        decls::SetNamedFloat(record, "speed", 40);
        decls::SetNamedFloat(record, "horizontal_angle", 15);
        decls::SetNamedFloat(record, "vertical_angle", 15);
        float scale = 50;
        LegacyThrusterParameters legacy;
        // The defaults are changed either by legacy values or by ReadEffectParameters, not by
        // both. In the legacy case each bit of found guards its own values, and a missing bit
        // leaves the default in place.
        if (ReadLegacyThrusterParameters(declaration.Bytes(), legacy) != 0)
        {
            using P = LegacyThrusterParameters;
            if (legacy.found & P::kColor)
            {
                const decls::Colour4& c = legacy.color;
                // Halfway to white: (0.2, 0.4, 1) gives (0.6, 0.7, 1). Alpha is then set outright,
                // so the legacy colour's own alpha has no effect.
                decls::Colour4 half = Mix(c, 0.5f, {1, 1, 1, 1}, 0.5f);
                half.a = 1.0f;
                SetNamedColour(record, "fire_color_0", half);
                SetNamedColour(record, "fire_color_1", {c.r, c.g, c.b, 0.65f});
                decls::Colour4 reddened = Mix(c, 0.9f, {1, 0, 0, 1}, 0.1f);
                reddened.a = 0.3f;
                SetNamedColour(record, "fire_color_2", reddened);
            }
            if (legacy.found & P::kSize)
            {
                const float n = static_cast<float>(legacy.size);
                float size[3] = {n, 0, 0};
                record.SetBytes(0x30, size, sizeof size[0]); // refused by the oil-fire schema
                // Small flames lose their smoke: size 7 switches it off, size 8 keeps it.
                SetNamedInt(record, "enable_smoke", legacy.size >= 8 ? 1 : 0);
                // A legacy size of 25 gives the same scale as the default, 50.
                scale = 2.0f * n;
            }
            if (legacy.found & P::kSpeed)
                decls::SetNamedFloat(record, "speed", 2.0f * static_cast<float>(legacy.speed));
            if (legacy.found & P::kSpread)
            {
                decls::SetNamedFloat(record, "horizontal_angle", static_cast<float>(legacy.spread));
                decls::SetNamedFloat(record, "vertical_angle", static_cast<float>(legacy.spread));
            }
        }
        else
            ReadEffectParameters(declaration.Bytes(), record);
        // The scale travels beside the record because it goes to the scene binding and is no key.
        // ReadEffectParameters therefore cannot change it, and a declaration without legacy values
        // keeps 50.
        ApplyThrusterParameters(thruster, record, scale);
    }
};

class FlareTrailThrusterFactory : public ParticleThrusterFactory
{
public:
    FlareTrailThrusterFactory() : ParticleThrusterFactory("flare_trail", particles::kFlareTrail) {}

protected:
    void Fill(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration, float shipSize) override
    {
        decls::KeyValues record(*particles::KindSchema(particles::kFlareTrail));
        SetNamedColour(record, "trail_color_0", {0.3f, 0.6f, 0.3f, 1});
        SetNamedColour(record, "trail_color_1", {0.3f, 0.5f, 0.1f, 1});
        SetNamedColour(record, "trail_color_2", {0.5f, 0.2f, 0, 1});
        SetNamedColour(record, "trail_color_3", {0.7f, 0.1f, 0, 1});
        SetNamedColour(record, "glow_color", {1, 0, 0, 1});
        decls::SetNamedFloat(record, "speed", 50);
        decls::SetNamedFloat(record, "horizontal_angle", 15);
        decls::SetNamedFloat(record, "vertical_angle", 15);
        SetNamedInt(record, "flare_sprite", 1);
        SetNamedInt(record, "trail_sprite", 0);
        // Unlike oil fire, the default follows the ship: a larger side of 40 gives 80. A legacy
        // size replaces this and no longer depends on the ship.
        float scale = 2.0f * shipSize;
        LegacyThrusterParameters legacy;
        if (ReadLegacyThrusterParameters(declaration.Bytes(), legacy) != 0)
        {
            using P = LegacyThrusterParameters;
            if (legacy.found & P::kColor)
            {
                const decls::Colour4& c = legacy.color;
                const decls::Colour4 white{1, 1, 1, 1};
                const decls::Colour4 black{0, 0, 0, 1};
                // The trail runs from a lightened tint to near black. For (1, 0.5, 0) the four
                // steps are (1, 0.575, 0.15), the colour itself, (0.5, 0.25, 0) and (0.2, 0.1, 0).
                SetNamedColour(record, "trail_color_0", Mix(c, 0.85f, white, 0.15f));
                SetNamedColour(record, "trail_color_1", c);
                SetNamedColour(record, "trail_color_2", Mix(c, 0.5f, black, 0.5f));
                SetNamedColour(record, "trail_color_3", Mix(c, 0.2f, black, 0.8f));
                SetNamedColour(record, "glow_color", TurnHue(c));
            }
            if (legacy.found & P::kSize)
                scale = 2.0f * static_cast<float>(legacy.size);
            if (legacy.found & P::kSpeed)
                decls::SetNamedFloat(record, "speed", 2.0f * static_cast<float>(legacy.speed));
            if (legacy.found & P::kSpread)
            {
                // Only a tenth of the legacy spread is used here, so 150 gives the default 15; oil
                // fire takes the same field unscaled.
                decls::SetNamedFloat(record, "horizontal_angle", 0.1f * static_cast<float>(legacy.spread));
                decls::SetNamedFloat(record, "vertical_angle", 0.1f * static_cast<float>(legacy.spread));
            }
        }
        else
            ReadEffectParameters(declaration.Bytes(), record);
        ApplyThrusterParameters(thruster, record, scale);
    }
};

// Builds no record of its own: the look comes from named particle system definitions, which
// ApplyThrusterDefinitions plays on each system.
class AdvancedPlasmaParticleThrusterFactory : public ParticleThrusterFactory
{
public:
    AdvancedPlasmaParticleThrusterFactory() : ParticleThrusterFactory("adv_thruster", particles::kAdvPlasma) {}

protected:
    void Fill(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration, float) override
    {
        // Binding() was set by Configure, and the effect's external-data component keeps it alive.
        // Without a binding the ship is passed on as null.
        SpaceObject* ship = thruster.Binding() != nullptr ? LookUpSob(static_cast<int32_t>(thruster.Binding()->GetObjectId()))
                                                          : nullptr;
        ApplyThrusterDefinitions(thruster, declaration, ship);
    }
};

OilFireThrusterFactory oilFireFactory;
FlareTrailThrusterFactory flareTrailFactory;
AdvancedPlasmaParticleThrusterFactory advancedFactory;
} // namespace

decls::ClassHandler& OilFireFactoryHandler()
{
    return oilFireFactory;
}
decls::ClassHandler& FlareTrailFactoryHandler()
{
    return flareTrailFactory;
}
decls::ClassHandler& AdvancedThrusterFactoryHandler()
{
    return advancedFactory;
}

float ThrusterDetailFactor()
{
    // The level is read at each call, so two calls during one assembly can give different factors.
    return LevelShareReduction(kParticleLagEntry, LagKiller.level, 0.25f, 4);
}

// Takes over the binding from the first line on: each path that returns null through FreeEffect
// has deleted it, directly or with its holder, so a caller must not touch it afterwards.
Effect* AssembleParticleThruster(int32_t kind, irr::scene::ISceneManager* sceneManager, IThrusterBinding* binding,
                                 uint32_t index)
{
    Effect* effect = nullptr;
    {
        Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.1->all->1.1->1.1");
        effect = AllocateEffect(kThrusterTag + index);
    }
    if (effect == nullptr || ThrusterDetailFactor() > kRefuseThrustersAbove)
    {
        FreeEffect(effect);
        // No holder exists yet at this point, so the binding is deleted by hand.
        delete binding;
        return nullptr;
    }
    auto* sceneBinding = AllocateComponent<EffectSceneBinding>(kSceneBindingPool, sceneManager);
    // Once the component is made from this record, DeleteBinding is what frees the binding. A
    // second delete elsewhere would free it twice.
    const ExternalData data{kThrusterBindingData, binding, &DeleteBinding};
    auto* external = AllocateComponent<ExternalDataComponent>(kExternalDataPool, &data);
    // The kind goes in by address, and ParticleThruster::Init reads it back as an int32_t, so the
    // type here must not change alone.
    auto* thruster = AllocateComponent<ParticleThruster>(kParticleThrusterPool, &kind);
    // A full pool leaves nothing to build with: everything taken goes back (the binding with its holder).
    if (sceneBinding != nullptr)
        effect->AddComponent(sceneBinding);
    if (external != nullptr)
        effect->AddComponent(external);
    else
        delete binding;
    if (thruster != nullptr)
        effect->AddComponent(thruster);
    // Tested only after the components that were obtained have joined the effect, so that freeing
    // the effect gives them back as well.
    if (sceneBinding == nullptr || external == nullptr || thruster == nullptr)
    {
        FreeEffect(effect);
        return nullptr;
    }
    if (!effect->IsIntact())
    {
        LOG(ERROR) << "AssembleParticleThruster::effect was invalid.";
        return nullptr;
    }
    Marker marker("...->SobOnAdd->AttachVisage->1.3->_2->1.2->4.1.2->1.3->1.1->all->1.1->1.6");
    if (effect->Configure())
        return effect;
    FreeEffect(effect);
    return nullptr;
}

void ParticleThruster::Init(const void* arg)
{
    // The argument must point to an int32_t; null leaves the kind at 0.
    if (arg != nullptr)
        kind_ = static_cast<uint32_t>(*static_cast<const int32_t*>(arg));
}

bool ParticleThruster::Configure(Effect& effect)
{
    // Asked again with the current level, so a rise in the factor since the assembly's own test
    // still refuses the thruster.
    if (ThrusterDetailFactor() > kRefuseThrustersAbove)
        return false;
    auto* sceneBinding = effect.Find<EffectSceneBinding>(kSceneBindingPool);
    auto* external = effect.Find<ExternalDataComponent>(kExternalDataPool);
    // The tag is what makes the cast from void pointer valid: data with another tag is left alone,
    // and the missing binding then refuses the effect below.
    if (external != nullptr && external->data.tag == kThrusterBindingData)
        binding_ = static_cast<IThrusterBinding*>(external->data.data);
    if (sceneBinding == nullptr || binding_ == nullptr || sceneBinding->SceneManager() == nullptr)
        return false;
    // The container is made once and handed to the scene binding. All systems of the group hang
    // under it, so their point positions are relative to this node.
    if (container_ == nullptr)
    {
        irr::scene::ISceneManager* scene = sceneBinding->SceneManager();
        container_ = scene->addEmptySceneNode(scene->getRootSceneNode(), -1);
        container_->setName("particle_thruster_container");
        sceneBinding->AddNode(container_);
    }
    SpaceObject* ship = LookUpSob(static_cast<int32_t>(binding_->GetObjectId()));
    const uint32_t points = binding_->GetThrusterCount();
    if (points > kMaxSystems)
        LOG(WARNING) << "A thruster group of " << points << " points shows its first " << kMaxSystems;
    // Bounded by the size of systems_: 20 points give 16 systems, and the rest are only reported
    // in the log.
    for (uint32_t i = 0; i < std::min(points, kMaxSystems); ++i)
    {
        const uint64_t handle = particles::CreateParticleSystem(static_cast<int32_t>(kind_));
        particles::ParticleSystem* system = particles::FindParticleSystem(handle);
        if (system == nullptr)
            continue;
        // The list has no gaps: if point 0 gets no system, point 1 takes slot 0. Positions must
        // therefore use the point index i, not the slot. Listing the handle before the checks
        // below lets the destructor end this system if they fail.
        systems_[count_++] = handle;
        // The thruster still needs the system while it is stopped and without particles; the
        // destructor sets the flag again when it lets go.
        system->flags &= ~particles::kDestroyWhenDead;
        particles::ParticleClock* clock = particles::GetParticleClock(handle);
        if (clock == nullptr)
        {
            LOG(ERROR) << "ParticleThruster::ParticleClock was null.";
            return false;
        }
        if (!clock->IsIntact())
        {
            LOG(ERROR) << "ParticleThruster::ParticleClock was invalid.";
            return false;
        }
        // Stays stopped until Update sees the ship thrust, which leaves the factories time to fill
        // in the parameters.
        clock->SetRunning(false);
        particles::ParticleSceneBinding* part = particles::GetParticleSceneBinding(handle);
        if (part == nullptr)
            continue;
        part->SetTarget(ship);
        if (irr::scene::ISceneNode* node = part->Node())
        {
            node->setParent(container_);
            node->setPosition(binding_->GetThrusterPosition(i));
            node->setVisible(true);
            node->setAutomaticCulling(irr::scene::EAC_BOX);
        }
        else if (auto* plasma = dynamic_cast<particles::adv_plasma::AdvancedPlasmaParticles*>(system))
        {
            // This system has no scene node yet, so it keeps the container and the offset;
            // ApplyThrusterDefinitions later passes the container to Play.
            plasma->mountNode = container_;
            plasma->mountOffset = binding_->GetThrusterPosition(i);
        }
    }
    return true;
}

bool ParticleThruster::Update(uint32_t)
{
    if (binding_ == nullptr)
        return true;
    const float scale = binding_->GetJumpScale();
    // A jump scale of 0 counts as not thrusting, whatever the binding says, so the systems stop.
    const bool thrusting = scale != 0.0f && binding_->IsThrusting();
    irr::core::vector3df velocity;
    if (thrusting)
        binding_->GetVelocity(&velocity);
    for (uint32_t i = 0; i < count_; ++i)
    {
        particles::ParticleSystem* system = particles::FindParticleSystem(systems_[i]);
        if (system == nullptr)
            continue;
        // The clock is touched only when the state flips, not on each update.
        if (system->clock.Running() != thrusting)
            system->clock.SetRunning(thrusting);
        // A stopped system keeps its last velocity and scale until thrust returns.
        if (!thrusting)
            continue;
        particles::ParticleSceneBinding& part = system->binding;
        const irr::core::vector3df& offset = part.Offset();
        // Compared with the last stored velocity, not that of the previous update, so a slow drift
        // adds up until it passes the limit and is written. changeCount moves only with a real
        // write.
        if (std::fabs(velocity.X - offset.X) > kChangeEpsilon || std::fabs(velocity.Y - offset.Y) > kChangeEpsilon ||
            std::fabs(velocity.Z - offset.Z) > kChangeEpsilon)
        {
            part.SetOffset(velocity);
            ++part.changeCount;
        }
        if (part.scaleValue != scale)
        {
            part.scaleValue = scale;
            ++part.changeCount;
        }
    }
    return true;
}

ParticleThruster::~ParticleThruster()
{
    for (uint32_t i = 0; i < count_; ++i)
    {
        // The owning cell is needed here, not just the system, because the branch below destroys
        // the object and gives back its slot.
        std::unique_ptr<particles::ParticleSystem>* cell = particles::GetParticleSystemRegistry().Cell(systems_[i]);
        if (cell == nullptr || *cell == nullptr)
            continue;
        particles::ParticleSystem& system = **cell;
        if (system.Finish(false))
        {
            // The system lives on without the thruster, so it now has to go by itself when its
            // particles are dead. Its node moves to the root, out of the container, so that it
            // does not vanish with it.
            system.flags |= particles::kDestroyWhenDead;
            if (irr::scene::ISceneNode* node = system.binding.Node())
                if (node->getSceneManager() != nullptr)
                    node->setParent(node->getSceneManager()->getRootSceneNode());
        }
        else
        {
            // The system is destroyed first and the emptied slot released after that; the other
            // order would hand back a slot still in use.
            cell->reset();
            particles::ReleaseParticleSystemSlot(cell);
        }
        systems_[i] = particles::kNullParticleHandle;
    }
    count_ = 0;
}

void ApplyThrusterParameters(ParticleThruster& thruster, const decls::KeyValues& record, float scale)
{
    for (uint32_t i = 0; i < thruster.SystemCount(); ++i)
    {
        // Every system the thruster still holds, running or not: the factories fill them while their
        // clocks are still stopped.
        particles::ParticleSystem* system = particles::FindParticleSystem(thruster.SystemAt(i));
        if (system == nullptr)
            continue;
        particles::ParticleSceneBinding& part = system->binding;
        // Both axes get the same scale, and the change counter moves only if one of them really
        // differs.
        if (std::fabs(part.quadScaleX - scale) > kChangeEpsilon || std::fabs(part.quadScaleY - scale) > kChangeEpsilon)
        {
            part.quadScaleX = part.quadScaleY = scale;
            ++part.changeCount;
        }
        if (particles::ParticleOrientation* orientation = system->GetOrientation())
        {
            orientation->dirty = 1;
            orientation->direction = {0, 0, -1};
            orientation->up = {0, 1, 0};
        }
        decls::KeyValues* values = system->GetParameters();
        if (values == nullptr)
            continue;
        // Goes through all 256 possible codes and copies those both schemas declare. The match is
        // by code, not by name, so the record should be of the same kind as the systems.
        for (int code = 0; code < 256; ++code)
        {
            const auto key = static_cast<uint8_t>(code);
            if (values->Schema().Offset(key) < 0 || record.Schema().Offset(key) < 0)
                continue;
            const void* value = record.GetValue(key);
            // A code without a value in the record keeps what the system had. The width comes from
            // the code alone and so fits both records.
            if (value != nullptr)
                values->SetBytes(key, value, decls::KeyValueSize(key));
        }
    }
}

void ApplyThrusterDefinitions(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration,
                              SpaceObject* ship)
{
    const VisageFactory* factory = GetVisageFactory();
    for (uint32_t i = 0; i < thruster.SystemCount(); ++i)
    {
        // The cast gives null both for a system that has gone and for one of another kind, and
        // either is skipped.
        auto* system =
            dynamic_cast<particles::adv_plasma::AdvancedPlasmaParticles*>(particles::FindParticleSystem(thruster.SystemAt(i)));
        if (system == nullptr)
            continue;
        // A fresh reader for each system, since the loop below runs the reader to its end.
        decls::EntryReader reader(declaration.Bytes());
        while (reader.NextUnique(false))
        {
            if (!decls::KeysEqual(reader.Key(), "system") && !decls::KeysEqual(reader.Key(), "system1"))
                continue;
            const ParticleSystemDefinition* definition =
                factory != nullptr ? factory->FindDeclaration(reader.GetText()) : nullptr;
            if (definition == nullptr && factory != nullptr)
                definition = factory->FindDeclaration("Basic Engine");
            // Runs once for each matching key, so a declaration with both keys plays two
            // definitions on the same system. Without a visage factory nothing is played.
            // mountNode was set by Configure.
            if (definition != nullptr)
                system->Play(*definition, ship, system->mountNode);
        }
    }
}

} // namespace effects
