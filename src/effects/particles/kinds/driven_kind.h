// What the particle kinds built on one group driver share: their parameter record on the kind's schema, an
// orientation record, the driver, the re-read of the emission direction and the liveness of a kind that
// lives while its clock runs or particles are left.
#pragma once

#include "effects/particles/key_schemas.h"
#include "effects/particles/key_values.h"
#include "effects/particles/particle_system.h"
#include "effects/particles/spark_particles.h"

#include <cstdint>

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace particles
{

// The texture every sprite kind draws with: a 4 x 2 atlas of flares.
inline constexpr const char* kFlareAtlas = "Textures/Particles/optical_flares_128_4x2.png";

class DrivenParticleSystem : public ParticleSystem
{
public:
    DrivenParticleSystem(int32_t kind, bool withOrientation);

    bool IsAlive() override { return clock.Running() || HasParticles(); }
    decls::KeyValues* GetParameters() override { return &parameters; }
    ParticleOrientation* GetOrientation() override { return withOrientation_ ? &orientation : nullptr; }

    bool HasParticles() const;

    decls::KeyValues parameters;
    ParticleOrientation orientation;
    spark::SparkParticles driver;

protected:
    // The device the particle systems' set-up stored for the kind.
    irr::IrrlichtDevice* Device() const;
    // Takes a changed record in (each kind's own re-read first), then clears its change count; the driver
    // re-applies the record at its next update. False when nothing changed.
    bool TakeChangedParameters();
    // The orientation from "direction" (0x50): its normalised value, (0, 0, 1) when absent; up is the
    // direction's components turned (z, x, y); marked dirty.
    void ReadDirection();
    // The binding's offset back to 0 unless it already is.
    void ClearOffset();
    // The renderer draws the flare atlas additively, without writing depth.
    void UseFlareAtlas(irr::video::IVideoDriver* driver, bool depthTest);

private:
    int32_t kind_;
    bool withOrientation_;
};

// The particle kinds built here register their constructors (all ten).
void RegisterParticleKinds();

} // namespace particles
