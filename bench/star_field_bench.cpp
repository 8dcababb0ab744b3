// One frame of the background star field on the null driver while the camera moves so far that every
// star the frame examines has been left behind: 300 stars placed again, then the field drawn. Goal: at
// most half of the empty main-loop turn (app_bench's BM_EmptyMainLoopTurn).
#include "effects/star_field.h"

#include "support/null_device.h"

#include <ICameraSceneNode.h>

#include <benchmark/benchmark.h>

namespace
{

void BM_StarFieldFrameRecycling300(benchmark::State& state)
{
    NullDevice device;
    irr::scene::ICameraSceneNode* camera = device.scene()->addCameraSceneNode();
    effects::SetStarFieldSceneManager(device.scene());
    effects::EnableStarField();
    effects::RebuildStarField(true, irr::video::SColor(0xFFFFFFFF));
    effects::StarFieldSceneNode* field = effects::CurrentStarField();
    if (field == nullptr)
        return state.SkipWithError("no star field");
    float x = 0.f;
    for (auto _ : state)
    {
        // Each step leaves the whole box behind.
        x += 13000.f;
        camera->setPosition({x, 0.f, 0.f});
        camera->updateAbsolutePosition();
        field->OnAnimate(0);
        field->render();
    }
    if (field->Focus().X != x)
        state.SkipWithError("the field did not follow the camera");
    effects::ReleaseStarField();
}
BENCHMARK(BM_StarFieldFrameRecycling300)->Unit(benchmark::kMicrosecond);

} // namespace
