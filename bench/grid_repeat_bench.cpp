// The grid-repeat node's quick scan (growing last frame's cells) against its full scan (projecting the
// view onto the plane) over the same view, on the engine's null device with a culling test of its own;
// the goal is at most 0.5.
#include "core/process_values.h"
#include "game/background_planes.h"
#include "rendering/grid_repeat_scene_node.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <cmath>

namespace
{

class Child : public irr::scene::ISceneNode
{
public:
    Child(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager) : ISceneNode(parent, manager) {}
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};

// The cells within 60 units of the origin are seen.
class Grid : public rendering::gridrepeat::GridRepeatSceneNode
{
public:
    using GridRepeatSceneNode::GridRepeatSceneNode;

protected:
    bool IsCulled(irr::scene::ISceneNode* child) override
    {
        const irr::core::vector3df at = child->getAbsolutePosition();
        return std::fabs(at.X) > 60.0f || std::fabs(at.Y) > 60.0f;
    }
};

void Scan(benchmark::State& state, bool quick)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    ResetBackgroundPlanes();
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -150}, {0, 0, 0});
    camera->render();
    auto* grid = new Grid(scene->getRootSceneNode(), scene, 10.0f, 10.0f, 40);
    auto* child = new Child(grid, scene);
    child->drop();
    GameClock = 1000000;
    grid->render();
    for (auto _ : state)
    {
        // A minute on makes the stored scan too old for the quick one.
        GameClock += quick ? 16 : 60001;
        ResetBackgroundPlanes();
        grid->render();
    }
    state.counters["cells"] = grid->LastScan().drawn;
    grid->remove();
    device->drop();
}

void BM_GridFullScan(benchmark::State& state)
{
    Scan(state, false);
}
BENCHMARK(BM_GridFullScan);

void BM_GridQuickScan(benchmark::State& state)
{
    Scan(state, true);
}
BENCHMARK(BM_GridQuickScan);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_GridFullScan", "BM_GridQuickScan", "full scan %.3g ns, quick scan %.3g ns: quick / full %.3f (goal: at most 0.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
