// The client application: from the start of the game controller to the first drawn frame (OpenGL, which
// needs a display: run under xvfb-run; and the null driver), and one main-loop turn with nothing to do on
// the null driver. Settings and caches go to a temporary folder.
#include "client_bench_setup.h"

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

using client_bench::EnsureFolders;
using client_bench::StartClient;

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
    client_bench::EmptyMainLoopTurn(state);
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
                                                  3000.f * std::cos(angle), 3000.f * std::sin(angle), 0.f,
                                                  200.f, 4000.f));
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
