/*
 * Strews additive flame sprites along the arc of a travelling shockwave. Update copies the wave's
 * centre, heading, half width and radius into members and derives the emission rate from them, and
 * only then runs the driver, so that Birth places new particles on the current arc. Birth replaces
 * the position the driver chose, and the velocity too while a wave is bound. Once the wave is gone
 * the rate drops to 0, while living particles are still updated.
 */
#include "effects/particles/kinds/shockwave_particles.h"

#include "effects/particles/particle_random.h"
#include "model/objects/projectile.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <cmath>

namespace particles::shockwave
{
namespace
{
constexpr uint8_t kCount = 0x10;
constexpr uint8_t kRate = 0x11;
constexpr uint8_t kSpriteCode = 0x20;
constexpr uint8_t kSmallestSize = 0x30;
constexpr uint8_t kSize = 0x31;
constexpr uint8_t kColourStop = 0x90;
constexpr uint8_t kRotationSpeedMin = 0xD0;
constexpr uint8_t kRotationSpeedMax = 0xD1;
constexpr uint8_t kLife = 0xB0;
constexpr float kThrowSpeed = 200.f;

// Shared by all shockwave systems, so the texture is looked up once and a failed lookup is not
// repeated.
bool textureTried = false;
irr::video::ITexture* flame = nullptr;

Shockwave* BoundShockwave(const ParticleSceneBinding& binding)
{
    // Gives null both for no target and for a target of another type; callers must test it.
    return dynamic_cast<Shockwave*>(binding.Target());
}
} // namespace

float ShockwaveEmissionRate(float radius, float arcHalfWidth)
{
    // Grows with the arc's length so that a wide front does not thin out, and the 15 keeps some
    // emission at radius 0. Radius 100 and half width 0.5 give 175 * 0.5 = 87.5.
    return (radius * 1.6f + 15.f) * arcHalfWidth;
}

ShockwaveParticles::ShockwaveParticles() : DrivenParticleSystem(kShockwave, false)
{
    parameters.SetFloat(kCount, 500.f);
    // Only a starting value: Update overwrites the rate on every call.
    parameters.SetFloat(kRate, 20.f);
    parameters.SetFloat(kSmallestSize, 2500.f);
    parameters.SetFloat(kSize, 200.f);
    // Colour stops sit on consecutive codes from kColourStop, and Initialize allows the driver
    // four, so 0x90 to 0x93 belong to the gradient.
    parameters.SetColour(kColourStop, {0.8f, 0.f, 0.f, 1.f});
    parameters.SetColour(kColourStop + 1, {1.f, 1.f, 0.1f, 1.f});
    parameters.SetColour(kColourStop + 2, {0.f, 0.f, 0.f, 0.f});
    parameters.SetInt(kSpriteCode, 0);
    parameters.SetFloat(kRotationSpeedMin, -0.5f);
    parameters.SetFloat(kRotationSpeedMax, 0.5f);
    parameters.SetFloat(kLife, 2.f);
    driver.extensionKind = this;
    driver.birthCallback = &ShockwaveParticles::OnBirth;
}

void ShockwaveParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    using namespace spark;
    driver.SetKey(kFirstColour, kColourStop);
    driver.maxColours = 4;
    driver.SetKey(kRotationSpeed1, kRotationSpeedMin);
    driver.SetKey(kRotationSpeed2, kRotationSpeedMax);
    driver.rotationMode = 2;
    driver.SetKey(kSprite, kSpriteCode);
    driver.SetKey(kLifeMin, kLife);
    // One size for a particle's whole life.
    driver.SetKey(kStartSizeMin, kSize);
    driver.SetKey(kCapacity, kCount);
    driver.SetKey(kEmissionRate, kRate);
    driver.features |= kEmitWhileClockRuns | kColourGradient | kSpriteIndex | kRandomSizes;
    driver.Build(Device(), 128, SPK::FLAG_ANGLE, 0, 0, true);
    if (SPK::StaticEmitter* emitter = driver.Emitter())
        emitter->setForce(0.f, 0.f);
    if (SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer())
    {
        irr::video::IVideoDriver* video = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
        // Without a video driver the attempt is not used up, so a later Initialize can still load
        // the texture.
        if (!textureTried && video != nullptr)
        {
            textureTried = true;
            flame = video->getTexture(kFlameTexture);
            // getTexture hands over no reference, so the shared pointer needs one of its own to
            // stay valid.
            if (flame != nullptr)
                flame->grab(); // kept for the process
        }
        if (flame != nullptr)
            renderer->setTexture(flame);
        renderer->setTexturingMode(SPK::TEXTURE_2D);
        renderer->setBlending(SPK::BLENDING_ADD);
        // Sprites are drawn over whatever is already there and leave no depth behind.
        renderer->enableDepthTest(false);
        renderer->enableDepthWrite(false);
        renderer->setAtlasDimensions(1, 1);
    }
    driver.CreateNode(sceneManager, "ShockwaveParticles::Initialize", nullptr);
}

void ShockwaveParticles::Update(uint32_t time)
{
    if (Shockwave* wave = BoundShockwave(binding))
    {
        arcCentre = static_cast<float>(wave->m_heading);
        arcHalfWidth = static_cast<float>(wave->m_arcHalfWidth);
        radius = static_cast<float>(wave->Radius());
        centre.set(static_cast<float>(wave->m_x), static_cast<float>(wave->m_y), static_cast<float>(wave->m_z));
        // Set before TakeChangedParameters so that the driver update below works with this frame's
        // rate.
        parameters.SetFloat(kRate, ShockwaveEmissionRate(radius, arcHalfWidth));
    }
    else
        parameters.SetFloat(kRate, 0.f);
    ParticleSystem::Update(time);
    TakeChangedParameters();
    driver.Update();
}

void ShockwaveParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<spark::SparkParticles*>(driver);
    self->Birth(particle);
    static_cast<ShockwaveParticles*>(self->extensionKind)->Birth(particle);
}

void ShockwaveParticles::Birth(SPK::Particle& particle)
{
    const float u1 = NextUnitFloat();
    const float u2 = NextUnitFloat();
    // Maps u1 evenly across the arc, in radians: u1 = 0.25, half width 0.5 and centre 1 give -0.5
    // * 0.5 + 1 = 0.75.
    const float angle = (2.f * u1 - 1.f) * arcHalfWidth + arcCentre;
    // Y is subtracted, so angles grow towards negative Y: radius 100 at a quarter turn lies at Y -
    // 100.
    particle.position().set(centre.X + radius * std::cos(angle), centre.Y - radius * std::sin(angle), centre.Z);
    // Particles move along the wave's direction, not outwards from the centre. u2 spreads the
    // speeds, 0.5 giving 100 times the direction vector, so they do not travel as one sheet.
    if (const Shockwave* wave = BoundShockwave(binding))
        particle.velocity() =
            irr::core::vector3df(wave->m_direction[0], wave->m_direction[1], wave->m_direction[2]) * (u2 * kThrowSpeed);
}

} // namespace particles::shockwave
