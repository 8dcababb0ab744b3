// The window managers' scene nodes: each kept by a reference of its own, and taken out of the scene and
// dropped when the game status resets or its manager replaces it.
#include "gui/handler_scene_nodes.h"

#include "services/logic_manager.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class HandlerSceneNodesTest : public ::testing::Test
{
protected:
    ~HandlerSceneNodesTest() override
    {
        ReleaseHandlerSceneNodes();
        for (irr::scene::ISceneNode* node : held)
            node->drop();
    }

    // A node under the scene's root; the test holds a reference of its own to watch the others go.
    irr::scene::ISceneNode* AddHeldNode()
    {
        irr::scene::ISceneNode* node = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
        node->grab();
        held.push_back(node);
        return node;
    }

    static bool InScene(const irr::scene::ISceneNode* node) { return node->getParent() != nullptr; }

    NullDevice device;
    std::vector<irr::scene::ISceneNode*> held;
    ILogicHandler first;
    ILogicHandler second;
};

TEST_F(HandlerSceneNodesTest, TheReleaseTakesEveryNodeOutOfTheSceneAndDropsIt)
{
    irr::scene::ISceneNode* a = AddHeldNode();
    irr::scene::ISceneNode* b = AddHeldNode();
    SetHandlerSceneNode(first, a);
    SetHandlerSceneNode(second, b);
    // The scene's and the map's references besides the test's.
    EXPECT_EQ(a->getReferenceCount(), 3);
    EXPECT_EQ(GetHandlerSceneNode(first), a);
    EXPECT_EQ(GetHandlerSceneNode(second), b);

    ReleaseHandlerSceneNodes();
    for (irr::scene::ISceneNode* node : {a, b})
    {
        EXPECT_FALSE(InScene(node));
        EXPECT_EQ(node->getReferenceCount(), 1);
    }
    EXPECT_EQ(GetHandlerSceneNode(first), nullptr);
    EXPECT_TRUE(device.scene()->getRootSceneNode()->getChildren().empty());
    // Nothing is left to release twice.
    ReleaseHandlerSceneNodes();
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(HandlerSceneNodesTest, AReplacedNodeLeavesTheSceneAndTheOtherManagersKeepTheirs)
{
    irr::scene::ISceneNode* former = AddHeldNode();
    irr::scene::ISceneNode* next = AddHeldNode();
    irr::scene::ISceneNode* others = AddHeldNode();
    SetHandlerSceneNode(first, former);
    SetHandlerSceneNode(second, others);

    SetHandlerSceneNode(first, former);
    EXPECT_TRUE(InScene(former));
    EXPECT_EQ(former->getReferenceCount(), 3);

    SetHandlerSceneNode(first, next);
    EXPECT_FALSE(InScene(former));
    EXPECT_EQ(former->getReferenceCount(), 1);
    EXPECT_EQ(GetHandlerSceneNode(first), next);

    SetHandlerSceneNode(first, nullptr);
    EXPECT_FALSE(InScene(next));
    EXPECT_EQ(next->getReferenceCount(), 1);
    EXPECT_EQ(GetHandlerSceneNode(first), nullptr);
    EXPECT_TRUE(InScene(others));
    EXPECT_EQ(GetHandlerSceneNode(second), others);
}

} // namespace
