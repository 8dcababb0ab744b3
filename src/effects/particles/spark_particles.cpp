/*
 * Drives one SPARK particle group from a set of feature bits and keyed parameters. Build turns the
 * features into a model, renderer, optional emitter and group, and must run before the node is
 * created or adopted. Each frame Update thins the declared counts under lag, copies the parameters
 * into the SPARK objects and steps the node by the clock's frame time. That step calls back into
 * Birth and Animate, which set velocity, rotation, colour and alpha per particle. Clock, binding,
 * parameters and orientation are borrowed pointers that may be null.
 */
#include "effects/particles/spark_particles.h"

#include "core/config.h"
#include "effects/particles/particle_random.h"
#include "effects/spk/registry.h"
#include "game/lag_killer.h"
#include "visage/records/record_wire.h"

#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace particles
{

ParticleHooks& GetParticleHooks()
{
    static ParticleHooks hooks;
    return hooks;
}

namespace spark
{
namespace
{
constexpr int32_t kParticleLagEntry = 14;
constexpr float kExtremeLag = 1.01f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = kPi / 180.f;
constexpr float kChangeTolerance = 1e-5f;
// The figure given to the node's update when the application keeps no visibility range: ask the driver.
constexpr float kAskTheDriver = 999.f;
constexpr int32_t kGraphicsMedium = 1;

// Key flag of each input.
constexpr uint32_t kKeyFlags[kInputCount] = {0x1,    0x10,    0x20,    0x80,    0x40,    0x100,    0x2,
                                             0x4,    0x200,   0x400,   0x400,   0x800,   0x1000,   0x2000,
                                             0x4000, 0x8000,  0x10000, 0x20000, 0x40000, 0x100000, 0x80000};

// A count, rate or lifetime that is not a number counts as 0.
float Number(float value)
{
    return std::isnan(value) ? 0.f : value;
}

void WriteIfChanged(SPK::Particle& particle, SPK::ModelParam param, float value)
{
    // The model must have the parameter enabled before it is read or written. A NaN value fails
    // the comparison below and so is not written.
    if (!particle.getGroup().getModel()->isEnabled(param))
        return;
    if (std::fabs(particle.getParamCurrentValue(param) - value) > kChangeTolerance)
        particle.setParamCurrentValue(param, value);
}
} // namespace

} // namespace spark

decls::Colour4 EvaluateGradient5(const decls::Colour4& c0, float t, const decls::Colour4& c1,
                                 const decls::Colour4& c2, const decls::Colour4& c3, const decls::Colour4& c4)
{
    // Four equal segments join the five stops. For t = 0.6, u is 2.4, the segment is 2 and f is
    // 0.4, so the result lies 40% of the way from c2 to c3. Values of t outside 0 to 1 give the
    // end colours.
    const float u = 4.f * t;
    const decls::Colour4* stops[5] = {&c0, &c1, &c2, &c3, &c4};
    const int segment = u <= 1.f ? 0 : u <= 2.f ? 1 : u <= 3.f ? 2 : 3;
    const float f = std::clamp(u - static_cast<float>(segment), 0.f, 1.f);
    const decls::Colour4& a = *stops[segment];
    const decls::Colour4& b = *stops[segment + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

namespace spark
{

SparkParticles::SparkParticles(ParticleClock* clock, ParticleSceneBinding* binding, decls::KeyValues* parameters,
                               ParticleOrientation* orientation)
    : clock_(clock), binding_(binding), parameters_(parameters), orientation_(orientation)
{
    colours.fill({0.f, 0.f, 0.f, 1.f});
}

SparkParticles::~SparkParticles()
{
    SPK::Registry& registry = SPK::Registry::instance();
    if (group_ != nullptr)
    {
        // The group leaves the node before it is destroyed, because the binding may hold its own
        // reference and keep the node alive longer than this object.
        const SPK::ID groupId = group_->getID();
        if (node_ != nullptr)
            node_->removeGroup(group_);
        registry.destroy(groupId);
    }
    if (node_ != nullptr)
    {
        registry.destroy(node_);
        node_->drop();
    }
}

void SparkParticles::SetKey(Input input, uint8_t code)
{
    keys_[input] = code;
    // Two inputs share the flag 0x400, so setting the key of either makes HasKey true for both.
    keyFlags |= kKeyFlags[input];
}

bool SparkParticles::HasKey(Input input) const
{
    return (keyFlags & kKeyFlags[input]) != 0;
}

void SparkParticles::Build(irr::IrrlichtDevice* device, std::size_t capacity, uint32_t enableFlags,
                           uint32_t mutableFlags, uint32_t randomFlags, bool withEmitter)
{
    if ((features & kBuilt) != 0)
        return;
    largestCount = 0.f;
    // Without a parameter set nothing would ever fill the keyed inputs, so features that depend on
    // a declared key are switched off. Features whose values the owner sets directly have no key
    // flag and stay on.
    if (parameters_ == nullptr)
    {
        if (keyFlags & 0x1)
            features &= ~kAlphaByScale;
        if (keyFlags & 0x10)
            features &= ~kColourGradient;
        if (keyFlags & (0x2 | 0x4))
            rotationMode = 0;
        if (keyFlags & 0x20)
            features &= ~kRandomVelocity;
        if (keyFlags & (0x40 | 0x80))
            features &= ~kSpreadVelocity;
        if (keyFlags & 0x800)
            features &= ~kSpriteIndex;
        if (keyFlags & (0x4000 | 0x8000 | 0x10000 | 0x20000))
            features &= ~kRandomSizes;
    }
    if (binding_ == nullptr)
        features &= ~(kAlphaByScale | kQuadScaleFromBinding);
    if (clock_ == nullptr)
        features &= ~kEmitWhileClockRuns;

    // Birth and ApplyAppearance write only parameters the model has enabled, so each feature asks
    // for its own here. Feature bits set after Build no longer change the model.
    uint32_t enable = enableFlags;
    if (features & kAlphaByScale)
        enable |= SPK::FLAG_ALPHA | ((features & kScaleKeptFromBirth) ? SPK::FLAG_CUSTOM_0 : SPK::FLAG_NONE);
    if (features & kColourGradient)
        enable |= SPK::FLAG_RED | SPK::FLAG_GREEN | SPK::FLAG_BLUE | SPK::FLAG_ALPHA;
    if (features & kRandomAngle)
        enable |= SPK::FLAG_ANGLE;
    if ((features & kRandomAngle) || rotationMode != 0)
        enable |= SPK::FLAG_ROTATION_SPEED;
    if (features & kSpriteIndex)
        enable |= SPK::FLAG_TEXTURE_INDEX;
    if (features & kRandomSizes)
    {
        // Enabled, mutable and random together make SPARK take four sizes: start minimum and
        // maximum, then end minimum and maximum. ApplyParameters checks for exactly this layout.
        enable |= SPK::FLAG_SIZE;
        mutableFlags |= SPK::FLAG_SIZE;
        randomFlags |= SPK::FLAG_SIZE;
    }
    model_ = SPK::Model::create(enable, mutableFlags, randomFlags);

    renderer_ = SPK::IRR::IRRQuadRenderer::create(device);
    renderer_->setTexturingMode(SPK::TEXTURE_2D);
    renderer_->setBlending(SPK::BLENDING_ALPHA);
    renderer_->enableDepthTest(true);
    // Solid geometry still hides the particles, but they do not cut holes into one another.
    renderer_->enableDepthWrite(false);

    if (withEmitter)
    {
        emitter_ = SPK::StaticEmitter::create();
        // Sixty particles a second, until a declared emission rate replaces it.
        emitter_->setFlow(60.f);
    }
    group_ = SPK::Group::create(model_, capacity);
    if (emitter_ != nullptr)
        group_->addEmitter(emitter_);
    group_->setRenderer(renderer_);
    // The node is culled by its bounding box, which has to follow the particles.
    group_->enableAABBComputing(true);
    group_->sortMode = SPK::SORT_BY_AGE;
    group_->enableDistanceComputation(false);
    // The callbacks get this object's address, so it must not move while the group lives.
    group_->setCustomBirth(birthCallback, this);
    group_->setCustomUpdate(updateCallback, this);
    features |= kBuilt;
}

void SparkParticles::CreateNode(irr::scene::ISceneManager* sceneManager, const char* name,
                                irr::scene::ISceneNode* parent)
{
    if (node_ != nullptr || sceneManager == nullptr)
        return;
    AdoptNode(SPK::IRR::CreateIRRSystem(parent != nullptr ? parent : sceneManager->getRootSceneNode(), sceneManager,
                                        parent == nullptr, -1.f),
              name);
    if (binding_ != nullptr)
        binding_->SetNode(node_);
}

void SparkParticles::AdoptNode(SPK::IRR::IRRSystem* node, const char* name)
{
    // A second node is ignored. The node is not grabbed here, yet the destructor drops it, so the
    // caller's reference passes to this object. Unlike CreateNode, this does not hand the node to
    // the binding.
    if (node_ != nullptr || node == nullptr)
        return;
    node_ = node;
    node_->setName(name);
    // Build does not add its group to an existing node, so a group made after this point would not
    // be drawn by it.
    if (group_ != nullptr)
        node_->addGroup(group_);
    // Update steps the node itself; automatic updates would advance the particles a second time.
    node_->setAutoUpdateEnabled(false);
    node_->setAlwaysUpdated(false);
    node_->setVisible(true);
    node_->setAutomaticCulling(irr::scene::EAC_BOX);
}

void SparkParticles::ApplyParameters()
{
    // Values for the model, group, emitter and renderer are applied only where those objects
    // exist, while plain fields such as opacity are taken even before Build.
    if (parameters_ == nullptr)
        return;
    const decls::KeyValues& values = *parameters_;
    const auto valueOr = [&](Input input, float fallback)
    {
        float value = fallback;
        values.TryGetValue(keys_[input], value);
        return value;
    };
    if (HasKey(kOpacity))
        opacity = valueOr(kOpacity, 1.f);
    if (HasKey(kFirstColour))
    {
        // The colours sit under consecutive keys from the first one, and the first gap ends the
        // gradient. Keys are bytes, so the loop stops at 0xFF instead of wrapping to 0: a first
        // key of 0xFE allows two colours at most.
        colourCount = 0;
        const int most = std::min(maxColours, kMaxColours);
        for (int i = 0; i < most && keys_[kFirstColour] + i <= 0xFF; ++i)
        {
            if (!values.TryGetColour(static_cast<uint8_t>(keys_[kFirstColour] + i), colours[static_cast<std::size_t>(i)]))
                break;
            ++colourCount;
        }
    }
    if (HasKey(kSpeed))
        speed = valueOr(kSpeed, 0.f);
    if (HasKey(kSpread1))
        spread1 = valueOr(kSpread1, 0.f);
    if (HasKey(kSpread2))
        spread2 = valueOr(kSpread2, 0.f);
    if (HasKey(kEmitterPosition) && emitter_ != nullptr)
    {
        float position[3];
        if (values.TryGetVector(keys_[kEmitterPosition], position))
            emitterPosition.set(position[0], position[1], position[2]);
        emitter_->setPosition(emitterPosition);
    }
    // Speeds are declared in half turns per second: 2 becomes 2 pi radians, one full turn a
    // second.
    if (HasKey(kRotationSpeed1))
        rotationSpeed1 = valueOr(kRotationSpeed1, 0.f) * kPi;
    if (HasKey(kRotationSpeed2))
        rotationSpeed2 = valueOr(kRotationSpeed2, 0.f) * kPi;
    if ((HasKey(kLifeMin) || HasKey(kLifeMax)) && model_ != nullptr)
    {
        // A negative or NaN lifetime counts as 0, and a missing maximum takes the minimum, which
        // gives all particles the same life.
        const float lifeMin = std::max(Number(valueOr(kLifeMin, 0.f)), 0.f);
        const float lifeMax = std::max(Number(valueOr(kLifeMax, lifeMin)), 0.f);
        model_->setLifeTime(lifeMin, lifeMax);
    }
    if ((HasKey(kStartSizeMin) || HasKey(kStartSizeMax) || HasKey(kEndSizeMin) || HasKey(kEndSizeMax)) &&
        model_ != nullptr && model_->isEnabled(SPK::PARAM_SIZE) && model_->isMutable(SPK::PARAM_SIZE) &&
        model_->isRandom(SPK::PARAM_SIZE) && !model_->isInterpolated(SPK::PARAM_SIZE))
    {
        // Missing sizes follow the ones before them. With only a start minimum of 3 all four are
        // 3; adding an end maximum of 5 gives 3, 3, 3, 5.
        const float a = valueOr(kStartSizeMin, 0.f);
        const float b = valueOr(kStartSizeMax, a);
        const float c = valueOr(kEndSizeMin, a);
        const float d = valueOr(kEndSizeMax, c);
        model_->setParam(SPK::PARAM_SIZE, a, b, c, d);
    }
    if (HasKey(kCapacity) && group_ != nullptr)
    {
        const float wanted = Number(valueOr(kCapacity, 128.f));
        // The clamp comes before the conversion, since casting a negative or too large float to
        // size_t is undefined. 12.9 becomes 12, and NaN, counted as 0, becomes 1.
        const float clamped = std::clamp(std::trunc(wanted), 1.f, static_cast<float>(kMaxCapacity));
        group_->reallocate(static_cast<std::size_t>(clamped));
    }
    if (emitter_ != nullptr)
    {
        // A negative tank means no limit in SPARK, so a missing value lets the emitter run on.
        if (HasKey(kEmitterTank))
            emitter_->setTank(std::trunc(Number(valueOr(kEmitterTank, -1.f))));
        // Here a missing value has no fallback: the emitter keeps the flow it has.
        float rate = 0.f;
        if (HasKey(kEmissionRate) && values.TryGetValue(keys_[kEmissionRate], rate))
            emitter_->setFlow(Number(rate));
    }
    if (HasKey(kTexture) && renderer_ != nullptr)
    {
        const std::string_view name = values.GetText(keys_[kTexture]);
        if (!name.empty())
        {
            const std::string path = "Textures/Particles/" + std::string(name);
            irr::video::IVideoDriver* driver =
                node_ != nullptr ? node_->getSceneManager()->getVideoDriver()
                                 : (renderer_->getDevice() != nullptr ? renderer_->getDevice()->getVideoDriver() : nullptr);
            // A refused name, a missing driver or a failed load leaves the earlier texture and its
            // atlas in place.
            if (!IsDataFileName(std::string(name)))
                LOG(WARNING) << "A particle texture outside the data folder was refused: " << name;
            else if (irr::video::ITexture* texture = driver != nullptr ? driver->getTexture(path.c_str()) : nullptr)
            {
                renderer_->setTexture(texture);
                // A new texture starts as a single sprite; the declared atlas is therefore set
                // after this block, or it would be lost.
                renderer_->setAtlasDimensions(1, 1);
            }
        }
    }
    if (HasKey(kAtlasColumns) && renderer_ != nullptr && values.Has(keys_[kAtlasColumns]) &&
        values.Has(keys_[kAtlasRows]))
        renderer_->setAtlasDimensions(values.GetInt(keys_[kAtlasColumns]), values.GetInt(keys_[kAtlasRows]));
    // Only the low 16 bits count, so 65537 selects sprite 1.
    if (HasKey(kSprite))
        spriteIndex = static_cast<uint16_t>(values.GetInt(keys_[kSprite]) & 0xFFFF);
    features &= ~kApplyParameters;
}

void SparkParticles::ThinUnderLag(float lagFactor)
{
    // Thinning applies to sets that hold key 0x10; holding key 0x12 as well opts out.
    if (parameters_ == nullptr || !parameters_->Has(0x10) || parameters_->Has(0x12))
        return;
    // Up to a lag of 0.1 nothing is thinned. At 0.6, k is 0.5 and a largest count of 100 becomes
    // 50.
    const float k = 1.1f - lagFactor;
    const float count = Number(parameters_->GetFloat(0x10));
    // The target comes from the largest count seen, not from the current one, so repeated frames
    // do not shrink it further and the full count returns after the lag.
    largestCount = std::max(largestCount, count);
    const float countTarget = k < 1.f ? largestCount * k : largestCount;
    if (std::fabs(count - countTarget) > 0.1f)
        parameters_->SetFloat(0x10, countTarget);
    float rate = 0.f;
    if (!parameters_->TryGetValue(0x11, rate))
        return;
    rate = Number(rate);
    // The rate as declared (anything this driver did not write itself), so that it recovers after lag.
    if (!(rate == lastWrittenRate_))
        declaredRate_ = rate;
    // With 40 declared and k at 0.5, 20 is written. The next frame reads 20, recognises its own
    // value and still scales from 40, so a k of 1 brings 40 back.
    const float rateTarget = declaredRate_ * std::min(k, 1.f);
    if (std::fabs(rate - rateTarget) > 0.1f)
    {
        parameters_->SetFloat(0x11, rateTarget);
        lastWrittenRate_ = rateTarget;
    }
    else
        lastWrittenRate_ = rate;
}

float NodeUpdateRange()
{
    const ParticleHooks& hooks = GetParticleHooks();
    if (hooks.visibilityRange == nullptr)
        return kAskTheDriver;
    auto range = static_cast<float>(hooks.visibilityRange());
    const Config* config = GetConfig();
    // Medium graphics and below halve the range, so 300 becomes 150. The figure that asks the
    // driver is returned earlier and is not halved.
    if (config != nullptr && config->GetGraphicsSettings().graphicsLevel <= kGraphicsMedium)
        range *= 0.5f;
    return range;
}

void SparkParticles::Update()
{
    const float lagFactor = LagKillerReduction(kParticleLagEntry);
    // Extreme lag only hides the node; the code below still steps it, so the particles keep
    // ageing.
    if (node_ != nullptr)
        node_->setVisible(!(lagFactor > kExtremeLag));
    // This goes before ApplyParameters so that a thinned count or rate can take effect in the same
    // frame.
    ThinUnderLag(lagFactor);
    // The change count is only read here, so the parameters are applied on every frame in which it
    // is not zero.
    if ((parameters_ != nullptr && parameters_->ChangeCount() != 0) || (features & kApplyParameters))
        ApplyParameters();
    if ((features & kBuilt) == 0)
        return;
    if ((features & kQuadScaleFromBinding) && binding_ != nullptr)
        renderer_->setScale(binding_->quadScaleX, binding_->quadScaleY);
    // A stopped clock ends emission only; particles already born live on.
    if ((features & kEmitWhileClockRuns) && emitter_ != nullptr && clock_ != nullptr)
        emitter_->setActive(clock_->Running());
    if (node_ != nullptr && !node_->isAutoUpdateEnabled())
    {
        // The clock counts milliseconds and SPARK gets seconds: 5000 to 5016 gives 0.016. The
        // clock must be advanced before this call, or the previous step is repeated. Without a
        // clock the step is fixed.
        const float step = clock_ != nullptr ? static_cast<float>(clock_->Current() - clock_->Previous()) * 0.001f : 0.01f;
        // The node's position is refreshed first so that this step uses where its parents are now.
        node_->updateAbsolutePosition();
        node_->update(step, NodeUpdateRange());
    }
}

void SparkParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<SparkParticles*>(driver);
    self->Birth(particle);
    // The extension runs last and can override what Birth has set.
    if (self->extensionDriver != nullptr)
        self->extensionDriver->Birth(particle);
}

bool SparkParticles::OnUpdate(SPK::Particle& particle, float step, void* driver)
{
    auto* self = static_cast<SparkParticles*>(driver);
    const float lifeTime = particle.getAge() + particle.getLifeLeft();
    // The share of life already spent: an age of 0.5 with 1.5 left gives 0.25. A lifetime of zero
    // gives 0 instead of a division by zero.
    const float t = lifeTime > 0.f ? particle.getAge() / lifeTime : 0.f;
    self->Animate(particle, step, t);
    if (self->extensionDriver != nullptr)
        self->extensionDriver->Animate(particle, step, t);
    // Returning true would make SPARK kill the particle.
    return false;
}

void SparkParticles::Birth(SPK::Particle& particle)
{
    const SPK::Model& model = *particle.getGroup().getModel();
    if ((features & kSpriteIndex) && model.isEnabled(SPK::PARAM_TEXTURE_INDEX))
        particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, spriteIndex);
    if (features & kRandomAngle)
    {
        const float angle = RandomSignedUnitFloat() * kPi;
        if (model.isEnabled(SPK::PARAM_ANGLE))
            particle.setParamCurrentValue(SPK::PARAM_ANGLE, angle);
    }
    if (rotationMode == 1 || rotationMode == 2)
    {
        // Mode 1 gives every particle the same speed, mode 2 draws one between the two speeds.
        const float rotation = rotationMode == 1 ? rotationSpeed1 : RandomRange(rotationSpeed1, rotationSpeed2);
        if (model.isEnabled(SPK::PARAM_ROTATION_SPEED))
            particle.setParamCurrentValue(SPK::PARAM_ROTATION_SPEED, rotation);
    }
    if (features & (kRandomVelocity | kSpreadVelocity))
    {
        // kRandomVelocity wins when both flags are set. With neither, the velocity the particle
        // already has is kept.
        const irr::core::vector3df direction =
            (features & kRandomVelocity) ? RandomUnitVector() * speed : RandomDirection(spread1, spread2, speed);
        if (binding_ != nullptr)
        {
            // The offset is in the node's frame, so it is added before the rotation. The unscaled
            // transform keeps a scaled node from changing the speed; it dates from the binding's
            // last TakeNodeTransform.
            irr::core::vector3df velocity = direction + binding_->Offset();
            binding_->GetUnscaledTransform().rotateVect(velocity);
            particle.velocity() = velocity;
        }
        else
            particle.velocity() = direction;
    }
    // Age 0 gives the particle its look before its first update and lets ApplyAppearance store the
    // scale at birth.
    ApplyAppearance(particle, 0.f);
}

irr::core::vector3df SparkParticles::RandomDirection(float s1, float s2, float v) const
{
    // The spreads are half angles in degrees, and they are crossed: s2 tilts towards up, s1
    // towards side.
    const float a1 = RandomRange(-std::fabs(s2), std::fabs(s2)) * kDegrees;
    const float a2 = RandomRange(-std::fabs(s1), std::fabs(s1)) * kDegrees;
    if (orientation_ == nullptr)
        return {};
    // With both angles 0 this is the direction times v; a1 at 90 degrees and a2 at 0 gives minus
    // up. The length stays v only while the three axes are perpendicular unit vectors, so the
    // orientation must be normalised first.
    return (orientation_->direction * (std::cos(a2) * std::cos(a1)) - orientation_->up * (std::sin(a1) * std::cos(a2)) -
            orientation_->side * std::sin(a2)) *
           v;
}

void SparkParticles::Animate(SPK::Particle& particle, float step, float t)
{
    ApplyAppearance(particle, t);
    // Turning needs an angle in the model. In Build a rotation mode alone enables only the speed;
    // kRandomAngle or the caller's flags enable the angle.
    if (rotationMode != 0 && particle.getGroup().getModel()->isEnabled(SPK::PARAM_ANGLE))
    {
        const float angle = particle.getParamCurrentValue(SPK::PARAM_ANGLE) +
                            particle.getParamCurrentValue(SPK::PARAM_ROTATION_SPEED) * step;
        particle.setParamCurrentValue(SPK::PARAM_ANGLE, angle);
    }
}

void SparkParticles::ApplyAppearance(SPK::Particle& particle, float t)
{
    const SPK::Model& model = *particle.getGroup().getModel();
    float a = 1.f;
    if (features & (kFade | kAlphaByOpacity | kAlphaByScale))
    {
        if (features & kFade)
        {
            if (t < fadeInEnd)
            {
                const float x = t * fadeInReciprocal;
                // A smooth step with no slope at either end. With fadeInEnd 0.2 and a reciprocal
                // of 5, t = 0.05 gives x = 0.25 and an alpha of about 0.16.
                a = (3.f - 2.f * x) * x * x;
            }
            else if (t > fadeOutStart)
            {
                // The mirrored curve: with fadeOutStart 0.8 and a reciprocal of 5, t = 0.9 gives
                // 0.5 and t = 1 gives 0. Each reciprocal must match its window, or the fade jumps
                // at the edge.
                const float x = 1.f - (t - fadeOutStart) * fadeOutReciprocal;
                a = (3.f - 2.f * x) * x * x;
            }
        }
        if ((features & kAlphaByScale) && binding_ != nullptr)
        {
            float scale = binding_->scaleValue;
            if (features & kScaleKeptFromBirth)
            {
                // The scale is stored at age 0 and read back later, so a change in the binding
                // affects only particles born after it.
                if (t == 0.f)
                    particle.setParamCurrentValue(SPK::PARAM_CUSTOM_0, scale);
                else
                    scale = particle.getParamCurrentValue(SPK::PARAM_CUSTOM_0);
            }
            a *= scale;
        }
        if (features & kAlphaByOpacity)
            a *= opacity;
    }
    else
        a = model.isEnabled(SPK::PARAM_ALPHA) ? particle.getParamCurrentValue(SPK::PARAM_ALPHA) : 1.f;

    if ((features & kColourGradient) && colourCount > 0)
    {
        decls::Colour4 colour = colours[0];
        if (colourCount > 1)
        {
            const float u = std::clamp(t, 0.f, 1.f) * static_cast<float>(colourCount - 1);
            // The cap keeps i + 1 inside the colours at t = 1. With three colours, t = 0.75 gives
            // u = 1.5 and blends the second and third equally; t = 1 gives i = 1 and f = 1, the
            // last colour.
            const int i = std::min(static_cast<int>(std::floor(u)), colourCount - 2);
            const float f = u - static_cast<float>(i);
            const decls::Colour4& c0 = colours[static_cast<std::size_t>(i)];
            const decls::Colour4& c1 = colours[static_cast<std::size_t>(i + 1)];
            colour = {c0.r + (c1.r - c0.r) * f, c0.g + (c1.g - c0.g) * f, c0.b + (c1.b - c0.b) * f,
                      c0.a + (c1.a - c0.a) * f};
        }
        WriteIfChanged(particle, SPK::PARAM_RED, colour.r);
        WriteIfChanged(particle, SPK::PARAM_GREEN, colour.g);
        WriteIfChanged(particle, SPK::PARAM_BLUE, colour.b);
        WriteIfChanged(particle, SPK::PARAM_ALPHA, colour.a * a);
    }
    else if (model.isEnabled(SPK::PARAM_ALPHA))
        WriteIfChanged(particle, SPK::PARAM_ALPHA, a);
}

} // namespace spark
} // namespace particles
