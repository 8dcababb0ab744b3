// 64 flat markers a frame, each following its ship and pulsing, against moving and scaling the same 64 nodes
// directly: each from its ship's position and its own pulse phase (the markers start at different times).
#include "core/process_values.h"
#include "effects/flat_marker.h"
#include "game/game_status.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int kMarkers = 64;
constexpr int32_t kFirstId = 1000;
// At namespace scope because the lambda given to SetGraphSceneManager captures nothing and so can
// only read a global.
irr::scene::ISceneManager* benchScene = nullptr;

struct PlacedShip : Spaceship
{
    PlacedShip() { m_properlyRemoved = true; }
};

// 64 ships in the registry, each with a pulsing marker that follows it.
struct MarkedShips
{
    MarkedShips()
    {
        // The texture path below is relative, so the data directory has to be current before a
        // marker is set up.
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        benchScene = device->getSceneManager();
        SetGraphSceneManager([] { return benchScene; });
        for (int i = 0; i < kMarkers; ++i)
        {
            ships.push_back(std::make_unique<PlacedShip>());
            PlacedShip& ship = *ships.back();
            ship.SetId(kFirstId + i);
            ship.m_x = 100.0 * i;
            // The registry holds a bare pointer while the ships vector owns the object, so the
            // entry must go before the ship does.
            sobs[ship.m_id] = &ship;
            effects::FlatMarkerSetup setup;
            setup.kind = 3;
            setup.periodMs = 1000.0f;
            setup.colour = irr::video::SColor(0xFFFFFFFF);
            setup.texture = "UI/Images/Misc/target.png";
            // Each marker starts 7 ms after the one before it, so the 64 starts span 441 ms of the
            // 1000 ms period and the pulses are out of step.
            GameClock += 7;
            starts.push_back(GameClock);
            effects::FlatMarker* marker = effects::AcquireFlatMarker();
            marker->held = true;
            marker->followId = ship.m_id;
            marker->Setup(setup);
            markers.push_back(marker);
        }
    }
    // The markers are cleared while their ships, the scene manager and the device still exist. The
    // device is dropped last, and the ships themselves are freed after this body, when the
    // registry no longer points to them.
    ~MarkedShips()
    {
        effects::ClearFlatMarkers();
        for (auto& ship : ships)
            sobs.erase(ship->m_id);
        SetGraphSceneManager(nullptr);
        device->drop();
    }
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    std::vector<std::unique_ptr<PlacedShip>> ships;
    std::vector<effects::FlatMarker*> markers;
    std::vector<int64_t> starts;
};

// The pulse: down to 0.75 in the first quarter, up to 1.25 by three quarters, back to 1.
float Pulse(float f)
{
    // The pieces meet at 0.75 and 1.25, so the scale never jumps: 0.1 gives 0.9, 0.5 gives 1.0 and
    // 0.9 gives 1.1.
    if (f < 0.25f)
        return 1.0f - f;
    if (f < 0.75f)
        return 0.75f + (f - 0.25f);
    return 1.25f - (f - 0.75f);
}

void BM_MoveNodesDirectly(benchmark::State& state)
{
    MarkedShips marked;
    for (auto _ : state)
    {
        GameClock += 16;
        for (int i = 0; i < kMarkers; ++i)
        {
            // The remainder is taken in integers, before the conversion to float, so a large clock
            // costs no precision. In the first frame marker 0 is 441 + 16 = 457 ms old: f is 0.457
            // and the scale 0.957.
            const float f = static_cast<float>((GameClock - marked.starts[i]) % 1000) / 1000.0f;
            // The result of find needs no check, since MarkedShips registered every id from 1000
            // to 1063.
            const SpaceObject* ship = sobs.find(kFirstId + i)->second;
            irr::scene::ISceneNode* node = marked.markers[i]->Node();
            node->setPosition(irr::core::vector3df(
                static_cast<float>(ship->m_x), static_cast<float>(ship->m_y), static_cast<float>(ship->m_z)));
            node->setScale(irr::core::vector3df(Pulse(f)));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveNodesDirectly)->Unit(benchmark::kMicrosecond);

void BM_UpdateFlatMarkers(benchmark::State& state)
{
    MarkedShips marked;
    for (auto _ : state)
    {
        // The same 16 ms step as in the direct loop, so both benchmarks move through the pulse at
        // the same rate.
        GameClock += 16;
        effects::UpdateFlatMarkers();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateFlatMarkers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The baseline is named first: the ratio is the second time over the first, so 2.00 us against
    // 3.00 us gives 1.50, just within the goal.
    RatioReporter reporter(
        "BM_MoveNodesDirectly", "BM_UpdateFlatMarkers",
        "64 markers: moving the nodes %.2f us, UpdateFlatMarkers %.2f us: ratio %.2f (goal: at most 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
