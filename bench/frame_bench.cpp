// A frame of 2,000 object graphs with one mesh each (half solid, half transparent) on the engine's null
// device: drawn by the rendering manager's Render against the engine's own drawAll of the same scene
// (goal: within 1.15x).
#include "ratio_reporter.h"
#include "core/process_values.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "support/null_device.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int kGraphs = 2000;

// The scene: a camera over a field of graphs, each with a cube mesh node under its root.
struct FrameScene
{
    FrameScene()
    {
        irr::scene::ISceneManager* scene = device.scene();
        SetUpSceneGraphs();
        irr::scene::IMesh* cube =
            scene->getGeometryCreator()->createCubeMesh(irr::core::vector3df(10, 10, 10));
        for (int i = 0; i < kGraphs; ++i)
        {
            const uint32_t graph =
                CreateObjectSceneGraph(scene, scene->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
            graphs.push_back(graph);
            irr::scene::IMeshSceneNode* node = scene->addMeshSceneNode(
                cube, GetGraphRootNode(graph), -1,
                irr::core::vector3df(static_cast<float>(i % 50) * 30.0f - 750.0f,
                                     static_cast<float>(i / 50) * 30.0f - 600.0f, 0.0f));
            node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
            node->setMaterialType(i % 2 == 0 ? irr::video::EMT_SOLID : irr::video::EMT_TRANSPARENT_ADD_COLOR);
        }
        cube->drop();
        scene->addCameraSceneNode(scene->getRootSceneNode(), irr::core::vector3df(0, 0, -1500),
                                  irr::core::vector3df(0, 0, 0));
    }
    ~FrameScene()
    {
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        while (DeletionQueueLength() > 0)
            FlushDeletedNodes();
    }

    NullDevice device;
    std::vector<uint32_t> graphs;
};

void BM_EngineDrawAll(benchmark::State& state)
{
    FrameScene frame;
    irr::video::IVideoDriver* driver = frame.device.driver();
    irr::scene::ISceneManager* scene = frame.device.scene();
    for (auto _ : state)
    {
        driver->beginScene(true, true, irr::video::SColor(0));
        scene->drawAll();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    // Both ways must draw the same: the primitives of the last frame.
    state.counters["primitives"] = driver->getPrimitiveCountDrawn();
}
BENCHMARK(BM_EngineDrawAll)->Unit(benchmark::kMillisecond);

void BM_RenderingManagerFrame(benchmark::State& state)
{
    FrameScene frame;
    rendering::RenderingManager manager(frame.device.device, frame.device.scene());
    for (auto _ : state)
    {
        ++LogicFrameCounter;
        GameClock += 16;
        if (!manager.Render())
            state.SkipWithError("no frame drawn");
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    state.counters["primitives"] = frame.device.driver()->getPrimitiveCountDrawn();
}
BENCHMARK(BM_RenderingManagerFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_EngineDrawAll", "BM_RenderingManagerFrame",
                           "the engine's drawAll %.2f ms, Render %.2f ms per frame of " +
                               std::to_string(kGraphs) + " graphs: ratio %.2f (goal 1.15)\n");
    return RunWithRatio(argc, argv, reporter);
}
