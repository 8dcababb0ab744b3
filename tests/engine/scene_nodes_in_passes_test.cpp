// The scene nodes drawn by the scene manager itself: mesh nodes in the passes the game draws one by
// one, the manager's low-poly level and animation interval as the nodes read them, and the billboard
// and empty node in drawAll.

#include "support/mesh_scene.h"
#include "support/recording_hooks.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace irr;
using scene::E_SCENE_NODE_RENDER_PASS;
using Events = std::vector<std::string>;

namespace
{

struct SceneNodesInPassesTest : MeshSceneTest
{
    // Installed after the fixture's own hooks, so markers of every kind land in one log.
    RecordingHooks hooks;

    // A solid buffer of one triangle and a transparent one of two.
    Held<scene::SMesh> MixedMesh(const wchar_t* name = L"")
    {
        return MakeMesh({{1, Solid}, {2, Transparent}}, name);
    }
};

bool KeepEveryMaterial(video::SMaterial&)
{
    return true;
}

// The events of a front-to-back transparent pass with profiling on and no light manager, around
// what its nodes report.
Events FrontToBackPass(const std::string& prefix, const Events& nodes)
{
    Events events = {prefix + "->1+", prefix + "->1.1+", prefix + "->1.1-", prefix + "->1.2+"};
    events.insert(events.end(), nodes.begin(), nodes.end());
    for (const char* step : {"->1.2-", "->1.3+", "->1.3-", "->1-"})
        events.push_back(prefix + step);
    return events;
}

} // namespace

TEST_F(SceneNodesInPassesTest, AMeshNodeDrawsTheBuffersOfEachPassWithThePassesMarkers)
{
    const std::string solid = "1.6(drawSolidPass)->1.2.3->rock";
    const std::string sky = "1.5(drawSkyBox)->1.2.3->rock";
    const std::string above = "1.5(drawSkyBoxAbove)->1.2.3->rock";
    struct Case
    {
        E_SCENE_NODE_RENDER_PASS pass;
        bool forced;
        bool filtered;
        u32 triangles;
        Events events;
    } cases[] = {
        // 16 is a transparent pass for drawing but a solid one for filtering
        {scene::ESNRP_TRANSPARENT_FB, false, false, 2u,
         FrontToBackPass("1.8(drawTransparentFBPass)", {solid + "+", solid + "-"})},
        {scene::ESNRP_TRANSPARENT_FB, false, true, 1u,
         FrontToBackPass("1.8(drawTransparentFBAMPass)", {solid + "+", solid + "-"})},
        {scene::ESNRP_TRANSPARENT_FB, true, false, 3u,
         FrontToBackPass("1.8(drawTransparentFBPass)", {solid + "+", solid + "-"})},
        // the overlay pass has no markers of its own and draws the solid buffers of a mesh node
        {scene::ESNRP_TRANSPARENT_OVERLAY, false, false, 1u, {solid + "+", solid + "-"}},
        {scene::ESNRP_TRANSPARENT_OVERLAY, false, true, 1u, {solid + "+", solid + "-"}},
        {scene::ESNRP_TRANSPARENT_OVERLAY, true, false, 3u, {solid + "+", solid + "-"}},
        // the sky-box passes switch the perspective once around the whole pass
        {scene::ESNRP_SKY_BOX, false, false, 2u, {"persp+", sky + "+", sky + "-", "persp-"}},
        {scene::ESNRP_SKY_BOX, true, false, 3u, {"persp+", sky + "+", sky + "-", "persp-"}},
        {scene::ESNRP_PERSPECTIVE, false, false, 2u, {"persp+", above + "+", above + "-", "persp-"}},
    };
    Held<scene::SMesh> mesh = MixedMesh(L"rock");
    hooks.Profiling = true;
    for (const Case& c : cases)
    {
        const std::string label =
            std::to_string(c.pass) + (c.forced ? " forced" : "") + (c.filtered ? " filtered" : "");
        scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh.get(), scene->getRootSceneNode());
        node->setName("rock");
        if (c.forced)
        {
            node->setForcedRenderPass(c.pass);
            node->OnRegisterSceneNode();
        }
        else // the game registers nodes for the passes that no material picks
            scene->registerNodeForRendering(node, c.pass);
        ASSERT_EQ(scene->getPassNodeCount(c.pass), 1u) << label;

        hooks.Events.clear();
        u32 listed = 0;
        EXPECT_EQ(TrianglesDrawn(
                      [&] {
                          listed = c.filtered ? scene->drawPassFiltered(c.pass, KeepEveryMaterial, true)
                                              : scene->drawPass(c.pass, true);
                      }),
                  c.triangles)
            << label;
        EXPECT_EQ(listed, 1u) << label;
        EXPECT_EQ(hooks.Events, c.events) << label;
        EXPECT_EQ(scene->getSceneNodeRenderPass(), c.pass) << label;
        node->remove();
    }
}

TEST_F(SceneNodesInPassesTest, AnAnimatedMeshNodeDrawsTransparentBuffersOnlyInThePasses32And128)
{
    struct Case
    {
        E_SCENE_NODE_RENDER_PASS pass;
        u32 triangles;
        Events events; // the node reports no markers of its own
    } cases[] = {
        {scene::ESNRP_TRANSPARENT_FB, 1u, FrontToBackPass("1.8(drawTransparentFBPass)", {})},
        {scene::ESNRP_TRANSPARENT_OVERLAY, 2u, {}},
        {scene::ESNRP_SKY_BOX, 1u, {"persp+", "persp-"}},
        {scene::ESNRP_PERSPECTIVE, 1u, {"persp+", "persp-"}},
    };
    Held<scene::SMesh> frame = MixedMesh(L"rock");
    Held<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh);
    mesh->addMesh(frame.get());
    mesh->recalculateBoundingBox();
    scene::IAnimatedMeshSceneNode* node =
        scene->addAnimatedMeshSceneNode(mesh.get(), scene->getRootSceneNode());
    hooks.Profiling = true;
    for (const Case& c : cases)
    {
        scene->registerNodeForRendering(node, c.pass);
        hooks.Events.clear();
        EXPECT_EQ(TrianglesDrawn([&] { scene->drawPass(c.pass, true); }), c.triangles) << c.pass;
        EXPECT_EQ(hooks.Events, c.events) << c.pass;
    }
}

TEST_F(SceneNodesInPassesTest, TheManagersLowPolyLevelPicksTheLevelMeshesOfBothMeshNodes)
{
    // Each mesh draws its own number of triangles and lies in its own place.
    Held<scene::SMesh> full = MakeMesh({{1, Solid}}, L"", {0, 0, 0});
    Held<scene::SMesh> l0 = MakeMesh({{2, Solid}}, L"", {10, 0, 0});
    Held<scene::SMesh> l1 = MakeMesh({{4, Solid}}, L"", {20, 0, 0});
    Held<scene::SMesh> l2 = MakeMesh({{8, Solid}}, L"", {30, 0, 0});
    Held<scene::SAnimatedMesh> animated(new scene::SAnimatedMesh);
    animated->addMesh(full.get());
    animated->recalculateBoundingBox();

    struct Level
    {
        f32 level;
        scene::IMesh* drawn;
    } levels[] = {
        {2.0f, l0.get()}, {1.5f, l1.get()},   {1.0f, l1.get()},
        {0.3f, l2.get()}, {0.1f, full.get()}, {0.f, full.get()},
    };
    scene::IMeshSceneNode* meshNode = scene->addMeshSceneNode(full.get(), scene->getRootSceneNode());
    scene::IAnimatedMeshSceneNode* animatedNode =
        scene->addAnimatedMeshSceneNode(animated.get(), scene->getRootSceneNode());
    for (auto [mesh, level] : {std::pair{l2.get(), 2u}, {l0.get(), 0u}, {l1.get(), 1u}})
    {
        meshNode->setLowPolyLevelMesh(mesh, level);
        animatedNode->setLowPolyLevelMesh(mesh, level);
    }
    for (scene::ISceneNode* node : {(scene::ISceneNode*)meshNode, (scene::ISceneNode*)animatedNode})
    {
        const bool isMeshNode = node == meshNode;
        meshNode->setVisible(isMeshNode);
        animatedNode->setVisible(!isMeshNode);
        for (const Level& l : levels)
        {
            scene->setLowPolyLevel(l.level);
            EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }),
                      l.drawn->getMeshBuffer(0)->getIndexCount() / 3)
                << (isMeshNode ? "mesh node" : "animated node") << " at level " << l.level;
            EXPECT_EQ(node->getBoundingBox(), l.drawn->getBoundingBox())
                << (isMeshNode ? "mesh node" : "animated node") << " at level " << l.level;
        }
    }
}

TEST_F(SceneNodesInPassesTest, FromAnIntervalOf99MsASharedSkinnedMeshKeepsThePoseOfTheNodeThatClaimedIt)
{
    struct Case
    {
        f32 interval;
        bool claimed;
        f32 poseAfterTheSecondNode;
    } cases[] = {
        {98.f, false, 2.f}, // each node still skins the mesh for its own step
        {99.f, true, 5.f},
        {250.f, true, 5.f},
    };
    for (const Case& c : cases)
    {
        Held<scene::ISkinnedMesh> mesh = SlidingTriangle(scene);
        scene::IAnimatedMeshSceneNode* first =
            scene->addAnimatedMeshSceneNode(mesh.get(), scene->getRootSceneNode());
        scene::IAnimatedMeshSceneNode* second =
            scene->addAnimatedMeshSceneNode(mesh.get(), scene->getRootSceneNode());
        const auto pose = [&] { return mesh->getMeshBuffer(0)->getPosition(0).X; };
        scene->setAnimationInterval(c.interval);
        for (auto [node, frame] : {std::pair{first, 5.f}, {second, 2.f}})
        {
            node->setAnimationSpeed(0.f);
            node->setCurrentFrame(frame);
            node->OnAnimate(1000); // starts the clock
            node->OnAnimate(1300); // one step, longer than any interval here
        }
        EXPECT_EQ(mesh->getAnimatingNode(), c.claimed ? first : nullptr) << c.interval;
        EXPECT_FLOAT_EQ(pose(), c.poseAfterTheSecondNode) << c.interval;

        // Later steps of the claiming node leave the pose too, and the manager draws the mesh as it is.
        first->setCurrentFrame(7.f);
        first->OnAnimate(1600);
        EXPECT_FLOAT_EQ(pose(), c.claimed ? 5.f : 7.f) << c.interval;
        EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 2u) << c.interval;
        first->remove();
        second->remove();
    }
}

TEST_F(SceneNodesInPassesTest, DrawAllDrawsABillboardAndTheChildrenOfAnEmptyNodeButNeverTheEmptyNode)
{
    AddCamera();
    scene::IBillboardSceneNode* billboard =
        scene->addBillboardSceneNode(scene->getRootSceneNode(), {2, 2}, {0, 0, 10});
    billboard->getMaterial(0).setTexture(0, driver->addTexture({2, 2}, "flare.png"));
    scene::ISceneNode* group = scene->addEmptySceneNode(scene->getRootSceneNode());
    group->setPosition({0, 0, 20});
    Held<scene::SMesh> mesh = MakeMesh({{4, Solid}});
    scene->addMeshSceneNode(mesh.get(), group);
    // registered for the solid pass by other code, the empty node is still left out of its list
    scene->registerNodeForRendering(group, scene::ESNRP_SOLID);

    hooks.Profiling = true;
    EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 2u + 4u);
    EXPECT_STREQ(billboard->getName(), "CBillboardSceneNode:flare.png");
    EXPECT_EQ(scene->getParameters()->getAttributeAsInt("drawn_solid"), 2); // the group is not listed
    const std::string emptyNodeMarker = "1.6(drawSolidPass)->1.2.3->1+";
    EXPECT_EQ(std::count(hooks.Events.begin(), hooks.Events.end(), emptyNodeMarker), 0);

    // a transparent billboard draws in the transparent pass; a hidden group hides its children
    billboard->getMaterial(0).MaterialType = Transparent;
    group->setVisible(false);
    EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 2u);
    EXPECT_EQ(scene->getParameters()->getAttributeAsInt("drawn_solid"), 0);
}
