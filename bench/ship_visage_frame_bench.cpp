// A frame of 2,000 ship visages built from the sample declarations (the static, the three-material and the
// animated hulls, as previews: the name tags are not built yet) drawn by the rendering manager's Render
// against the engine's own drawAll of the same scene (goal: within 1.2x), on the engine's null device and
// in an OpenGL window (an X display; skipped without one).
#include "ratio_reporter.h"
#include "core/process_values.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/indexed_kinds.h"
#include "rendering/object_scene_graph.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace
{

constexpr int kShips = 2000;
constexpr int16_t kHulls[] = {0, 1, 3, 2};

irr::scene::ISceneManager* benchScene = nullptr;

struct Preview : Spaceship
{
    Preview()
    {
        m_properlyRemoved = true;
        m_previewMark = true;
    }
};

struct ShipScene
{
    explicit ShipScene(irr::video::E_DRIVER_TYPE driverType)
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = driverType;
        params.WindowSize = irr::core::dimension2du(320, 240);
        device = irr::createDeviceEx(params);
        if (device == nullptr)
            return;
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        registry = new materials::CustomMaterials(device->getVideoDriver());
        registry->RegisterAll(false);
        materials::SetCustomMaterials(registry);
        GetSobServices().effectsDetailLevel = [] { return 0; };
        benchScene = device->getSceneManager();
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return benchScene; });
        factory.LoadDeclarations("./");
        SetVisageFactory(&factory);
        RegisterDeclarationBuilders(indexed, named);
        for (int i = 0; i < kShips; ++i)
        {
            ShipVisage visage(kHulls[i % 4]);
            const uint32_t graph = visage.CreateSceneNode(&preview, nullptr, kNoVisageGraph, -1);
            if (graph == kNoVisageGraph)
                continue;
            FindGraphRecord(graph)->owner = nullptr;
            graphs.push_back(graph);
            irr::scene::ISceneNode* root = GetGraphRootNode(graph);
            root->setParent(benchScene->getRootSceneNode());
            root->setPosition(irr::core::vector3df(static_cast<float>(i % 50) * 30.0f - 750.0f,
                                                   static_cast<float>(i / 50) * 30.0f - 600.0f, 0.0f));
        }
        benchScene->addCameraSceneNode(benchScene->getRootSceneNode(), irr::core::vector3df(0, 0, -1500),
                                       irr::core::vector3df(0, 0, 0));
    }
    ~ShipScene()
    {
        if (device == nullptr)
            return;
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        delete registry;
        device->closeDevice();
        device->run();
        device->drop();
    }
    ShipScene(const ShipScene&) = delete;
    ShipScene& operator=(const ShipScene&) = delete;

    irr::IrrlichtDevice* device = nullptr;
    materials::CustomMaterials* registry = nullptr;
    VisageFactory factory{[](const std::string&, const std::string&) {}};
    IndexedVisageSceneGraphFactory indexed;
    NamedVisageSceneGraphFactory named;
    Preview preview;
    std::vector<uint32_t> graphs;
};

void EngineDrawAll(benchmark::State& state, irr::video::E_DRIVER_TYPE driverType)
{
    ShipScene frame(driverType);
    if (frame.device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    irr::video::IVideoDriver* driver = frame.device->getVideoDriver();
    for (auto _ : state)
    {
        frame.device->run();
        driver->beginScene(true, true, irr::video::SColor(0));
        benchScene->drawAll();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations() * kShips);
    state.counters["primitives"] = driver->getPrimitiveCountDrawn();
}

void RenderingManagerFrame(benchmark::State& state, irr::video::E_DRIVER_TYPE driverType)
{
    ShipScene frame(driverType);
    if (frame.device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    rendering::RenderingManager manager(frame.device, benchScene);
    for (auto _ : state)
    {
        frame.device->run();
        ++LogicFrameCounter;
        GameClock += 16;
        if (!manager.Render())
            state.SkipWithError("no frame drawn");
    }
    state.SetItemsProcessed(state.iterations() * kShips);
    state.counters["primitives"] = frame.device->getVideoDriver()->getPrimitiveCountDrawn();
}

void BM_ShipsEngineDrawAll(benchmark::State& state)
{
    EngineDrawAll(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_ShipsEngineDrawAll)->Unit(benchmark::kMillisecond);

void BM_ShipsRenderingManagerFrame(benchmark::State& state)
{
    RenderingManagerFrame(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_ShipsRenderingManagerFrame)->Unit(benchmark::kMillisecond);

// A software OpenGL driver draws on its own threads: these compare wall-clock times.
void BM_ShipsEngineDrawAllOpenGL(benchmark::State& state)
{
    EngineDrawAll(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_ShipsEngineDrawAllOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShipsRenderingManagerFrameOpenGL(benchmark::State& state)
{
    RenderingManagerFrame(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_ShipsRenderingManagerFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // As the frame benchmark: fixed allocator thresholds keep a software driver's large buffers reused.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const std::string frames = " per frame of " + std::to_string(kShips) + " ship visages: ratio %.2f (goal 1.2)\n";
    RatioReporter reporter("BM_ShipsEngineDrawAll", "BM_ShipsRenderingManagerFrame",
                           "null driver: the engine's drawAll %.2f ms, Render %.2f ms" + frames);
    reporter.AddRatio("BM_ShipsEngineDrawAllOpenGL", "BM_ShipsRenderingManagerFrameOpenGL",
                      "OpenGL: the engine's drawAll %.2f ms, Render %.2f ms" + frames, true);
    return RunWithRatio(argc, argv, reporter);
}
