// The game state's share of a frame among 2,000 registered objects: the target markers and rings with the
// hover pick under the mouse (GameStateFrameSteps), against one empty main-loop turn of the client, both on
// the null driver (goal: at most 2x). Settings and caches go to a temporary folder.
#include "ratio_reporter.h"

#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/items/skill_table.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"
#include "services/game_state.h"

#include "support/null_device.h"

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr int kObjects = 2000;

struct BenchFolders
{
    BenchFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", (root / "settings").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::filesystem::create_directories(root / "settings/quorvane/config");
        std::ofstream(root / "settings/quorvane/config/UserConfig.xml")
            << "<?xml version=\"1.0\"?><config show_startup_options=\"0\"><device/><device/></config>\n";
        FLAGS_minloglevel = google::GLOG_WARNING;
        BuildSkillTables();
    }
    ~BenchFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

bool StartClient(benchmark::State& state)
{
    static BenchFolders folders;
    StartOptions options;
    options.commandLine.dataFolder = QV_DATA_DIR;
    options.createDevice = CreateNullDriverDevice;
    std::string failure = StartGameController(options);
    if (failure.empty())
        failure = SetUpGame();
    if (!failure.empty())
    {
        state.SkipWithError(failure.c_str());
        ShutDownClient();
        return false;
    }
    return true;
}

// The game state's steps of one frame; the tutorial's per-frame step joins them here.
void GameStateFrameSteps()
{
    TargetRingsUpdate();
}

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    if (!StartClient(state))
        return;
    Config* config = GetConfig();
    PublishConfig(nullptr);
    for (auto _ : state)
        RunMainLoopTurn(MainLoopStages());
    PublishConfig(config);
    ShutDownClient();
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

// The player's ship at the origin among 2,000 ships on a grid (other players' and a tenth of the player's
// own), a target, the mouse over the crowd.
void BM_GameStateFrameSteps(benchmark::State& state)
{
    if (!StartClient(state))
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
    RatioReporter reporter("BM_EmptyMainLoopTurn", "BM_GameStateFrameSteps",
                           "null driver: an empty main-loop turn %.2f us, the game state's frame steps among " +
                               std::to_string(kObjects) + " objects %.2f us: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
