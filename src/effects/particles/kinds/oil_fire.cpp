/*
 * Emits flames and, when enabled, smoke puffs, and works out each particle's look itself on every
 * step. The constructor hooks OnBirth and OnUpdate into the driver, and both get back to the
 * object through extensionKind. Birth chooses flame or smoke and a launch direction; Animate then
 * sets colour, size and speed until the life is over. The sprite index is the only record of a
 * particle's kind. Update turns changed parameters into the colours and rates that Animate reads,
 * before it runs the driver.
 */
#include "effects/particles/kinds/oil_fire.h"

#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/random.h"

#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

namespace particles::oilfire
{
namespace
{
// Parameter codes. ReadParameters adds 0 to 2 to kFireColour, so 0x90 to 0x92 are taken and no
// other parameter may use them.
constexpr uint8_t kEnableSmoke = 0x00;
constexpr uint8_t kFireColour = 0x90;
constexpr uint8_t kSmokeColour = 0x93;
constexpr uint8_t kFireLifetime = 0xB0;
constexpr uint8_t kSmokeLifetime = 0xB1;
constexpr uint8_t kSpeed = 0x70;
constexpr uint8_t kHorizontalAngle = 0xC0;
constexpr uint8_t kVerticalAngle = 0xC1;
constexpr uint8_t kRotationSpeed = 0xD0;
constexpr float kFirstThreshold = 0.35f;
constexpr float kSecondThreshold = 0.75f;
constexpr float kFlow = 130.f;
// Animate tells the kinds apart by comparing with kSmokeSprite, so the flame sprite must stay
// below it.
constexpr float kFlameSprite = 1.f;
constexpr float kSmokeSprite = 4.f;
constexpr float kPi = 3.14159265358979f;
constexpr double kRadiansPerDegree = 0.017453292519943295;

decls::Colour4 Blend(const decls::Colour4& a, const decls::Colour4& b, float f)
{
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.f;
}

// Yaw and pitch are in degrees and both zero gives plain direction * speed. The three weights have
// squares that sum to 1, so with unit, perpendicular axes the result has length speed at any
// angle; Update normalises the orientation for this.
irr::core::vector3df AngledDirection(const ParticleOrientation& o, float yaw, float pitch, float speed)
{
    const auto y = static_cast<float>(yaw * kRadiansPerDegree);
    const auto p = static_cast<float>(pitch * kRadiansPerDegree);
    return (o.direction * (std::cos(y) * std::cos(p)) - o.up * (std::cos(y) * std::sin(p)) - o.side * std::sin(y)) *
           speed;
}
} // namespace

decls::Colour4 FlameColour(const decls::Colour4 (&fire)[3], float t)
{
    // The segments meet at fire[1], so the colour does not jump. At t = 0.55 the second gives
    // (0.55 - 0.35) / 0.4 = 0.5, halfway from fire[1] to fire[2].
    if (t <= kFirstThreshold)
        return Blend(fire[0], fire[1], t / kFirstThreshold);
    if (t <= kSecondThreshold)
        return Blend(fire[1], fire[2], (t - kFirstThreshold) / (kSecondThreshold - kFirstThreshold));
    return fire[2];
}

float FlameBrightness(float t)
{
    // Starts at 0.8, falls to about 0.25 by mid-life, stays nearly level and reaches 0 at t = 1,
    // so a flame has gone dark when Animate ends it.
    return (6.3f - 3.8f * t) * t * t - 3.3f * t + 0.8f;
}

OilFireParticles::OilFireParticles() : DrivenParticleSystem(kOilFire, true)
{
    driver.features = spark::kQuadScaleFromBinding | spark::kEmitWhileClockRuns;
    driver.extensionKind = this;
    driver.birthCallback = &OilFireParticles::OnBirth;
    driver.updateCallback = &OilFireParticles::OnUpdate;
    // Colour, alpha, size and sprite are enabled because Birth and Animate write them for each
    // particle; the angle is left to the model, with its range set in ReadParameters.
    driver.Build(Device(), 128,
                 SPK::FLAG_RED | SPK::FLAG_GREEN | SPK::FLAG_BLUE | SPK::FLAG_ALPHA | SPK::FLAG_SIZE | SPK::FLAG_ANGLE |
                     SPK::FLAG_TEXTURE_INDEX,
                 SPK::FLAG_ANGLE, SPK::FLAG_ANGLE, true);
    SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer();
    // The driver keeps the texture loaded for all oil fires.
    if (irr::IrrlichtDevice* device = Device())
        renderer->setTexture(device->getVideoDriver()->getTexture(kOilFireTexture));
    renderer->setTexturingMode(SPK::TEXTURE_2D);
    renderer->setBlending(SPK::BLENDING_PREMULTIPLIED);
    // Solid objects in front hide the particles, but the particles write no depth and so never cut
    // each other out.
    renderer->enableDepthTest(true);
    renderer->enableDepthWrite(false);
    renderer->setAtlasDimensions(4, 2);
    driver.Emitter()->setFlow(kFlow);
    driver.Group()->sortMode = SPK::SORT_BY_AGE;
    driver.Group()->enableDistanceComputation(false);
}

void OilFireParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    if (binding.Node() == nullptr)
        driver.CreateNode(sceneManager, "oil_fire_particles", nullptr);
}

void OilFireParticles::ReadParameters()
{
    for (int i = 0; i < 3; ++i)
        if (!parameters.TryGetColour(static_cast<uint8_t>(kFireColour + i), fire_[i]))
            fire_[i] = {0, 0, 0, 1};
    if (!parameters.TryGetColour(kSmokeColour, smoke_))
        smoke_ = {0, 0, 0, 1};
    // NaN, infinite and negative lifetimes become 0. A particle lives a third of the parameter's
    // value: fire 3 and smoke 6 give lives of 1 and 2 and rates of 1 and 0.5.
    const float f = std::max(Finite(parameters.GetFloat(kFireLifetime)), 0.f) / 3.f;
    const float s = std::max(Finite(parameters.GetFloat(kSmokeLifetime)), 0.f) / 3.f;
    fireRate_ = f != 0.f ? 1.f / f : 0.f;
    smokeRate_ = s != 0.f ? 1.f / s : 0.f;
    SPK::Model* model = driver.Model();
    const float r = Finite(parameters.GetFloat(kRotationSpeed));
    // The four values are a start range and an end range, which only suit an angle that is both
    // mutable and random.
    if (model->isEnabled(SPK::PARAM_ANGLE) && model->isMutable(SPK::PARAM_ANGLE) && model->isRandom(SPK::PARAM_ANGLE))
        model->setParam(SPK::PARAM_ANGLE, -kPi, kPi, -r, r);
    // Both kinds share one model, so it gets the longer life; Animate ends the shorter-lived kind
    // earlier.
    const float life = std::max(f, s);
    model->setLifeTime(life, life);
}

void OilFireParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    static_cast<OilFireParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind)->Birth(particle);
}

bool OilFireParticles::OnUpdate(SPK::Particle& particle, float step, void* driver)
{
    return static_cast<OilFireParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind)
        ->Animate(particle, step);
}

void OilFireParticles::Birth(SPK::Particle& particle)
{
    const auto* flag = static_cast<const uint8_t*>(parameters.GetValue(kEnableSmoke));
    // Births 0, 3, 6 and so on are smoke. The count also advances while smoke is off, so the
    // pattern does not restart when it is switched on.
    const bool smoke = flag != nullptr && *flag != 0 && births_ % 3 == 0;
    // A newborn is fully transparent until Animate gives it its first colour.
    for (SPK::ModelParam param : {SPK::PARAM_RED, SPK::PARAM_GREEN, SPK::PARAM_BLUE, SPK::PARAM_ALPHA})
        particle.setParamCurrentValue(param, 0.f);
    const float h = Finite(parameters.GetFloat(kHorizontalAngle));
    const float v = Finite(parameters.GetFloat(kVerticalAngle));
    float yaw = SPK::Random(-h * 0.5f, h * 0.5f);
    float pitch = SPK::Random(-v * 0.5f, v * 0.5f);
    particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, smoke ? kSmokeSprite : kFlameSprite);
    particle.setParamCurrentValue(SPK::PARAM_SIZE, smoke ? 0.f : 1.f);
    // Flames spread less than smoke: a horizontal angle of 40 gives smoke a yaw of up to 20
    // degrees either way, flames up to 16.
    if (!smoke)
    {
        yaw *= 0.8f;
        pitch *= 0.8f;
    }
    irr::core::vector3df d = AngledDirection(orientation, yaw, pitch, Finite(parameters.GetFloat(kSpeed)));
    binding.GetUnscaledTransform().rotateVect(d);
    particle.velocity() += d;
    ++births_;
}

bool OilFireParticles::Animate(SPK::Particle& particle, float step)
{
    const bool smoke = particle.getParamCurrentValue(SPK::PARAM_TEXTURE_INDEX) >= kSmokeSprite;
    // A rate of 0, from a zero lifetime, keeps t at 0, so that kind is never ended here and lasts
    // as long as the model's life.
    const float t = particle.getAge() * (smoke ? smokeRate_ : fireRate_);
    if (t >= 1.f)
        return true;
    decls::Colour4 colour;
    float size = 0.f;
    if (smoke)
    {
        // Colour and alpha shrink by the same factor, as premultiplied blending needs. The size
        // grows to 1.25 * 0.4 = 0.5 and then holds, without a jump.
        const float e = 1.f - t * t;
        colour = {smoke_.r * e, smoke_.g * e, smoke_.b * e, e};
        size = t < 0.4f ? 1.25f * t : 0.5f;
    }
    else
    {
        const decls::Colour4 blend = FlameColour(fire_, t);
        const float b = FlameBrightness(t);
        colour = {blend.r * b, blend.g * b, blend.b * b, 0.f};
        size = 0.6f * t + 0.2f;
    }
    const float scale = binding.scaleValue;
    particle.setParamCurrentValue(SPK::PARAM_RED, colour.r * scale);
    particle.setParamCurrentValue(SPK::PARAM_GREEN, colour.g * scale);
    particle.setParamCurrentValue(SPK::PARAM_BLUE, colour.b * scale);
    particle.setParamCurrentValue(SPK::PARAM_ALPHA, colour.a * scale);
    particle.setParamCurrentValue(SPK::PARAM_SIZE, size);
    // Drag: a step of 0.02 keeps 96% of the speed. The clamp makes steps of 0.5 or more stop the
    // particle rather than reverse it.
    particle.velocity() *= std::max(1.f - 2.f * step, 0.f);
    return false;
}

void OilFireParticles::Update(uint32_t time)
{
    // The node stays visible after the clock stops until the last particles are gone.
    if (SPK::IRR::IRRSystem* node = driver.Node())
        node->setVisible(HasParticles() || clock.Running());
    ParticleSystem::Update(time);
    orientation.Normalize();
    if (parameters.ChangeCount() != 0)
    {
        ReadParameters();
        TakeChangedParameters();
    }
    driver.Update();
}

} // namespace particles::oilfire
