// The tutorial's frame: UpdateTutorial with all 75 hint events among 2,000 registered objects and no hint
// applying (the events that scan space find nothing, the others are shown out), against one main-loop turn
// with nothing to do on the engine's null driver. Goal: the tutorial's step and the selection rings' update
// together at most 2x the empty turn. Settings and caches go to a temporary folder.
#include "app_bench_client.h"
#include "ratio_reporter.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kObjects = 2000;
constexpr int32_t kOwnShip = 1;

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    RunEmptyMainLoopTurns(state);
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

// A lost player far out in a starting galaxy, past every level-0 hint, among objects that no hint takes:
// wormholes, debris, asteroids and ships (with names of bot ships) all far beyond sight, and no station.
void SetUpQuietWorld()
{
    InstallGameStatusServices();
    auto* ship = new Spaceship();
    ship->SetId(kOwnShip);
    ship->SetPosition(5000, 0, 0.0);
    ship->m_energy = 1000.0;
    addSob(ship);
    SetPlayerShipId(kOwnShip);
    for (int i = 0; i < kObjects; ++i)
    {
        SpaceObject* object = nullptr;
        switch (i % 4)
        {
        case 0:
            object = new Wormhole();
            break;
        case 1:
            object = new Asteroid();
            break;
        case 2:
            object = new Sun();
            break;
        default:
            object = new Spaceship();
            object->m_name = "S" + std::to_string(i % 10) + " bot";
            break;
        }
        object->SetId(100 + i);
        object->SetPosition(-20000 + (i % 100) * 300, 10000 + (i / 100) * 300, 0.0);
        addSob(object);
    }
    GameClock = 600000;
    CurrentGalaxyName = "EarthForce Outpost";
    PlayerCharacterLevel = 5.0;
    ClearTutorialForTests();
    CreateTutorialEvents();
    // The events whose conditions need no scan of space have been shown as often as they may be.
    for (const auto& [id, event] : TutorialEvents)
        if (dynamic_cast<tutorial::FirstViewEvent*>(event.get()) == nullptr &&
            dynamic_cast<tutorial::TooFarAwayEvent*>(event.get()) == nullptr &&
            dynamic_cast<tutorial::FirstNearStationEvent*>(event.get()) == nullptr)
            event->m_count = event->m_maxCount;
}

// The measured call: one frame's tutorial step.
void TutorialFrameStep()
{
    UpdateTutorial();
}

void BM_UpdateTutorialAmong2000Objects(benchmark::State& state)
{
    SetUpQuietWorld();
    for (auto _ : state)
        TutorialFrameStep();
    if (CurrentTutorialEvent != nullptr)
        state.SkipWithError(("a hint applied: " + CurrentTutorialEvent->m_eventId).c_str());
    ClearTutorialForTests();
    ResetGameStatus();
}
BENCHMARK(BM_UpdateTutorialAmong2000Objects)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_EmptyMainLoopTurn", "BM_UpdateTutorialAmong2000Objects",
                           "empty main-loop turn %.2f us, UpdateTutorial among 2000 objects %.2f us: %.2fx "
                           "(goal with the selection rings' update: at most 2x)\n");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
