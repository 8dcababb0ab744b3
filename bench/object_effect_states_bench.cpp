// The graph state record's frame step for 1,000 hulls, half fading with detection and half held under a
// full cloak, against writing the same scale factors, opacities and shell pattern straight into the nodes
// chosen by each object's cloak value. Both sides are bound by cache misses on the nodes, so a shared machine
// swings them apart; compare medians of interleaved runs:
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "effects/object_effect_states.h"
#include "model/objects/husk.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/object_effect_state.h"
#include "visage/visage_scene_hooks.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <memory>
#include <vector>

namespace
{

constexpr int kHulls = 1000;
irr::scene::ISceneManager* benchScene = nullptr;

struct QuietHusk : Husk
{
    QuietHusk() { m_properlyRemoved = true; }
    ~QuietHusk() override { m_properlyRemoved = true; }
};

// 1,000 cube hulls in object graphs with their effect records; the odd ones cloaked, their shells made and
// their cloak past its fade-in.
struct Hulls
{
    Hulls()
    {
        benchScene = device->getSceneManager();
        SetGraphSceneManager([] { return benchScene; });
        SetUpSceneGraphs();
        effects::InstallObjectEffectStates();
        irr::scene::ISceneNode* root = benchScene->getRootSceneNode();
        for (int i = 0; i < kHulls; ++i)
        {
            husks.push_back(std::make_unique<QuietHusk>());
            QuietHusk& husk = *husks.back();
            const uint32_t graph = CreateObjectSceneGraph(benchScene, root, kGraphTypeObject, kVisageGraphFlags);
            SetGraphRole5Node(graph, benchScene->addCubeSceneNode(10.0f, root));
            GetObjectEffectState(graph)->flags = kEffectDetectionFade | kEffectCloak;
            husk.m_sceneObjectId = static_cast<int32_t>(graph);
            husk.m_cloak = i % 2 == 1 ? 1.0 : 0.0;
            effects::UpdateObjectEffects(nullptr, husk, graph, 0);
            effects::UpdateObjectEffects(nullptr, husk, graph, 600);
            graphs.push_back(graph);
        }
    }
    ~Hulls()
    {
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
        SetGraphSceneManager(nullptr);
        device->drop();
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    std::vector<std::unique_ptr<QuietHusk>> husks;
    std::vector<uint32_t> graphs;
};

void SetAlpha(irr::scene::ISceneNode* node, irr::u32 alpha)
{
    node->setVisible(true);
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i)
        node->getMaterial(i).DiffuseColor.setAlpha(alpha);
}

void BM_SetMaterialsDirectly(benchmark::State& state)
{
    Hulls hulls;
    std::vector<irr::scene::ISceneNode*> mains;
    std::vector<irr::scene::ISceneNode*> shells;
    for (uint32_t graph : hulls.graphs)
    {
        mains.push_back(GetGraphMainNode(graph));
        shells.push_back(GetRoleNode(FindGraphRecord(graph), kRoleEffectClone));
    }
    uint32_t timeMs = 600;
    for (auto _ : state)
    {
        timeMs += 16;
        const float u = static_cast<float>(timeMs % 2000) * 0.0005f;
        for (int i = 0; i < kHulls; ++i)
        {
            const uint32_t graph = hulls.graphs[i];
            if (hulls.husks[i]->m_cloak <= 0.0)
            {
                SetGraphScaleFactor(graph, 1.0f);
                SetAlpha(mains[i], 255);
                continue;
            }
            SetGraphScaleFactor(graph, 0.0f);
            SetAlpha(mains[i], 191);
            SetAlpha(shells[i], 255);
            for (irr::u32 m = 0; m < shells[i]->getMaterialCount(); ++m)
            {
                irr::core::matrix4& matrix = shells[i]->getMaterial(m).getTextureMatrix(0);
                matrix.makeIdentity();
                matrix.setTextureScale(4.0f, 4.0f);
                matrix.setTextureTranslate(u, u);
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetMaterialsDirectly)->Unit(benchmark::kMicrosecond);

void BM_UpdateGraphStateRecord(benchmark::State& state)
{
    Hulls hulls;
    const auto update = GetVisageEffectHooks().updateGraphStateRecord;
    for (auto _ : state)
    {
        for (int i = 0; i < kHulls; ++i)
            update(*hulls.husks[i], hulls.graphs[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateGraphStateRecord)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter(
        "BM_SetMaterialsDirectly", "BM_UpdateGraphStateRecord",
        "UpdateGraphStateRecord / setting the materials, 1,000 graphs: %.2f / %.2f us = %.2f (goal: at most 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
