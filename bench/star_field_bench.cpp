// The background star field on the null driver while the camera moves so far that every star a frame
// examines has been left behind: 300 stars placed again each frame, then the field drawn. Goal: the
// field's share of a frame at most half of the empty main-loop turn (app_bench's BM_EmptyMainLoopTurn).
// BM_StarFieldFrame is the field's own work; BM_SceneFrameWithStarField the whole scene's frame, to read
// against BM_SceneFrameCameraOnly.
#include "effects/star_field.h"

#include "support/null_device.h"

#include <ICameraSceneNode.h>

#include <benchmark/benchmark.h>

namespace
{

struct StarFieldScene
{
    explicit StarFieldScene(bool withField)
        // In the scene's tree, so that the scene's animation step reaches the field below it.
        : camera(device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode()))
    {
        if (!withField)
            return;
        effects::SetStarFieldSceneManager(device.scene());
        effects::EnableStarField();
        effects::RebuildStarField(true, irr::video::SColor(0xFFFFFFFF));
    }
    ~StarFieldScene() { effects::ReleaseStarField(); }

    // Each step leaves the whole box behind.
    void MoveOn()
    {
        x += 13000.f;
        camera->setPosition({x, 0.f, 0.f});
    }

    void DrawFrame()
    {
        device.driver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        device.scene()->drawAll();
        device.driver()->endScene();
    }

    bool Followed() const
    {
        const effects::StarFieldSceneNode* field = effects::CurrentStarField();
        return field != nullptr && field->Focus().X == x;
    }

    NullDevice device;
    irr::scene::ICameraSceneNode* camera;
    float x = 0.f;
};

void BM_StarFieldFrame(benchmark::State& state)
{
    StarFieldScene scene(true);
    effects::StarFieldSceneNode* field = effects::CurrentStarField();
    for (auto _ : state)
    {
        scene.MoveOn();
        scene.camera->updateAbsolutePosition();
        field->OnAnimate(0);
        field->render();
    }
    if (!scene.Followed())
        state.SkipWithError("the field did not follow the camera");
}
BENCHMARK(BM_StarFieldFrame)->Unit(benchmark::kMicrosecond);

void RunSceneFrames(benchmark::State& state, bool withField)
{
    StarFieldScene scene(withField);
    for (auto _ : state)
    {
        scene.MoveOn();
        scene.DrawFrame();
    }
    if (withField && !scene.Followed())
        state.SkipWithError("the field did not follow the camera");
}

void BM_SceneFrameWithStarField(benchmark::State& state)
{
    RunSceneFrames(state, true);
}
BENCHMARK(BM_SceneFrameWithStarField)->Unit(benchmark::kMicrosecond);

void BM_SceneFrameCameraOnly(benchmark::State& state)
{
    RunSceneFrames(state, false);
}
BENCHMARK(BM_SceneFrameCameraOnly)->Unit(benchmark::kMicrosecond);

} // namespace
