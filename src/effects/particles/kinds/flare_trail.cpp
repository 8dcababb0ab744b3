/*
 * Draws a thruster trail from three parts: a flare node, a glow billboard and a SPARK group whose
 * particles take their velocity and colour from callbacks. Update first settles the flow against a
 * budget shared by all trails, then passes on size and parameter changes, derives one intensity
 * from the clock for flare and glow, and finally steps the particle node, which leads back into
 * Birth and Colour. The callbacks read the orientation and the cached trail colours, so both must
 * be current before that step. Initialize builds the scene nodes under one container; the
 * destructor gives back the nodes and the trail's part of the budget.
 */
#include "effects/particles/kinds/flare_trail.h"

#include "core/config.h"
#include "effects/optical_flare_node.h"
#include "effects/particles/particle_random.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/random.h"
#include "game/lag_killer.h"
#include "model/objects/space_object.h"
#include "rendering/extended_billboard_node.h"

#include <IrrlichtDevice.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace particles::flaretrail
{
namespace
{
constexpr uint8_t kTrailColour = 0x90;
constexpr uint8_t kGlowColour = 0x94;
constexpr uint8_t kSpeed = 0x70;
constexpr uint8_t kHorizontalAngle = 0xC0;
constexpr uint8_t kVerticalAngle = 0xC1;
constexpr uint8_t kFlareSprite = 0x20;
constexpr uint8_t kTrailSprite = 0x21;
constexpr int32_t kParticleLagEntry = 14;
constexpr int32_t kMinimumFlow = 10;
constexpr float kPi = 3.14159265358979f;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr float kGraphPoints[4] = {0.f, 0.33f, 0.66f, 1.f};
// Source one, destination one, modulate 1x, alpha from vertex colour and texture.
constexpr uint32_t kGlowBlend = 0x3111;

// One instance for the whole process; each trail adds its peak flow in Share and takes it out
// again in its destructor.
FlowBudget budget;

float Finite(float value)
{
    // Turns NaN and infinity into 0, so that a bad parameter cannot spread into a particle's
    // velocity.
    return std::isfinite(value) ? value : 0.f;
}
} // namespace

FlowBudget& GetFlowBudget()
{
    return budget;
}

// Scales a trail's peak flow by the ratio of the allowed total to the sum of all peaks. The caller
// keeps its peak in largest, and only growth is added to the sum, so repeated calls do not count a
// trail twice. At graphics level 2 without lag, 16 trails of 120 sum to 1920, so each gets 120 *
// 1000 / 1920 = 62.5, cut to 62. A lag factor of 1 lowers the allowance from 1000 to 250.
int32_t FlowBudget::Share(int32_t& largest, int32_t flow, int32_t graphicsLevel, float lagFactor)
{
    if (flow > largest)
    {
        total_ += flow - largest;
        largest = flow;
    }
    int32_t base = 300;
    switch (graphicsLevel)
    {
    case 0: base = 200; break;
    case 1: base = 500; break;
    case 2: base = 1000; break;
    case 3: base = 1500; break;
    default: break;
    }
    const double h = base + std::trunc(base * -0.75 * static_cast<double>(lagFactor));
    const double share = h < total_ ? h / total_ : 1.0;
    // Works from the peak and not from flow, which may already be a reduced value; this lets a
    // trail recover when the load drops.
    return static_cast<int32_t>(std::trunc(largest * share));
}

// Runs from 0 to 1 over x = 0 to 1 but overshoots on the way: 2.5 at x = 0.25, 2 at 0.5, a dip to
// about 0.54 near 0.86, then exactly 1.
float FlashCubic(float x)
{
    return ((24.f * x - 42.f) * x + 19.f) * x;
}

// While running, the curve is played forwards over one second and then holds 1. After a stop it is
// played backwards over 0.2 s: e = 0 gives 1, e = 0.1 gives FlashCubic(0.5) = 2, e = 0.2 gives 0.
// A start of 0 skips the flash and yields plain 1 or 0.
float FlareIntensity(bool running, float e, uint32_t start)
{
    if (running)
        return e <= 1.f && start != 0 ? FlashCubic(std::fabs(e)) : 1.f;
    return e <= 0.2f && start != 0 ? FlashCubic(std::fabs((0.2f - e) * 5.f)) : 0.f;
}

FlareTrailParticles::FlareTrailParticles() : DrivenParticleSystem(kFlareTrail, true)
{
    parameters.SetColour(0x90, {1, 1, 1, 1});
    parameters.SetColour(0x91, {1, 1, 1, 1});
    parameters.SetColour(0x92, {0.6f, 0.3f, 0.5f, 1});
    parameters.SetColour(0x93, {0.3f, 0.2f, 0.4f, 1});
    parameters.SetColour(kGlowColour, {0.3f, 0, 0.5f, 1});
    parameters.SetFloat(kHorizontalAngle, 20);
    parameters.SetFloat(kVerticalAngle, 20);
    parameters.SetFloat(kSpeed, 15);
    parameters.SetInt(kFlareSprite, 1);
    parameters.SetInt(kTrailSprite, 0);

    irr::IrrlichtDevice* device = Device();
    irr::scene::ISceneManager* scene = device != nullptr ? device->getSceneManager() : nullptr;
    flare_ = new effects::OpticalFlareSceneNode(scene);
    flare_->setName("flare_trail_optical_flare");
    flare_->setVisible(false);
    // The glow needs a scene for its texture, so glow_ stays null without one and is tested before
    // each use; flare_ is always created.
    if (scene != nullptr)
    {
        glow_ = new rendering::ExtendedBillboardSceneNode(nullptr, scene, -1, {0, 0, 0}, {1, 1}, 0xFFFFFFFF,
                                                          0xFFFFFFFF, 32);
        glow_->setName("flare_trail_glow_billboard");
        glow_->setVisible(false);
        irr::video::SMaterial& material = glow_->getMaterial(0);
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        // Irrlicht reads the packed blend function from the bits of this float, so the value must
        // be copied bit by bit, not converted.
        material.MaterialTypeParam = std::bit_cast<float>(kGlowBlend);
        material.setTexture(0, scene->getVideoDriver()->getTexture(kGlowTexture));
        material.Lighting = false;
        material.ZWriteEnable = false;
    }

    driver.features = 0;
    // The static callbacks find their way back to this object through extensionKind.
    driver.extensionKind = this;
    driver.birthCallback = &FlareTrailParticles::OnBirth;
    driver.updateCallback = &FlareTrailParticles::OnUpdate;
    driver.Build(device, 128,
                 SPK::FLAG_RED | SPK::FLAG_GREEN | SPK::FLAG_BLUE | SPK::FLAG_ALPHA | SPK::FLAG_SIZE | SPK::FLAG_ANGLE |
                     SPK::FLAG_TEXTURE_INDEX,
                 SPK::FLAG_ALPHA | SPK::FLAG_SIZE | SPK::FLAG_ANGLE, SPK::FLAG_SIZE | SPK::FLAG_ANGLE, true);
    SPK::Model* model = driver.Model();
    // With at most 0.35 s of life and a flow of 120 per second, about 42 particles exist at once.
    model->setLifeTime(0.25f, 0.35f);
    model->setParam(SPK::PARAM_ALPHA, 1.f, 0.f);
    model->setParam(SPK::PARAM_ANGLE, -kPi, kPi, -kPi, kPi);
    model->setParam(SPK::PARAM_SIZE, 0.1f, 0.3f, 0.05f, 0.1f);
    UseFlareAtlas(device != nullptr ? device->getVideoDriver() : nullptr, true);
    driver.Emitter()->setFlow(120.f);
    // The emitter adds no speed of its own; Birth supplies the velocity.
    driver.Emitter()->setForce(0.f, 0.f);
    driver.Group()->sortMode = SPK::SORT_NONE;
    driver.Group()->enableDistanceComputation(false);
    // Needs the model that Build made, and fills the cached trail colours before any particle can
    // be born.
    ApplyTrailAppearance();
    ApplyFlareSprite();
}

FlareTrailParticles::~FlareTrailParticles()
{
    for (irr::scene::ISceneNode* node : {static_cast<irr::scene::ISceneNode*>(flare_),
                                         static_cast<irr::scene::ISceneNode*>(glow_)})
        if (node != nullptr)
        {
            // Detaching takes the node out of the container, and drop then gives up the reference
            // held since new.
            node->setParent(nullptr); // also lets a never-parented node's own reference go
            node->drop();
        }
    // Without this the peak would stay in the sum and go on shrinking the share of the remaining
    // trails.
    GetFlowBudget().Release(largestFlow_);
}

void FlareTrailParticles::ApplyTrailAppearance()
{
    SPK::Model* model = driver.Model();
    // The single-value setParam fits only a parameter that is enabled but neither mutable nor
    // random.
    if (model->isEnabled(SPK::PARAM_TEXTURE_INDEX) && !model->isMutable(SPK::PARAM_TEXTURE_INDEX) &&
        !model->isRandom(SPK::PARAM_TEXTURE_INDEX))
        model->setParam(SPK::PARAM_TEXTURE_INDEX, static_cast<float>(parameters.GetInt(kTrailSprite)));
    // A missing colour becomes black, which adds nothing under the additive blend.
    for (int i = 0; i < 4; ++i)
        if (!parameters.TryGetColour(static_cast<uint8_t>(kTrailColour + i), trail_[i]))
            trail_[i] = {0, 0, 0, 1};
}

void FlareTrailParticles::ApplyFlareSprite()
{
    // Clamped before the cast, since -1 would turn into a huge unsigned cell index.
    flare_->setAtlasCell(static_cast<uint32_t>(std::max(parameters.GetInt(kFlareSprite), 0)));
    flare_->setFlareColour(1, 1, 1, 1);
    flare_->setRotationSpeed(0.31415927f);
}

void FlareTrailParticles::Initialize(irr::scene::ISceneManager* sceneManager)
{
    // A repeated call returns here, so a trail never gets a second container.
    if (binding.Node() != nullptr || sceneManager == nullptr)
        return;
    irr::scene::ISceneNode* container = sceneManager->addEmptySceneNode(sceneManager->getRootSceneNode(), -1);
    container->setName("flare_trail_particle_container");
    container->setAutomaticCulling(irr::scene::EAC_BOX);
    // The trail's particles live in world coordinates, so they stay where they were born as the container
    // moves with the ship; the container, not the particle node, is the binding's node.
    driver.AdoptNode(SPK::IRR::CreateIRRSystem(container, sceneManager, true, -1.f), "flare_trail_particles");
    container->addChild(flare_);
    if (glow_ != nullptr)
        container->addChild(glow_);
    binding.SetNode(container);
}

void FlareTrailParticles::OnBirth(SPK::Particle& particle, void* driver)
{
    static_cast<FlareTrailParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind)->Birth(particle);
}

bool FlareTrailParticles::OnUpdate(SPK::Particle& particle, float, void* driver)
{
    static_cast<FlareTrailParticles*>(static_cast<spark::SparkParticles*>(driver)->extensionKind)->Colour(particle);
    // False keeps the particle alive, so it ends by age alone.
    return false;
}

// Spreads births over half the horizontal and vertical angle to either side of the direction. With
// the defaults, a yaw of 10 degrees and no pitch turn speed 15 into 14.77 along the direction and
// 2.60 against side. The transform without scale takes this into world space, so a scaled node
// does not change the speed. Colour is called at the end because a newborn particle would
// otherwise have no trail colour until its first update.
void FlareTrailParticles::Birth(SPK::Particle& particle)
{
    const float h = Finite(parameters.GetFloat(kHorizontalAngle));
    const float v = Finite(parameters.GetFloat(kVerticalAngle));
    const float s = Finite(parameters.GetFloat(kSpeed));
    const auto yaw = static_cast<float>(SPK::Random(-h * 0.5f, h * 0.5f) * kRadiansPerDegree);
    const auto pitch = static_cast<float>(SPK::Random(-v * 0.5f, v * 0.5f) * kRadiansPerDegree);
    irr::core::vector3df d = (orientation.direction * (std::cos(yaw) * std::cos(pitch)) -
                              orientation.up * (std::cos(yaw) * std::sin(pitch)) - orientation.side * std::sin(yaw)) *
                             s;
    binding.GetUnscaledTransform().rotateVect(d);
    particle.velocity() += d;
    Colour(particle);
}

// The colour graphs: the four trail colours at 0, 0.33, 0.66 and 1 of the particle's life.
void FlareTrailParticles::Colour(SPK::Particle& particle)
{
    const float life = particle.getAge() + particle.getLifeLeft();
    const float t = life > 0.f ? std::clamp(particle.getAge() / life, 0.f, 1.f) : 0.f;
    // Finds the segment that holds t; stopping at 2 keeps i + 1 inside the four points. For t =
    // 0.5, i is 1 and f is (0.5 - 0.33) / 0.33 = 0.515, so the default red lies between 1 and 0.6
    // at about 0.79.
    int i = 0;
    while (i < 2 && t > kGraphPoints[i + 1])
        ++i;
    const float f = (t - kGraphPoints[i]) / (kGraphPoints[i + 1] - kGraphPoints[i]);
    const decls::Colour4& a = trail_[i];
    const decls::Colour4& b = trail_[i + 1];
    particle.setParamCurrentValue(SPK::PARAM_RED, a.r + (b.r - a.r) * f);
    particle.setParamCurrentValue(SPK::PARAM_GREEN, a.g + (b.g - a.g) * f);
    particle.setParamCurrentValue(SPK::PARAM_BLUE, a.b + (b.b - a.b) * f);
}

void FlareTrailParticles::Update(uint32_t time)
{
    SPK::StaticEmitter* emitter = driver.Emitter();
    const auto flow = static_cast<int32_t>(emitter->getFlow());
    const Config* config = GetConfig();
    const int32_t level = config != nullptr ? config->GetGraphicsSettings().graphicsLevel : 0;
    // Done before the early return below, so a clipped trail still counts towards the shared sum.
    const int32_t shared = GetFlowBudget().Share(largestFlow_, flow, level, LagKillerReduction(kParticleLagEntry));
    if (shared != flow)
        emitter->setFlow(static_cast<float>(shared));
    SpaceObject* target = binding.Target();
    // While the target is clipped, only an update whose random draw lands on 1 out of 0 to 30 goes
    // on, roughly one in 31.
    if (target != nullptr && target->IsClipped(true) && static_cast<int32_t>(RandomUnitFloat() * 31.f) != 1)
        return;
    ParticleSystem::Update(time);
    if (binding.changeCount != 0)
    {
        driver.Renderer()->setScale(binding.quadScaleX, binding.quadScaleY);
        flare_->setFlareSize(binding.quadScaleX * 1.3f, binding.quadScaleY * 1.3f);
        if (glow_ != nullptr)
            glow_->setSize({binding.quadScaleX, binding.quadScaleY});
        binding.changeCount = 0;
    }
    // A share below 10 stops births while flare and glow carry on: with 24 trails of 120 at
    // graphics level 0, 120 * 200 / 2880 is cut to 8, so none of them emits.
    emitter->setActive(clock.Running() && shared >= kMinimumFlow);
    orientation.Normalize();
    if (parameters.ChangeCount() != 0)
    {
        ApplyTrailAppearance();
        ApplyFlareSprite();
        // Cleared here and not through TakeChangedParameters, because this kind applies the record
        // itself and steps the node directly.
        parameters.SetChangeCount(0);
    }
    const float step = static_cast<float>(clock.Current() - clock.Previous()) * 0.001f;
    const float e = static_cast<float>(clock.Current() - clock.Start()) * 0.001f;
    const float c = FlareIntensity(clock.Running(), e, clock.Start());
    const bool on = c != 0.f;
    flare_->setVisible(on);
    if (glow_ != nullptr)
        glow_->setVisible(on);
    // Particles that outlive the flare's 0.2 s fade are hidden along with it.
    driver.Renderer()->setActive(on);
    if (on)
    {
        const float u = binding.scaleValue * c;
        // The flare takes the overshoot in full, while the glow stops at its own colour: with
        // scale 1 and intensity 2, u is 2 and m is 1. With scale 0.25, both are 0.5 and a glow red
        // of 0.3 becomes 0.15.
        const float m = std::min(u, 1.f);
        decls::Colour4 glow{0, 0, 0, 1};
        parameters.TryGetColour(kGlowColour, glow);
        if (glow_ != nullptr)
        {
            const irr::video::SColor colour = irr::video::SColorf(glow.r * m, glow.g * m, glow.b * m, glow.a).toSColor();
            glow_->setColor(colour, colour);
        }
        flare_->setMaterialParameter(u);
    }
    if (SPK::IRR::IRRSystem* node = driver.Node())
    {
        // The node's transform places births only: a trail with no particle and none to come leaves it to
        // the scene's walk, which brings it up to date before anything culls or draws with it.
        const SPK::Group* group = driver.Group();
        if (emitter->isActive() || group->getNbParticles() != 0 || group->getNbBufferedParticles() != 0)
            node->updateAbsolutePosition();
        node->update(step, 120.f);
    }
}

} // namespace particles::flaretrail
