// The empty scene node, which groups nodes and is never drawn as one of its own, and the billboard
// node's name, registration, drawing and box.

#include "support/mesh_scene.h"

using namespace irr;

namespace
{

// Adds one count over all the passes to the mesh scene fixture, so a test can tell a node that was
// never listed from one that landed in a pass it did not expect.
struct GroupNodeTest : MeshSceneTest
{
    u32 ListedAnywhere() const
    {
        u32 total = 0;
        // Doubling the bit asks for one pass at a time, up to and including ESNRP_PARTICLES. A
        // node listed in two passes counts twice.
        for (u32 bit = 1; bit <= scene::ESNRP_PARTICLES; bit <<= 1)
            total += scene->getPassNodeCount(scene::E_SCENE_NODE_RENDER_PASS(bit));
        return total;
    }
};

} // namespace

TEST_F(GroupNodeTest, AnEmptyNodeRegistersOnlyItsChildrenAndOnlyWhileVisible)
{
    scene::ISceneNode* group = scene->addEmptySceneNode(scene->getRootSceneNode());
    EXPECT_EQ(group->getAutomaticCulling(), scene::EAC_BOX);
    EXPECT_FALSE(group->isDrawable());

    group->OnRegisterSceneNode(); // no children
    EXPECT_EQ(ListedAnywhere(), 0u);

    Held<scene::SMesh> mesh = MakeMesh({{1, Solid}});
    scene->addMeshSceneNode(mesh.get(), group);
    // The child itself stays visible, so the zero shows that a hidden group keeps its children
    // from registering too.
    group->setVisible(false);
    group->OnRegisterSceneNode();
    EXPECT_EQ(ListedAnywhere(), 0u);

    group->setVisible(true);
    group->OnRegisterSceneNode();
    EXPECT_EQ(ListedAnywhere(), 1u);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 1u); // the child alone
}

TEST_F(GroupNodeTest, AnEmptyNodeRegisteredForTheSolidPassIsTakenButNeverDrawn)
{
    scene::ISceneNode* group = scene->addEmptySceneNode(scene->getRootSceneNode());
    // The return value 1 means accepted, not listed: the pass counts stay at zero, so a caller
    // cannot take the 1 as proof that the node will be drawn.
    for (scene::E_SCENE_NODE_RENDER_PASS pass :
         {scene::ESNRP_SOLID, scene::ESNRP_TRANSPARENT, scene::ESNRP_AUTOMATIC})
        EXPECT_EQ(scene->registerNodeForRendering(group, pass), 1u) << pass;
    EXPECT_EQ(ListedAnywhere(), 0u);

    scene::ISceneNode* clone = group->clone();
    EXPECT_FALSE(clone->isDrawable());
}

TEST_F(GroupNodeTest, DrawingAnEmptyNodeReportsTwoMarkersWhetherProfilingOrNot)
{
    scene::ISceneNode* group = scene->addEmptySceneNode(scene->getRootSceneNode());
    group->render();
    // One render leaves one pair of markers: a start whose label ends in 1, then an end whose
    // label ends in 2. Comparing the whole string fixes their order as well.
    EXPECT_EQ(NarrowMarkers, "1.6(drawSolidPass)->1.2.3->1+1.6(drawSolidPass)->1.2.3->2-");
    EXPECT_EQ(TrianglesDrawn([&] { group->render(); }), 0u);
}

TEST_F(GroupNodeTest, ABillboardIsNamedAfterItsTextureAtRegistration)
{
    scene::IBillboardSceneNode* billboard = scene->addBillboardSceneNode(scene->getRootSceneNode());
    // Hidden, so that the naming done at registration can be told apart from the listing, which
    // must not happen here.
    billboard->setVisible(false);
    billboard->OnRegisterSceneNode();
    EXPECT_STREQ(billboard->getName(), ""); // no texture yet

    billboard->getMaterial(0).setTexture(0, driver->addTexture({2, 2}, "flare.png"));
    billboard->OnRegisterSceneNode();
    EXPECT_STREQ(billboard->getName(), "CBillboardSceneNode:flare.png"); // named even while invisible
    EXPECT_EQ(ListedAnywhere(), 0u);

    // A name that is already set wins over the texture's, so registration fills in empty names
    // only.
    scene::IBillboardSceneNode* named = scene->addBillboardSceneNode(scene->getRootSceneNode());
    named->setName("sun");
    named->getMaterial(0).setTexture(0, driver->getTexture("flare.png"));
    named->OnRegisterSceneNode();
    EXPECT_STREQ(named->getName(), "sun");
}

TEST_F(GroupNodeTest, ABillboardRegistersByItsMaterialAndDrawsTwoTrianglesFacingACamera)
{
    scene::IBillboardSceneNode* billboard = scene->addBillboardSceneNode(scene->getRootSceneNode(), {4, 2});
    // The box is a cube although the billboard is 4 by 2.
    EXPECT_EQ(billboard->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1)); // half-edge (4 + 2) / 6

    billboard->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_SOLID), 1u);
    // The pass is chosen from the material at each registration, so a changed type takes effect at
    // the next call without any other notice to the node.
    billboard->getMaterial(0).MaterialType = Transparent;
    billboard->OnRegisterSceneNode();
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT), 1u);

    EXPECT_EQ(TrianglesDrawn([&] { billboard->render(); }), 0u); // no camera to face
    AddCamera();
    EXPECT_EQ(TrianglesDrawn([&] { billboard->render(); }), 2u);
}
