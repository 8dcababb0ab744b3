// What the object scene graph answers to the model, on the engine's null driver.
#include "rendering/graph_services.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/object_scene_graph.h"
#include "support/drain_deleted_nodes.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

irr::scene::ISceneManager* testScene = nullptr;

class GraphServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpSceneGraphs();
        testScene = device.scene();
        SetGraphSceneManager([] { return testScene; });
        SetObjectSceneRoot(nullptr);
        InstallGraphServices();
    }
    void TearDown() override
    {
        for (int32_t graph : graphs)
            GetSobServices().releaseGraph(graph);
        DrainDeletedNodes();
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
    }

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
    EXPECT_EQ(record->type, kGraphTypeBasic);
    EXPECT_EQ(record->flags, kVisageGraphFlags);
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    EXPECT_EQ(root->getParent(), objectRoot);

    SobServices& services = GetSobServices();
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
    EXPECT_EQ(services.graphHeight(graph), 35.0f);
    EXPECT_EQ(services.graphHeight(-1), 0.0f);

    services.scaleGraph(graph, 0.5f);
    EXPECT_EQ(GetGraphNodeByRoleColumnA(static_cast<uint32_t>(graph), 2)->getScale(),
              vector3df(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GetGraphRootNode(static_cast<uint32_t>(graph))->getScale(), vector3df(1, 1, 1));

    // A billboard in the root role is sized.
    const auto billboardGraph =
        static_cast<int32_t>(CreateObjectSceneGraph(device.scene(), sceneRoot, kGraphTypeBasic, 0));
    graphs.push_back(billboardGraph);
    irr::scene::IBillboardSceneNode* billboard = device.scene()->addBillboardSceneNode(nullptr);
    ASSERT_TRUE(Replace(FindGraphRecord(static_cast<uint32_t>(billboardGraph)), kRoleRoot, billboard, true));
    ASSERT_TRUE(GetProjectileServices().sizeRootBillboard(billboardGraph, 6, 8));
    EXPECT_EQ(billboard->getSize(), irr::core::dimension2df(6, 8));
}
