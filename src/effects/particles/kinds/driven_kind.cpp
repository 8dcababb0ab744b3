/*
 * Gives the particle kinds that run on one SPARK driver their common behaviour, and registers a
 * factory for each of ten kinds. The driver is handed pointers to the object's own clock, binding,
 * parameters and, if wanted, orientation, so both sides work on the same state. When the record's
 * change count is not zero, TakeChangedParameters resets it and leaves a flag in the driver's
 * features. The remaining helpers turn the direction parameter into an orientation, clear the
 * offset and set up the flare renderer, which has to exist by then.
 */
#include "effects/particles/kinds/driven_kind.h"

#include "effects/particles/particle_registry.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/kinds/flare_trail.h"
#include "effects/particles/kinds/growing_sprite.h"
#include "effects/particles/kinds/maelstrom.h"
#include "effects/particles/kinds/oil_fire.h"
#include "effects/particles/kinds/plasma.h"
#include "effects/particles/kinds/shockwave_particles.h"
#include "effects/particles/kinds/spray_trailpath.h"
#include "effects/particles/kinds/tractor_beam_particles.h"

#include <IVideoDriver.h>

#include <cmath>

namespace particles
{
namespace
{
constexpr uint8_t kDirection = 0x50;
constexpr float kNearZero = 1e-8f;
} // namespace

// Members initialise in declaration order, so parameters and orientation must stay declared ahead
// of driver, which receives their addresses. The schema pointer is dereferenced straight away: a
// kind needs its schema before an object of it can be made.
DrivenParticleSystem::DrivenParticleSystem(int32_t kind, bool withOrientation)
    : parameters(*KindSchema(kind)),
      driver(&clock, &binding, &parameters, withOrientation ? &orientation : nullptr),
      kind_(kind),
      withOrientation_(withOrientation)
{
}

bool DrivenParticleSystem::HasParticles() const
{
    // A driver without a group counts as having no particles.
    return driver.Group() != nullptr && driver.Group()->getNbParticles() > 0;
}

irr::IrrlichtDevice* DrivenParticleSystem::Device() const
{
    return KindSchema(kind_)->device;
}

bool DrivenParticleSystem::TakeChangedParameters()
{
    if (parameters.ChangeCount() == 0)
        return false;
    parameters.SetChangeCount(0);
    driver.features |= spark::kApplyParameters;
    return true;
}

void DrivenParticleSystem::ReadDirection()
{
    float value[3];
    irr::core::vector3df direction(0.f, 0.f, 1.f);
    if (parameters.TryGetVector(kDirection, value))
    {
        direction.set(value[0], value[1], value[2]);
        const float lengthSq = direction.getLengthSQ();
        // Vectors shorter than about 0.0001 (squared length 1e-8) stay as they are, because
        // dividing by a length near zero would blow up. (0, 3, 4) has squared length 25 and
        // becomes (0, 0.6, 0.8), which gives an up of (0.8, 0, 0.6).
        if (lengthSq < -kNearZero || lengthSq > kNearZero)
            direction /= std::sqrt(lengthSq);
    }
    orientation.direction = direction;
    orientation.up.set(direction.Z, direction.X, direction.Y);
    orientation.dirty = 1;
}

void DrivenParticleSystem::ClearOffset()
{
    // SetOffset changes nothing (and counts nothing) when the offset is already within its tolerance of 0.
    binding.SetOffset({0.f, 0.f, 0.f});
}

void DrivenParticleSystem::UseFlareAtlas(irr::video::IVideoDriver* videoDriver, bool depthTest)
{
    SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer();
    if (renderer == nullptr)
        return;
    // Without a video driver or a texture the renderer keeps the texture it has; the blend, depth
    // and atlas settings below apply regardless.
    if (videoDriver != nullptr)
        if (irr::video::ITexture* texture = videoDriver->getTexture(kFlareAtlas))
            renderer->setTexture(texture);
    renderer->setTexturingMode(SPK::TEXTURE_2D);
    renderer->setBlending(SPK::BLENDING_ADD);
    renderer->enableDepthTest(depthTest);
    renderer->enableDepthWrite(false);
    renderer->setAtlasDimensions(4, 2);
}

void RegisterParticleKinds()
{
    // The cast gives each lambda the common return type ParticleSystem* in place of its own class.
    SetParticleKindFactory(kOilFire, [] { return static_cast<ParticleSystem*>(new oilfire::OilFireParticles); });
    SetParticleKindFactory(kFlareTrail, [] { return static_cast<ParticleSystem*>(new flaretrail::FlareTrailParticles); });
    SetParticleKindFactory(kMaelstrom, [] { return static_cast<ParticleSystem*>(new maelstrom::MaelstromParticles); });
    SetParticleKindFactory(kSpray, [] { return static_cast<ParticleSystem*>(new spray::SprayParticles); });
    SetParticleKindFactory(kGrowingSprite,
                           [] { return static_cast<ParticleSystem*>(new growing_sprite::GrowingSpriteParticles); });
    SetParticleKindFactory(kTractorBeam,
                           [] { return static_cast<ParticleSystem*>(new tractor_beam::TractorBeamParticles); });
    SetParticleKindFactory(kPlasma, [] { return static_cast<ParticleSystem*>(new plasma::PlasmaParticles); });
    SetParticleKindFactory(kTrailpath,
                           [] { return static_cast<ParticleSystem*>(new trailpath::TrailpathParticles); });
    SetParticleKindFactory(kShockwave,
                           [] { return static_cast<ParticleSystem*>(new shockwave::ShockwaveParticles); });
    SetParticleKindFactory(kAdvPlasma,
                           [] { return static_cast<ParticleSystem*>(new adv_plasma::AdvancedPlasmaParticles); });
}

} // namespace particles
