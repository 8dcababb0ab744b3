// The client application: from the start of the game controller to the first drawn frame (OpenGL, which
// needs a display: run under xvfb-run; and the null driver), and one main-loop turn with nothing to do on
// the null driver. Settings and caches go to a temporary folder.
#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "model/items/skill_table.h"

#include "support/null_device.h"

#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Private settings for the benchmark's process.
struct BenchFolders
{
    BenchFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", (root / "settings").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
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

void EnsureFolders()
{
    static BenchFolders folders;
}

StartOptions OptionsFor(irr::video::E_DRIVER_TYPE driver)
{
    StartOptions options;
    options.commandLine.dataFolder = QV_DATA_DIR;
    if (driver == irr::video::EDT_NULL)
        options.createDevice = CreateNullDriverDevice;
    return options;
}

bool StartClient(benchmark::State& state, irr::video::E_DRIVER_TYPE driver)
{
    std::string failure = StartGameController(OptionsFor(driver));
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

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    EnsureFolders();
    const auto driver = static_cast<irr::video::E_DRIVER_TYPE>(state.range(0));
    for (auto _ : state)
    {
        if (!StartClient(state, driver))
            return;
        RunLogicFrame(MainLoopStages());
        state.PauseTiming();
        ShutDownClient();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)
    ->Arg(irr::video::EDT_NULL)
    ->Arg(irr::video::EDT_OPENGL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    EnsureFolders();
    if (!StartClient(state, irr::video::EDT_NULL))
        return;
    // Without published settings the frame-rate cap does not wait.
    Config* config = GetConfig();
    PublishConfig(nullptr);
    for (auto _ : state)
        RunMainLoopTurn(MainLoopStages());
    PublishConfig(config);
    ShutDownClient();
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

} // namespace
