// The grid-repeat nodes on the null driver with a culling test of their own (a visible rectangle of the
// plane): the full scan of the first frame, the quick scan that follows a moving view, the jump that needs
// the full scan again, a spacing too small to step, and the tiled quad's material and coordinates.
#include "core/process_values.h"
#include "game/background_planes.h"
#include "rendering/grid_repeat_scene_node.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <set>
#include <utility>

namespace
{

using irr::core::vector3df;
using rendering::gridrepeat::GridRepeat2SceneNode;
using rendering::gridrepeat::GridRepeatSceneNode;

// Counts where it was drawn.
class CountingNode : public irr::scene::ISceneNode
{
public:
    CountingNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager) : ISceneNode(parent, manager) {}
    void render() override { drawnAt.insert({getAbsolutePosition().X, getAbsolutePosition().Y}); }
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material; }
    irr::video::SMaterial material;
    std::set<std::pair<float, float>> drawnAt;
    irr::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};

// One frame's drawing of the node, with the frame's fresh budget of background planes.
void DrawFrame(irr::scene::ISceneNode* node)
{
    ResetBackgroundPlanes();
    node->render();
}

// Sees the cells whose position lies in a rectangle around the view's centre.
class RectangleGrid : public GridRepeatSceneNode
{
public:
    using GridRepeatSceneNode::GridRepeatSceneNode;
    vector3df centre;
    float half = 20.0f;
    int tested = 0;

protected:
    bool IsCulled(irr::scene::ISceneNode* child) override
    {
        ++tested;
        const vector3df at = child->getAbsolutePosition();
        return std::fabs(at.X - centre.X) > half + 0.01f || std::fabs(at.Y - centre.Y) > half + 0.01f;
    }
};

class GridRepeatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        scene = device->getSceneManager();
        ResetBackgroundPlanes();
        camera = scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -100}, {0, 0, 0});
        camera->render();
        savedClock = GameClock;
        GameClock = 1000000;
    }
    void TearDown() override
    {
        GameClock = savedClock;
        device->drop();
    }
    void Look(float x, float y)
    {
        camera->setPosition({x, y, -100});
        camera->setTarget({x, y, 0});
        camera->updateAbsolutePosition();
        camera->render();
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
    int64_t savedClock = 0;
};

TEST_F(GridRepeatTest, TheFullScanFindsTheViewAndTheQuickScanFollowsItUntilItJumps)
{
    auto* grid = new RectangleGrid(scene->getRootSceneNode(), scene, 10.0f, 10.0f, 40);
    grid->drop(); // the root holds it
    auto* child = new CountingNode(grid, scene);
    child->drop();

    DrawFrame(grid);
    EXPECT_FALSE(grid->LastScanWasQuick()) << "a new node scans in full";
    EXPECT_EQ(child->drawnAt.size(), 25u);
    EXPECT_EQ(grid->LastScan().drawn, 25);
    EXPECT_EQ(child->getPosition(), vector3df(0, 0, 0)) << "the child goes back to its place";

    // Less than a cell a frame: the quick scan floods from the cells drawn before.
    child->drawnAt.clear();
    grid->centre = vector3df(8, 0, 0);
    Look(8, 0);
    GameClock += 16;
    grid->tested = 0;
    DrawFrame(grid);
    EXPECT_TRUE(grid->LastScanWasQuick());
    EXPECT_EQ(child->drawnAt.size(), 20u);
    EXPECT_TRUE(child->drawnAt.count({-10.0f, 0.0f}));
    EXPECT_TRUE(child->drawnAt.count({20.0f, 0.0f}));
    EXPECT_LT(grid->tested, 80);

    // A jump far away: the quick scan finds nothing and the full scan of the same frame the new area.
    child->drawnAt.clear();
    grid->centre = vector3df(5000, 5000, 0);
    Look(5000, 5000);
    GameClock += 16;
    DrawFrame(grid);
    EXPECT_FALSE(grid->LastScanWasQuick());
    EXPECT_EQ(child->drawnAt.size(), 25u);
    EXPECT_TRUE(child->drawnAt.count({5000.0f, 5000.0f}));
    grid->remove();
}

TEST_F(GridRepeatTest, ASpacingTooSmallToStepDrawsTheChildOnceAndAnInvisibleChildRegistersNothing)
{
    auto* grid = new RectangleGrid(scene->getRootSceneNode(), scene, 0.0f, 10.0f, 40);
    grid->drop(); // the root holds it
    auto* child = new CountingNode(grid, scene);
    child->drop();
    DrawFrame(grid);
    EXPECT_EQ(child->drawnAt.size(), 1u);
    EXPECT_EQ(grid->tested, 0);

    child->setVisible(false);
    ResetBackgroundPlanes();
    grid->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(irr::scene::ESNRP_SOLID), 0u);
    child->setVisible(true);
    ResetBackgroundPlanes();
    grid->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(irr::scene::ESNRP_SOLID), 1u) << "an opaque child: the solid pass";
    scene->clearLists(0xFFFF);
    // A forced pass counts from the next change of the children on.
    grid->setRenderPass(irr::scene::ESNRP_PERSPECTIVE);
    EXPECT_EQ(grid->EffectivePass(), irr::scene::ESNRP_SOLID);
    grid->removeChild(child);
    EXPECT_EQ(grid->EffectivePass(), irr::scene::ESNRP_PERSPECTIVE);
    grid->remove();
}

TEST_F(GridRepeatTest, TheTiledQuadCoversTheViewWithUnturnedCoordinatesForARotationOfZero)
{
    irr::scene::ISceneNode* holder = scene->addEmptySceneNode(scene->getRootSceneNode());
    irr::scene::IBillboardSceneNode* plate = scene->addBillboardSceneNode(holder, {1, 1});
    plate->setScale({25, 10, 1});
    plate->getMaterial(0).MaterialType = irr::video::EMT_SOLID;
    auto* quad = new GridRepeat2SceneNode(scene->getRootSceneNode(), scene, plate, {1, 1}, {10, 10}, 4);
    quad->drop();
    plate->remove();
    DrawFrame(quad);
    const irr::video::S3DVertex4TCoords* v = quad->Vertices();
    // Corners 0 and 2 lie across the view's centre from each other.
    EXPECT_NEAR(v[0].Pos.X, -v[2].Pos.X, 1e-3f);
    EXPECT_NEAR(v[0].Pos.Z, 0.0f, 1e-3f);
    EXPECT_GT(std::fabs(v[0].Pos.X), 100.0f);
    // Untiled material: set 0 spans w / spacing along x from corner 3 to corner 0.
    const float w = v[0].Pos.X - v[3].Pos.X;
    EXPECT_NEAR(v[3].TCoords.X - v[0].TCoords.X, w / 10.0f, 1e-3f);
    EXPECT_EQ(v[0].TCoords2, irr::core::vector2df(0, 0)) << "the other sets keep their values";
    EXPECT_EQ(quad->LastMaterial().MaterialType, irr::video::EMT_SOLID);
    holder->remove();
    quad->remove();
}

} // namespace
