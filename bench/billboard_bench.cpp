// 2,000 grouped billboards (one batch) against 2,000 self-drawing extended billboards, each frame registered
// and drawn through the transparent pass on the engine's null device; the goal is at most 0.25. The same pair
// in the transparent overlay pass (the 3D labels' pass) is printed beside it: that pass lists every
// registered node, drawn or not.
#include "rendering/billboard_group.h"
#include "rendering/extended_billboard_node.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

namespace
{

constexpr int kBillboards = 2000;

// Does by hand the part of a scene draw that matters here: the root's call passes down to its
// visible children, which register for their passes, and then only the camera's pass and the
// measured one are drawn. No node is animated, so positions must be final before the first frame.
void Frame(irr::scene::ISceneManager* scene, irr::scene::E_SCENE_NODE_RENDER_PASS pass)
{
    scene->getRootSceneNode()->OnRegisterSceneNode();
    // The camera goes first because drawing it sets the view and projection that the next pass
    // uses.
    scene->drawPass(irr::scene::ESNRP_CAMERA, true);
    scene->drawPass(pass, true);
    // Registration appends to the pass lists, so without this each frame would draw the earlier
    // frames' entries again.
    scene->clearLists(0xFFFF);
}

// Both kinds share the camera, material and grid, so the times differ by node type alone; set-up
// and clean-up stay outside the timed loop.
void Billboards(benchmark::State& state, bool grouped,
                irr::scene::E_SCENE_NODE_RENDER_PASS pass = irr::scene::ESNRP_TRANSPARENT)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::scene::ISceneNode* root = scene->getRootSceneNode();
    scene->addCameraSceneNode(root, {0, 0, -500}, {0, 0, 0});
    irr::video::SMaterial material;
    material.Lighting = false;
    const irr::video::SColor white(0xFFFFFFFF);
    for (int i = 0; i < kBillboards; ++i)
    {
        // A grid of 50 columns and 40 rows, 10 units apart: i = 0 lands at (-250, -200) and i =
        // 1999 at (240, 190). At 4 units wide, neighbours do not overlap.
        const irr::core::vector3df at(static_cast<float>(i % 50) * 10.0f - 250.0f,
                                      static_cast<float>(i / 50) * 10.0f - 200.0f, 0.0f);
        irr::scene::ISceneNode* node = nullptr;
        if (grouped)
        {
            auto* member = new rendering::ExtBillboardSceneNode(root, scene, material, white, white,
                                                                pass, 0.0f);
            member->setSize({4, 4});
            node = member;
        }
        else
        {
            auto* billboard =
                new rendering::ExtendedBillboardSceneNode(root, scene, -1, at, {4, 4}, white, white, pass);
            billboard->getMaterial(0) = material;
            node = billboard;
        }
        node->setPosition(at);
        // The engine normally does this while animating, which Frame skips.
        node->updateAbsolutePosition();
        // Gives up the creator's reference; the root keeps the node alive until removeAll.
        node->drop();
    }
    for (auto _ : state)
        Frame(scene, pass);
    state.SetItemsProcessed(state.iterations() * kBillboards);
    // The nodes go first, then the groups, and the device last, since the scene and driver belong
    // to it.
    root->removeAll();
    rendering::DestroyBillboardGroups();
    device->drop();
}

void BM_SelfDrawingBillboards(benchmark::State& state)
{
    Billboards(state, false);
}
BENCHMARK(BM_SelfDrawingBillboards)->Unit(benchmark::kMicrosecond);

void BM_GroupedBillboards(benchmark::State& state)
{
    Billboards(state, true);
}
BENCHMARK(BM_GroupedBillboards)->Unit(benchmark::kMicrosecond);

void BM_SelfDrawingBillboardsOverlay(benchmark::State& state)
{
    Billboards(state, false, irr::scene::ESNRP_TRANSPARENT_OVERLAY);
}
BENCHMARK(BM_SelfDrawingBillboardsOverlay)->Unit(benchmark::kMicrosecond);

void BM_GroupedBillboardsOverlay(benchmark::State& state)
{
    Billboards(state, true, irr::scene::ESNRP_TRANSPARENT_OVERLAY);
}
BENCHMARK(BM_GroupedBillboardsOverlay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The baseline is named first: 400 us self-drawing and 80 us grouped would give 0.200, within
    // the goal.
    RatioReporter reporter("BM_SelfDrawingBillboards", "BM_GroupedBillboards",
                           "2000 billboards: self-drawing %.1f us, grouped %.1f us: grouped / self-drawing %.3f (goal: at most 0.25)\n");
    reporter.AddRatio("BM_SelfDrawingBillboardsOverlay", "BM_GroupedBillboardsOverlay",
                      "the same in the transparent overlay pass: self-drawing %.1f us, grouped %.1f us: grouped / "
                      "self-drawing %.3f\n");
    return RunWithRatio(argc, argv, reporter);
}
