// The node walk of a map layer over 2,000 galaxies with four links each, beside a plain walk that copies
// the same positions and link ids without looking the link targets up: the difference is what the layer
// tests, link kinds and colours cost. Both read the same galaxies in one run of this program.
#include "maps/galaxy_map_nodes.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

constexpr int32_t kGalaxies = 2000;
constexpr size_t kLinksEach = 4;

const GalaxyMap& Universe()
{
    static const GalaxyMap held = []
    {
        GalaxyMap made;
        std::mt19937 random(2000);
        std::uniform_int_distribution<int32_t> galaxy(1, kGalaxies);
        std::uniform_real_distribution<double> place(-10.0, 10.0);
        for (int32_t id = 1; id <= kGalaxies; ++id)
        {
            GalaxyRecord& record = made[id];
            record.id = id;
            record.name = "Galaxy " + std::to_string(id);
            record.x = place(random);
            record.y = place(random);
            record.danger = place(random) / 4.0;
            while (record.links.size() < kLinksEach)
                if (int32_t other = galaxy(random); other != id)
                    record.links.insert(other);
        }
        return made;
    }();
    return held;
}

void NodeWalk(benchmark::State& state)
{
    const GalaxyMap& held = Universe();
    for (auto _ : state)
        benchmark::DoNotOptimize(qvgui::BuildGalaxyNodes(held, 0, false, {}, {}));
}
BENCHMARK(NodeWalk);

void PlainWalk(benchmark::State& state)
{
    const GalaxyMap& held = Universe();
    for (auto _ : state)
    {
        std::vector<qvgui::GalaxyMapNode> nodes;
        for (const auto& [id, galaxy] : held)
        {
            qvgui::GalaxyMapNode node;
            node.galaxyId = id;
            node.name = galaxy.name;
            node.x = static_cast<float>(galaxy.x);
            node.y = static_cast<float>(galaxy.y);
            for (const int32_t linked : galaxy.links)
                node.links.push_back({linked, 0});
            nodes.push_back(std::move(node));
        }
        benchmark::DoNotOptimize(nodes);
    }
}
BENCHMARK(PlainWalk);

} // namespace

BENCHMARK_MAIN();
