// The client application: from the start of the game controller to the first drawn frame (OpenGL, which
// needs a display: run under xvfb-run; and the null driver), and one main-loop turn with nothing to do on
// the null driver. Settings and caches go to a temporary folder.
#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "core/config.h"
#include "model/items/skill_table.h"
#include "sound/positional_sounds.h"
#include "sound/sound_controller.h"

#include "support/null_device.h"

#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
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

// The sound's frame with 64 positional emitters around a moving listener, on OpenAL Soft's null output
// (goal: at most half of the empty main-loop turn above).
double listenerX = 0.0;
void BM_UpdateSoundWith64Emitters(benchmark::State& state)
{
    EnsureFolders();
    SoundSetUp setUp;
    setUp.packagePath = std::string(QV_DATA_DIR) + "/";
    if (!InitSound(setUp).empty() || GetSoundEngine() == nullptr)
        return state.SkipWithError("no sound output");
    SetMasterVolume(1.f);
    SetCategoryVolume(kSoundEffects, 1.f);
    const SoundWorld saved = GetSoundWorld();
    GetSoundWorld().listener = [](double& x, double& y)
    {
        x = listenerX;
        y = 0.0;
        return true;
    };
    GetSoundWorld().playerShipSettled = [] { return true; };
    std::vector<std::shared_ptr<SoundEmitter>> emitters;
    for (int i = 0; i < 64; ++i)
    {
        const float angle = static_cast<float>(i) * 0.0982f;
        emitters.push_back(PlayObjectLoopingSound(i % 2 ? "EngineThrust.wav" : "bg/spaceamb.wav",
                                                  3000.f * std::cos(angle), 3000.f * std::sin(angle), 0.f, 200.f,
                                                  4000.f));
    }
    for (auto _ : state)
    {
        listenerX = std::fmod(listenerX + 7.0, 2000.0);
        UpdateSound();
    }
    emitters.clear();
    GetSoundWorld() = saved;
    ShutDownSound();
}
BENCHMARK(BM_UpdateSoundWith64Emitters)->Unit(benchmark::kMicrosecond);

} // namespace
