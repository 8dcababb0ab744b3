/*
 * Launches glowing sprites from a moving object, with their start set by its motion. Initialize
 * maps parameter codes to the driver's slots, and the driver then handles colour, size, life and
 * fading. At each birth OnBirth runs the driver's own step first and then Birth, which adds an
 * offset and velocity to what the driver set. Update may skip a whole frame for a clipped target;
 * otherwise it refreshes the parameters and direction before the driver runs.
 */
#include "effects/particles/kinds/plasma.h"

#include "core/fast_random.h"
#include "effects/particles/particle_random.h"
#include "model/objects/space_object.h"

#include <ISceneManager.h>

#include <cmath>
#include <numbers>

namespace particles::plasma
{
namespace
{
constexpr uint8_t kHorizontalAngle = 0xC0;
constexpr uint8_t kOriginSpread = 0xF1;
constexpr uint8_t kRelativeVelocity = 0xF2;
constexpr uint8_t kTrailPercent = 0xF3;
constexpr uint8_t kEmitterTank = 0xF4;
constexpr uint8_t kStartSpeed = 0x70;
constexpr uint8_t kRotationSpeedMin = 0xD0;
constexpr uint8_t kRotationSpeedMax = 0xD1;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;
constexpr float kSame = 1e-6f;

bool Near(const irr::core::vector3df& a, const irr::core::vector3df& b)
{
    // Compares each axis on its own, so it is a box test and not a distance.
    return std::fabs(a.X - b.X) <= kSame && std::fabs(a.Y - b.Y) <= kSame && std::fabs(a.Z - b.Z) <= kSame;
}

irr::core::vector3df Velocity(const SpaceObject& object)
{
    double vx = 0.0, vy = 0.0, vz = 0.0;
    object.GetVelocity3(vx, vy, vz);
    return {static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz)};
}
} // namespace

PlasmaParticles::PlasmaParticles() : DrivenParticleSystem(kPlasma, true)
{
    parameters.SetFloat(kEmitterTank, -1.f); // no limit
    driver.extensionKind = this;
    driver.birthCallback = &PlasmaParticles::OnBirth;
}

void PlasmaParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    using namespace spark;
    driver.SetKey(kOpacity, 0xF0);
    driver.SetKey(kFirstColour, 0x90);
    driver.maxColours = 2;
    driver.SetKey(kEmitterPosition, 0x40);
    driver.SetKey(kRotationSpeed1, kRotationSpeedMin);
    driver.SetKey(kRotationSpeed2, kRotationSpeedMax);
    driver.rotationMode = 2;
    driver.SetKey(kTexture, 0xE0);
    driver.SetKey(kAtlasColumns, 0x21);
    driver.SetKey(kAtlasRows, 0x22);
    driver.SetKey(kSprite, 0x20);
    driver.SetKey(kLifeMin, 0xB0);
    driver.SetKey(kLifeMax, 0xB1);
    driver.SetKey(kStartSizeMin, 0x30);
    driver.SetKey(kStartSizeMax, 0x31);
    driver.SetKey(kEndSizeMin, 0x32);
    driver.SetKey(kEndSizeMax, 0x33);
    driver.SetKey(kCapacity, 0x10);
    // The first name is the driver's slot; the unqualified kEmitterTank is this file's parameter
    // code.
    driver.SetKey(spark::kEmitterTank, kEmitterTank);
    driver.SetKey(kEmissionRate, 0x11);
    driver.features |= kAlphaByScale | kAlphaByOpacity | kQuadScaleFromBinding | kEmitWhileClockRuns | kFade |
                       kColourGradient | kRandomAngle | kSpriteIndex | kRandomSizes;
    // No fade-in; the fade-out runs from a quarter of the life.
    driver.fadeInEnd = 0.f;
    // The reciprocal belongs to the remaining 0.75 of the life, so the two values must change
    // together.
    driver.fadeOutStart = 0.25f;
    driver.fadeOutReciprocal = 1.f / 0.75f;
    driver.Build(Device(), 128, 0, 0, 0, true);
    UseFlareAtlas(sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr, false);
    driver.Group()->sortMode = SPK::SORT_NONE;
    driver.CreateNode(sceneManager, "PlasmaParticles::Initialize", nullptr);
}

void PlasmaParticles::Update(uint32_t time)
{
    SpaceObject* target = binding.Target();
    // Only draws that truncate to 1 go on: 0.05 gives 1.55 and updates, 0.5 gives 15 and returns.
    // A skipped frame leaves out the base update and the driver as well.
    if (target != nullptr && target->IsClipped(true) && static_cast<int32_t>(31.f * RandomUnitFloat()) != 1)
        return;
    ParticleSystem::Update(time);
    if (TakeChangedParameters())
    {
        ReadDirection();
        if (parameters.Has(kRotationSpeedMin) && parameters.Has(kRotationSpeedMax))
            driver.features |= spark::kRandomAngle;
    }
    ClearOffset();
    orientation.Normalize();
    driver.Update();
}

void PlasmaParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<spark::SparkParticles*>(driver);
    // Must come first, because Birth below adds to the position and velocity already in the
    // particle.
    self->Birth(particle);
    static_cast<PlasmaParticles*>(self->extensionKind)->Birth(particle);
}

const irr::core::vector3df& PlasmaParticles::MotionDirection(const irr::core::vector3df& velocity)
{
    // Compares with the velocity last accepted, not the last one seen, so slow changes add up
    // until they pass the tolerance and renew the direction.
    if (!Near(velocity, lastVelocity_))
    {
        lastVelocity_ = velocity;
        // Normalises a copy, as normalize() changes its vector in place; (3, 4, 0) gives (0.6,
        // 0.8, 0).
        motionDirection_ = Near(velocity, {}) ? irr::core::vector3df(1.f, 0.f, 0.f)
                                              : irr::core::vector3df(velocity).normalize();
    }
    return motionDirection_;
}

void PlasmaParticles::Birth(SPK::Particle& particle)
{
    SpaceObject* target = binding.Target();
    // Without a target the particle keeps just what the driver gave it.
    if (target == nullptr)
        return;
    const float spreadAngle = parameters.GetFloat(kHorizontalAngle);
    const float spread = parameters.GetFloat(kOriginSpread);
    const float speed = parameters.GetFloat(kStartSpeed);
    const irr::core::vector3df velocity = Velocity(*target);

    float angle = 0.f;
    irr::core::vector3df base(1.f, 0.f, 0.f);
    // Exactly 360 means any direction around the X axis vector, whatever the motion. Other values
    // stay tied to the motion.
    if (spreadAngle == 360.f)
        angle = 360.f * RandomFloat();
    else
    {
        // The angle is the full width of the fan: 40 draws from -20 to 20, and with a positive
        // speed the half turn makes that 160 to 200, behind the object.
        if (spreadAngle > 0.f)
            angle = static_cast<float>(FastRandomRange(-spreadAngle / 2.f, spreadAngle / 2.f));
        if (speed > 0.f)
            angle += 180.f; // against the motion
        base = MotionDirection(velocity);
    }
    const float c = std::cos(angle * kDegrees);
    const float s = std::sin(angle * kDegrees);
    // Turns base in the XY plane and keeps its Z. Base (1, 0, 0) at 180 degrees gives (-1, 0, 0),
    // used for both the offset and the speed.
    const irr::core::vector3df push(base.X * c - base.Y * s, base.Y * c + base.X * s, base.Z);
    particle.position() += push * spread;
    particle.velocity() += push * speed;

    float relative = parameters.GetFloat(kRelativeVelocity);
    if (relative != 0.f)
    {
        // Some particles, chosen by chance, get a random part of the share between 0 and the full
        // value, which draws them out into a trail.
        if (parameters.GetFloat(kTrailPercent) > RandomFloat())
            relative = static_cast<float>(FastRandomRange(0.0, relative));
        // With the factor of 1000, a share of 0.001 adds the target's velocity exactly once.
        particle.velocity() += velocity * (relative * 1000.f);
    }
}

} // namespace particles::plasma
