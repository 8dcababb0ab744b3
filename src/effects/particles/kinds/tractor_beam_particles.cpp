/*
 * Keeps a pool of sparks on a beam by computing each position from a stored coordinate c that
 * counts down to 0, not from a velocity. SetBeam records the end points, and Update derives the
 * beam's axes, fills the group to capacity and runs the driver, whose callbacks lead to Birth and
 * Animate. Birth stores a random angle share, c and a random word in the three custom parameters;
 * Animate reads them back and decides when a spark dies. The shaft count made by Animate in one
 * update steers the births of the next.
 */
#include "effects/particles/kinds/tractor_beam_particles.h"

#include "effects/particles/particle_random.h"

#include <ISceneManager.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace particles::tractor_beam
{
namespace
{
constexpr uint8_t kCount = 0x10;
constexpr uint8_t kSpriteCode = 0x20;
constexpr uint8_t kSmallestSize = 0x30;
constexpr uint8_t kLargestSize = 0x31;
constexpr uint8_t kEmissionRadius = 0x32;
constexpr uint8_t kUpVector = 0x50;
constexpr uint8_t kShaftSpeed = 0x70;
constexpr uint8_t kHeadSpeed = 0x71;
constexpr uint8_t kColourStop = 0x90;
constexpr uint8_t kRotationSpeed = 0xD0;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNearZero = 1e-8f;
constexpr float kChangeTolerance = 1e-5f;

// The word that tells end, head and shaft sparks apart and picks their colour; a stream of its own.
uint32_t wordStream = kXorshift32Start;
uint32_t NextWord()
{
    wordStream ^= wordStream << 13;
    wordStream ^= wordStream >> 17;
    wordStream ^= wordStream << 5;
    return wordStream;
}

bool IsEndSpark(uint32_t word)
{
    return (word & 15u) == 0;
}

// A vector whose squared length is within 1e-8 of zero comes back unchanged, which avoids a
// division by zero when the two beam ends coincide.
irr::core::vector3df NormalisedOrKept(irr::core::vector3df v)
{
    const float lengthSq = v.getLengthSQ();
    if (lengthSq < -kNearZero || lengthSq > kNearZero)
        v /= std::sqrt(lengthSq);
    return v;
}

void WriteIfChanged(SPK::Particle& particle, SPK::ModelParam param, float value)
{
    if (!particle.getGroup().getModel()->isEnabled(param))
        return;
    if (std::fabs(particle.getParamCurrentValue(param) - value) > kChangeTolerance)
        particle.setParamCurrentValue(param, value);
}

float Custom(const SPK::Particle& particle, SPK::ModelParam param)
{
    return particle.getGroup().getModel()->isEnabled(param) ? particle.getParamCurrentValue(param) : 0.f;
}
} // namespace

// The shaft covers c up to 1 and the head lies above it; both formulas give 0.85 and 1.7 at c = 1,
// so a spark crosses without a jump. At c = 0.5 it is 0.425 along with 0.85 half turns; at c = 2
// it is at the full length with a pull of about 0.95.
SparkPath SparkPathOf(float c)
{
    if (c > 1.f)
    {
        const float x = c - 1.f;
        return {0.85f + 0.15f * x, 1.7f + 0.3f * x, 1.f - std::exp(-3.f * x), true};
    }
    return {0.85f * c, 1.7f * c, 0.f, false};
}

TractorBeamParticles::TractorBeamParticles() : DrivenParticleSystem(kTractorBeam, false)
{
    parameters.SetFloat(kSmallestSize, 10.f);
    parameters.SetVector(kUpVector, 0.f, 0.f, 1.f);
    parameters.SetColour(kColourStop, {1.f, 1.f, 1.f, 1.f});
    parameters.SetInt(kSpriteCode, 0);
    parameters.SetFloat(kRotationSpeed, 0.3f);
    driver.extensionKind = this;
    driver.birthCallback = &TractorBeamParticles::OnBirth;
    driver.updateCallback = &TractorBeamParticles::OnUpdate;
}

void TractorBeamParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    using namespace spark;
    driver.SetKey(kRotationSpeed2, kRotationSpeed);
    driver.SetKey(kSprite, kSpriteCode);
    driver.SetKey(kStartSizeMin, kSmallestSize);
    driver.SetKey(kStartSizeMax, kLargestSize);
    driver.SetKey(kEndSizeMin, kLargestSize);
    driver.SetKey(kEndSizeMax, kLargestSize);
    driver.SetKey(kCapacity, kCount);
    driver.features |= kSpriteIndex | kRandomSizes;
    driver.Build(Device(), 128,
                 SPK::FLAG_RED | SPK::FLAG_GREEN | SPK::FLAG_BLUE | SPK::FLAG_ALPHA | SPK::FLAG_CUSTOM_0 |
                     SPK::FLAG_CUSTOM_1 | SPK::FLAG_CUSTOM_2,
                 0, 0, true);
    // Age must not end a spark, because Animate decides that by its return value.
    if (SPK::Model* model = driver.Model())
        model->setImmortal(true);
    if (SPK::StaticEmitter* emitter = driver.Emitter())
    {
        // Update adds the particles by number, so the emitter neither emits by itself nor gives
        // them speed.
        emitter->setFlow(0.f);
        emitter->setForce(0.f, 0.f);
    }
    UseFlareAtlas(sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr, true);
    driver.CreateNode(sceneManager, "TractorBeamParticles::Initialize", nullptr);
}

void TractorBeamParticles::SetBeam(const irr::core::vector3df& from, const irr::core::vector3df& to,
                                   float spiralRadius)
{
    start = from;
    end = to;
    startPresent = endPresent = 1;
    geometryDirty = 1;
    radius = spiralRadius;
    inverseRadius = radius > 0.00001f ? 1.f / radius : 0.f;
}

void TractorBeamParticles::Update(uint32_t time)
{
    // With the flag set Animate reports every spark dead, so this path only lets the sparks go and
    // adds no new ones.
    if (stale != 0)
    {
        driver.Update();
        return;
    }
    ParticleSystem::Update(time);
    if (parameters.ChangeCount() != 0)
        shaftTarget = static_cast<uint32_t>(0.7f * parameters.GetFloat(kCount));
    // side1 and side2 span the circle the spiral turns on. They are derived only here, so a
    // changed up vector takes effect with the next SetBeam.
    if (geometryDirty != 0)
    {
        float up[3] = {0.f, 0.f, 0.f};
        parameters.TryGetVector(kUpVector, up);
        side1 = NormalisedOrKept({up[0], up[1], up[2]});
        axis = NormalisedOrKept(end - start);
        side2 = axis.crossProduct(side1);
        length = (end - start).getLength();
        inverseLength = length > 0.00001f ? 1.f / length : 0.f;
        geometryDirty = 0;
    }
    // The swap comes before any births, because Birth tests and raises the old count while Animate
    // builds the new one.
    previousShaftCount = shaftCounter;
    shaftCounter = 0;
    SPK::Group* group = driver.Group();
    if (clock.Running() && startPresent != 0 && endPresent != 0 && group != nullptr && driver.Emitter() != nullptr)
    {
        const std::size_t capacity = group->getParticlesCapacity();
        // The comparison keeps the unsigned subtraction from wrapping.
        if (group->getNbParticles() <= capacity)
            group->addParticles(static_cast<uint32_t>(capacity - group->getNbParticles()), driver.Emitter());
    }
    if (parameters.ChangeCount() != 0)
        driver.features |= spark::kApplyParameters;
    driver.Update();
    parameters.SetChangeCount(0);
    stale = 1;
}

decls::Colour4 TractorBeamParticles::StopFor(uint32_t word) const
{
    // End sparks must be tested first because their word is even too: 16 picks the third stop, 3
    // the first and 2 the second.
    const uint8_t stop = IsEndSpark(word) ? kColourStop + 2 : (word & 1u) != 0 ? kColourStop : kColourStop + 1;
    decls::Colour4 colour{0.f, 0.f, 0.f, 1.f};
    parameters.TryGetColour(stop, colour);
    return colour;
}

void TractorBeamParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<spark::SparkParticles*>(driver);
    // The driver's own birth runs first so that the position and colour set by this kind are the
    // ones that remain.
    self->Birth(particle);
    static_cast<TractorBeamParticles*>(self->extensionKind)->Birth(particle);
}

bool TractorBeamParticles::OnUpdate(SPK::Particle& particle, float step, void* driver)
{
    auto* self = static_cast<spark::SparkParticles*>(driver);
    spark::SparkParticles::OnUpdate(particle, step, driver);
    return static_cast<TractorBeamParticles*>(self->extensionKind)->Animate(particle, step);
}

void TractorBeamParticles::Birth(SPK::Particle& particle)
{
    const float u1 = NextUnitFloat();
    const float u2 = NextUnitFloat();
    const uint32_t w = NextWord();
    const decls::Colour4 colour = StopFor(w);
    float c = 0.f;
    if (IsEndSpark(w))
    {
        particle.position().set(end.X, end.Y, end.Z);
        c = 0.9f;
    }
    else if (previousShaftCount >= shaftTarget && u1 >= 0.7f)
    {
        // Reached only when the shaft has its share, and then by about three births in ten; c = 2
        // is the far end of the head, so these sparks travel the whole path.
        const irr::core::vector3df at = end + RandomUnitVector() * parameters.GetFloat(kEmissionRadius);
        particle.position().set(at.X, at.Y, at.Z);
        c = 2.f;
    }
    else
    {
        const float d = 0.85f * u2;
        // This is the angle Animate computes from c = u2: 1.7 * u2 half turns equal 0.85 * u2 full
        // turns, so the spark is born where its first step expects it. Change both together.
        const float phi = (u1 + d) * 2.f * kPi;
        const irr::core::vector3df at =
            start + axis * (length * d) + (side1 * std::sin(phi) + side2 * std::cos(phi)) * radius;
        particle.position().set(at.X, at.Y, at.Z);
        ++previousShaftCount;
        c = u2;
    }
    WriteIfChanged(particle, SPK::PARAM_RED, colour.r);
    WriteIfChanged(particle, SPK::PARAM_GREEN, colour.g);
    WriteIfChanged(particle, SPK::PARAM_BLUE, colour.b);
    WriteIfChanged(particle, SPK::PARAM_ALPHA, colour.a);
    WriteIfChanged(particle, SPK::PARAM_CUSTOM_0, u1);
    WriteIfChanged(particle, SPK::PARAM_CUSTOM_1, c);
    // Written without the tolerance test, since the word's bits may form a NaN or differ by a tiny
    // float amount and the comparison would then drop the write.
    if (particle.getGroup().getModel()->isEnabled(SPK::PARAM_CUSTOM_2))
        particle.setParamCurrentValue(SPK::PARAM_CUSTOM_2, std::bit_cast<float>(w));
}

bool TractorBeamParticles::Animate(SPK::Particle& particle, float step)
{
    if (stale != 0)
        return true;
    const float u = Custom(particle, SPK::PARAM_CUSTOM_0);
    const float c = Custom(particle, SPK::PARAM_CUSTOM_1);
    const uint32_t w = std::bit_cast<uint32_t>(Custom(particle, SPK::PARAM_CUSTOM_2));
    const SparkPath path = SparkPathOf(c);
    float speed = parameters.GetFloat(path.head ? kHeadSpeed : kShaftSpeed);
    if (!path.head)
    {
        if (IsEndSpark(w))
            speed *= 5.f;
        ++shaftCounter;
    }
    const float next = c - speed * step;
    if (next < 0.f)
        return true;
    const decls::Colour4 colour = StopFor(w);
    float alpha = colour.a;
    float ringRadius = radius;
    // A stopped clock fades the sparks over 500 clock units while the ring widens: at 250, t is
    // 0.5 and alpha is halved. While it runs, alpha instead falls over the last 0.1 of c, with a
    // factor of 1 at 0.1, 0.5 at 0.05 and 0 at 0.
    if (!clock.Running())
    {
        const float t = 2.f * static_cast<float>(clock.Current() - clock.Start()) / 1000.f;
        if (t >= 1.f)
            return true;
        alpha *= 1.f - (3.f - 2.f * t) * t * t;
        ringRadius = radius + parameters.GetFloat(kEmissionRadius) * t * 0.25f;
    }
    else if (!(next > 0.1f))
        alpha *= next * next * (300.f - 2000.f * next);
    WriteIfChanged(particle, SPK::PARAM_ALPHA, alpha);
    const float phi = kPi * path.turns + 2.f * kPi * u;
    irr::core::vector3df at =
        start + axis * (length * path.along) + (side1 * std::sin(phi) + side2 * std::cos(phi)) * ringRadius;
    const irr::core::vector3df old = particle.position();
    const irr::core::vector3df d = NormalisedOrKept(at - old);
    // Stops the move short of its goal by the pull's share of the emission radius; on the shaft
    // the pull is 0 and the goal is reached.
    at -= d * (path.pull * parameters.GetFloat(kEmissionRadius));
    WriteIfChanged(particle, SPK::PARAM_CUSTOM_1, next);
    particle.position().set(at.X, at.Y, at.Z);
    return false;
}

} // namespace particles::tractor_beam
