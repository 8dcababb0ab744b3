// A frame drawn through the post processor at MEDIUM with one glowing node against the same frame through
// the standard passes, in an 800 x 600 OpenGL window (an X display; skipped without one) with the data
// folder's shaders; the goal is within 3x. A software OpenGL driver draws on threads of its own, so the
// wall-clock times are compared; each run also reports the whole process's CPU time per frame. A third run
// times the post-processed frame's steps one by one in that CPU time (the driver finishes each step before
// its time is taken).
#include "ratio_reporter.h"
#include "app/engine_material_defaults.h"
#include "core/graphics_settings.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "model/objects/sob_services.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace
{

rendering::PostProcessor* benchPost = nullptr;

// The first frames compile the shaders the driver has not seen: they are not timed.
constexpr int kWarmUpFrames = 3;

// The post-processed frame's steps with the counter each is reported under.
constexpr std::pair<const char*, const char*> kTimedSteps[] = {
    {"(postupdate)->1.0", "clear_ms"},          {"(postupdate)->1.4.1(NoAA)", "scene_ms"},
    {"(postupdate)->1.5", "bright_ms"},         {"(postupdate)->1.7A.2B", "copy_and_bloom_ms"},
    {"(postupdate)->1", "post_update_ms"},
};

int64_t ProcessCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The profiler on, its clock the process's CPU time, for the length of a step-timed run.
struct StepTimes
{
    StepTimes()
    {
        profiler::SetSteadyClock(ProcessCpuNanoseconds);
        profiler::ResetAll();
        profiler::SetEnabled(true);
        profiler::SetPaused(false);
    }
    ~StepTimes()
    {
        profiler::SetPaused(true);
        profiler::SetEnabled(false);
        profiler::SetSteadyClock(nullptr);
    }
    void Report(benchmark::State& state) const
    {
        for (const auto& [label, counter] : kTimedSteps)
            state.counters[counter] = profiler::GetTimer(label).average;
    }
};

void Frame(benchmark::State& state, bool postProcessed, bool timeSteps = false)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(800, 600);
    // The game's default colour depth (the engine's own default is 16 bits): the off-screen targets take the
    // frame buffer's format.
    params.Bits = 32;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
    GetSobServices().effectsDetailLevel = [] { return int32_t{1}; };
    LoginState.store(kLoginStateInGame);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(irr::core::vector3df(10, 10, 10));
    irr::scene::ISceneNode* glowing = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        irr::scene::IMeshSceneNode* node = scene->addMeshSceneNode(
            cube, scene->getRootSceneNode(), -1,
            irr::core::vector3df(static_cast<float>(i % 8) * 15.0f - 52.0f, static_cast<float>(i / 8) * 15.0f - 30.0f, 0));
        node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
        glowing = node;
    }
    cube->drop();
    scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -150}, {0, 0, 0});
    std::unique_ptr<rendering::PostProcessor> post;
    rendering::RenderFrameHooks& hooks = rendering::GetRenderFrameHooks();
    if (postProcessed)
    {
        post = std::make_unique<rendering::PostProcessor>(device->getVideoDriver(), scene, "shaders",
                                                          irr::core::dimension2du(0, 0));
        while (!post->BuildChain())
        {
        }
        post->AddBrightPassNode(glowing, rendering::kBrightColour, nullptr, irr::video::SColor(0xFFFFE080));
        benchPost = post.get();
        hooks.hasPostProcessor = [] { return true; };
        hooks.updatePostProcessor = [] { benchPost->Update(); };
    }
    {
        rendering::RenderingManager manager(device, scene);
        rendering::SetRenderingManager(&manager);
        const auto drawFrame = [&]
        {
            device->run();
            ++LogicFrameCounter;
            GameClock += 16;
            return manager.Render();
        };
        for (int i = 0; i < kWarmUpFrames; ++i)
            drawFrame();
        std::optional<StepTimes> steps;
        if (timeSteps)
            steps.emplace();
        const int64_t cpuStart = ProcessCpuNanoseconds();
        for (auto _ : state)
            if (!drawFrame())
                state.SkipWithError("no frame drawn");
        // Less disturbed by other work on the machine than the wall-clock time.
        state.counters["process_cpu_ms"] =
            static_cast<double>(ProcessCpuNanoseconds() - cpuStart) * 1e-6 / static_cast<double>(state.iterations());
        if (steps)
            steps->Report(state);
        rendering::SetRenderingManager(nullptr);
    }
    hooks.hasPostProcessor = nullptr;
    hooks.updatePostProcessor = nullptr;
    benchPost = nullptr;
    post.reset();
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_StandardPassesFrame(benchmark::State& state)
{
    Frame(state, false);
}
BENCHMARK(BM_StandardPassesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostProcessedFrame(benchmark::State& state)
{
    Frame(state, true);
}
BENCHMARK(BM_PostProcessedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostProcessedFrameSteps(benchmark::State& state)
{
    Frame(state, true, true);
}
BENCHMARK(BM_PostProcessedFrameSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Materials start from the filters of the game's default graphics settings, as in the game, not from the
    // scene manager's own defaults.
    ConnectEngineMaterialDefaults();
    ApplyEngineMaterialDefaults(MaterialDefaultsFor(GraphicsSettings{}, true));
    RatioReporter reporter("BM_StandardPassesFrame", "BM_PostProcessedFrame", "");
    reporter.AddRatio("BM_StandardPassesFrame", "BM_PostProcessedFrame",
                      "800 x 600 at MEDIUM: standard passes %.2f ms, post-processed %.2f ms: ratio %.2f (goal: within 3)\n",
                      true);
    return RunWithRatio(argc, argv, reporter);
}
