// The per-frame transform of visages on the engine's null device: UpdateTransform of 2,000 visages with two
// tracks each (a spin and a scale pulse) against setting the same nodes' position and rotation directly
// (goal: within 2x).
#include "ratio_reporter.h"
#include "core/process_values.h"
#include "model/objects/solar_body.h"
#include "rendering/object_scene_graph.h"
#include "visage/visage.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kVisages = 2000;
constexpr int64_t kFrameMs = 16;

// Set by World before it attaches anything: CreateSceneNode is given no scene and takes it from
// here.
irr::scene::ISceneManager* benchScene = nullptr;

// What a builder makes: an object graph with a cube as its model, set up for the object.
class BuiltVisage : public Visage
{
public:
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t) override
    {
        // The graph has to exist before the cube can be put into it, and SetupNode comes last,
        // when the graph has its model.
        const uint32_t handle = CreateObjectSceneGraph(benchScene, benchScene->getRootSceneNode(),
                                                       kGraphTypeObject, kVisageGraphFlags);
        SetGraphRole5Node(handle, benchScene->addCubeSceneNode(2.0f, nullptr));
        SetupNode(handle, sob, parentVisage, 0);
        return handle;
    }
};

struct BenchPlanet : Planet
{
    BenchPlanet() { m_properlyRemoved = true; }
};

// The visages, their objects spread over the plane and their graphs.
struct World
{
    World()
    {
        benchScene = device.scene();
        SetUpSceneGraphs();
        Visage::Animatrix spin;
        spin.flags = 0x0002;
        spin.rotationSpeed.z = 30.0;
        Visage::Animatrix pulse;
        pulse.flags = 0x0008;
        pulse.period = 2000;
        pulse.duration = 1000;
        pulse.scaleFrom = 1.0;
        pulse.scaleTo = 1.5;
        // Fifty objects to a row, 100 apart: object 123 lands at x 2300, y 200 with heading 1.23.
        for (int i = 0; i < kVisages; ++i)
        {
            // Objects and visages live behind unique_ptr, so the addresses handed out here stay
            // good while the vectors grow.
            auto& planet = *planets.emplace_back(std::make_unique<BenchPlanet>());
            planet.m_x = (i % 50) * 100.0;
            planet.m_y = (i / 50) * 100.0;
            planet.m_heading = i * 0.01;
            auto& visage = *visages.emplace_back(std::make_unique<BuiltVisage>());
            // The tracks are in place before Attach, so the visage already has both when its graph
            // is made.
            visage.animatrices = {spin, pulse};
            graphs.push_back(visage.Attach(&planet, nullptr, kNoVisageGraph, -1));
        }
    }
    ~World()
    {
        // The graphs are released and drained in the body, while the objects, the visages and the
        // device still exist. The members are destroyed only afterwards, the device last because
        // it is declared first.
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
    }

    NullDevice device;
    std::vector<std::unique_ptr<BenchPlanet>> planets;
    std::vector<std::unique_ptr<BuiltVisage>> visages;
    std::vector<uint32_t> graphs;
};

void BM_NodesDirect(benchmark::State& state)
{
    World world;
    std::vector<irr::scene::ISceneNode*> roots;
    std::vector<irr::scene::ISceneNode*> orientations;
    // Handles are resolved to nodes before the timing starts, so the baseline pays for the two
    // setters and not for lookups.
    for (uint32_t graph : world.graphs)
    {
        roots.push_back(GetGraphRootNode(graph));
        orientations.push_back(GetGraphNodeByRoleColumnA(graph, 1));
    }
    for (auto _ : state)
    {
        // Nothing else in this loop needs the clock; it moves on as in BM_UpdateTransform so that
        // both loops carry the same step.
        GameClock += kFrameMs;
        for (int i = 0; i < kVisages; ++i)
        {
            const Planet& planet = *world.planets[i];
            roots[i]->setPosition(irr::core::vector3df(static_cast<float>(planet.m_x),
                                                       static_cast<float>(planet.m_y),
                                                       static_cast<float>(planet.m_z)));
            // Irrlicht takes degrees, and the sign is turned round: object 100 with heading 1.0
            // gets about -57.3.
            orientations[i]->setRotation(irr::core::vector3df(
                0.f, 0.f, static_cast<float>(-planet.m_heading * irr::core::RADTODEG64)));
        }
        // Makes the compiler treat memory as read here, so it cannot drop stores that the next
        // pass overwrites.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVisages);
}
BENCHMARK(BM_NodesDirect)->Unit(benchmark::kMicrosecond);

void BM_UpdateTransform(benchmark::State& state)
{
    World world;
    for (auto _ : state)
    {
        // The tracks depend on time: with a clock that stood still, each pass would work out the
        // same pose again.
        GameClock += kFrameMs;
        for (int i = 0; i < kVisages; ++i)
            world.visages[i]->UpdateTransform(world.graphs[i], world.planets[i].get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVisages);
}
BENCHMARK(BM_UpdateTransform)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_NodesDirect", "BM_UpdateTransform",
                           "direct %.1f us, through UpdateTransform %.1f us per " + std::to_string(kVisages) +
                               " visages with two tracks: ratio %.2f (goal 2.0)\n");
    return RunWithRatio(argc, argv, reporter);
}
