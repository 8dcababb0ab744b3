// What the object scene graph answers to the model, on the engine's null driver.
#include "rendering/graph_services.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/object_billboards.h"
#include "rendering/object_scene_graph.h"
#include "rendering/object_scene_graph.h"
#include "support/null_device.h"

#include <gtest/gtest.h>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// The scene provider installed in SetUp is a lambda that captures nothing, so it reads the scene
// from here. It has to be set for as long as that provider is installed, and TearDown clears it
// last.
irr::scene::ISceneManager* testScene = nullptr;

// Graphs are looked up by a bare handle through free functions, so their records live outside the
// fixture. A test therefore adds each graph it makes to graphs, and TearDown gives them back while
// the device still exists.
class GraphServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpSceneGraphs();
        testScene = device.scene();
        SetGraphSceneManager([] { return testScene; });
        // A test starts without an object root. One that needs it installs a node from its own
        // device, which must not carry over into the next test.
        SetObjectSceneRoot(nullptr);
        InstallGraphServices();
    }
    void TearDown() override
    {
        // A handle may already have been released by the test itself, as in the first test, so
        // releaseGraph also meets handles whose record is gone.
        for (int32_t graph : graphs)
            GetSobServices().releaseGraph(graph);
        // Releasing a graph only queues its deletion. The queue is emptied here because the
        // device, a member, is destroyed after TearDown, and because the first test counts the
        // queue from zero.
        DrainDeletedNodes();
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
    }
    // A visage graph for the object with an empty node as its model; the graph's handle.
    uint32_t GiveObjectAGraph(SpaceObject& object, ISceneNode*& model)
    {
        const uint32_t graph = CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(),
                                                      kGraphTypeObject, kVisageGraphFlags);
        // Noted before the expectation below, so the graph is released even when that fails.
        graphs.push_back(static_cast<int32_t>(graph));
        object.m_sceneObjectId = static_cast<int32_t>(graph);
        model = device.scene()->addEmptySceneNode();
        EXPECT_TRUE(SetGraphRole5Node(graph, model));
        return graph;
    }

    // Destroyed only after TearDown has run, so the queued nodes are deleted while their scene
    // manager is alive.
    NullDevice device;
    std::vector<int32_t> graphs;
};

} // namespace

TEST_F(GraphServicesTest, BareGraphsHangUnderTheObjectRootAndLeaveTheSceneAndComeBack)
{
    ISceneNode* objectRoot = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    SetObjectSceneRoot(objectRoot);
    SpaceObject object;
    const int32_t graph = GetProjectileServices().makeBareGraph(object);
    graphs.push_back(graph);
    ASSERT_NE(graph, -1);
    GraphRecord* record = FindGraphRecord(static_cast<uint32_t>(graph));
    ASSERT_NE(record, nullptr);
    // A bare graph has the basic type but carries the same flags as a visage graph.
    EXPECT_EQ(record->type, kGraphTypeBasic);
    EXPECT_EQ(record->flags, kVisageGraphFlags);
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    EXPECT_EQ(root->getParent(), objectRoot);

    SobServices& services = GetSobServices();
    // Leaving the scene only unhooks the root from its parent. The graph still knows the node, so
    // coming back hangs the same root under the object root again.
    ASSERT_TRUE(services.setGraphInScene(graph, false));
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(GetGraphRootNode(static_cast<uint32_t>(graph)), root);
    ASSERT_TRUE(services.setGraphInScene(graph, true));
    EXPECT_EQ(root->getParent(), objectRoot);
    EXPECT_FALSE(services.setGraphInScene(-1, true));

    ASSERT_TRUE(GetProjectileServices().scaleGraphRoot(graph, 2, 3, 4));
    EXPECT_EQ(root->getScale(), vector3df(2, 3, 4));
    // The root of a bare graph is an empty node, no billboard.
    EXPECT_FALSE(GetProjectileServices().sizeRootBillboard(graph, 5, 5));
    EXPECT_FALSE(GetProjectileServices().scaleGraphRoot(-1, 2, 3, 4));

    // The record goes at once, while the graph waits in the deletion queue as one entry until the
    // queue is drained.
    services.releaseGraph(graph);
    EXPECT_EQ(FindGraphRecord(static_cast<uint32_t>(graph)), nullptr);
    EXPECT_EQ(DeletionQueueLength(), 1);
}

TEST_F(GraphServicesTest, HeightScaleAndBillboardRootsOfVisageGraphs)
{
    ISceneNode* sceneRoot = device.scene()->getRootSceneNode();
    const auto graph = static_cast<int32_t>(
        CreateObjectSceneGraph(device.scene(), sceneRoot, kGraphTypeObject, kVisageGraphFlags));
    graphs.push_back(graph);
    GetGraphRootNode(static_cast<uint32_t>(graph))->setPosition(vector3df(10, 20, 35));
    SobServices& services = GetSobServices();
    // The height is the Z of the root's position, 35 out of (10, 20, 35), and an unknown handle
    // gives 0.
    EXPECT_EQ(services.graphHeight(graph), 35.0f);
    EXPECT_EQ(services.graphHeight(-1), 0.0f);

    // Unlike scaleGraphRoot, this scales the node in role 2 of column A evenly on three axes and
    // leaves the root at 1.
    services.scaleGraph(graph, 0.5f);
    EXPECT_EQ(GetGraphNodeByRoleColumnA(static_cast<uint32_t>(graph), 2)->getScale(),
              vector3df(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GetGraphRootNode(static_cast<uint32_t>(graph))->getScale(), vector3df(1, 1, 1));

    // A billboard in the root role is sized.
    const auto billboardGraph =
        static_cast<int32_t>(CreateObjectSceneGraph(device.scene(), sceneRoot, kGraphTypeBasic, 0));
    graphs.push_back(billboardGraph);
    // With a null parent Irrlicht hangs the billboard under the scene's root node. Replace then
    // puts it in the graph's root role, which is what lets sizeRootBillboard accept the graph.
    irr::scene::IBillboardSceneNode* billboard = device.scene()->addBillboardSceneNode(nullptr);
    ASSERT_TRUE(Replace(FindGraphRecord(static_cast<uint32_t>(billboardGraph)), kRoleRoot, billboard, true));
    ASSERT_TRUE(GetProjectileServices().sizeRootBillboard(billboardGraph, 6, 8));
    EXPECT_EQ(billboard->getSize(), irr::core::dimension2df(6, 8));
}

TEST_F(GraphServicesTest, AMissionMarkerIsABillboardUnderTheBasesMainNodeShownWhileItsGuardWordsHold)
{
    SpaceObject base;
    SpaceObject noGraph;
    const int32_t graph = static_cast<int32_t>(
        CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags));
    graphs.push_back(graph);
    base.m_sceneObjectId = graph;
    ISceneNode* model = device.scene()->addEmptySceneNode();
    ASSERT_TRUE(Replace(FindGraphRecord(static_cast<uint32_t>(graph)), kRoleModel, model, true));
    ISceneNode* main = GetGraphMainNode(static_cast<uint32_t>(graph));
    ASSERT_NE(main, nullptr);
    MissionMarkerLook look;
    look.width = 20;
    look.height = 34;
    look.x = -30;
    look.texture = "UI/Images/Station/missionAvail2.png";
    look.overAll = true;
    // An object without a graph has no main node to carry a marker, so the answer is null.
    EXPECT_EQ(rendering::MakeMissionMarker(noGraph, look), nullptr);
    void* marker = rendering::MakeMissionMarker(base, look);
    ASSERT_NE(marker, nullptr);
    // The marker travels as void*, so this cast holds only if it was made from an ISceneNode
    // pointer. A pointer to a derived type could have another address.
    auto* node = static_cast<ISceneNode*>(marker);
    EXPECT_EQ(node->getParent(), main);
    EXPECT_EQ(node->getPosition(), vector3df(-30, 0, 0));
    EXPECT_EQ(node->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_FALSE(node->getMaterial(0).ZWriteEnable);
    // The result is true although the marker is being hidden, so it does not report visibility.
    EXPECT_TRUE(rendering::ShowMissionMarker(marker, false));
    EXPECT_FALSE(node->isVisible());
    // Neither marker nor node may be used after this, which is why the check looks at the main
    // node's children instead.
    rendering::ReleaseMissionMarker(marker);
    EXPECT_EQ(main->getChildren().size(), 0u);
}

namespace
{
// Whether the node hangs, through its parents, under the ancestor.
bool HangsUnder(const ISceneNode* node, const ISceneNode* ancestor)
{
    // The walk starts at the parent, so a node does not hang under itself. A null node or a null
    // ancestor gives false.
    for (const ISceneNode* up = node != nullptr ? node->getParent() : nullptr; up != nullptr; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}
} // namespace

// The backdrop is the graph's icon under the root: making it and taking it out of the scene leave the model's
// transform chain (root, orientation, animated scale, model orientation) whole.
TEST_F(GraphServicesTest, TheBackdropBillboardIsTheIconUnderTheRootMadeOnceAndTakenOutOfTheSceneOnRemoval)
{
    SpaceObject object;
    // The two sizes differ on purpose: the billboard comes out 30 by 30, so one sized by m_size
    // alone would fail.
    object.m_size = 40;
    object.m_size2 = 30;
    EXPECT_EQ(rendering::ShowNameBillboard(object, 1.0f), nullptr) << "no graph";
    ISceneNode* model = nullptr;
    const uint32_t graph = GiveObjectAGraph(object, model);
    ISceneNode* root = GetGraphRootNode(graph);
    ASSERT_TRUE(HangsUnder(model, root));
    auto* node = static_cast<rendering::ExtendedBillboardSceneNode*>(rendering::ShowNameBillboard(object, 0.5f));
    ASSERT_NE(node, nullptr);
    // Index 2 of column B and kRoleIcon name the same slot of the graph.
    EXPECT_EQ(GetGraphNodeByRoleColumnB(graph, 2), node);
    EXPECT_EQ(GetRoleNode(FindGraphRecord(graph), kRoleIcon), node);
    EXPECT_EQ(node->getParent(), root);
    EXPECT_TRUE(HangsUnder(model, root)) << "the model's chain is whole";
    EXPECT_EQ(node->getSize(), irr::core::dimension2df(30, 30));
    EXPECT_EQ(node->getSortBias(), -10.0f);
    irr::video::SColor top;
    irr::video::SColor bottom;
    node->getColor(top, bottom);
    // The opacity becomes the alpha of both colours, cut down to a whole number: 0.5 * 255 = 127.5
    // gives 127.
    EXPECT_EQ(top, irr::video::SColor(127, 255, 255, 255));
    EXPECT_EQ(bottom, irr::video::SColor(127, 224, 224, 255));
    EXPECT_EQ(rendering::ShowNameBillboard(object, 1.0f), node) << "made once";
    rendering::RemoveNameBillboard(object);
    // Removal detaches the node but the graph keeps it in its slot, so the pointer stays valid and
    // can be hung up again.
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(GetGraphNodeByRoleColumnB(graph, 2), node);
    EXPECT_TRUE(HangsUnder(model, root)) << "the model stays in the scene";
}

// An object whose backdrop always shows at full opacity.
class BackdropObject : public SpaceObject
{
public:
    void* NameBillboard() override { return rendering::ShowNameBillboard(*this, 1.0f); }
};

TEST_F(GraphServicesTest, TheHiddenStateHidesTheRootAndHangsAFriendlysBackdropUnderIt)
{
    BackdropObject object;
    object.m_size = 20;
    object.m_size2 = 20;
    const int32_t graph = static_cast<int32_t>(
        CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags));
    graphs.push_back(graph);
    object.m_sceneObjectId = graph;
    rendering::InstallObjectBillboardServices();
    SobServices& services = GetSobServices();
    // GetSobServices gives a reference to shared services, so the changed answer would reach later
    // code. The copy is taken after the billboard services are installed and therefore keeps them
    // when it is put back.
    const SobServices saved = services;
    services.isFriendlyToPlayer = [](const SpaceObject&) { return true; };
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    auto* backdrop = static_cast<rendering::ExtendedBillboardSceneNode*>(rendering::ShowNameBillboard(object, 1.0f));
    ASSERT_NE(backdrop, nullptr);

    // State 1 hides the root alone. The backdrop stays its child, in the ordinary transparent
    // pass.
    rendering::GraphFollowsHiddenState(object, 1, nullptr);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(backdrop->getParent(), root);
    EXPECT_EQ(backdrop->getBillboardPass(), irr::scene::ESNRP_TRANSPARENT);
    // Shown again and not the target: the backdrop leaves the scene; as the target it stays on top.
    rendering::GraphFollowsHiddenState(object, 0, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(backdrop->getParent(), nullptr);
    // The third argument is the current target. Passing the object itself hangs the detached
    // backdrop under the root again and moves it to the overlay pass.
    rendering::GraphFollowsHiddenState(object, 0, &object);
    EXPECT_EQ(backdrop->getParent(), root);
    EXPECT_EQ(backdrop->getBillboardPass(), irr::scene::ESNRP_TRANSPARENT_OVERLAY);
    services = saved;
}

// Hidden with its extra parts (state 2), the graph hides the thrusters at its attachment points 4 to 6; the
// model and the name tags' node keep their own visibility.
TEST_F(GraphServicesTest, TheHiddenStateTwoHidesTheThrustersOnly)
{
    SpaceObject object;
    ISceneNode* model = nullptr;
    const uint32_t graph = GiveObjectAGraph(object, model);
    std::vector<ISceneNode*> thrusters;
    for (int attachment : {4, 5, 6})
    {
        thrusters.push_back(device.scene()->addEmptySceneNode());
        ASSERT_TRUE(ReplaceChecked(graph, attachment, thrusters.back()));
    }
    ISceneNode* tags = GetGraphNodeByRoleColumnB(graph, 0);
    ASSERT_NE(tags, nullptr);
    // Hidden beforehand, so that a return to state 0 which simply showed every part of the graph
    // would be caught by the last check.
    model->setVisible(false);

    rendering::GraphFollowsHiddenState(object, 2, nullptr);
    for (ISceneNode* thruster : thrusters)
        EXPECT_FALSE(thruster->isVisible());
    EXPECT_TRUE(tags->isVisible());
    // State 0 undoes state 2 and shows the three thrusters again.
    rendering::GraphFollowsHiddenState(object, 0, nullptr);
    for (ISceneNode* thruster : thrusters)
        EXPECT_TRUE(thruster->isVisible());
    EXPECT_FALSE(model->isVisible()) << "the model's own visibility is not the hidden state's";
}
