// A frame of 2,000 object graphs with one mesh each (half in custom material 1005, half in 1000) drawn by
// the rendering manager's Render against the engine's own drawAll of the same scene (goal: within 1.15x),
// on the engine's null device and in an OpenGL window (an X display; skipped without one).
#include "ratio_reporter.h"
#include "core/process_values.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/object_scene_graph.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace
{

constexpr int kGraphs = 2000;

// The scene: a camera over a field of graphs, each with a cube mesh node under its root.
struct FrameScene
{
    explicit FrameScene(irr::video::E_DRIVER_TYPE driverType)
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = driverType;
        params.WindowSize = irr::core::dimension2du(320, 240);
        device = irr::createDeviceEx(params);
        if (device == nullptr)
            return;
        registry = new materials::CustomMaterials(device->getVideoDriver());
        registry->RegisterAll(false);
        materials::SetCustomMaterials(registry);
        // The null driver has no renderer for 1000 (-1): those meshes keep the solid material, so the engine
        // draws them without switching renderers.
        const irr::s32 types[2] = {registry->GetMaterialType(materials::ECMT_TRANSPARENT_SOLID),
                                   registry->GetMaterialType(materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA)};

        irr::scene::ISceneManager* scene = device->getSceneManager();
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
            if (types[i % 2] >= 0)
                node->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(types[i % 2]));
        }
        cube->drop();
        scene->addCameraSceneNode(scene->getRootSceneNode(), irr::core::vector3df(0, 0, -1500),
                                  irr::core::vector3df(0, 0, 0));
    }
    ~FrameScene()
    {
        if (device == nullptr)
            return;
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
        delete registry;
        device->closeDevice();
        device->run();
        device->drop();
    }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    irr::IrrlichtDevice* device = nullptr;
    materials::CustomMaterials* registry = nullptr;
    std::vector<uint32_t> graphs;
};

void EngineDrawAll(benchmark::State& state, irr::video::E_DRIVER_TYPE driverType)
{
    FrameScene frame(driverType);
    if (frame.device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    irr::video::IVideoDriver* driver = frame.device->getVideoDriver();
    irr::scene::ISceneManager* scene = frame.device->getSceneManager();
    for (auto _ : state)
    {
        frame.device->run();
        driver->beginScene(true, true, irr::video::SColor(0));
        scene->drawAll();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    // Both ways must draw the same: the primitives of the last frame.
    state.counters["primitives"] = driver->getPrimitiveCountDrawn();
}

void RenderingManagerFrame(benchmark::State& state, irr::video::E_DRIVER_TYPE driverType)
{
    FrameScene frame(driverType);
    if (frame.device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    rendering::RenderingManager manager(frame.device, frame.device->getSceneManager());
    for (auto _ : state)
    {
        frame.device->run();
        ++LogicFrameCounter;
        GameClock += 16;
        if (!manager.Render())
            state.SkipWithError("no frame drawn");
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
    state.counters["primitives"] = frame.device->getVideoDriver()->getPrimitiveCountDrawn();
}

void BM_EngineDrawAll(benchmark::State& state)
{
    EngineDrawAll(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_EngineDrawAll)->Unit(benchmark::kMillisecond);

void BM_RenderingManagerFrame(benchmark::State& state)
{
    RenderingManagerFrame(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_RenderingManagerFrame)->Unit(benchmark::kMillisecond);

// A software OpenGL driver draws on its own threads: these compare wall-clock times.
void BM_EngineDrawAllOpenGL(benchmark::State& state)
{
    EngineDrawAll(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_EngineDrawAllOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderingManagerFrameOpenGL(benchmark::State& state)
{
    RenderingManagerFrame(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_RenderingManagerFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A software OpenGL driver allocates large buffers for every draw. With the allocator's default, sliding
    // thresholds, whether they are mapped afresh (a page fault per page) or reused depends on what the
    // process allocated before, and swings one way's time by 3x between runs. Fixed thresholds keep them
    // reused, so that the two ways are compared on their own work.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const std::string frames = " per frame of " + std::to_string(kGraphs) + " graphs: ratio %.2f (goal 1.15)\n";
    RatioReporter reporter("BM_EngineDrawAll", "BM_RenderingManagerFrame",
                           "null driver: the engine's drawAll %.2f ms, Render %.2f ms" + frames);
    reporter.AddRatio("BM_EngineDrawAllOpenGL", "BM_RenderingManagerFrameOpenGL",
                      "OpenGL: the engine's drawAll %.2f ms, Render %.2f ms" + frames, true);
    return RunWithRatio(argc, argv, reporter);
}
