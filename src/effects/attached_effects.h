// Attached particle effects: sprays, growing sprites, resist rings and trail paths that a visage hangs on a
// space object, each one particle system wrapped in an effect that can follow the object's scale and
// velocity.
#pragma once

#include "effects/effect_base.h"
#include "effects/particles/particle_registry.h"

class SpaceObject;

namespace irr::scene
{
class ISceneManager;
}

namespace effects
{

class IMobileObjectBinding;
struct LegacySprayParameters;

class GenericParticleEffect final : public EffectComponent
{
public:
    // The argument points to the system's handle.
    void Init(const void* arg) override;
    bool Configure(Effect& effect) override;
    // Passes the object's scale and velocity on while following; the system's liveness.
    bool Update(uint32_t time) override;
    // Destroys the system unless the object owns it.
    void Detach() override;

    uint64_t System() const { return system_; }
    IMobileObjectBinding* MobileBinding() const { return mobile_; }

    bool objectOwned = false;
    bool follow = true;

private:
    uint64_t system_ = particles::kNullParticleHandle;
    IMobileObjectBinding* mobile_ = nullptr;
};

// One system of the kind (held by the object when one is given) in a configured effect; null when any part
// could not be made.
Effect* CreateAttachedParticleEffect(SpaceObject* object, int32_t kind, irr::scene::ISceneManager* sceneManager,
                                     IMobileObjectBinding* binding, GenericParticleEffect** component,
                                     uint64_t* handle);
// Switches the spray system to its legacy mode and stores the found legacy keys.
void ApplyLegacySprayParameters(uint64_t handle, decls::KeyValues& record, const LegacySprayParameters& legacy);

} // namespace effects
