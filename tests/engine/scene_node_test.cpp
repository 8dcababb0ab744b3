// The scene-node base: the child slot list, the self reference of parentless nodes, guard words
// and the table sine of rotations.

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace irr;

namespace
{

class TestNode : public scene::ISceneNode
{
public:
    TestNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager) {}

    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    void OnAnimate(u32 timeMs) override
    {
        ++Animated;
        if (OnAnimateDo)
            OnAnimateDo();
        ISceneNode::OnAnimate(timeMs);
    }
    void markDestroyed() { writeGuardWord(GuardC, EGW_DESTROYED); }
    // As engine nodes do: straight into the member, past setRotation.
    void writeRotation(const core::vector3df& rotation) { RelativeRotation = rotation; }
    const scene::SceneNodeSlotList& slots() const { return Children; }

    int Animated = 0;
    std::function<void()> OnAnimateDo;

private:
    core::aabbox3df Box;
};

struct SceneNodeTest : testing::Test
{
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    scene::ISceneNode* root = scene->getRootSceneNode();

    // A child of the root that the root's reference keeps alive.
    TestNode* addNode(scene::ISceneNode* parent)
    {
        TestNode* node = new TestNode(parent, scene);
        node->drop();
        return node;
    }
};

std::vector<scene::ISceneNode*> Walk(const scene::ISceneNode* node)
{
    std::vector<scene::ISceneNode*> visited;
    for (scene::ISceneNode* child : node->getChildren())
        visited.push_back(child);
    return visited;
}

} // namespace

TEST_F(SceneNodeTest, ARemovedChildLeavesASlotThatTheNextChildTakes)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* second = addNode(parent);
    TestNode* third = addNode(parent);
    second->grab();
    EXPECT_TRUE(parent->removeChild(second));
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1);
    second->drop();

    TestNode* fourth = addNode(parent);
    const scene::SceneNodeSlotList& slots = parent->slots();
    EXPECT_EQ(slots.Slots[1], fourth);
    EXPECT_EQ(slots.FreeHint, 3u);
    EXPECT_EQ(slots.getSize(), 3u);
    EXPECT_EQ(Walk(parent), (std::vector<scene::ISceneNode*>{first, fourth, third}));
}

TEST_F(SceneNodeTest, TheSlotListGrowsAndIsWalkedInSlotOrder)
{
    TestNode* parent = addNode(root);
    std::vector<scene::ISceneNode*> children;
    for (int i = 0; i < 23; ++i)
        children.push_back(addNode(parent));
    EXPECT_EQ(Walk(parent), children);
    for (int i = 0; i < 23; i += 2)
        parent->removeChild(children[i]);
    EXPECT_EQ(parent->getChildren().getSize(), 11u);
    EXPECT_EQ(Walk(parent).front(), children[1]);
    parent->removeAll();
    EXPECT_TRUE(Walk(parent).empty());
    EXPECT_EQ(parent->slots().Slots.size(), 1u);
}

TEST_F(SceneNodeTest, AnimationWalkSkipsEmptiedSlotsAndChildrenAddedBehindIt)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* second = addNode(parent);
    TestNode* third = addNode(parent);
    TestNode* fourth = addNode(parent);
    TestNode* added = nullptr;
    bool removedSecond = false;
    first->OnAnimateDo = [&]
    {
        // Deleted at once (only its parent held it): the walk must skip its slot.
        removedSecond = parent->removeChild(second);
    };
    third->OnAnimateDo = [&]
    {
        parent->removeChild(first);
        added = addNode(parent); // takes slot 0, behind the walk
    };
    parent->OnAnimate(0);
    EXPECT_TRUE(removedSecond);
    EXPECT_EQ(third->Animated, 1);
    EXPECT_EQ(fourth->Animated, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Animated, 0);
    EXPECT_EQ(Walk(parent), (std::vector<scene::ISceneNode*>{added, third, fourth}));
}

TEST_F(SceneNodeTest, AChildAddedAheadOfTheWalkIsVisited)
{
    TestNode* parent = addNode(root);
    TestNode* first = addNode(parent);
    TestNode* added = nullptr;
    first->OnAnimateDo = [&]
    {
        if (!added)
            added = addNode(parent);
    };
    parent->OnAnimate(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Animated, 1);
}

TEST_F(SceneNodeTest, AParentlessNodeHoldsItselfUntilItGetsAParent)
{
    TestNode* node = new TestNode(nullptr, scene);
    EXPECT_TRUE(node->holdsSelfReference());
    EXPECT_EQ(node->getReferenceCount(), 2);

    root->addChild(node);
    EXPECT_FALSE(node->holdsSelfReference());
    EXPECT_EQ(node->getReferenceCount(), 2); // its creator and its parent
    node->drop();
    EXPECT_EQ(Walk(root), (std::vector<scene::ISceneNode*>{node}));
}

TEST_F(SceneNodeTest, SetParentOfNullReleasesTheSelfReference)
{
    TestNode* node = new TestNode(nullptr, scene);
    node->setParent(nullptr);
    EXPECT_FALSE(node->holdsSelfReference());
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_TRUE(node->drop());
}

TEST_F(SceneNodeTest, SetParentMovesAChildAndIgnoresTheCurrentParent)
{
    TestNode* from = addNode(root);
    TestNode* to = addNode(root);
    TestNode* child = addNode(from);
    child->setParent(from);
    EXPECT_EQ(child->getReferenceCount(), 1);
    EXPECT_EQ(Walk(from).size(), 1u);

    child->setParent(to);
    EXPECT_EQ(child->getParent(), to);
    EXPECT_EQ(child->getReferenceCount(), 1);
    EXPECT_TRUE(Walk(from).empty());
    EXPECT_EQ(Walk(to), (std::vector<scene::ISceneNode*>{child}));
}

TEST_F(SceneNodeTest, RemoveChildOfANonChildChangesNothing)
{
    TestNode* parent = addNode(root);
    TestNode* child = addNode(parent);
    TestNode* stranger = addNode(root);
    EXPECT_FALSE(parent->removeChild(stranger));
    EXPECT_EQ(stranger->getParent(), root);
    EXPECT_EQ(stranger->getReferenceCount(), 1);

    child->grab();
    parent->removeAll();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(parent->removeChild(child));
    child->drop();
}

TEST_F(SceneNodeTest, EngineSearchesWalkTheSlotList)
{
    TestNode* parent = addNode(root);
    TestNode* child = addNode(parent);
    child->setName("deep");
    child->setID(77);
    EXPECT_EQ(scene->getSceneNodeFromName("deep"), child);
    EXPECT_EQ(scene->getSceneNodeFromId(77), child);
}

TEST_F(SceneNodeTest, NewNodesAreLiveDrawableAndAutomatic)
{
    TestNode* node = addNode(root);
    EXPECT_TRUE(node->hasLiveGuardWords());
    EXPECT_TRUE(node->isDrawable());
    EXPECT_FALSE(node->getPerspectiveFlag());
    EXPECT_EQ(node->getRenderPass(), scene::RENDER_PASS_AUTOMATIC);
    EXPECT_FALSE(node->renderDirect());
    node->setRenderPass(8);
    node->setPerspectiveFlag(true);
    EXPECT_EQ(node->getRenderPass(), 8u);
    EXPECT_TRUE(node->getPerspectiveFlag());
    node->markDestroyed();
    EXPECT_FALSE(node->hasLiveGuardWords());
}

TEST_F(SceneNodeTest, TheRelativeTransformationFollowsEveryChangeHoweverSmallOrDirect)
{
    TestNode* node = addNode(root);
    const auto expected = [&]
    {
        core::matrix4 made;
        made.setRotationDegrees(node->getRotation());
        made.setTranslation(node->getPosition());
        core::matrix4 scale;
        scale.setScale(node->getScale());
        return made * scale;
    };
    const std::function<void()> changes[] = {
        [&] { node->setPosition(core::vector3df(1, 2, 3)); },
        [&] { node->setRotation(core::vector3df(0, 90, 0)); },
        [&] { node->setScale(core::vector3df(2, 2, 2)); },
        // Below the vectors' own rounding tolerance, yet a change.
        [&] { node->setPosition(core::vector3df(1, 2, 3.0000005f)); },
        [&] { node->writeRotation(core::vector3df(45, 0, 0)); },
        [&] { node->setScale(core::vector3df(1, 1, 1)); },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        node->getRelativeTransformation();
        changes[i]();
        const core::matrix4 made = node->getRelativeTransformation();
        const core::matrix4 wanted = expected();
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(made[k], wanted[k]) << "change " << i << ", element " << k;
        node->updateAbsolutePosition();
        EXPECT_EQ(node->getAbsolutePosition(), node->getPosition()) << "change " << i;
    }
}

TEST(SceneManagerRoot, IsNamedAndHoldsNoReferenceOnItself)
{
    NullDevice null;
    scene::ISceneNode* root = null.scene()->getRootSceneNode();
    EXPECT_STREQ(root->getName(), "CSceneManager::Root");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_FALSE(root->holdsSelfReference());
}

TEST(TableSine, ReadsTheTableWithinItsResolution)
{
    const f32 pi = core::PI;
    EXPECT_EQ(core::tableSine(0.f), 0.f);
    EXPECT_NEAR(core::tableSine(pi / 2), 1.f, 1e-6f);
    EXPECT_NEAR(core::tableSine(-pi / 2), -1.f, 1e-6f);
    EXPECT_NEAR(core::tableCosine(0.f), 1.f, 1e-6f);
    for (f32 x : {0.3f, 2.f, -4.f, 100.f, 12345.f})
        EXPECT_NEAR(core::tableSine(x), std::sin(x), 2e-3f) << x;
    // Far beyond a 32-bit index the masked table still answers.
    EXPECT_LE(std::fabs(core::tableSine(1e12f)), 1.f);
}

TEST(TableSine, BuildsTheRotationMatrices)
{
    core::matrix4 rotation;
    rotation.setRotationDegrees(core::vector3df(0, 0, 90));
    core::vector3df x(1, 0, 0);
    rotation.rotateVect(x);
    EXPECT_NEAR(x.X, 0.f, 1e-3f);
    EXPECT_NEAR(x.Y, 1.f, 1e-3f);
}
