// Building 1,000 plasma glows of one colour (after the first, each takes the shared buffer) against 1,000
// of distinct colours (each keeps its own buffer, and the shared cache gains an entry), on the engine's null
// device in the data folder, so that the glow texture loads once and is then found in the plasma texture
// cache, as in the client; the goal is at most 0.8. Medians of interleaved runs:
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "model/objects/projectile.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/kinds/indexed_kinds.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <vector>

namespace
{

constexpr int kGlows = 1000;

irr::scene::ISceneManager* benchScene = nullptr;

struct Shot : Plasma
{
    Shot() { m_properlyRemoved = true; }
};

void Glows(benchmark::State& state, bool oneColour)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
    benchScene = device->getSceneManager();
    SetUpSceneGraphs();
    SetGraphSceneManager([] { return benchScene; });
    Shot shot;
    shot.m_size = 16;
    shot.m_size2 = 16;
    PlasmaVisage visage;
    // Distinct colours stay distinct across iterations and repetitions: every glow of that run starts a cache
    // entry.
    static uint32_t next = 0xFF000000;
    std::vector<uint32_t> graphs;
    graphs.reserve(kGlows);
    for (auto _ : state)
    {
        for (int i = 0; i < kGlows; ++i)
        {
            visage.modColour = oneColour ? 0xFF40C0FF : next++;
            graphs.push_back(visage.CreateSceneNode(&shot, nullptr, kNoVisageGraph, -1));
        }
        state.PauseTiming();
        for (uint32_t handle : graphs)
            ReleaseObjectSceneGraph(handle);
        graphs.clear();
        DrainDeletedNodes();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGlows);
    SetGraphSceneManager(nullptr);
    device->drop();
}

void BM_DistinctColourGlows(benchmark::State& state)
{
    Glows(state, false);
}
BENCHMARK(BM_DistinctColourGlows)->Unit(benchmark::kMicrosecond);

void BM_OneColourGlows(benchmark::State& state)
{
    Glows(state, true);
}
BENCHMARK(BM_OneColourGlows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_DistinctColourGlows", "BM_OneColourGlows",
                           "1000 plasma glows: distinct colours %.1f us, one colour %.1f us: one / distinct %.3f (goal: at most 0.8)\n");
    return RunWithRatio(argc, argv, reporter);
}
