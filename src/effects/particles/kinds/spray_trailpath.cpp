/*
 * Configures and runs two sprite kinds that share most of their driver keys. Both bind keys and
 * feature flags first, then build the driver, and only then use its group and create the node.
 * Each frame the base update runs, changed parameters are taken, the orientation is normalised and
 * the driver is updated. The spray kind leaves its births to the driver, while the trailpath kind
 * adds its own particles beforehand, spaced by the distance its target has moved.
 */
#include "effects/particles/kinds/spray_trailpath.h"

#include "game/lag_killer.h"
#include "model/objects/space_object.h"

#include <ISceneManager.h>

#include <algorithm>
#include <cmath>

namespace particles
{
namespace
{
constexpr uint8_t kInheritVelocity = 0x00;
constexpr uint8_t kStartSize = 0x30;
constexpr uint8_t kRotationSpeedMin = 0xD0;
constexpr uint8_t kRotationSpeedMax = 0xD1;
// The lag killer's entry that hides sprays far from the view ("lagclipping").
constexpr int32_t kClippingLagEntry = 12;
constexpr float kSame = 1e-6f;
} // namespace

// The smallest and largest start size read one key, and so do both end sizes, so the two ends of
// each size range are equal.
void ConfigureSprayKeys(spark::SparkParticles& driver)
{
    using namespace spark;
    driver.SetKey(kOpacity, 0xF0);
    driver.SetKey(kFirstColour, 0x90);
    driver.maxColours = 4;
    driver.SetKey(kTexture, 0xE0);
    driver.SetKey(kAtlasColumns, 0x21);
    driver.SetKey(kAtlasRows, 0x22);
    driver.SetKey(kSprite, 0x20);
    driver.SetKey(kLifeMin, 0xB0);
    driver.SetKey(kLifeMax, 0xB1);
    driver.SetKey(kStartSizeMin, kStartSize);
    driver.SetKey(kStartSizeMax, kStartSize);
    driver.SetKey(kEndSizeMin, 0x31);
    driver.SetKey(kEndSizeMax, 0x31);
    driver.SetKey(kCapacity, 0x10);
}

namespace spray
{
void SprayParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    using namespace spark;
    ConfigureSprayKeys(driver);
    driver.SetKey(kSpeed, 0x70);
    driver.SetKey(kSpread1, 0xC0);
    driver.SetKey(kSpread2, 0xC1);
    driver.SetKey(kEmitterPosition, 0x40);
    driver.SetKey(kRotationSpeed1, kRotationSpeedMin);
    driver.SetKey(kRotationSpeed2, kRotationSpeedMax);
    driver.rotationMode = 2;
    driver.SetKey(kEmissionRate, 0x11);
    driver.features |= kAlphaByScale | kScaleKeptFromBirth | kAlphaByOpacity | kQuadScaleFromBinding |
                       kEmitWhileClockRuns | kFade | kColourGradient | kSpreadVelocity | kSpriteIndex | kRandomSizes;
    driver.fadeInEnd = 0.1f;
    driver.fadeOutStart = 0.8f;
    // Each reciprocal is one over the length of its ramp as a share of life: 1 / 0.1 = 10 for the
    // fade-in and 1 / (1 - 0.8) = 5 for the fade-out, so a changed limit needs its reciprocal
    // changed too.
    driver.fadeInReciprocal = 10.f;
    driver.fadeOutReciprocal = 5.f;
    driver.Build(Device(), 128, 0, 0, 0, true);
    UseFlareAtlas(sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr, true);
    driver.Group()->sortMode = SPK::SORT_NONE;
    driver.CreateNode(sceneManager, "SprayParticles", nullptr);
}

void SprayParticles::Update(uint32_t time)
{
    SpaceObject* target = binding.Target();
    const bool hidden = driver.Node() != nullptr && target != nullptr &&
                        target->IsOutsideView(1.5f * LagKillerReduction(kClippingLagEntry));
    ParticleSystem::Update(time);
    if (TakeChangedParameters())
    {
        ReadDirection();
        if (parameters.Has(kInheritVelocity))
            inheritVelocity = *static_cast<const uint8_t*>(parameters.GetValue(kInheritVelocity));
        if (parameters.Has(kRotationSpeedMin) && parameters.Has(kRotationSpeedMax))
            driver.features |= spark::kRandomAngle;
    }
    if (inheritVelocity == 0)
        ClearOffset();
    orientation.Normalize();
    driver.Update();
    // A spray far outside the detail view is not drawn (the driver shows the node again unless the lag is
    // extreme, so this comes after it).
    if (hidden)
        driver.Node()->setVisible(false);
}
} // namespace spray

namespace trailpath
{
void TrailpathParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    using namespace spark;
    ConfigureSprayKeys(driver);
    driver.features |= kAlphaByScale | kScaleKeptFromBirth | kAlphaByOpacity | kQuadScaleFromBinding | kFade |
                       kColourGradient | kSpriteIndex | kRandomSizes;
    // No fade-in; the fade-out runs over the whole life.
    driver.fadeInEnd = 0.f;
    driver.fadeOutStart = 0.f;
    driver.fadeOutReciprocal = 1.f;
    driver.Build(Device(), 256, 0, 0, 0, false);
    UseFlareAtlas(sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr, true);
    driver.Group()->sortMode = SPK::SORT_NONE;
    driver.CreateNode(sceneManager, "TrailpathParticles", nullptr);
}

void TrailpathParticles::LayTrail(const irr::core::vector3df& position)
{
    // A last position at the origin counts as not set yet, so the first call starts at the target
    // instead of laying a trail from the origin.
    if (std::fabs(last_.X) <= kSame && std::fabs(last_.Y) <= kSame && std::fabs(last_.Z) <= kSame)
        last_ = position;
    float size[3] = {0.f, 0.f, 0.f};
    parameters.TryGetVector(kStartSize, size);
    const float step = size[0] * 0.6f;
    float carried = carried_;
    // Written as negations so that NaN also lands here; past this test the step is positive, which
    // the division below needs.
    if (!(step > 0.f) || !(carried >= 0.f))
        carried = 0.f;
    else
    {
        const irr::core::vector3df path = position - last_;
        const float length = path.getLength();
        // The length exceeds a carried distance of at least zero, so it can divide below. A
        // shorter move lays nothing and only uses up part of the carried distance.
        if (length > carried)
        {
            // Sprites at carried, carried + step, ... below the length; the group keeps what its pool holds,
            // so no more than that are laid however far the target jumped.
            const float count = std::ceil((length - carried) / step);
            const float laid = std::min(count, static_cast<float>(driver.Group()->getParticlesCapacity()));
            for (float i = 0.f; i < laid; ++i)
            {
                const float s = carried + i * step;
                driver.Group()->addParticles(1, last_ + path * (s / length), irr::core::vector3df());
            }
            // With step 6, carried 2 and length 15 the count is 3, at 2, 8 and 14, and 2 + 18 - 15
            // = 5 is carried, so the next sprite falls 6 after the last. The uncapped count is
            // used so that the spacing holds even when fewer were laid.
            carried = carried + count * step - length;
        }
        else
            carried -= length;
    }
    driver.Group()->flushAddedParticles();
    last_ = position;
    carried_ = carried;
}

void TrailpathParticles::Update(uint32_t time)
{
    // The trail is laid before the driver update so that this frame's sprites are in the group
    // when it runs.
    if (SpaceObject* target = binding.Target(); target != nullptr && driver.Group() != nullptr)
        LayTrail({static_cast<float>(target->m_x), static_cast<float>(target->m_y), static_cast<float>(target->m_z)});
    ParticleSystem::Update(time);
    if (TakeChangedParameters())
        ReadDirection();
    ClearOffset();
    orientation.Normalize();
    driver.Update();
}
} // namespace trailpath

} // namespace particles
