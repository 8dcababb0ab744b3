// A frame drawn through the post processor at MEDIUM with one glowing node against the same frame through
// the standard passes, in an 800 x 600 OpenGL window (an X display; skipped without one) with the data
// folder's shaders; the goal is within 3x. A software OpenGL driver draws on threads of its own, so the
// wall-clock times are compared.
#include "ratio_reporter.h"
#include "core/process_values.h"
#include "model/objects/sob_services.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <memory>

namespace
{

rendering::PostProcessor* benchPost = nullptr;

void Frame(benchmark::State& state, bool postProcessed)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(800, 600);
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
        for (auto _ : state)
        {
            device->run();
            ++LogicFrameCounter;
            GameClock += 16;
            if (!manager.Render())
                state.SkipWithError("no frame drawn");
        }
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

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_StandardPassesFrame", "BM_PostProcessedFrame", "");
    reporter.AddRatio("BM_StandardPassesFrame", "BM_PostProcessedFrame",
                      "800 x 600 at MEDIUM: standard passes %.2f ms, post-processed %.2f ms: ratio %.2f (goal: within 3)\n",
                      true);
    return RunWithRatio(argc, argv, reporter);
}
