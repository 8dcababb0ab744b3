// Object scene graphs on the engine's null device: making and releasing 10,000 object graphs, flushes
// included, against adding and removing the same empty nodes directly (goal: within 1.3x).
#include "ratio_reporter.h"
#include "rendering/object_scene_graph.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Each iteration makes the whole batch before releasing any of it, so 10,000 graphs, or 50,000
// nodes on the direct side, are alive at once.
constexpr int kGraphs = 10000;

void BM_EmptyNodesDirect(benchmark::State& state)
{
    NullDevice device;
    irr::scene::ISceneManager* scene = device.scene();
    std::vector<irr::scene::ISceneNode*> roots(kGraphs);
    for (auto _ : state)
    {
        // The five nodes of an object graph, chained as a graph chains them.
        for (irr::scene::ISceneNode*& root : roots)
        {
            root = scene->addEmptySceneNode(scene->getRootSceneNode());
            irr::scene::ISceneNode* orientation = scene->addEmptySceneNode(root);
            irr::scene::ISceneNode* scale = scene->addEmptySceneNode(orientation);
            scene->addEmptySceneNode(scale);
            scene->addEmptySceneNode(scale);
        }
        // addEmptySceneNode leaves the parent holding the node's only reference, so removing a
        // root deletes it and the four nodes below it: one call per graph, like the one release
        // call on the other side.
        for (irr::scene::ISceneNode* root : roots)
            root->remove();
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
}
BENCHMARK(BM_EmptyNodesDirect)->Unit(benchmark::kMillisecond);

void BM_ObjectGraphs(benchmark::State& state)
{
    NullDevice device;
    irr::scene::ISceneManager* scene = device.scene();
    // Called once, before the first graph is made and outside the timed loop.
    SetUpSceneGraphs();
    std::vector<uint32_t> graphs(kGraphs);
    for (auto _ : state)
    {
        for (uint32_t& graph : graphs)
            graph =
                CreateObjectSceneGraph(scene, scene->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        // Kept inside the timed loop so that what the releases leave to be deleted is paid for in
        // the same iteration and does not pile up from one batch to the next.
        DrainDeletedNodes();
    }
    state.SetItemsProcessed(state.iterations() * kGraphs);
}
BENCHMARK(BM_ObjectGraphs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_EmptyNodesDirect", "BM_ObjectGraphs",
                           "direct %.1f ms, through object graphs %.1f ms per " + std::to_string(kGraphs) +
                               " graphs: ratio %.2f (goal 1.3)\n");
    return RunWithRatio(argc, argv, reporter);
}
