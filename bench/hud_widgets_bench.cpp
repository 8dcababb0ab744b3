// The per-frame work of the HUD's second widgets against plain baselines: the floaty layout of 200
// off-screen objects against sorting 200 floats (goal: within 5x; printed also for frames in which the
// player moves, where every frame's keys are new), and a radar frame of 500 blips in an
// OpenGL window against drawing 500 quads through QuadBatch there (goal: within 2x), both timed once the
// shaders are compiled and the radar's zoom has settled. Needs DISPLAY.
#include "core/process_values.h"
#include "game/game_status.h"
#include "hud/floaty_container.h"
#include "hud/radar.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/quad_batch.h"

#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr int kFloaties = 200;
constexpr int kBlips = 500;
constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 480;
// Frames drawn before the timing of a frame on OpenGL: the driver compiles its shaders at their first use.
constexpr int kWarmUpFrames = 10;

irr::core::position2di Project(float x, float y)
{
    return {320 + static_cast<int32_t>(x), 240 - static_cast<int32_t>(y)};
}

struct Window
{
    Window(irr::video::E_DRIVER_TYPE type)
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = type;
        params.WindowSize = irr::core::dimension2du(kWidth, kHeight);
        device = irr::createDeviceEx(params);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        factory = new qvgui::QVGUIElementFactory(environment);
        environment->registerGUIElementFactory(factory);
    }
    void drawAll()
    {
        device->getVideoDriver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        environment->drawAll();
        device->getVideoDriver()->endScene();
    }
    ~Window()
    {
        environment->clear();
        environment->drop();
        factory->drop();
        device->drop();
    }
    irr::IrrlichtDevice* device;
    qvgui::QVGUIEnvironment* environment;
    qvgui::QVGUIElementFactory* factory;
};

// The player's ship at the origin and objects of the player's owner around it.
template <class Kind> void World(int count, double radius)
{
    InstallGameStatusServices();
    auto* player = new Spaceship();
    player->SetId(500);
    player->m_ownerId = 3;
    addSob(player);
    SetPlayerShipId(500);
    ForgetPlayerShip();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(0, 6.2831853);
    for (int i = 0; i < count; ++i)
    {
        auto* object = new Kind();
        object->SetId(1000 + i);
        object->m_ownerId = 3;
        const double a = angle(random);
        object->m_x = radius * std::cos(a);
        object->m_y = radius * std::sin(a);
        object->m_size = object->m_size2 = 300;
        addSob(object);
    }
}

// The frame's floaties in a world that holds still (the keys repeat from frame to frame) or while the player
// circles (every frame's keys are new).
void FloatyLayout(benchmark::State& state, bool playerMoves)
{
    Window window(irr::video::EDT_NULL);
    auto* container = new qvgui::QVGUIContainer(window.environment, nullptr, irr::core::recti(0, 0, kWidth, kHeight));
    qvgui::SetFloatyContainerForTests(container);
    qvgui::SetFloatyProjection(&Project);
    World<SpaceBase>(kFloaties, 5000);
    for (const auto& [id, object] : sobs)
        if (id != 500)
            qvgui::updateFloaty(object, qvgui::EFT_NONE);
    SpaceObject* player = sobs.at(500);
    for (auto _ : state)
    {
        ++GameClock;
        if (playerMoves)
        {
            player->m_x = 40 * std::cos(static_cast<double>(GameClock) * 0.05);
            player->m_y = 40 * std::sin(static_cast<double>(GameClock) * 0.05);
        }
        qvgui::layoutFloaties();
    }
    qvgui::removeAllFloaties();
    qvgui::SetFloatyContainerForTests(nullptr);
    qvgui::SetFloatyProjection(nullptr);
    container->drop();
    ClearAllSobs();
}

void BM_FloatyLayout(benchmark::State& state)
{
    FloatyLayout(state, false);
}
BENCHMARK(BM_FloatyLayout)->Unit(benchmark::kMicrosecond);

void BM_FloatyLayoutPlayerMoving(benchmark::State& state)
{
    FloatyLayout(state, true);
}
BENCHMARK(BM_FloatyLayoutPlayerMoving)->Unit(benchmark::kMicrosecond);

void BM_SortFloats(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> key(0, 2000);
    std::vector<float> keys(kFloaties);
    for (auto _ : state)
    {
        for (float& k : keys)
            k = key(random);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_SortFloats)->Unit(benchmark::kMicrosecond);

void BM_RadarFrame(benchmark::State& state)
{
    Window window(irr::video::EDT_OPENGL);
    auto* radar = new qvgui::QVGUIRadar(window.environment, nullptr, irr::core::recti(20, 20, 260, 260));
    World<Spaceship>(kBlips, 1500);
    const auto frame = [&] {
        // Past the radar's 2 ms so that every frame renders.
        GameClock += 3;
        window.drawAll();
    };
    // Untimed: the zoom glides to its level over the first frames, drawing the rings again in each.
    for (int warm = 0; warm < kWarmUpFrames || radar->magnification() != radar->targetMagnification(); ++warm)
        frame();
    for (auto _ : state)
        frame();
    radar->drop();
    ClearAllSobs();
}
BENCHMARK(BM_RadarFrame)->Unit(benchmark::kMicrosecond);

void BM_QuadBatchFrame(benchmark::State& state)
{
    Window window(irr::video::EDT_OPENGL);
    irr::video::IVideoDriver* driver = window.device->getVideoDriver();
    irr::video::ITexture* blip = driver->getTexture("UI/Images/Radar/blip.png");
    rendering::QuadBatch batch;
    const auto frame = [&] {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        for (int i = 0; i < kBlips; ++i)
        {
            const irr::core::recti place(20 + i % 24 * 10, 20 + i / 24 * 10, 30 + i % 24 * 10, 30 + i / 24 * 10);
            rendering::QuadBatch::AddImageOneColour(driver, &batch, blip, place, irr::core::recti(0, 0, 32, 32),
                                                    irr::video::SColor(0xFFFFFFFF));
        }
        rendering::QuadBatch::Flush(driver, &batch);
        driver->endScene();
    };
    for (int warm = 0; warm < kWarmUpFrames; ++warm)
        frame();
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_QuadBatchFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_SortFloats", "BM_FloatyLayout",
                           "sorting 200 floats %.2f us, the floaty layout of 200 objects %.2f us: ratio %.2f "
                           "(goal 5)\n");
    reporter.AddRatio("BM_SortFloats", "BM_FloatyLayoutPlayerMoving",
                      "sorting 200 floats %.2f us, the floaty layout of 200 objects while the player moves %.2f us: "
                      "ratio %.2f\n");
    reporter.AddRatio("BM_QuadBatchFrame", "BM_RadarFrame",
                      "500 quads through QuadBatch %.2f us, a radar frame of 500 blips %.2f us: ratio %.2f "
                      "(goal 2)\n",
                      true);
    return RunWithRatio(argc, argv, reporter);
}
