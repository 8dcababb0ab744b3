// The scene manager's render passes: which list a registration lands in, culling, the sort bias
// of the transparent lists, the registration counters and emptying the lists.

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace irr;
using scene::E_SCENE_NODE_RENDER_PASS;

namespace
{

// Every pass value that has a list of its own.
const E_SCENE_NODE_RENDER_PASS ListedPasses[] = {
    scene::ESNRP_CAMERA,
    scene::ESNRP_LIGHT,
    scene::ESNRP_SKY_BOX,
    scene::ESNRP_SOLID,
    scene::ESNRP_TRANSPARENT_FB,
    scene::ESNRP_TRANSPARENT,
    scene::ESNRP_TRANSPARENT_OVERLAY_FB,
    scene::ESNRP_TRANSPARENT_OVERLAY,
    scene::ESNRP_TRANSPARENT_EFFECT_FB,
    scene::ESNRP_TRANSPARENT_EFFECT,
    scene::ESNRP_SHADOW,
    scene::ESNRP_PROJECTILES,
    scene::ESNRP_PERSPECTIVE,
    scene::ESNRP_PARTICLES,
};

// A unit box that registers itself for a pass with a bias when the scene registers, and logs its
// drawing.
class PassNode : public scene::ISceneNode
{
public:
    // The root, given as parent, takes its own reference to the node. The log is borrowed, not
    // owned, so it has to outlive the last draw; null switches logging off.
    PassNode(scene::ISceneManager* manager, std::vector<PassNode*>* drawLog)
        : ISceneNode(manager->getRootSceneNode(), manager), Log(drawLog)
    {
    }

    // Does not pass the call on to the base, which is what walks the children, so a child of a
    // PassNode would not be registered by drawAll.
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, Pass, Bias);
    }
    void render() override
    {
        if (Log)
            Log->push_back(this);
    }
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    void setDrawable(bool drawable) { IsDrawable = drawable; }
    // The box is in the node's own space; culling sees it only after the absolute transformation
    // has been applied.
    void setBox(const core::aabbox3df& box) { Box = box; }

    // Read only when the node registers itself. Tests that call registerNodeForRendering directly
    // pass their own value, and a pass forced with setRenderPass outranks the argument.
    E_SCENE_NODE_RENDER_PASS Pass = scene::ESNRP_SOLID;
    f32 Bias = 0.f;

private:
    std::vector<PassNode*>* Log;
    core::aabbox3df Box{-1, -1, -1, 1, 1, 1};
};

struct RenderPassTest : testing::Test
{
    // Has to stand before scene, whose initializer calls into it: members are built in the order
    // of their declaration.
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    std::vector<PassNode*> drawn;

    // Dropping the creator's reference at once leaves the root as sole owner, so the returned
    // pointer is good only while the node stays in the tree. Direct registration runs no animation
    // step, so the absolute transformation that culling reads is brought up to date here.
    PassNode* addNode(const core::vector3df& position = {})
    {
        PassNode* node = new PassNode(scene, &drawn);
        node->drop();
        node->setPosition(position);
        node->updateAbsolutePosition();
        return node;
    }

    // A camera at the origin looking along +Z, with its frustum up to date.
    void addCamera()
    {
        scene::ICameraSceneNode* camera =
            scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, 0}, {0, 0, 100});
        // The culling tests register directly, without drawAll, so the camera is updated by hand:
        // first its absolute position, then, through render, the view that depends on it.
        camera->updateAbsolutePosition();
        camera->render();
    }

    // These are running totals kept in the manager's parameters, so a test that expects exact
    // values sets them to 0 first.
    s32 counter(const char* name) const { return scene->getParameters()->getAttributeAsInt(name); }

    // Sums the lengths of the lists, so a node listed under two passes counts twice. A total of 1
    // after one registration shows that no other list received the node.
    u32 countAll() const
    {
        u32 total = 0;
        for (E_SCENE_NODE_RENDER_PASS pass : ListedPasses)
            total += scene->getPassNodeCount(pass);
        return total;
    }
};

} // namespace

TEST_F(RenderPassTest, EachPassValueFillsOnlyItsOwnList)
{
    for (E_SCENE_NODE_RENDER_PASS pass : ListedPasses)
    {
        SCOPED_TRACE(pass);
        PassNode* node = addNode();
        EXPECT_EQ(scene->registerNodeForRendering(node, pass), 1u);
        EXPECT_EQ(scene->getPassNodeCount(pass), 1u);
        EXPECT_EQ(countAll(), 1u);
        // The node stays in the tree but its list entry has to go: left in place, it would make
        // the total 2 in the next round.
        scene->clearLists(0xFFFFFFFF);
        EXPECT_EQ(countAll(), 0u);
    }
}

TEST_F(RenderPassTest, TheAutomaticPassPicksTheListByTheMaterials)
{
    PassNode* node = addNode();
    EXPECT_EQ(scene->registerNodeForRendering(node), 1u); // no materials: solid
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 1u);
    // The automatic value asks for a choice and is no list itself, so its count is 0 although the
    // registration was accepted.
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_AUTOMATIC), 0u);
}

TEST_F(RenderPassTest, ANodeThatForcesAPassIsRegisteredThere)
{
    PassNode* node = addNode();
    node->setRenderPass(scene::ESNRP_TRANSPARENT_EFFECT);
    // The argument says solid, yet the pass set on the node wins; the two counts below tell which
    // of them was followed.
    EXPECT_EQ(scene->registerNodeForRendering(node, scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_EFFECT), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 0u);
}

TEST_F(RenderPassTest, RegistrationsAreCountedAndRefusalsCountAsCulled)
{
    PassNode* camera = addNode();
    PassNode* node = addNode();
    scene->getParameters()->setAttribute("calls", 0);
    scene->getParameters()->setAttribute("culled", 0);

    EXPECT_EQ(scene->registerNodeForRendering(camera, scene::ESNRP_CAMERA), 1u);
    EXPECT_EQ(scene->registerNodeForRendering(camera, scene::ESNRP_CAMERA), 0u); // listed once
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_CAMERA), 1u);
    EXPECT_EQ(scene->registerNodeForRendering(node, E_SCENE_NODE_RENDER_PASS(3)), 0u); // no single pass
    EXPECT_EQ(scene->registerNodeForRendering(node, scene::ESNRP_NONE), 0u);
    EXPECT_EQ(countAll(), 1u);

    // A refused call still counts as a call. Of the four, the first is accepted, while the repeat,
    // the value 3 with its two bits and the empty pass are refused: 4 calls, 3 culled.
    EXPECT_EQ(counter("calls"), 4);
    EXPECT_EQ(counter("culled"), 3);
}

TEST_F(RenderPassTest, ANodeThatIsNotDrawableIsTakenButListedOnlyWhereTheFlagIsIgnored)
{
    PassNode* node = addNode();
    node->setDrawable(false);
    scene->getParameters()->setAttribute("culled", 0);

    // A result of 1 means "not refused", not "listed": for these passes the node is accepted, left
    // out of the lists and not counted as culled.
    for (E_SCENE_NODE_RENDER_PASS pass :
         {scene::ESNRP_SOLID, scene::ESNRP_TRANSPARENT_FB, scene::ESNRP_TRANSPARENT, scene::ESNRP_AUTOMATIC})
        EXPECT_EQ(scene->registerNodeForRendering(node, pass), 1u) << pass;
    EXPECT_EQ(countAll(), 0u);
    EXPECT_EQ(counter("culled"), 0);

    EXPECT_EQ(scene->registerNodeForRendering(node, scene::ESNRP_TRANSPARENT_OVERLAY), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_OVERLAY), 1u);
}

TEST_F(RenderPassTest, ANodeBehindTheCameraIsCulledExceptInTheNeverCulledPasses)
{
    PassNode* inFront = addNode({0, 0, 50});
    PassNode* behind = addNode({0, 0, -50});
    // The world box spans z from -51 to -49, wholly behind a camera that stands at the origin and
    // looks along +Z.
    behind->setAutomaticCulling(scene::EAC_BOX);

    // without an active camera nothing is culled
    EXPECT_EQ(scene->registerNodeForRendering(behind, scene::ESNRP_SOLID), 1u);
    // Removes the entry just made, so that the total of 1 further down can only be the node in
    // front.
    scene->clearLists(0xFFFFFFFF);

    addCamera();
    EXPECT_EQ(scene->registerNodeForRendering(inFront, scene::ESNRP_SOLID), 1u);
    for (E_SCENE_NODE_RENDER_PASS pass : {scene::ESNRP_SOLID, scene::ESNRP_TRANSPARENT, scene::ESNRP_SHADOW,
                                          scene::ESNRP_PROJECTILES, scene::ESNRP_PARTICLES})
        EXPECT_EQ(scene->registerNodeForRendering(behind, pass), 0u) << pass;
    EXPECT_EQ(countAll(), 1u);

    EXPECT_EQ(scene->registerNodeForRendering(behind, scene::ESNRP_PERSPECTIVE), 1u);
    behind->setRenderPass(scene::ESNRP_SKY_BOX);
    // The forced pass is settled before culling is decided: as a solid node this one was refused
    // above, as a sky box it is taken.
    EXPECT_EQ(scene->registerNodeForRendering(behind, scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SKY_BOX), 1u);

    // a node without box culling is never culled
    behind->setRenderPass(scene::RENDER_PASS_AUTOMATIC);
    // The forced pass was reset first, so switching culling off is the only reason left for the
    // solid list to accept the node.
    behind->setAutomaticCulling(scene::EAC_OFF);
    EXPECT_EQ(scene->registerNodeForRendering(behind, scene::ESNRP_SOLID), 1u);
}

// The rule the culling test must decide by: the world box's eight corners, and a plane with every
// one of them in front.
bool culledByEveryCorner(const scene::ISceneNode* node, const scene::SViewFrustum& frustum)
{
    // A copy, because transformBoxEx rewrites the box it is given and the node's own box must stay
    // as it is.
    core::aabbox3df box = node->getBoundingBox();
    node->getAbsoluteTransformation().transformBoxEx(box);
    core::vector3df corners[8];
    box.getEdges(corners);
    for (const core::plane3df& plane : frustum.planes)
    {
        // One corner behind or exactly on the plane is enough to keep the box. With a plane at z =
        // 1 facing the camera, a box from z = -51 to -49 has all eight corners in front and is
        // culled; one from -1 to 50 has four behind and stays.
        bool allInFront = true;
        for (const core::vector3df& corner : corners)
            allInFront = allInFront && plane.classifyPointRelation(corner) == core::ISREL3D_FRONT;
        if (allInFront)
            return true;
    }
    // No single plane had the whole box in front of it. A box outside a corner of the frustum can
    // end here too and counts as visible.
    return false;
}

TEST_F(RenderPassTest, CullingDecidesAsTheEightCornersOfTheWorldBoxDo)
{
    addCamera();
    const scene::SViewFrustum& frustum = *scene->getActiveCamera()->getViewFrustum();
    PassNode* node = addNode();
    node->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);

    // Boxes of every size and turn all around the camera, many of them across a plane, some
    // shrunk to a point.
    std::mt19937 random(7);
    // The generator has a fixed seed, so a trial number from a failure message can be reproduced
    // with the same build.
    std::uniform_real_distribution<f32> position(-300.f, 300.f);
    std::uniform_real_distribution<f32> angle(0.f, 360.f);
    std::uniform_real_distribution<f32> size(0.f, 40.f);
    u32 culled = 0;
    const u32 trials = 20000;
    for (u32 i = 0; i < trials; ++i)
    {
        const core::vector3df corner(position(random), position(random), position(random));
        // The remainders of i mix the special cases. Trial 60, for example, gets a point-sized
        // box, no translation and no rotation, but a random scale, since 60 divides by 10, 3, 2
        // and 4.
        const core::vector3df extent = i % 10 == 0 ? core::vector3df(0.f) : core::vector3df(size(random), size(random), size(random));
        node->setBox(core::aabbox3df(corner, corner + extent));
        node->setPosition(i % 3 == 0 ? core::vector3df(0.f) : core::vector3df(position(random), 0.f, position(random)));
        node->setRotation(i % 2 ? core::vector3df(angle(random), angle(random), angle(random)) : core::vector3df(0.f));
        node->setScale(i % 4 ? core::vector3df(1.f) : core::vector3df(size(random), 1.f, size(random)));
        // Both answers are taken from the absolute transformation, so it must be remade after the
        // setters and before either is asked.
        node->updateAbsolutePosition();

        const bool expected = culledByEveryCorner(node, frustum);
        // The assertion ends the test at the first mismatch, rather than reporting up to 20000 of
        // them.
        ASSERT_EQ(scene->isCulled(node), expected) << "trial " << i;
        culled += expected;
    }
    // both answers were exercised
    EXPECT_GT(culled, trials / 10);
    // With 20000 trials the culled count has to lie between 2001 and 17999; a test that answered
    // the same each time would fail here.
    EXPECT_LT(culled, trials - trials / 10);
}

TEST_F(RenderPassTest, TheBiasMovesATransparentNodeFartherBack)
{
    PassNode* plain = addNode({0, 0, 10});
    // Same position as the other node, so distance alone cannot separate them, and added second,
    // so tree order would draw it last. Only the bias can bring it to the front of the log.
    PassNode* biased = addNode({0, 0, 10});
    plain->Pass = biased->Pass = scene::ESNRP_TRANSPARENT;
    biased->Bias = 100.f;

    scene->drawAll(); // draws the transparent list farthest first
    EXPECT_EQ(drawn, (std::vector<PassNode*>{biased, plain}));
}

TEST_F(RenderPassTest, ClearListsEmptiesTheMaskedListsOnly)
{
    PassNode* node = addNode();
    // One node may stand in many lists at once; after this loop each of the 14 holds exactly one
    // entry.
    for (E_SCENE_NODE_RENDER_PASS pass : ListedPasses)
        scene->registerNodeForRendering(node, pass);

    // Pass values are single bits and can be joined into a mask. Three lists are emptied here and
    // the other eleven must keep their entry.
    const u32 mask = scene::ESNRP_SOLID | scene::ESNRP_PROJECTILES | scene::ESNRP_PARTICLES;
    scene->clearLists(mask);
    for (E_SCENE_NODE_RENDER_PASS pass : ListedPasses)
        EXPECT_EQ(scene->getPassNodeCount(pass), (pass & mask) ? 0u : 1u) << pass;
}

TEST_F(RenderPassTest, DrawAllLeavesNoListFilled)
{
    for (E_SCENE_NODE_RENDER_PASS pass : ListedPasses)
        if (pass != scene::ESNRP_CAMERA)
            addNode()->Pass = pass;

    // The nodes register themselves during this call, so the lists are filled and emptied again
    // within it.
    scene->drawAll();
    EXPECT_EQ(countAll(), 0u);
}
