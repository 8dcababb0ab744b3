// Attaching AI stations on the engine's null device: 500 visages of one declaration through the station
// builder against 500 animated mesh nodes of the same mesh given the same materials directly (goal: within
// 1.5x).
#include "ratio_reporter.h"
#include "model/objects/space_base.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/base_materials.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/visage.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <IAnimatedMeshSceneNode.h>
#include <IFileSystem.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kStations = 500;
constexpr int16_t kDeclaration = 0;

// Each World points this at its own device's scene, so it may be used only while that World lives.
// The getter handed to SetGraphSceneManager captures nothing and reads it when called.
irr::scene::ISceneManager* benchScene = nullptr;

struct BenchBase : SpaceBase
{
    BenchBase() { m_properlyRemoved = true; }
};

struct World
{
    World()
    {
        benchScene = device.scene();
        // The model and texture paths used below are relative (Models/AiBases/ and a file name),
        // so they resolve only from the data directory.
        device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return benchScene; });
        factory.LoadDeclarations(std::string(QV_DATA_DIR) + "/");
        SetVisageFactory(&factory);
        base.m_size = 200;
        base.m_size2 = 200;
    }
    ~World()
    {
        // The destructor's body runs before the members are destroyed, so the global factory and
        // the scene getter are cleared while factory and device still exist.
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
    }
    // Declared first and so destroyed last: the factory and the base go while the device still
    // stands.
    NullDevice device;
    VisageFactory factory{[](const std::string&, const std::string&) {}};
    BenchBase base;
};

void BM_DirectMeshNodes(benchmark::State& state)
{
    World world;
    const DroneDeclaration& declaration = *world.factory.FindAiBaseDeclaration(kDeclaration);
    const std::string model = "Models/AiBases/" + declaration.hull.model;
    const std::string texture = "Textures/AiBases/" + declaration.hull.texture;
    std::vector<irr::scene::ISceneNode*> nodes;
    for (auto _ : state)
    {
        // The mesh is asked for by name for each station, as part of the timed work; after the
        // first load Irrlicht answers from its mesh cache.
        for (int i = 0; i < kStations; ++i)
        {
            irr::scene::IAnimatedMeshSceneNode* node = benchScene->addAnimatedMeshSceneNode(
                benchScene->getMesh(model.c_str()), benchScene->getRootSceneNode(), -1);
            SetupBaseMaterials(node, texture.c_str(), declaration.shininess, declaration.specularcolor.color);
            node->setAnimationSpeed(10.0f);
            node->setFrameLoop(static_cast<irr::s32>(declaration.startframe), node->getEndFrame());
            nodes.push_back(node);
        }
        // Removal is untimed, and it takes the nodes out again so that one round's 500 do not pile
        // up on the next.
        state.PauseTiming();
        for (irr::scene::ISceneNode* node : nodes)
            node->remove();
        nodes.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectMeshNodes)->Unit(benchmark::kMillisecond);

void BM_StationVisages(benchmark::State& state)
{
    World world;
    AiBaseIndexedVisageCreationCallback builder;
    IndexedVisage visage(kDeclaration);
    std::vector<uint32_t> graphs;
    for (auto _ : state)
    {
        for (int i = 0; i < kStations; ++i)
            graphs.push_back(builder.BuildSceneGraph(visage, &world.base, nullptr, kNoVisageGraph));
        // Cleanup stays out of the timing here too, the drain included, so that both benchmarks
        // time attaching alone.
        state.PauseTiming();
        for (uint32_t handle : graphs)
            ReleaseObjectSceneGraph(handle);
        graphs.clear();
        DrainDeletedNodes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StationVisages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The first name is the baseline: 10 ms direct and 14 ms for the stations give 1.4, within the
    // goal.
    RatioReporter reporter("BM_DirectMeshNodes", "BM_StationVisages",
                           "direct mesh nodes %.3g ms, station visages %.3g ms: stations / direct %.3f (goal: at most 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
