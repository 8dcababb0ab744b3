// The 2D galaxy map over 2,000 galaxies with four links each. The node walk of a map layer beside a plain
// walk that copies the same positions and link ids without looking the link targets up: the difference is
// what the layer tests, link kinds and colours cost. One redraw of the map's picture on the engine's null
// device beside queuing the same number of icons and lines straight into quad batches (goal: within 3x).
#include "maps/galaxy_map_2d_drawing.h"
#include "maps/galaxy_map_nodes.h"
#include "maps/team_flag_images.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <memory>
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
BENCHMARK(NodeWalk)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(PlainWalk)->Unit(benchmark::kMicrosecond);

// The null device with the data folder, for the map's textures.
struct NullDevice
{
    NullDevice()
    {
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        driver = device->getVideoDriver();
    }
    ~NullDevice() { device->drop(); }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(1024, 768));
    irr::video::IVideoDriver* driver = nullptr;
};

qvgui::GalaxyPaintView WholeUniverse()
{
    qvgui::GalaxyPaintView view;
    view.width = 1024;
    view.height = 768;
    view.scale = 0.25f;
    return view;
}

void BM_MapRedraw(benchmark::State& state)
{
    NullDevice null;
    const std::vector<qvgui::GalaxyMapNode> nodes = qvgui::BuildGalaxyNodes(Universe(), 0, false, {}, {});
    qvgui::GalaxyMapPainter painter(null.driver);
    qvgui::TeamFlagImages flags;
    const qvgui::GalaxyPaintView view = WholeUniverse();
    for (auto _ : state)
    {
        painter.PaintMap(nodes, view, flags);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapRedraw)->Unit(benchmark::kMicrosecond);

// Each galaxy's icon and each of its links toward a higher id as one quad, at the same points.
void BM_QuadBatchBaseline(benchmark::State& state)
{
    NullDevice null;
    const std::vector<qvgui::GalaxyMapNode> nodes = qvgui::BuildGalaxyNodes(Universe(), 0, false, {}, {});
    irr::video::ITexture* icon = null.driver->getTexture("UI/Images/GalaxyMap/Galaxy.png");
    irr::video::ITexture* line = null.driver->getTexture("UI/Images/GalaxyMap/starmapline.png");
    const qvgui::GalaxyPaintView view = WholeUniverse();
    rendering::QuadBatch icons, lines;
    const irr::core::recti source(0, 0, 64, 8);
    for (auto _ : state)
    {
        for (const qvgui::GalaxyMapNode& node : nodes)
        {
            const irr::core::position2di at = qvgui::GalaxyMapPainter::ScreenPoint(node, view);
            for (const qvgui::GalaxyLink& link : node.links)
                if (link.targetId > node.galaxyId)
                    rendering::QuadBatch::AddQuad(null.driver, &lines, 30.0f, line, true, true, nullptr, source,
                                                  irr::core::vector2df(at.X, at.Y), irr::core::vector2df(at.X, at.Y),
                                                  1.0f, 1.0f);
        }
        rendering::QuadBatch::Flush(null.driver, &lines);
        for (const qvgui::GalaxyMapNode& node : nodes)
        {
            const irr::core::position2di at = qvgui::GalaxyMapPainter::ScreenPoint(node, view);
            rendering::QuadBatch::AddImageOneColour(null.driver, &icons, icon,
                                                    irr::core::recti(at.X - 4, at.Y - 4, at.X + 4, at.Y + 4),
                                                    irr::core::recti(0, 0, 64, 64), irr::video::SColor(node.colour));
        }
        rendering::QuadBatch::Flush(null.driver, &icons);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuadBatchBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("PlainWalk", "NodeWalk",
                           "plain walk %.2f us, the node walk %.2f us over 2,000 galaxies: ratio %.2f\n");
    reporter.AddRatio("BM_QuadBatchBaseline", "BM_MapRedraw",
                      "icons and lines through QuadBatch %.2f us, one 2D map redraw %.2f us: ratio %.2f (goal 3)\n");
    return RunWithRatio(argc, argv, reporter);
}
