// The scene manager's added operations and settings, the parent rule of its add operations, its
// animation step over the whole tree, the deletion list from several threads, and the camera's
// projection offset.

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

// Shared by the whole file. Nodes that die with a finished test's device still raise it, which is
// why SetUp sets it back to 0 before each test body.
std::atomic<int> Destroyed{0};

class TreeNode : public scene::ISceneNode
{
public:
    TreeNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager) {}
    // Counts first, then runs the hook, so a hook already sees its own node included. The hook
    // runs inside the destructor and must not keep the node.
    ~TreeNode() override
    {
        ++Destroyed;
        if (OnDestroy)
            OnDestroy();
    }

    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // Overwrites one guard word to make a living node look destroyed, and back. The node itself
    // stays intact.
    void setGuardAlive(bool alive) { writeGuardWord(GuardC, alive ? EGW_LIVE : EGW_DESTROYED); }

    std::function<void()> OnDestroy;

private:
    core::aabbox3df Box;
};

// Moves its node somewhere else whenever it animates.
class MoveAnimator : public scene::ISceneNodeAnimator
{
public:
    // Changes the relative position only. The absolute position follows when the node is next
    // placed, and that delay is what the animation test measures.
    void animateNode(scene::ISceneNode* node, u32) override { node->setPosition({99, 0, 0}); }
    scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
    {
        return nullptr;
    }
};

struct SceneManagerTest : testing::Test
{
    NullDevice null;
    scene::ISceneManager* scene = null.scene();
    scene::ISceneNode* root = scene->getRootSceneNode();

    void SetUp() override { Destroyed = 0; }

    // The parent ends up with the only reference, so taking the node out of the tree destroys it
    // unless the test grabbed it first. The absolute position is not updated here; an animation
    // step has to do that.
    TreeNode* addNode(scene::ISceneNode* parent, const core::vector3df& position = {})
    {
        TreeNode* node = new TreeNode(parent, scene);
        node->drop();
        node->setPosition(position);
        return node;
    }

    // Looks at the root's direct children only: a grandchild gives false.
    bool inTree(scene::ISceneNode* node) const { return root->getChildren().contains(node); }
};

} // namespace

TEST_F(SceneManagerTest, AFreshManagerStartsFromZero)
{
    EXPECT_STREQ(root->getName(), "CSceneManager::Root");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(scene->getRenderContext(), 0);
    EXPECT_EQ(scene->getSceneNodeRenderPass(), scene::ESNRP_NONE);
    EXPECT_EQ(scene->getAnimationInterval(), 0.f);
    EXPECT_EQ(scene->getLowPolyLevel(), 0.f);
    EXPECT_EQ(scene->getSortReferencePoint(), core::vector3df(0, 0, 0));

    // Each value differs from the initial one checked above, so a setter that did nothing would be
    // noticed.
    scene->setRenderContext(2);
    scene->setSceneNodeRenderPass(scene::ESNRP_TRANSPARENT_EFFECT);
    scene->setAnimationInterval(99.f);
    scene->setLowPolyLevel(1.5f);
    scene->setSortReferencePoint(1, 2, 3);
    EXPECT_EQ(scene->getRenderContext(), 2);
    EXPECT_EQ(scene->getSceneNodeRenderPass(), scene::ESNRP_TRANSPARENT_EFFECT);
    EXPECT_EQ(scene->getAnimationInterval(), 99.f);
    EXPECT_EQ(scene->getLowPolyLevel(), 1.5f);
    EXPECT_EQ(scene->getSortReferencePoint(), core::vector3df(1, 2, 3));
}

TEST_F(SceneManagerTest, AddOperationsKeepANullParent)
{
    scene::IMesh* mesh = scene->addSphereMesh("sphere", 2.f)->getMesh(0);
    // Wraps each add operation so that only the parent varies; the same checks can then run once
    // with null and once with the root.
    const std::function<scene::ISceneNode*(scene::ISceneNode*)> adds[] = {
        [&](scene::ISceneNode* parent) { return scene->addCubeSceneNode(1.f, parent); },
        [&](scene::ISceneNode* parent) { return scene->addSphereSceneNode(1.f, 8, parent); },
        [&](scene::ISceneNode* parent) { return scene->addEmptySceneNode(parent); },
        [&](scene::ISceneNode* parent) { return scene->addMeshSceneNode(mesh, parent); },
        [&](scene::ISceneNode* parent) { return scene->addLightSceneNode(parent); },
        [&](scene::ISceneNode* parent) { return scene->addBillboardSceneNode(parent); },
        [&](scene::ISceneNode* parent) { return scene->addDummyTransformationSceneNode(parent); },
        [&](scene::ISceneNode* parent) {
            // The last argument keeps the camera from becoming the active one. An active camera is
            // also held by the manager, and the reference count below would not be 1.
            return scene->addCameraSceneNode(parent, {}, {0, 0, 1}, -1, false);
        },
    };
    for (const auto& add : adds)
    {
        // A null parent is taken literally and not replaced by the root, so the caller has to
        // release the node itself.
        scene::ISceneNode* parentless = add(nullptr);
        ASSERT_NE(parentless, nullptr);
        EXPECT_EQ(parentless->getParent(), nullptr);
        EXPECT_FALSE(inTree(parentless));
        EXPECT_EQ(parentless->getReferenceCount(), 1); // its own reference
        parentless->drop();

        // Needs no drop: the root holds the child and releases it with the tree.
        scene::ISceneNode* child = add(root);
        EXPECT_EQ(child->getParent(), root);
        EXPECT_TRUE(inTree(child));
    }
}

TEST_F(SceneManagerTest, AnAttachedCameraGoesUnderTheRootUnlessGivenAParent)
{
    // An active camera is set up first so that attaching the second one without activating it has
    // something to leave unchanged.
    scene::ICameraSceneNode* active = scene->addCameraSceneNode(root);
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {}, {0, 0, 1}, -1, false);

    // Here null does mean the root, unlike in the add operations, where it leaves the node without
    // a parent.
    scene->attachCameraSceneNode(camera, nullptr, false);
    EXPECT_TRUE(inTree(camera));
    EXPECT_EQ(scene->getActiveCamera(), active);

    TreeNode* mount = addNode(root);
    // Attaching again moves the camera from the root to the new parent; this time the flag also
    // makes it active.
    scene->attachCameraSceneNode(camera, mount, true);
    EXPECT_EQ(camera->getParent(), mount);
    EXPECT_EQ(scene->getActiveCamera(), camera);
}

TEST_F(SceneManagerTest, AGeodesicSphereMeshIsMadeOnceUnderItsName)
{
    // The cache may already hold meshes, so the test compares against this count instead of a
    // fixed number.
    const u32 cached = scene->getMeshCache()->getMeshCount();
    scene::IAnimatedMesh* sphere = scene->addGeodesicSphereMesh("geodesic", 2, 3.f);
    ASSERT_NE(sphere, nullptr);
    EXPECT_GT(sphere->getMesh(0)->getMeshBuffer(0)->getVertexCount(), 0u);
    EXPECT_EQ(sphere->getBoundingBox().MaxEdge.X, sphere->getMesh(0)->getBoundingBox().MaxEdge.X);
    // Asks for other measures, 4 and 9 instead of 2 and 3, and still gets the first mesh: the name
    // alone decides, and the new measures are ignored.
    EXPECT_EQ(scene->addGeodesicSphereMesh("geodesic", 4, 9.f), sphere);
    EXPECT_EQ(scene->getMeshCache()->getMeshCount(), cached + 1);
}

TEST_F(SceneManagerTest, TheAnimationStepPlacesTheWholeTreeBeforeAnyAnimatorMoves)
{
    TreeNode* parent = addNode(root, {10, 0, 0});
    TreeNode* child = addNode(parent, {0, 5, 0});
    MoveAnimator* animator = new MoveAnimator;
    child->addAnimator(animator);
    // The node took its own reference in addAnimator, so the creator's can go.
    animator->drop();

    root->OnAnimate(0);
    // placed from the positions as they were: the animator's move shows in the next step
    EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(10, 5, 0));
    root->OnAnimate(0);
    // The first step left the relative position at (99, 0, 0); added to the parent's (10, 0, 0)
    // this gives 109. The old Y offset of 5 is gone because the animator replaced the whole
    // position.
    EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(109, 0, 0));

    // the node base itself places nothing
    child->setPosition({1, 1, 1});
    // With the animator still attached, the call below would overwrite the position and hide what
    // is being tested.
    child->removeAnimators();
    // Called on the child directly, not through the root, whose step does the placing. The
    // absolute position therefore keeps its old value of 109.
    child->OnAnimate(0);
    EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(109, 0, 0));
}

TEST_F(SceneManagerTest, TheAnimationStepPassesOverANodeWithBrokenGuardWordsAndItsSubtree)
{
    TreeNode* broken = addNode(root, {1, 0, 0});
    TreeNode* below = addNode(broken, {0, 1, 0});
    TreeNode* sibling = addNode(root, {0, 0, 1});
    broken->setGuardAlive(false);

    root->OnAnimate(0);
    // Passed over, the node keeps its initial zero position instead of (1, 0, 0), and its child
    // never becomes (1, 1, 0). The sibling shows that the walk goes on after the broken node.
    EXPECT_EQ(broken->getAbsolutePosition(), core::vector3df(0, 0, 0));
    EXPECT_EQ(below->getAbsolutePosition(), core::vector3df(0, 0, 0));
    EXPECT_EQ(sibling->getAbsolutePosition(), core::vector3df(0, 0, 1));

    broken->setGuardAlive(true);
    root->OnAnimate(0);
    // With the guard word restored, the next step catches up on the whole subtree: (1, 0, 0) plus
    // (0, 1, 0).
    EXPECT_EQ(below->getAbsolutePosition(), core::vector3df(1, 1, 0));
}

TEST_F(SceneManagerTest, NodesQueuedFromSeveralThreadsAreAllRemovedAndDestroyed)
{
    const int threadCount = 4, perThread = 200;
    std::vector<scene::ISceneNode*> nodes;
    // The vector is complete before a thread starts and is only read afterwards, so the threads
    // need no lock for it.
    for (int i = 0; i < threadCount * perThread; ++i)
        nodes.push_back(addNode(root));

    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    // The index t is captured by value because the loop goes on changing it. Each thread queues
    // its own stretch of nodes; t = 2 takes 400 to 599.
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                    scene->addToDeletionQueue(nodes[t * perThread + i]);
                // Raised after the thread's last node is queued, so a count of 4 means that
                // nothing more will arrive.
                ++done;
            });
    // the main thread empties the list while the others fill it
    while (done < threadCount)
        scene->clearDeletionList();
    for (std::thread& thread : threads)
        thread.join();
    // Nodes may have been queued between the loop's last clearing and the moment the count reached
    // 4; this call collects them.
    scene->clearDeletionList();

    EXPECT_EQ(Destroyed, threadCount * perThread);
    EXPECT_TRUE(root->getChildren().empty());
}

TEST_F(SceneManagerTest, ANodeQueuedTwiceIsProcessedTwice)
{
    TreeNode* node = addNode(root);
    node->grab(); // the test's own
    scene->addToDeletionQueue(node);
    scene->addToDeletionQueue(node);
    // One reference from the root, one from the test and one for each of the two queue entries.
    EXPECT_EQ(node->getReferenceCount(), 4);

    scene->clearDeletionList();
    // The clearing gave back both queue references and the root's, 4 - 3 = 1. The second entry met
    // a node already without a parent and still released its reference.
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(Destroyed, 0);
    node->drop();
    EXPECT_EQ(Destroyed, 1);
}

TEST_F(SceneManagerTest, ADestroyedNodeMayQueueAnotherForTheNextClearing)
{
    TreeNode* first = addNode(root);
    TreeNode* second = addNode(root);
    // Runs from the destructor, in the middle of clearDeletionList, so the queue has to accept a
    // node while it is being cleared.
    first->OnDestroy = [&] { scene->addToDeletionQueue(second); };

    scene->addToDeletionQueue(first);
    scene->clearDeletionList();
    // Only the node queued before the call is gone. The one added during it waits for the next
    // clearing and is still in the tree.
    EXPECT_EQ(Destroyed, 1);
    EXPECT_TRUE(inTree(second));

    scene->clearDeletionList();
    EXPECT_EQ(Destroyed, 2);
}

TEST_F(SceneManagerTest, TheProjectionOffsetMovesThePictureInClipSpace)
{
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(root);
    EXPECT_FALSE(camera->isUntilted());
    EXPECT_FALSE(camera->canCullByBox());
    EXPECT_EQ(camera->getProjectionOffset(), core::vector3df(0, 0, 0));

    // Sends one point through the projection and divides by w, which gives its place across the
    // picture: 0 is the centre, 1 the right edge.
    auto projectedX = [&]
    {
        f32 ahead[4] = {0, 0, 10, 1}; // straight ahead in view space
        camera->getProjectionMatrix().multiplyWith1x4Matrix(ahead);
        return ahead[0] / ahead[3];
    };
    EXPECT_NEAR(projectedX(), 0.f, 1e-6f);

    camera->setProjectionOffset({0.5f, 0, 0});
    EXPECT_EQ(camera->getProjectionOffset(), core::vector3df(0.5f, 0, 0));
    // The offset is the same after the division by w whatever the depth: 0.5 puts the point
    // halfway between the centre and the right edge.
    EXPECT_NEAR(projectedX(), 0.5f, 1e-5f);

    // kept when the projection is recomputed for another reason
    camera->setFOV(1.f);
    // Changing the field of view rebuilds the matrix, so the offset has to be applied again each
    // time and not just once in its setter.
    EXPECT_NEAR(projectedX(), 0.5f, 1e-5f);
}
