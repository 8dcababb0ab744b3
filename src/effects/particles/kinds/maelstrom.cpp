/*
 * Fills up to kMaxClouds ellipsoids, each inscribed in a box from the parameters, with drifting
 * puffs and keeps the group at its particle limit. A parameter change runs ReadClouds, which
 * rebuilds the local cloud data, and then Layout, which carries it into world space; a change of
 * binding or clock needs Layout alone. Update then tops up the group, which calls Birth to place
 * and colour a puff, and steps the node, where Animate sets each puff's alpha or ends it. A puff
 * remembers its cloud, edge limit and pulse phase in three custom parameters, so cloud indices
 * must stay valid while puffs live.
 */
#include "effects/particles/kinds/maelstrom.h"

#include "core/config.h"
#include "effects/particles/particle_random.h"
#include "effects/spk/emitter.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/random.h"
#include "effects/spk/registry.h"
#include "effects/spk/system.h"

#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

namespace particles::maelstrom
{
namespace
{
constexpr uint8_t kLife = 0xB0;
constexpr uint8_t kRotationSpeed = 0xD0;
constexpr uint8_t kParticleSize = 0x30;
constexpr uint8_t kQuantityMultiplier = 0x10;
constexpr uint8_t kPulseDuration = 0xA0;
constexpr uint8_t kCloudAlpha = 0xF0;
constexpr uint8_t kShadowAlpha = 0xF1;
constexpr uint8_t kCloudSprite = 0x20;
constexpr uint8_t kShadowSprite = 0x21;
constexpr uint8_t kFirstBox = 0x60;
constexpr uint8_t kFirstColour = 0x90;
constexpr uint8_t kFirstSpeed = 0x70;
// Added to the cloud index to mark a shadow puff: 19 is a shadow in cloud 3. Animate decodes the
// index with % kMaxClouds, so this mark must be a multiple of kMaxClouds and larger than any
// index.
constexpr float kShadowMark = 16.f;
constexpr float kPi = 3.14159265358979f;
constexpr float kPreRunSeconds = 60.f;

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.f;
}

float ValueOr(const decls::KeyValues& values, uint8_t code, float fallback)
{
    // The fallback stands in for a missing value only; a stored NaN or infinity comes back as 0.
    float value = fallback;
    values.TryGetValue(code, value);
    return Finite(value);
}

irr::core::vector3df Times(const irr::core::vector3df& a, const irr::core::vector3df& b)
{
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}

// Goes from 0 to 1 with flat ends; 0.5 gives 0.5.
float Smootherstep(float d)
{
    return ((6.f * d - 15.f) * d + 10.f) * d * d * d;
}
} // namespace

// Smooth fade over the first and last tenth of the life, with 1 in between. At t = 0.05 the result
// is (300 - 100) * 0.0025 = 0.5, and t = 0.95 gives 0.5 again.
float LifeEnvelope(float t)
{
    if (t <= 0.1f)
        return (300.f - 1999.9999f * t) * t * t;
    if (t < 0.9f)
        return 1.f;
    const float x = 1.f - (t - 0.9f) * 9.999998f;
    return (3.f - 2.f * x) * x * x;
}

// Full strength up to 90 percent of k, then a straight fall towards 0: k = 0.8 and d = 0.76 give
// 0.04 * 12.5 = 0.5. The -1 from k onwards is no strength but the signal by which Animate ends the
// puff.
float EdgeFade(float d, float k)
{
    if (d <= 0.9f * k)
        return 1.f;
    if (d >= k)
        return -1.f;
    return (k - d) * (10.f / k);
}

MaelstromParticles::MaelstromParticles() : DrivenParticleSystem(kMaelstrom, false)
{
    boxes_.fill(irr::core::aabbox3df(-1, -1, -1, 1, 1, 1));
    colours_.fill({0, 0, 0, 1});
    driver.features = 0;
    driver.extensionKind = this;
    driver.birthCallback = &MaelstromParticles::OnBirth;
    driver.updateCallback = &MaelstromParticles::OnUpdate;
    driver.Build(Device(), 32,
                 SPK::FLAG_RED | SPK::FLAG_GREEN | SPK::FLAG_BLUE | SPK::FLAG_ALPHA | SPK::FLAG_SIZE | SPK::FLAG_ANGLE |
                     SPK::FLAG_TEXTURE_INDEX | SPK::FLAG_CUSTOM_0 | SPK::FLAG_CUSTOM_1 | SPK::FLAG_CUSTOM_2,
                 SPK::FLAG_ANGLE, SPK::FLAG_SIZE | SPK::FLAG_ANGLE, false);
    SPK::IRR::IRRQuadRenderer* renderer = driver.Renderer();
    if (irr::IrrlichtDevice* device = Device())
        renderer->setTexture(device->getVideoDriver()->getTexture(kCloudTexture));
    renderer->setTexturingMode(SPK::TEXTURE_2D);
    renderer->setBlending(SPK::BLENDING_ALPHA);
    renderer->enableDepthTest(true);
    renderer->enableDepthWrite(false);
    renderer->setAtlasDimensions(4, 2);
    // Serves only as the source of random directions for addParticles; with flow and tank at 0 it
    // releases nothing by itself. The destructor hands it back to the registry.
    emitter_ = SPK::RandomEmitter::create();
    emitter_->setFlow(0.f);
    emitter_->setTank(0);
    emitter_->setForce(1.f, 1.f);
    driver.Group()->sortMode = SPK::SORT_BY_AGE;
    driver.Group()->enableDistanceComputation(false);
}

MaelstromParticles::~MaelstromParticles()
{
    if (emitter_ != nullptr)
        SPK::Registry::instance().destroy(emitter_);
}

void MaelstromParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    if (binding.Node() == nullptr)
        driver.CreateNode(sceneManager, "maelstrom_particles", nullptr);
}

void MaelstromParticles::ReadClouds()
{
    int32_t count = 0;
    for (int32_t i = 0; i < kMaxClouds; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        const auto* box = static_cast<const float*>(parameters.GetValue(static_cast<uint8_t>(kFirstBox + i)));
        // The first missing box ends the list, so clouds must be numbered without gaps: with 0x60,
        // 0x61 and 0x63 set, only two are read.
        if (box == nullptr)
            break;
        boxes_[at] = irr::core::aabbox3df(box[0], box[1], box[2], box[3], box[4], box[5]);
        if (!parameters.TryGetColour(static_cast<uint8_t>(kFirstColour + i), colours_[at]))
        {
            // The first cloud has no colour to borrow from, so it must bring its own; without one,
            // the default cloud below is used. Later clouds vary the first colour by up to 0.1 per
            // channel.
            if (i == 0)
                break;
            const decls::Colour4& first = colours_[0];
            const auto jitter = [](float c) { return std::clamp(c + SPK::Random(-0.1f, 0.1f), 0.f, 1.f); };
            colours_[at] = {jitter(first.r), jitter(first.g), jitter(first.b), first.a};
        }
        const irr::core::vector3df half = (boxes_[at].MaxEdge - boxes_[at].MinEdge) * 0.5f;
        // A flat box would make the reciprocals infinite, so it ends the list just as a missing
        // box does.
        if (half.X == 0.f || half.Y == 0.f || half.Z == 0.f || !std::isfinite(half.X + half.Y + half.Z))
            break;
        halfExtents_[at] = half;
        centres_[at] = (boxes_[at].MinEdge + boxes_[at].MaxEdge) * 0.5f;
        reciprocalHalfExtents_[at] = {1.f / half.X, 1.f / half.Y, 1.f / half.Z};
        float speed = 0.f;
        speeds_[at] = parameters.TryGetValue(static_cast<uint8_t>(kFirstSpeed + i), speed) ? Finite(speed)
                                                                                          : SPK::Random(0.5f, 5.f);
        ++count;
    }
    // No usable cloud: a white one with half extents of 1 around the origin takes over, so the
    // count is never 0 after a read.
    if (count == 0)
    {
        boxes_[0] = irr::core::aabbox3df(-1, -1, -1, 1, 1, 1);
        centres_[0] = {0, 0, 0};
        halfExtents_[0] = reciprocalHalfExtents_[0] = {1, 1, 1};
        colours_[0] = {1, 1, 1, 1};
        speeds_[0] = SPK::Random(0.5f, 5.f);
        count = 1;
    }
    cloudCount_ = count;
    // Living puffs hold indices and limits that belong to the former clouds, so they all have to
    // go.
    driver.Group()->empty();
    nextCloud_ = 0;
}

void MaelstromParticles::Layout()
{
    const float life = std::max(ValueOr(parameters, kLife, 0.f), 0.f);
    SPK::Model* model = driver.Model();
    model->setLifeTime(life, life);
    if (model->isEnabled(SPK::PARAM_ANGLE) && model->isMutable(SPK::PARAM_ANGLE) && model->isRandom(SPK::PARAM_ANGLE))
    {
        // Without a rotation speed (or a life) the range is half a turn each way.
        float r = 0.f;
        const bool hasSpeed = parameters.TryGetValue(kRotationSpeed, r) && std::isfinite(r);
        // Start and end angle are both drawn from this range: a life of 10 and a speed of 0.2 give
        // 2 pi, one full turn each way.
        const float range = hasSpeed && life > 0.f ? kPi * life * r : kPi;
        model->setParam(SPK::PARAM_ANGLE, -range, range, -range, range);
    }
    irr::scene::ISceneNode* node = binding.Node();
    transform_ = node != nullptr ? node->getAbsoluteTransformation() : irr::core::matrix4();
    const float* m = transform_.pointer();
    // Off-diagonal terms up to 1e-6 count as no rotation; the diagonal is then the scale itself
    // and keeps its sign.
    const bool axisAligned = std::fabs(m[1]) <= 1e-6f && std::fabs(m[2]) <= 1e-6f && std::fabs(m[4]) <= 1e-6f &&
                             std::fabs(m[6]) <= 1e-6f && std::fabs(m[8]) <= 1e-6f && std::fabs(m[9]) <= 1e-6f;
    scale_ = axisAligned ? irr::core::vector3df(m[0], m[5], m[10]) : transform_.getScale();
    const irr::core::vector3df reciprocal(1.f / scale_.X, 1.f / scale_.Y, 1.f / scale_.Z);
    for (int32_t i = 0; i < cloudCount_; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        worldCentres_[at] = centres_[at];
        transform_.transformVect(worldCentres_[at]);
        // Lets Animate measure in world space without transforming back: a half extent of 2 at
        // scale 3 gives 1/6, so a point 6 units from the centre is at distance 1.
        worldReciprocalHalfExtents_[at] = Times(reciprocalHalfExtents_[at], reciprocal);
    }
    if (SPK::IRR::IRRSystem* system = driver.Node())
    {
        system->updateAbsolutePosition();
        // The cloud starts as if it had drifted for a minute.
        SPK::System::setStepMode(SPK::STEP_REAL);
        system->update(kPreRunSeconds, spark::NodeUpdateRange());
    }
    const float s = scale_.getLength();
    float size[3] = {0, 0, 0};
    parameters.TryGetVector(kParticleSize, size);
    driver.Renderer()->setScale(binding.quadScaleX * Finite(size[0]) * s, binding.quadScaleY * Finite(size[0]) * s);
    const float multiplier = ValueOr(parameters, kQuantityMultiplier, 1.f);
    // The limit grows with the length of the scale vector. Scale (1, 1, 1) has length 1.732, so a
    // multiplier of 100 allows 173 puffs; the clamp keeps at least one.
    const auto capacity = static_cast<std::size_t>(std::clamp(std::trunc(s * multiplier), 1.f, float(kMaxPuffs)));
    if (capacity != driver.Group()->getParticleLimit())
        driver.Group()->reallocate(capacity);
}

void MaelstromParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    auto* self = static_cast<MaelstromParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind);
    self->Birth(particle);
    // Sets the alpha at once. The life envelope is 0 at age 0, so a new puff starts invisible and
    // does not pop in.
    self->Animate(particle);
}

bool MaelstromParticles::OnUpdate(SPK::Particle& particle, float, void* driver)
{
    return static_cast<MaelstromParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind)->Animate(particle);
}

void MaelstromParticles::Birth(SPK::Particle& particle)
{
    // Maps a random value from -1 to 1 onto 0.5 to 1.5. This is the puff's own edge limit, which
    // keeps the cloud from ending in a hard shell.
    const float k = (RandomSignedUnitFloat() + 1.f) * 0.5f + 0.5f;
    const float phase = (RandomSignedUnitFloat() + 1.f) * 0.5f;
    const int32_t c = std::clamp(nextCloud_, 0, std::max(cloudCount_ - 1, 0));
    const auto at = static_cast<std::size_t>(c);
    irr::core::vector3df point;
    // Redraws until the point falls inside the unit sphere, which avoids crowding towards the
    // corners of the cube; about half of the draws pass.
    do
        point = {NextUnitFloat() * 2.f - 1.f, NextUnitFloat() * 2.f - 1.f, NextUnitFloat() * 2.f - 1.f};
    while (point.getLengthSQ() > 1.f);
    const irr::core::vector3df p = Times(point * k, halfExtents_[at]) + centres_[at];
    // Each puff gets the speed of its cloud, stretched by the node's scale because positions are
    // in world space.
    particle.velocity() = Times(particle.velocity(), scale_) * speeds_[at];
    const bool shadow = (RandomSignedUnitFloat() + 1.f) * 0.5f < 0.5f;
    decls::Colour4 colour{0, 0, 0, 0};
    float sprite = 0.f;
    // Shadow puffs stay black and leave nextCloud_ alone, so only coloured puffs move the rotation
    // on and get spread evenly over the clouds.
    if (shadow)
        sprite = ValueOr(parameters, kShadowSprite, 1.f);
    else
    {
        // Blends the colours of all clouds whose box holds the point, weighted from 1 at a centre
        // down to 0 at the ellipsoid's edge. A point outside every box, possible when k exceeds 1,
        // has no weight and stays black.
        float weights = 0.f;
        for (int32_t j = 0; j < cloudCount_; ++j)
        {
            const auto cj = static_cast<std::size_t>(j);
            if (!boxes_[cj].isPointInside(p))
                continue;
            const float d = std::clamp(Times(p - centres_[cj], reciprocalHalfExtents_[cj]).getLength(), 0.f, 1.f);
            const float w = 1.f - Smootherstep(d);
            colour.r += w * colours_[cj].r;
            colour.g += w * colours_[cj].g;
            colour.b += w * colours_[cj].b;
            weights += w;
        }
        if (weights != 0.f)
            colour = {colour.r / weights, colour.g / weights, colour.b / weights, 0.f};
        else
            colour = {0, 0, 0, 0};
        sprite = ValueOr(parameters, kCloudSprite, 0.f);
        nextCloud_ = nextCloud_ + 1 >= cloudCount_ ? 0 : nextCloud_ + 1;
    }
    particle.setParamCurrentValue(SPK::PARAM_RED, colour.r);
    particle.setParamCurrentValue(SPK::PARAM_GREEN, colour.g);
    particle.setParamCurrentValue(SPK::PARAM_BLUE, colour.b);
    particle.setParamCurrentValue(SPK::PARAM_TEXTURE_INDEX, sprite);
    particle.setParamCurrentValue(SPK::PARAM_CUSTOM_0, static_cast<float>(c) + (shadow ? kShadowMark : 0.f));
    particle.setParamCurrentValue(SPK::PARAM_CUSTOM_1, k);
    particle.setParamCurrentValue(SPK::PARAM_CUSTOM_2, phase);
    irr::core::vector3df world = p;
    transform_.transformVect(world);
    particle.position() = world;
}

bool MaelstromParticles::Animate(SPK::Particle& particle)
{
    const float mark = particle.getParamCurrentValue(SPK::PARAM_CUSTOM_0);
    const bool shadow = mark >= kShadowMark;
    const auto i = static_cast<std::size_t>(static_cast<int32_t>(mark) % kMaxClouds);
    const float k = particle.getParamCurrentValue(SPK::PARAM_CUSTOM_1);
    const float phase = particle.getParamCurrentValue(SPK::PARAM_CUSTOM_2);
    const float d = Times(particle.position() - worldCentres_[i], worldReciprocalHalfExtents_[i]).getLength();
    const float g = EdgeFade(d, k);
    // True ends the puff; Update replaces it on its next call.
    if (g < 0.f)
        return true;
    float h = 0.f;
    if (shadow)
        h = ValueOr(parameters, kShadowAlpha, 0.f) * g;
    else
    {
        // A pulse duration of 0 or less turns the pulse off.
        const float duration = ValueOr(parameters, kPulseDuration, 0.f);
        // Each puff's phase shifts its sine, so they do not pulse together. With a duration of 4,
        // a clock at 1000 ms and phase 0, q is sin(pi / 2) = 1 and the factor below is 1.5; it
        // ranges from 0.5 to 1.5.
        const float q = duration > 0.f
                            ? std::sin((static_cast<float>(clock.Current()) * 0.001f / duration + phase) * 6.2831855f)
                            : 0.f;
        h = (0.5f * q + 1.f) * g * colours_[i].a * ValueOr(parameters, kCloudAlpha, 0.f);
    }
    const float lifeTime = particle.getAge() + particle.getLifeLeft();
    const float t = lifeTime > 0.f ? particle.getAge() / lifeTime : 0.f;
    const float alpha = h * LifeEnvelope(t);
    // The comparison also sends NaN to 0.
    particle.setParamCurrentValue(SPK::PARAM_ALPHA, alpha > 0.f ? std::min(alpha, 1.f) : 0.f);
    return false;
}

void MaelstromParticles::Update(uint32_t time)
{
    ParticleSystem::Update(time);
    if (binding.changeCount != 0 || clock.changeCount != 0 || parameters.ChangeCount() != 0)
    {
        if (parameters.ChangeCount() != 0)
        {
            // Runs on parameter changes only, as it empties the group and draws new random speeds
            // and colours. It must precede Layout, which transforms the centres it stores.
            ReadClouds();
            parameters.SetChangeCount(0);
        }
        Layout();
        binding.changeCount = 0;
        clock.changeCount = 0;
    }
    SPK::Group* group = driver.Group();
    if (group->getNbParticles() < group->getParticleLimit())
    {
        // Refills every gap at once: a limit of 173 with 150 puffs left adds 23. The flush brings
        // them into the group before the step below.
        group->addParticles(static_cast<uint32_t>(group->getParticleLimit() - group->getNbParticles()), emitter_);
        group->flushAddedParticles();
    }
    if (SPK::IRR::IRRSystem* system = driver.Node())
    {
        system->updateAbsolutePosition();
        system->update(static_cast<float>(clock.Current() - clock.Previous()) * 0.001f, spark::NodeUpdateRange());
    }
}

} // namespace particles::maelstrom
