// The galaxy route search over 2,000 galaxies with four links each, beside a plain breadth-first search of
// the same graph: the route search (its lock, its discovery queue, its avoid tests) should stay within 1.5
// times the plain search. Both run the same pairs of galaxies in one run of this program. A third benchmark
// runs the same searches as the maps' route task does, on a task pool with the result handed back on the
// main thread: its ratio to the search alone is what the task adds.
#include "game/universe/galaxy_route.h"
#include "maps/galaxy_map_tasks.h"
#include "ratio_reporter.h"

#include "support/scoped_task_manager.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <queue>
#include <thread>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

constexpr int32_t kGalaxies = 2000;
constexpr int32_t kLinksEach = 4;

// Every galaxy links to four others (ids 1 to 2000), the same graph on every run.
const std::vector<std::pair<int32_t, int32_t>>& Universe()
{
    static const std::vector<std::pair<int32_t, int32_t>> pairs = []
    {
        std::mt19937 random(2000);
        std::uniform_int_distribution<int32_t> galaxy(1, kGalaxies);
        galaxies.clear();
        for (int32_t id = 1; id <= kGalaxies; ++id)
        {
            GalaxyRecord& record = galaxies[id];
            record.id = id;
            while (record.links.size() < static_cast<size_t>(kLinksEach))
                if (int32_t other = galaxy(random); other != id)
                    record.links.insert(other);
        }
        std::vector<std::pair<int32_t, int32_t>> chosen;
        for (int i = 0; i < 64; ++i)
            chosen.emplace_back(galaxy(random), galaxy(random));
        return chosen;
    }();
    return pairs;
}

std::vector<int32_t> PlainBreadthFirst(const GalaxyMap& graph, int32_t from, int32_t to)
{
    std::unordered_map<int32_t, int32_t> parent{{from, 0}};
    std::queue<int32_t> open;
    open.push(from);
    while (!open.empty())
    {
        const int32_t current = open.front();
        open.pop();
        if (current == to)
        {
            std::vector<int32_t> route;
            for (int32_t at = to; at != 0; at = parent[at])
                route.insert(route.begin(), at);
            return route;
        }
        auto record = graph.find(current);
        if (record == graph.end())
            continue;
        for (int32_t next : record->second.links)
            if (parent.emplace(next, current).second)
                open.push(next);
    }
    return {};
}

void FindGalaxyRouteSearch(benchmark::State& state)
{
    const auto& pairs = Universe();
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
            benchmark::DoNotOptimize(FindGalaxyRoute(from, to, true));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(FindGalaxyRouteSearch);

void PlainBreadthFirstSearch(benchmark::State& state)
{
    const auto& pairs = Universe();
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
            benchmark::DoNotOptimize(PlainBreadthFirst(galaxies, from, to));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(PlainBreadthFirstSearch);

// One search at a time, as a map has at most one in flight: launched on the pool, its route taken on the
// main thread when the pool's update runs its finish stage.
void GalaxyRouteTask(benchmark::State& state)
{
    const auto& pairs = Universe();
    GenericTaskManager pool(2);
    ScopedActiveTaskManager installed(pool);
    for (auto _ : state)
        for (const auto& [from, to] : pairs)
        {
            std::optional<std::vector<int32_t>> delivered;
            qvgui::GalaxyPathTask::Launch(from, to, [&](std::vector<int32_t>& route) { delivered = std::move(route); });
            while (!delivered)
            {
                pool.Update();
                std::this_thread::yield();
            }
            benchmark::DoNotOptimize(delivered->data());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}
BENCHMARK(GalaxyRouteTask)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("PlainBreadthFirstSearch", "FindGalaxyRouteSearch",
                           "plain search %.0f ns, route search %.0f ns per run of the pairs: ratio %.2f (goal 1.5)\n");
    reporter.AddRatio("FindGalaxyRouteSearch", "GalaxyRouteTask",
                      "route search %.0f ns, the route task on a pool %.0f ns: ratio %.2f\n", true);
    return RunWithRatio(argc, argv, reporter);
}
