// The per-frame effect pass over 16,384 live effects with one component each, against a plain loop that calls
// the same components' Update. And 200 ships with three flare-trail thrusters each, updated and drawn on the
// engine's null device, against as many sprites in one group drawn by the kit's quad renderer (the shared flow
// budget leaves 600 trails no trail particles: what they draw is a flare and a glow each, so the particle
// pass, which drawAll leaves undrawn, is drawn by hand only for the one group).
#include "core/decls/declaration_registry.h"
#include "effects/effect_base.h"
#include "effects/effect_declarations.h"
#include "effects/gas_cloud.h"
#include "effects/object_effects.h"
#include "effects/optical_flare_node.h"
#include "effects/particle_thruster.h"
#include "effects/particles/kinds/flare_trail.h"
#include "effects/particles/particle_hooks.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/registry.h"
#include "rendering/extended_billboard_node.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace effects;

// 16,384 effects, each with one gas-cloud component (without particle systems: its Update is a registry
// look-up in another unit, so neither loop can be folded away).
struct FullPools
{
    FullPools()
    {
        CreateEffectPools();
        for (int i = 0; i < kPoolCapacity; ++i)
        {
            Effect* effect = AllocateEffect(kAttachedTag);
            components.push_back(effect->AddComponent(AllocateComponent<GasCloudComponent>(kGasCloudPool)));
            effect->SetConfigured(true);
        }
    }
    ~FullPools() { DestroyEffectPools(); }
    std::vector<EffectComponent*> components;
};

void BM_PlainLoopOverComponents(benchmark::State& state)
{
    FullPools pools;
    uint32_t time = 0;
    for (auto _ : state)
    {
        ++time;
        for (EffectComponent* component : pools.components)
            benchmark::DoNotOptimize(component->Update(time));
    }
}
BENCHMARK(BM_PlainLoopOverComponents)->Unit(benchmark::kMicrosecond);

void BM_UpdateEffects(benchmark::State& state)
{
    FullPools pools;
    uint32_t time = 0;
    for (auto _ : state)
        UpdateEffects(++time);
}
BENCHMARK(BM_UpdateEffects)->Unit(benchmark::kMicrosecond);

constexpr int kShips = 200;
constexpr uint32_t kFrameMs = 16;

// A ship's group of three thruster points, always thrusting, on a grid of ships.
struct ShipThrusters : IThrusterBinding
{
    explicit ShipThrusters(int ship)
        : at(static_cast<float>(ship % 20) * 60.f - 600.f, static_cast<float>(ship / 20) * 60.f - 300.f, 0.f)
    {
    }
    irr::core::vector3df GetThrusterPosition(uint32_t index) const override
    {
        return at + irr::core::vector3df(static_cast<float>(index) * 8.f - 8.f, -20.f, 0.f);
    }
    uint32_t GetThrusterCount() const override { return 3; }
    bool IsThrusting() const override { return true; }
    void GetShipSize(irr::core::vector2df* out) const override { *out = irr::core::vector2df(30, 40); }
    uint32_t GetObjectId() const override { return 0; }
    void GetVelocity(irr::core::vector3df* out) const override { *out = irr::core::vector3df(0, 0.1f, 0); }
    float GetJumpScale() const override { return 1.f; }
    irr::core::vector3df at;
};

// The null device with its camera, the particle systems and the effect pools.
struct NullScene
{
    NullScene()
    {
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -1500}, {0, 0, 0});
        SPK::IRR::SetFixedFrameRate(60);
        particles::InitParticleSystems(device);
    }
    ~NullScene()
    {
        particles::DestroyAllParticleSystems();
        particles::InitParticleSystems(nullptr);
        SPK::IRR::SetFixedFrameRate(0);
        device->drop();
    }
    // The scene manager's drawAll registers the particle systems but leaves the particle pass undrawn (the
    // game's rendering draws it): a system node given here is drawn after it, with drawAll's camera.
    void Draw(irr::scene::ISceneNode* particles = nullptr)
    {
        driver->beginScene(true, true, irr::video::SColor(0));
        scene->drawAll();
        if (particles != nullptr)
            particles->render();
        driver->endScene();
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
};

// The 600 thrusters made through the flare-trail factory, run for a second of frames.
struct FlareTrailShips : NullScene
{
    FlareTrailShips()
    {
        InitEffects();
        SetEffectSceneManager(scene);
        particles::flaretrail::GetFlowBudget().Reset();
        auto& factory = dynamic_cast<ThrusterFactory&>(FlareTrailFactoryHandler());
        const decls::ExpandedDeclaration declaration{};
        for (int ship = 0; ship < kShips; ++ship)
            effects.push_back(factory.Create(scene, declaration, new ShipThrusters(ship), 0));
        for (int frame = 0; frame < 60; ++frame)
            Frame();
    }
    ~FlareTrailShips()
    {
        for (Effect* effect : effects)
            FreeEffect(effect);
        DestroyEffectPools();
        ReleaseEffectSceneManager();
        particles::flaretrail::GetFlowBudget().Reset();
    }
    void Frame()
    {
        time += kFrameMs;
        particles::UpdateParticleSystems(time);
        UpdateEffects(time);
        Draw();
    }
    // The sprites the thrusters draw: their trail particles, flares and glows.
    int Sprites() const
    {
        int count = 0;
        for (Effect* effect : effects)
        {
            const auto* thruster = effect != nullptr ? effect->Find<ParticleThruster>(kParticleThrusterPool) : nullptr;
            for (uint32_t i = 0; thruster != nullptr && i < thruster->SystemCount(); ++i)
            {
                auto* trail = dynamic_cast<particles::flaretrail::FlareTrailParticles*>(
                    particles::FindParticleSystem(thruster->SystemAt(i)));
                if (trail == nullptr)
                    continue;
                count += static_cast<int>(trail->driver.Group()->getNbParticles());
                count += trail->Flare()->isVisible() ? 1 : 0;
                count += trail->Glow() != nullptr && trail->Glow()->isVisible() ? 1 : 0;
            }
        }
        return count;
    }
    std::vector<Effect*> effects;
    uint32_t time = 100000;
};

int FlareTrailSprites()
{
    static const int sprites = FlareTrailShips().Sprites();
    return sprites;
}

// As many immortal sprites in one group, drawn by the quad renderer in one call.
struct SpritesInOneGroup : NullScene
{
    explicit SpritesInOneGroup(int sprites)
    {
        SPK::Model* model = SPK::Model::create(SPK::FLAG_ALPHA | SPK::FLAG_SIZE, SPK::FLAG_NONE, SPK::FLAG_NONE);
        model->setImmortal(true);
        auto* renderer = SPK::IRR::IRRQuadRenderer::create(device);
        renderer->setTexturingMode(SPK::TEXTURE_NONE);
        renderer->setBlending(SPK::BLENDING_ADD);
        SPK::Group* group = SPK::Group::create(model, static_cast<size_t>(sprites));
        group->setRenderer(renderer);
        node = SPK::IRR::CreateIRRSystem(scene->getRootSceneNode(), scene, true, -1.f);
        node->addGroup(group);
        for (int i = 0; i < sprites; ++i)
            group->addParticles(1, SPK::Vector3D(ShipThrusters(i / 6).GetThrusterPosition(i % 3).X,
                                                 ShipThrusters(i / 6).GetThrusterPosition(i % 3).Y, 0.f),
                                SPK::Vector3D());
        group->flushAddedParticles();
    }
    ~SpritesInOneGroup()
    {
        SPK::Registry::instance().destroy(node);
        node->drop();
    }
    void Frame()
    {
        node->update(kFrameMs * 0.001f, 60.f);
        Draw(node);
    }
    SPK::IRR::IRRSystem* node = nullptr;
};

void BM_SpritesInOneGroup(benchmark::State& state)
{
    const int sprites = FlareTrailSprites();
    SpritesInOneGroup group(sprites);
    for (auto _ : state)
        group.Frame();
    state.counters["sprites"] = sprites;
}
BENCHMARK(BM_SpritesInOneGroup)->Unit(benchmark::kMicrosecond);

void BM_FlareTrailThrusters(benchmark::State& state)
{
    FlareTrailShips ships;
    for (auto _ : state)
        ships.Frame();
    state.counters["sprites"] = ships.Sprites();
}
BENCHMARK(BM_FlareTrailThrusters)->Unit(benchmark::kMicrosecond);

// "--frames thrusters|sprites N": only sets the scene up and runs N frames, so that callgrind's counts of N
// frames and of none give one frame's instructions (bench/effect-pools-instructions).
int RunFrames(const std::string& scene, int frames)
{
    if (scene == "thrusters")
    {
        FlareTrailShips ships;
        for (int i = 0; i < frames; ++i)
            ships.Frame();
        return 0;
    }
    if (scene == "sprites")
    {
        SpritesInOneGroup group(FlareTrailSprites());
        for (int i = 0; i < frames; ++i)
            group.Frame();
        return 0;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--frames")
        return RunFrames(argv[2], std::atoi(argv[3]));
    RatioReporter reporter("BM_PlainLoopOverComponents", "BM_UpdateEffects",
                           "16384 effects: plain loop %.1f us, UpdateEffects %.1f us: UpdateEffects / plain loop %.2f (goal: at most 1.2)\n");
    reporter.AddRatio("BM_SpritesInOneGroup", "BM_FlareTrailThrusters",
                      "their sprites in one group %.1f us, 200 ships x 3 flare-trail thrusters %.1f us: thrusters / "
                      "sprites %.2f (goal: at most 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
