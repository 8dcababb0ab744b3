/*
 * Emits sprites that grow over their life, leaving colour, fade and rotation to the shared driver
 * through feature flags and parameter codes. The constructor builds the group and then calls
 * ReadParameters, which sets count, life, sizes and flow; Update calls it again whenever the
 * record has changed. Once the duration has passed, the emitter is switched off for good and the
 * system stays alive until its last sprite is gone.
 */
#include "effects/particles/kinds/growing_sprite.h"

#include "game/lag_killer.h"

#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

namespace particles::growing_sprite
{
namespace
{
constexpr uint8_t kDuration = 0xA0;
constexpr uint8_t kLife = 0xA1;
constexpr uint8_t kSprite = 0x20;
constexpr uint8_t kRotationSpeed = 0xD0;
constexpr uint8_t kParticleCount = 0x10;
// The lag killer's entry that thins the sprites ("gpureduceaggressive").
constexpr int32_t kDetailLagEntry = 1;
constexpr float kDefaultLife = 0.8f;
constexpr float kDefaultEndSize = 300.f;
constexpr float kDefaultFlow = 8.f;

float FirstComponent(const decls::KeyValues& values, uint8_t code, float fallback)
{
    float size[3];
    return values.TryGetVector(code, size) ? size[0] : fallback;
}
} // namespace

GrowingSpriteParticles::GrowingSpriteParticles() : DrivenParticleSystem(kGrowingSprite, false)
{
    parameters.SetColour(0x90, {1.f, 1.f, 1.f, 1.f});
    parameters.SetColour(0x91, {0.6f, 0.3f, 0.5f, 1.f});
    parameters.SetColour(0x92, {0.3f, 0.2f, 0.4f, 1.f});
    parameters.SetColour(0x93, {0.f, 0.f, 0.f, 1.f});
    parameters.SetFloat(kDuration, 2.f);
    parameters.SetFloat(kLife, 2.f);
    parameters.SetInt(kSprite, 5);
    parameters.SetFloat(kRotationSpeed, 0.3f);

    using namespace spark;
    driver.features |= kAlphaByScale | kAlphaByOpacity | kQuadScaleFromBinding | kFade | kColourGradient |
                       kRandomAngle | kSpriteIndex;
    driver.SetKey(kOpacity, 0xF0);
    driver.SetKey(kFirstColour, 0x90);
    driver.maxColours = 4;
    driver.SetKey(kTexture, 0xE0);
    driver.SetKey(kAtlasColumns, 0x21);
    driver.SetKey(kAtlasRows, 0x22);
    // The qualifier matters: spark::kSprite is the driver's key, while plain kSprite is this
    // kind's parameter code 0x20.
    driver.SetKey(spark::kSprite, kSprite);
    // A random rotation speed between 0 and rotation_speed x pi per sprite.
    driver.SetKey(kRotationSpeed2, kRotationSpeed);
    driver.rotationSpeed1 = 0.f;
    driver.rotationMode = 2;
    driver.SetKey(kCapacity, kParticleCount);
    driver.SetKey(kEmissionRate, 0x11);
    driver.fadeInEnd = 0.1f;
    driver.fadeOutStart = 0.9f;
    // Must match the two thresholds: 1 / 0.1 = 10 for fading in and 1 / (1 - 0.9) = 10 for fading
    // out.
    driver.fadeInReciprocal = 10.f;
    driver.fadeOutReciprocal = 1.f / (1.f - 0.9f);
    driver.extensionKind = this;
    driver.Build(Device(), 128, SPK::FLAG_SIZE, SPK::FLAG_SIZE, SPK::FLAG_SIZE, true);
    UseFlareAtlas(Device() != nullptr ? Device()->getVideoDriver() : nullptr, false);
    driver.Emitter()->setFlow(16.f);
    driver.Emitter()->setForce(0.f, 0.f);
    driver.Group()->sortMode = SPK::SORT_NONE;
    // Comes last, as it writes to the model and the emitter.
    ReadParameters();
}

void GrowingSpriteParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    driver.CreateNode(sceneManager, "GrowingSpriteParticles::Initialize", nullptr);
}

void GrowingSpriteParticles::ReadParameters()
{
    // The first 0.05 of lag reduction costs nothing; a reduction of 0.3 leaves 0.75. It is sampled
    // only on a re-read, so a change in lag alone has no effect until then.
    const float b = std::min(1.05f - LagKillerReduction(kDetailLagEntry), 1.f);
    float count = 0.f;
    const bool hasCount = parameters.TryGetValue(kParticleCount, count);
    if (hasCount)
    {
        // Thinned from the owner's value, not from the last thinned one: re-reads never compound.
        if (std::isnan(count))
            count = 0.f;
        // A value that differs from the last one written must come from the owner. With 40 set and
        // b = 0.75, 30 is written; the next read finds 30, keeps 40 as the base and can return to
        // 40 once b is 1. The initial NaN equals nothing, so the first count is always taken over.
        if (!(count == writtenCount_))
            declaredCount_ = count;
        count = declaredCount_ * b;
        writtenCount_ = count;
        parameters.SetFloat(kParticleCount, count);
    }
    SPK::Model* model = driver.Model();
    float life = kDefaultLife;
    parameters.TryGetValue(kLife, life);
    if (std::isnan(life) || life < 0.f)
        life = 0.f;
    model->setLifeTime(life, life);
    // Only the first component of each size counts. Without any size set, sprites grow from 0 to
    // 300.
    if (model->isRandom(SPK::PARAM_SIZE) && model->isMutable(SPK::PARAM_SIZE))
        model->setParam(SPK::PARAM_SIZE, FirstComponent(parameters, 0x30, 0.f), FirstComponent(parameters, 0x31, 0.f),
                        FirstComponent(parameters, 0x32, kDefaultEndSize),
                        FirstComponent(parameters, 0x33, kDefaultEndSize));
    driver.Emitter()->setFlow(hasCount ? count : kDefaultFlow * b);
}

void GrowingSpriteParticles::Update(uint32_t time)
{
    ParticleSystem::Update(time);
    if (parameters.ChangeCount() != 0)
    {
        ReadParameters();
        // Follows ReadParameters so that a change counted by its own write is cleared as well,
        // instead of causing another re-read.
        TakeChangedParameters();
    }
    const float duration = parameters.GetFloat(kDuration);
    // A duration of 0 means emission without end.
    if (duration != 0.f && static_cast<float>(clock.Elapsed()) * 0.001f > duration)
    {
        driver.Emitter()->setActive(false);
        stopping_ = true;
    }
    driver.Update();
    // Evaluated after the driver's update, so sprites that died in this step no longer count.
    alive_ = !stopping_ || HasParticles();
}

} // namespace particles::growing_sprite
