// Private settings and caches for a benchmark program that starts the client (a temporary folder, removed at
// its end), with the sound on OpenAL Soft's null output; the client's start on a driver, and its empty turn.
#pragma once

#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "model/items/skill_table.h"

#include "support/null_device.h"

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Private settings for the benchmark's process.
struct BenchFolders
{
    BenchFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", (root / "settings").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        // Sound mixes for nobody.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // A player past the start-up options screen: the start goes straight on.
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

inline void EnsureFolders()
{
    static BenchFolders folders;
}

inline StartOptions OptionsFor(irr::video::E_DRIVER_TYPE driver)
{
    StartOptions options;
    options.commandLine.dataFolder = QV_DATA_DIR;
    if (driver == irr::video::EDT_NULL)
        options.createDevice = CreateNullDriverDevice;
    return options;
}

inline bool StartClient(benchmark::State& state, irr::video::E_DRIVER_TYPE driver)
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

// Starts the client on the null driver and times main-loop turns with nothing to do.
inline void RunEmptyMainLoopTurns(benchmark::State& state)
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
