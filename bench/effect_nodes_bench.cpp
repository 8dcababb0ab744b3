// The effect scene nodes on the engine's null device, each against the plain engine doing the same drawing:
// a point-sprite node of 10,000 particles against the same points moved, faded and drawn from a plain
// vertex array; 100 lightning bolts against their meshes in plain mesh nodes; the light manager choosing 8 of 200
// lights for each of 50 mesh nodes against a frame without it. Every node hangs under the scene's root:
// a node made without a parent is never drawn. On a busy machine the pairs' times drift apart between runs;
// interleaved repetitions give their ratios from the medians:
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "core/fast_random.h"
#include "effects/light_manager.h"
#include "effects/lightning_node.h"
#include "effects/point_sprite_node.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <vector>

namespace
{
using irr::core::vector3df;

constexpr int kParticles = 10000;
constexpr int kBolts = 100;
// The particles' life (they outlive the run) and the frame's step, the node's update interval at level 3.
constexpr float kLife = 1e9f;
constexpr float kFrameMs = 15.0f;

struct Device
{
    Device() { FastRandomSeed(1); }
    ~Device() { device->drop(); }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneNode* root = scene->getRootSceneNode();
};

// The node's particles as plain points: each frame every point moves 15 ms along its velocity and fades
// by its remaining life, the engine's way, then all are drawn in one call.
void BM_PlainPoints(benchmark::State& state)
{
    Device d;
    std::vector<irr::video::S3DVertex> vertices(kParticles);
    std::vector<irr::u32> indices(kParticles);
    std::vector<float> lives(kParticles, kLife);
    for (int i = 0; i < kParticles; ++i)
    {
        vertices[i].Pos = vector3df(static_cast<float>(i % 100), static_cast<float>(i / 100), 0);
        indices[i] = static_cast<irr::u32>(i);
    }
    const vector3df velocity(0.1f, 0.0f, 0.0f);
    const irr::video::SColor start(0xFFFFFFFF);
    const irr::video::SColor end(0);
    for (auto _ : state)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            vertices[i].Color = start.getInterpolated(end, lives[i] / kLife);
            vertices[i].Pos += velocity * (kFrameMs * 0.1f);
            lives[i] -= kFrameMs;
        }
        d.driver->drawVertexPrimitiveList(vertices.data(), kParticles, indices.data(), kParticles,
                                          irr::video::EVT_STANDARD, irr::scene::EPT_POINT_SPRITES,
                                          irr::video::EIT_32BIT);
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_PlainPoints)->Unit(benchmark::kMicrosecond);

void BM_PointSpriteNode(benchmark::State& state)
{
    Device d;
    auto* node = new effects::CQVParticleSceneNode(3.0f, d.scene->getRootSceneNode(), d.scene,
                                                   irr::video::SColor(0), 3);
    node->drop();
    node->SetEmitter(static_cast<irr::u32>(kLife), 0, {-1, -1, -1, 1, 1, 1}, irr::video::SColor(0xFFFFFFFF),
                     irr::video::SColor(0xFF808080), vector3df(0.1f, 0, 0));
    for (int i = 0; i < kParticles; ++i)
        node->EmitParticle(vector3df(static_cast<float>(i % 100), static_cast<float>(i / 100), 0));
    irr::u32 now = 0;
    for (auto _ : state)
    {
        now += static_cast<irr::u32>(kFrameMs);
        node->OnAnimate(now);
        node->render();
    }
}
BENCHMARK(BM_PointSpriteNode)->Unit(benchmark::kMicrosecond);

// The bolts (or their meshes in plain mesh nodes) along x, drawn as one frame of the scene.
void DrawBolts(benchmark::State& state, bool plain)
{
    Device d;
    d.scene->addCameraSceneNode(d.root, vector3df(0, 0, -2000), vector3df(0, 0, 0));
    for (int i = 0; i < kBolts; ++i)
    {
        const vector3df at(-1000.0f + 20.0f * static_cast<float>(i), 0, 0);
        if (plain)
        {
            irr::scene::SMeshBuffer* bolt = irr::scene::BuildLightningBolt(false, 500.0f, 2.0f);
            auto* mesh = new irr::scene::SMesh();
            mesh->addMeshBuffer(bolt);
            mesh->recalculateBoundingBox();
            bolt->drop();
            d.scene->addMeshSceneNode(mesh, d.root, -1, at);
            mesh->drop();
            continue;
        }
        auto* node = new irr::scene::CLightningNode(d.scene->getRootSceneNode(), d.scene, nullptr);
        node->drop();
        node->setPosition(at);
        node->setEnds(vector3df(0, 0, 0), vector3df(0, 500, 0));
        node->setBoundingBox(irr::core::aabbox3df(-50, -10, -50, 50, 510, 50));
    }
    for (auto _ : state)
    {
        d.driver->beginScene(true, true, irr::video::SColor(0));
        d.scene->drawAll();
        d.driver->endScene();
    }
}
void BM_BoltMeshesInMeshNodes(benchmark::State& state)
{
    DrawBolts(state, true);
}
BENCHMARK(BM_BoltMeshesInMeshNodes)->Unit(benchmark::kMicrosecond);
void BM_LightningNodes(benchmark::State& state)
{
    DrawBolts(state, false);
}
BENCHMARK(BM_LightningNodes)->Unit(benchmark::kMicrosecond);

struct TransparentMaterial : irr::video::IMaterialRenderer
{
    bool isTransparent() const override { return true; }
};

// 50 cubes among 200 lights, drawn as one frame, with or without the light manager.
void DrawLitCubes(benchmark::State& state, bool managed)
{
    Device d;
    d.scene->addCameraSceneNode(d.root, vector3df(0, 0, -600), vector3df(0, 0, 0));
    for (int i = 0; i < 200; ++i)
        d.scene->addLightSceneNode(d.root,
                                   vector3df(static_cast<float>(i % 20) * 30.0f - 300.0f,
                                             static_cast<float>(i / 20) * 30.0f - 150.0f, -20.0f),
                                   irr::video::SColorf(1, 1, 1), 120.0f);
    // The null device's materials all draw solid: the cubes take one of their own that is transparent.
    auto* renderer = new TransparentMaterial();
    const auto transparent = static_cast<irr::video::E_MATERIAL_TYPE>(d.driver->addMaterialRenderer(renderer));
    renderer->drop();
    for (int i = 0; i < 50; ++i)
    {
        // Mesh nodes, the kind the manager chooses lights for, drawn in a pass that asks it before each
        // node (the solid pass only tells it when a node is done).
        irr::scene::IMesh* cube = d.scene->getGeometryCreator()->createCubeMesh(vector3df(10, 10, 10));
        irr::scene::IMeshSceneNode* node =
            d.scene->addMeshSceneNode(cube, d.root, -1,
                                      vector3df(static_cast<float>(i % 10) * 50.0f - 250.0f,
                                                static_cast<float>(i / 10) * 50.0f - 100.0f, 0));
        node->setMaterialType(transparent);
        cube->drop();
    }
    CQVLightManager* manager = nullptr;
    if (managed)
    {
        manager = new CQVLightManager(d.device, 8);
        d.scene->setLightManager(manager);
    }
    for (auto _ : state)
    {
        // drawAll hands the manager its light list and calls it back after the frame.
        d.driver->beginScene(true, true, irr::video::SColor(0));
        d.scene->drawAll();
        d.driver->endScene();
    }
    if (manager != nullptr)
    {
        d.scene->setLightManager(nullptr);
        manager->drop();
    }
}
void BM_FrameWithoutLightManager(benchmark::State& state)
{
    DrawLitCubes(state, false);
}
BENCHMARK(BM_FrameWithoutLightManager)->Unit(benchmark::kMicrosecond);
void BM_FrameWithLightManager(benchmark::State& state)
{
    DrawLitCubes(state, true);
}
BENCHMARK(BM_FrameWithLightManager)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_PlainPoints", "BM_PointSpriteNode",
                           "10000 points: plain points %.1f us, the point-sprite node %.1f us: node / plain %.2f (goal: at most 1.3)\n");
    reporter.AddRatio("BM_BoltMeshesInMeshNodes", "BM_LightningNodes",
                      "100 bolts: mesh nodes %.1f us, lightning nodes %.1f us: lightning / mesh %.2f (goal: at most 1.3)\n");
    reporter.AddRatio("BM_FrameWithoutLightManager", "BM_FrameWithLightManager",
                      "8 of 200 lights: a frame without the light manager %.1f us, with it %.1f us: with / without %.2f "
                      "(goal: at most 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
