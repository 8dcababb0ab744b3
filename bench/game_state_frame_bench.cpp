// The game state's share of a frame among 2,000 registered objects: the target markers and rings with the
// hover pick under the mouse, and the tutorial's step with all its events and no hint applying
// (GameStateFrameSteps), against one empty main-loop turn of the client, both on the null driver (goal: at
// most 2x). Settings and caches go to a temporary folder.
#include "client_bench_setup.h"
#include "ratio_reporter.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"
#include "services/game_state.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kObjects = 2000;
constexpr int32_t kOwnShip = 1;
constexpr int32_t kOwner = 77;

// The game state's steps of one frame.
void GameStateFrameSteps()
{
    TargetRingsUpdate();
    UpdateTutorial();
}

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    client_bench::EmptyMainLoopTurn(state);
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

// A lost player in a starting galaxy, past every level-0 hint, among objects that no hint takes:
// wormholes, asteroids, suns and ships (with names of bot ships, a tenth of them the player's own units),
// all far beyond sight, and no station. A target, and the mouse beside the player's ship.
void SetUpQuietWorld()
{
    auto* ship = new Spaceship();
    ship->SetId(kOwnShip);
    ship->SetPosition(5000, 0, 0.0);
    ship->m_energy = 1000.0;
    ship->m_ownerId = kOwner;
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
            object->m_size = object->m_size2 = 30;
            if (i % 40 == 3)
                object->m_ownerId = kOwner;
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
    LoginState.store(kLoginStateInGame);
    SelectTarget(sobs[100 + kObjects / 2 + 3], true);
    UpdateCameraAspect();
    selection::GetSelectionHooks().mousePosition = []() -> std::optional<irr::core::position2di>
    { return WorldToScreen(irr::core::vector3df(5040.f, 40.f, 0.f)); };
}

void BM_GameStateFrameSteps(benchmark::State& state)
{
    client_bench::EnsureFolders();
    if (!client_bench::StartClient(state, irr::video::EDT_NULL))
        return;
    SetUpQuietWorld();
    for (auto _ : state)
    {
        GameClock += 16;
        GameStateFrameSteps();
    }
    if (CurrentTutorialEvent != nullptr)
        state.SkipWithError(("a hint applied: " + CurrentTutorialEvent->m_eventId).c_str());
    state.SetItemsProcessed(state.iterations() * kObjects);
    ClearTutorialForTests();
    LoginState.store(kLoginStateDisconnected);
    ShutDownClient();
}
BENCHMARK(BM_GameStateFrameSteps)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter(
        "BM_EmptyMainLoopTurn", "BM_GameStateFrameSteps",
        "null driver: an empty main-loop turn %.2f us, the game state's frame steps among " +
            std::to_string(kObjects) + " objects %.2f us: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
