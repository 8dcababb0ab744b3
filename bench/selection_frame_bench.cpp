// The game state's share of a frame among 2,000 registered objects: the target markers and rings with the
// hover pick under the mouse (GameStateFrameSteps), against one empty main-loop turn of the client, both on
// the null driver (goal: at most 2x). Settings and caches go to a temporary folder.
#include "client_bench_setup.h"
#include "ratio_reporter.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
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

// The game state's steps of one frame; the tutorial's per-frame step joins them here.
void GameStateFrameSteps()
{
    TargetRingsUpdate();
}

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    client_bench::EmptyMainLoopTurn(state);
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

// The player's ship at the origin among 2,000 ships on a grid (other players' and a tenth of the player's
// own), a target, the mouse over the crowd.
void BM_GameStateFrameSteps(benchmark::State& state)
{
    client_bench::EnsureFolders();
    if (!client_bench::StartClient(state, irr::video::EDT_NULL))
        return;
    auto* ship = new Spaceship();
    ship->SetId(1);
    ship->m_ownerId = 77;
    addSob(ship);
    SetPlayerShipId(1);
    for (int i = 0; i < kObjects; ++i)
    {
        auto* other = new Spaceship();
        other->SetId(100 + i);
        other->SetPosition((i % 50) * 40 - 1000, (i / 50) * 40 - 800, 0.0);
        other->m_size = other->m_size2 = 30;
        if (i % 10 == 0)
            other->m_ownerId = 77;
        addSob(other);
    }
    LoginState.store(kLoginStateInGame);
    SelectTarget(sobs[100 + kObjects / 2], true);
    UpdateCameraAspect();
    selection::GetSelectionHooks().mousePosition = []() -> std::optional<irr::core::position2di>
    { return WorldToScreen(irr::core::vector3df(40.f, 40.f, 0.f)); };
    for (auto _ : state)
    {
        GameClock += 16;
        GameStateFrameSteps();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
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
