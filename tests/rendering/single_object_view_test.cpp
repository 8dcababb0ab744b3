// The single object view's framing on the null driver: the box about a graph, the camera's distance and
// projection offset for a rectangle of the target, and what RenderObject gives back to the scene manager.
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/single_object_view.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

using irr::core::aabbox3df;
using irr::core::vector3df;
using rendering::SingleObjectView;

// Each test runs on a fresh null device with the scene graph system set up on it. Graphs made
// through SizedGraph are recorded in graphs, so a test may leave early on a failed assertion
// without leaking them.
class SingleObjectViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The target of the examples: 800 x 600.
        device.device->drop();
        // The old device is dropped before its pointer is overwritten, or its reference would be
        // lost. The size matters: the projection numbers below hold only for an 800 x 600 target.
        device.device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
        SetUpSceneGraphs();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the device and its scene
        // still exist while the graphs are released.
        for (uint32_t handle : graphs)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
    }
    uint32_t SizedGraph(const vector3df& size)
    {
        graphs.push_back(CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject,
                                                kGraphSizeSet));
        // The size is written straight into the layout, so the graph needs no loaded model to have
        // known dimensions.
        FindGraphRecord(graphs.back())->Layout()->size = size;
        return graphs.back();
    }

    NullDevice device;
    std::vector<uint32_t> graphs;
};

TEST_F(SingleObjectViewTest, TheBoxFramesTheGraphsSizeOrTheDefaultBox)
{
    // Half of 10, 20, 30 is 5, 10, 15; a margin of 1.2 gives 6, 12, 18. The far Z edge takes the
    // factor a second time: 18 * 1.2 = 21.6.
    const aabbox3df sized = SingleObjectView::ComputeObjectViewBox(SizedGraph({10, 20, 30}));
    EXPECT_TRUE(sized.MinEdge.equals({-6, -12, -18}));
    EXPECT_TRUE(sized.MaxEdge.equals({6, 12, 21.6f}));
    // A handle the test did not create yields the default box instead of a failure: 3.6 on each
    // side, and again 3.6 * 1.2 = 4.32 at the far Z edge.
    const aabbox3df unknown = SingleObjectView::ComputeObjectViewBox(0x12345678);
    EXPECT_TRUE(unknown.MinEdge.equals({-3.6f, -3.6f, -3.6f}, 1e-4f));
    EXPECT_TRUE(unknown.MaxEdge.equals({3.6f, 3.6f, 4.32f}, 1e-4f));
}

TEST_F(SingleObjectViewTest, ARectangleOfTheTargetMovesAndScalesThePictureAndAnEmptyOneResetsTheOffset)
{
    rendering::RenderingManager manager(device.device, nullptr);
    SingleObjectView view(&manager, device.scene());
    irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    const aabbox3df box(-6, -12, -18, 6, 12, 21.6f);
    view.viewDirection = vector3df(0, 0, 1);
    view.PlaceCamera(view.Camera(), node, box);
    // The distance without a rectangle is the yardstick for the next placement, which uses the
    // same node, box and direction.
    const float whole = (view.Camera()->getTarget() - view.Camera()->getPosition()).getLength();

    // 800 x 600: (100, 50)-(300, 250) gives sx 4, sy 3 and the offset (-0.5, 0.5).
    view.projectionRect = irr::core::recti(100, 50, 300, 250);
    // The rectangle is 200 x 200, so sx = 800 / 200 = 4 and sy = 600 / 200 = 3. Its centre (200,
    // 150) lies a quarter across and a quarter down, hence (-0.5, 0.5). The distance grows by the
    // smaller factor, 3.
    view.PlaceCamera(view.Camera(), node, box);
    EXPECT_TRUE(view.Camera()->getProjectionOffset().equals({-0.5f, 0.5f, 0}));
    EXPECT_NEAR((view.Camera()->getTarget() - view.Camera()->getPosition()).getLength(), whole * 3.0f, 1e-2f);

    // A rectangle of no width counts as none; the earlier offset goes.
    view.projectionRect = irr::core::recti(100, 50, 100, 250);
    view.flipUp = true;
    view.PlaceCamera(view.Camera(), node, box);
    EXPECT_TRUE(view.Camera()->getProjectionOffset().equals({0, 0, 0}));
    EXPECT_EQ(view.Camera()->getUpVector(), vector3df(0, -1, 0));
    node->remove();
}

TEST_F(SingleObjectViewTest, RenderObjectGivesBackTheCameraAmbientLightModeAndTheRootsPlace)
{
    rendering::RenderingManager manager(device.device, nullptr);
    SingleObjectView view(&manager, device.scene());
    irr::scene::ISceneManager* scene = device.scene();
    irr::scene::ICameraSceneNode* game = scene->addCameraSceneNode(scene->getRootSceneNode());
    scene->setActiveCamera(game);
    scene->setAmbientLight(irr::video::SColorf(0.2f, 0.3f, 0.4f, 1));
    scene->setRenderContext(0);
    const uint32_t handle = SizedGraph({10, 10, 10});
    irr::scene::ISceneNode* root = GetGraphRootNode(handle);
    ASSERT_NE(root, nullptr);
    // The root gets an odd place and is hidden, so that a render which moves or shows it must undo
    // both to pass.
    root->setPosition({5, 6, 7});
    root->setVisible(false);

    view.RenderObject(handle);
    EXPECT_EQ(scene->getActiveCamera(), game);
    EXPECT_EQ(scene->getAmbientLight().getGreen(), 0.3f);
    EXPECT_EQ(scene->getRenderContext(), 0);
    EXPECT_EQ(root->getPosition(), vector3df(5, 6, 7));
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(SingleObjectView::IsNodeInSubtree(root, GetGraphMainNode(handle)) || GetGraphMainNode(handle) == nullptr);
    game->remove();
}

} // namespace
