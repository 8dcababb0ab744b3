// A frame of 2,000 ship visages built from the sample declarations (the static, the three-material and the
// animated hulls) for live ships with their name tags, drawn by the rendering manager's Render against the
// engine's own drawAll of the same scene (goal: within 1.2x), on the engine's null device and in an OpenGL
// window (an X display; skipped without one). The tags are shown as the game shows them: a player's ship
// whose radar sees every ship, the interface's fonts in the skin, the labels laid out by the logic frame's
// UpdateAllTexts; the labels' own limit leaves the first 101 ships tagged (the "tags" counter). The two
// sides of a pair are built and drawn at different times, so on a shared machine compare medians of
// interleaved runs (the table and the ratios go to the standard output; on the null device every label's
// shader material is missing and logged to the standard error while the ships are built):
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "ratio_reporter.h"
#include "app/text_label_setup.h"
#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/billboard_text_node.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/text_labels.h"
#include "visage/declarations/station_builders.h"
#include "visage/declarations/visage_factory.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/visage_scene_hooks.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kShips = 2000;
constexpr int16_t kHulls[] = {0, 1, 3, 2};

constexpr int32_t kPlayerId = 1;
constexpr float kCameraDistance = 1500.0f;
constexpr int64_t kSessionClock = 100000;

irr::scene::ISceneManager* benchScene = nullptr;
qvgui::QVGUIEnvironment* labelsInterface = nullptr;
SpaceObject* benchPlayer = nullptr;

struct LiveShip : Spaceship
{
    LiveShip() { m_properlyRemoved = true; }
};

// The name tags' text nodes that the scene draws.
int CountTextNodes(irr::scene::ISceneNode* node)
{
    int count = node->getType() == static_cast<irr::scene::ESCENE_NODE_TYPE>(rendering::kBillboardTextType) &&
                        node->isTrulyVisible()
                    ? 1
                    : 0;
    for (irr::scene::ISceneNode* child : node->getChildren())
        count += CountTextNodes(child);
    return count;
}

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
        SetUpNameTags();
        ships.reserve(kShips);
        for (int i = 0; i < kShips; ++i)
        {
            const irr::core::vector3df at(static_cast<float>(i % 50) * 30.0f - 750.0f,
                                          static_cast<float>(i / 50) * 30.0f - 600.0f, 0.0f);
            LiveShip& ship = *ships.emplace_back(std::make_unique<LiveShip>());
            ship.m_id = kPlayerId + 1 + i;
            ship.m_name = "Pilot " + std::to_string(i);
            ship.m_x = at.X;
            ship.m_y = at.Y;
            ship.m_relation = static_cast<uint8_t>(i % 4);
            // Every fifth a player, some of them with a star beside the name.
            if (i % 5 == 0)
            {
                ship.m_shipFlags |= Spaceship::kPlayersShip;
                ship.m_starValue = static_cast<int16_t>(i % 3 == 0 ? 16 : 0);
            }
            sobs[ship.m_id] = &ship;
            ShipVisage visage(kHulls[i % 4]);
            const uint32_t graph = visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1);
            if (graph == kNoVisageGraph)
                continue;
            FindGraphRecord(graph)->owner = nullptr;
            graphs.push_back(graph);
            irr::scene::ISceneNode* root = GetGraphRootNode(graph);
            root->setParent(benchScene->getRootSceneNode());
            root->setPosition(at);
            // A live ship's hull waits hidden for its first position; these are placed already.
            if (irr::scene::ISceneNode* hull = GetGraphMainNode(graph))
                hull->setVisible(true);
        }
        benchScene->addCameraSceneNode(benchScene->getRootSceneNode(), irr::core::vector3df(0, 0, -kCameraDistance),
                                       irr::core::vector3df(0, 0, 0));
        // Two logic frames lay the tags out for the view, as the main loop does before the frames drawn here.
        for (int frame = 0; frame < 2; ++frame)
        {
            GameClock += 16;
            ++LogicFrameCounter;
            rendering::UpdateAllTexts();
        }
        tags = CountTextNodes(benchScene->getRootSceneNode());
    }
    ~ShipScene()
    {
        if (device == nullptr)
            return;
        rendering::ReleaseAllTexts();
        rendering::DropIconTextures();
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
        for (const auto& ship : ships)
            sobs.erase(ship->m_id);
        sobs.erase(player.m_id);
        SetPlayerShipId(0);
        ForgetPlayerShip();
        benchPlayer = nullptr;
        GameCamera.currentZoom = savedZoom;
        GetShipNameTagHooks() = {};
        GetGameViewHooks().guiEnvironment = nullptr;
        labelsInterface->drop();
        labelsInterface = nullptr;
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        delete registry;
        device->closeDevice();
        device->run();
        device->drop();
    }
    ShipScene(const ShipScene&) = delete;
    ShipScene& operator=(const ShipScene&) = delete;

    // The interface's fonts in the skin, the label hooks, a player's ship that sees the others and the
    // zoom of the view's distance: what the ship visages need to show their name tags.
    void SetUpNameTags()
    {
        labelsInterface = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        GetGameViewHooks().guiEnvironment = [] { return labelsInterface; };
        for (std::size_t kind = 0; kind < kFontSlotCount; ++kind)
        {
            const std::string& file = config.GetFont(static_cast<FontSlot>(kind));
            if (irr::gui::IGUIFont* font = labelsInterface->getFont(file.c_str()))
                labelsInterface->getSkin()->setFont(font, static_cast<irr::gui::EGUI_DEFAULT_FONT>(kind));
        }
        InstallTextLabelHooks();
        player.m_id = kPlayerId;
        player.m_radarRange = 10000;
        sobs[player.m_id] = &player;
        SetPlayerShipId(player.m_id);
        ForgetPlayerShip();
        benchPlayer = &player;
        GetSobServices().playerShip = [] { return benchPlayer; };
        savedZoom = GameCamera.currentZoom;
        GameCamera.currentZoom = kCameraDistance;
        // A session under way: at a clock near 0 the ships have no detection range yet, so none is seen.
        GameClock = kSessionClock;
    }

    irr::IrrlichtDevice* device = nullptr;
    materials::CustomMaterials* registry = nullptr;
    VisageFactory factory{[](const std::string&, const std::string&) {}};
    IndexedVisageSceneGraphFactory indexed;
    NamedVisageSceneGraphFactory named;
    Config config;
    LiveShip player;
    std::vector<std::unique_ptr<LiveShip>> ships;
    std::vector<uint32_t> graphs;
    float savedZoom = 0.0f;
    int tags = 0;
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
    state.counters["tags"] = frame.tags;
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
    state.counters["tags"] = frame.tags;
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
