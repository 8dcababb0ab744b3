// Advanced plasma particles (kind 9): play a particle-system definition of the particles file (BURST or
// SPIRAL, atlas, quantities, lifespans, speeds, angles, sizes, colours) around a mount point of the target
// object, by time or by distance travelled; spiral arms turn with the spin, particles can carry the object's
// velocity, and sizes and flow can follow the object's size. Ship thrusters and shock waves use it.
#pragma once

#include "effects/particles/kinds/driven_kind.h"

class ParticleSystemDefinition;

namespace particles::adv_plasma
{

class AdvancedPlasmaParticles : public DrivenParticleSystem
{
public:
    AdvancedPlasmaParticles();

    // Only keeps the scene manager: Play starts the system.
    void Initialize(irr::scene::ISceneManager* sceneManager) override { sceneManager_ = sceneManager; }
    // Fills the parameters from the definition, builds the driver and makes the node under the parent (else
    // the mount node, else the scene's root); a non-local definition's particles live in world space.
    void Play(const ParticleSystemDefinition& definition, SpaceObject* target, irr::scene::ISceneNode* parent);
    void Update(uint32_t time) override;

    static void OnBirth(SPK::Particle& particle, void* driver);
    void Birth(SPK::Particle& particle);

    // The emission point of the next particle relative to the object, and its velocity.
    irr::core::vector3df EmissionPoint();
    irr::core::vector3df EmissionVelocity(const irr::core::vector3df& point);
    // The mount offset turned with the object (unless local) and scaled with the node, moved onto the ring
    // in ring mode (u picks the place on the ring).
    irr::core::vector3df BasePoint(float u) const;

    const ParticleSystemDefinition* Definition() const { return definition_; }
    uint8_t CurrentArm() const { return arm_; }
    float Spin() const { return spin_; }

    // Set by the shock-wave node: emission along an arc of a ring.
    uint8_t ringMode = 0;
    double ringCentre = 0.0;
    double ringHalfWidth = 0.0;
    double ringRadius = 0.0;
    // Set by the particle thruster: the node the system hangs under and the emission point in the object's
    // frame.
    irr::scene::ISceneNode* mountNode = nullptr;
    irr::core::vector3df mountOffset;

private:
    bool Local() const;
    int32_t ArmCount() const;
    // Lays particles every "emission_distance" along the path of the object's emission point.
    void EmitByDistance(SpaceObject& target, float spacing);

    irr::scene::ISceneManager* sceneManager_ = nullptr;
    const ParticleSystemDefinition* definition_ = nullptr;
    irr::core::vector3df lastEmission_;
    float carried_ = 0.f;
    bool refillStarted_ = false;
    uint32_t lastRefill_ = 0;
    uint8_t arm_ = 0;
    float spin_ = 0.f;
    int32_t sizeReference_ = 0;
};

} // namespace particles::adv_plasma
