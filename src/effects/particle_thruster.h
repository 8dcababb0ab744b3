// Particle thrusters: per group of a ship's thruster points one effect with a scene binding, the group's
// thruster binding (owned through an external-data component) and a ParticleThruster that runs one particle
// system per point while the ship thrusts. Freed thrusters let their particles finish under the root node.
#pragma once

#include "effects/effect_base.h"
#include "effects/particles/key_values.h"

#include <vector2d.h>
#include <vector3d.h>

#include <cstdint>

namespace decls
{
class ExpandedDeclaration;
}

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

class SpaceObject;

namespace effects
{

// What a thruster effect reads of its ship's group of thruster points.
class IThrusterBinding : public EffectComponent
{
public:
    virtual irr::core::vector3df GetThrusterPosition(uint32_t index) const = 0;
    virtual uint32_t GetThrusterCount() const = 0;
    virtual bool IsThrusting() const = 0;
    virtual void GetShipSize(irr::core::vector2df* out) const = 0;
    virtual uint32_t GetObjectId() const = 0;
    virtual void GetVelocity(irr::core::vector3df* out) const = 0;
    virtual float GetJumpScale() const = 0;
};

class ParticleThruster final : public EffectComponent
{
public:
    static constexpr uint32_t kMaxSystems = 16;

    // Lets each system finish in place (under the root node) and forgets it.
    ~ParticleThruster() override;
    // The argument points to the particle kind.
    void Init(const void* arg) override;
    bool Configure(Effect& effect) override;
    bool Update(uint32_t time) override;

    uint32_t Kind() const { return kind_; }
    uint32_t SystemCount() const { return count_; }
    uint64_t SystemAt(uint32_t i) const { return systems_[i]; }
    IThrusterBinding* Binding() const { return binding_; }
    irr::scene::ISceneNode* Container() const { return container_; }

private:
    uint32_t kind_ = 0;
    uint64_t systems_[kMaxSystems] = {};
    uint32_t count_ = 0;
    IThrusterBinding* binding_ = nullptr;
    irr::scene::ISceneNode* container_ = nullptr;
};

// The thruster detail factor of the lag killer (its "particles" entry); thrusters are refused above 1.01.
float ThrusterDetailFactor();

// A configured thruster effect of the kind for the binding (which it owns from then on); null (the binding
// deleted) when none was made.
Effect* AssembleParticleThruster(int32_t kind, irr::scene::ISceneManager* sceneManager, IThrusterBinding* binding,
                                 uint32_t index);
// Copies every code the record's schema declares into the record of each system the thruster holds; sets the
// quad scale and the emission direction (0, 0, -1).
void ApplyThrusterParameters(ParticleThruster& thruster, const decls::KeyValues& record, float scale);
// Initialises each system's advanced-plasma part with the definitions the declaration's "system" and
// "system1" keys name ("Basic Engine" when one names nothing known).
void ApplyThrusterDefinitions(ParticleThruster& thruster, const decls::ExpandedDeclaration& declaration,
                              SpaceObject* ship);

} // namespace effects
