// The mesh scene node: level meshes and the mesh it draws, registration by its materials or its
// forced pass with its sort bias, drawing per pass, filtered drawing, names, markers, and the
// driver it draws with when the device is made anew.

#include "support/mesh_scene.h"

#include <MeshNodeDrawing.h>

#include <vector>

using namespace irr;
using scene::E_SCENE_NODE_RENDER_PASS;

namespace
{

struct MeshNodeTest : MeshSceneTest
{
    // The node belongs to the scene's root, so tests use the returned pointer without dropping it.
    scene::IMeshSceneNode* AddNode(scene::IMesh* mesh)
    {
        return scene->addMeshSceneNode(mesh, scene->getRootSceneNode());
    }
    // Entries pile up over registrations until the lists are cleared. Tests that register more
    // than once either call clearLists or count the sum.
    u32 Listed(E_SCENE_NODE_RENDER_PASS pass) const { return scene->getPassNodeCount(pass); }
};

// A solid buffer of one triangle and a transparent one of two.
Held<scene::SMesh> MixedMesh(MeshSceneTest& test, const wchar_t* name = L"")
{
    // One and two triangles make a drawn count tell which buffers were used: 1 is the solid one, 2
    // the transparent one, 3 both.
    return test.MakeMesh({{1, test.Solid}, {2, test.Transparent}}, name);
}

} // namespace

TEST_F(MeshNodeTest, LevelMeshesKeepDescendingLevelsAndAMissingLevelTakesTheEntryBeforeALowerOne)
{
    Held<scene::SMesh> l0 = MakeMesh({{1, Solid}}), l1 = MakeMesh({{1, Solid}}), l2 = MakeMesh({{1, Solid}});
    scene::LowPolyLevelMeshes levels;
    // Stored in the order 0, 2, 1, so the sorted result cannot come from insertion order.
    levels.set(l0.get(), 0);
    levels.set(l2.get(), 2);
    levels.set(l1.get(), 1);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].Level, 2u);
    EXPECT_EQ(levels[2].Level, 0u);

    struct Case
    {
        // An exact level wins. Otherwise the search stops at a lower level that has an entry
        // before it and returns that earlier entry. For {2, 0} and request 1 it stops at 0 and
        // gives level 2. For request 3 the first entry is already lower but has nothing before it,
        // so the search goes on to 0 and again gives level 2. A list with a single, lower entry
        // gives null.
        std::vector<u32> held;
        u32 requested;
        scene::IMesh* expected;
    } cases[] = {
        {{}, 0, nullptr},      {{2, 1, 0}, 1, l1.get()},
        {{2, 0}, 1, l2.get()}, {{2, 0}, 3, l2.get()}, // the entry before the second lower one
        {{2, 0}, 0, l0.get()}, {{1, 0}, 2, l1.get()},
        {{0}, 2, nullptr},     {{2}, 3, nullptr},
    };
    // The index is the level, so a case can name its meshes by number.
    scene::IMesh* byLevel[] = {l0.get(), l1.get(), l2.get()};
    for (const Case& c : cases)
    {
        scene::LowPolyLevelMeshes list;
        for (u32 level : c.held)
            list.set(byLevel[level], level);
        EXPECT_EQ(list.find(c.requested), c.expected) << "request " << c.requested << " of " << c.held.size();
    }
}

TEST_F(MeshNodeTest, LevelMeshesHoldOneReferencePerEntry)
{
    Held<scene::SMesh> first = MakeMesh({{1, Solid}}), second = MakeMesh({{1, Solid}});
    {
        // The inner scope ends the list's life before the last check, which shows that its
        // destructor releases what is still stored.
        scene::LowPolyLevelMeshes levels;
        levels.set(first.get(), 1);
        // One reference is held by first and one by the list.
        EXPECT_EQ(first->getReferenceCount(), 2);
        levels.set(second.get(), 1); // replaces the entry of level 1
        EXPECT_EQ(levels.size(), 1u);
        EXPECT_EQ(first->getReferenceCount(), 1);
        levels.set(nullptr, 0); // an empty level may be stored
        levels.set(second.get(), 2);
        // Held itself, level 1 and level 2 make three. The same mesh under two levels is counted
        // twice, and clear has to release it twice.
        EXPECT_EQ(second->getReferenceCount(), 3);
        levels.clear();
        EXPECT_EQ(levels.size(), 0u);
        EXPECT_EQ(second->getReferenceCount(), 1);
        // Stored again after clear, so that the destructor has an entry to release.
        levels.set(first.get(), 0);
    }
    EXPECT_EQ(first->getReferenceCount(), 1);
}

TEST_F(MeshNodeTest, TheLowPolyLevelPicksALevelMeshThenTheReplacementThenTheAttachedMesh)
{
    Held<scene::SMesh> l0 = MakeMesh({{1, Solid}}), l1 = MakeMesh({{1, Solid}}), l2 = MakeMesh({{1, Solid}});
    Held<scene::SMesh> replacement = MakeMesh({{1, Solid}}), attached = MakeMesh({{1, Solid}});
    Held<scene::SMesh> empty(new scene::SMesh);
    scene::LowPolyLevelMeshes all, onlyZero, none;
    all.set(l0.get(), 0);
    all.set(l1.get(), 1);
    all.set(l2.get(), 2);
    onlyZero.set(l0.get(), 0);

    struct Case
    {
        // A higher value picks a lower level number: 2.0 takes level 0, while 1.5 and 1.0 take
        // level 1 and 0.3 takes level 2. At 0.1 no level mesh is used even from a full list, and
        // the choice falls to the replacement, then to the attached mesh, then to null.
        f32 level;
        const scene::LowPolyLevelMeshes* levels;
        scene::IMesh* replacement;
        scene::IMesh* attached;
        scene::IMesh* expected;
    } cases[] = {
        {2.0f, &all, nullptr, nullptr, l0.get()},
        {1.5f, &all, nullptr, nullptr, l1.get()}, // the comparisons are strict
        {1.0f, &all, nullptr, nullptr, l1.get()},
        {0.3f, &all, nullptr, nullptr, l2.get()},
        {0.1f, &all, replacement.get(), nullptr, replacement.get()},
        {0.05f, &all, nullptr, attached.get(), attached.get()},
        {0.05f, &all, nullptr, nullptr, nullptr},
        {0.3f, &onlyZero, replacement.get(), attached.get(), replacement.get()}, // level 2 finds nothing
        {0.f, &none, empty.get(), attached.get(), attached.get()}, // a mesh without buffers is passed over
        {0.f, &none, empty.get(), empty.get(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::chooseStandInMesh(c.level, *c.levels, c.replacement, c.attached), c.expected)
            << "level " << c.level;
}

TEST_F(MeshNodeTest, RegistersForTheSolidAndTransparentPassesByItsMaterials)
{
    Held<scene::SMesh> mixed = MixedMesh(*this), solid = MakeMesh({{1, Solid}, {1, Solid}});
    scene::IMeshSceneNode* both = AddNode(mixed.get());
    both->OnRegisterSceneNode();
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(Listed(scene::ESNRP_TRANSPARENT), 1u);
    // All bits are set, so every pass list is emptied and the second half counts from zero.
    scene->clearLists(0xFFFFFFFF);

    // read-only materials are the buffers' own
    scene::IMeshSceneNode* readOnly = AddNode(solid.get());
    // Changed before read-only is switched on, so the write lands in the node's own copy. The
    // buffer keeps its solid material, and that is the one which decides the pass afterwards.
    readOnly->getMaterial(1).MaterialType = Transparent;
    readOnly->setReadOnlyMaterials(true);
    readOnly->OnRegisterSceneNode();
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(Listed(scene::ESNRP_TRANSPARENT), 0u);
}

TEST_F(MeshNodeTest, AForcedPassRegistersOnceWhateverTheMaterials)
{
    Held<scene::SMesh> mesh = MixedMesh(*this);
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    EXPECT_EQ(node->getForcedRenderPass(), scene::RENDER_PASS_AUTOMATIC);
    // Left to its materials this mesh would enter two lists. The second pass tried matches neither
    // of its materials.
    for (E_SCENE_NODE_RENDER_PASS pass : {scene::ESNRP_SOLID, scene::ESNRP_TRANSPARENT_EFFECT})
    {
        node->setForcedRenderPass(pass);
        node->OnRegisterSceneNode();
        u32 total = 0;
        // Passes are single bits, so doubling walks through them up to ESNRP_PARTICLES. A total of
        // 1 together with one entry in the forced pass leaves no room for a second registration.
        for (u32 bit = 1; bit <= scene::ESNRP_PARTICLES; bit <<= 1)
            total += Listed(E_SCENE_NODE_RENDER_PASS(bit));
        EXPECT_EQ(Listed(pass), 1u);
        EXPECT_EQ(total, 1u);
        scene->clearLists(0xFFFFFFFF);
    }
}

TEST_F(MeshNodeTest, EachPassDrawsTheBuffersOfItsTransparencyUnlessThePassIsForced)
{
    Held<scene::SMesh> mesh = MixedMesh(*this, L"rock");
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    ProfilingOn = true;

    // outside the passes the node draws as in the solid pass
    EXPECT_EQ(TrianglesDrawn([&] { node->render(); }), 1u);
    // The direct render above wrote markers too; without this they would stand before those of
    // drawAll.
    WideMarkers.clear();
    EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 3u);
    // One opening and one closing marker per pass, solid before transparent, although the same
    // node draws in both.
    EXPECT_EQ(WideMarkers, "1.6(drawSolidPass)->1.2.3->rock+1.6(drawSolidPass)->1.2.3->rock-"
                           "1.8(drawTransparent)->1.2.3->rock+1.8(drawTransparent)->1.2.3->rock-");

    node->setForcedRenderPass(scene::ESNRP_SOLID);
    // A forced pass drops the split by transparency, so a single render draws 1 + 2 triangles.
    // drawAll also gives 3 rather than 6, because the node is now listed once.
    EXPECT_EQ(TrianglesDrawn([&] { node->render(); }), 3u);
    EXPECT_EQ(TrianglesDrawn([&] { scene->drawAll(); }), 3u);
}

TEST_F(MeshNodeTest, TheSortBiasGoesWithEveryRegistration)
{
    Held<scene::SMesh> plainMesh = MakeMesh({{1, Transparent}}, L"plain");
    Held<scene::SMesh> biasedMesh = MakeMesh({{1, Transparent}}, L"biased");
    // Both nodes stand at the same place, so their distances are equal and only the bias can
    // separate them. The biased node is added second, so its drawing first is not insertion order
    // either.
    AddNode(plainMesh.get())->setPosition({0, 0, 10});
    scene::IMeshSceneNode* biased = AddNode(biasedMesh.get());
    biased->setPosition({0, 0, 10});
    biased->setRenderSortBias(100.f);
    EXPECT_EQ(biased->getRenderSortBias(), 100.f);
    ProfilingOn = true;

    scene->drawAll(); // the transparent list draws farthest first; the bias adds to the distance
    EXPECT_EQ(WideMarkers, "1.8(drawTransparent)->1.2.3->biased+1.8(drawTransparent)->1.2.3->biased-"
                           "1.8(drawTransparent)->1.2.3->plain+1.8(drawTransparent)->1.2.3->plain-");
}

TEST_F(MeshNodeTest, MarkersNameTheMeshAndComeOnlyWhileProfiling)
{
    struct Case
    {
        // A name of one character is replaced by UNDEFINED in the marker, while an empty name
        // gives no marker at all, even when profiling.
        const wchar_t* meshName;
        bool profiling;
        const char* expected;
    } cases[] = {
        {L"rock", true, "1.6(drawSolidPass)->1.2.3->rock+1.6(drawSolidPass)->1.2.3->rock-"},
        {L"r", true, "1.6(drawSolidPass)->1.2.3->UNDEFINED+1.6(drawSolidPass)->1.2.3->UNDEFINED-"},
        {L"", true, ""},
        {L"rock", false, ""},
    };
    for (const Case& c : cases)
    {
        Held<scene::SMesh> mesh = MakeMesh({{1, Solid}}, c.meshName);
        scene::IMeshSceneNode* node = AddNode(mesh.get());
        ProfilingOn = c.profiling;
        WideMarkers.clear();
        node->render();
        node->renderFiltered([](video::SMaterial&) { return true; });
        // render and renderFiltered leave the same markers, hence the expected text twice.
        EXPECT_EQ(WideMarkers, std::string(c.expected) + c.expected) << c.expected;
        node->remove();
    }
}

TEST_F(MeshNodeTest, AnUnnamedNodeTakesTheNameOfItsMeshOrTexture)
{
    Held<scene::SMesh> rock = MakeMesh({{1, Solid}}, L"rock");
    scene::IMeshSceneNode* hidden = AddNode(rock.get());
    // The name is given before visibility is looked at, so a hidden node is named although it
    // enters no list.
    hidden->setVisible(false);
    hidden->OnRegisterSceneNode();
    EXPECT_STREQ(hidden->getName(), "Meshnode:rock"); // named even while invisible
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 0u);

    Held<scene::SMesh> hull = MakeMesh({{1, Solid}});
    scene::IMeshSceneNode* textured = AddNode(hull.get());
    textured->OnRegisterSceneNode();
    EXPECT_STREQ(textured->getName(), ""); // nothing to name it after yet
    // Naming is tried again at the next registration as long as the node has no name, so a texture
    // set later still counts.
    textured->getMaterial(0).setTexture(0, driver->addTexture({2, 2}, "hull.png"));
    textured->OnRegisterSceneNode();
    EXPECT_STREQ(textured->getName(), "Meshnode:hull.png");

    scene::IMeshSceneNode* named = AddNode(rock.get());
    // A name that is already set wins over the mesh's own name, rock.
    named->setName("mine");
    named->OnRegisterSceneNode();
    EXPECT_STREQ(named->getName(), "mine");
}

TEST_F(MeshNodeTest, ThePerspectiveFlagBracketsTheRegistration)
{
    Held<scene::SMesh> mesh = MixedMesh(*this);
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    node->OnRegisterSceneNode();
    EXPECT_EQ(PerspectiveCalls, "");

    node->setPerspectiveFlag(true);
    node->OnRegisterSceneNode();
    // The flag is switched on and off once around the whole registration, though the node enters
    // two lists. Left on, it would affect nodes registered afterwards.
    EXPECT_EQ(PerspectiveCalls, "p1p0");
    // The lists were not cleared between the two registrations, so both are counted.
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 2u);
}

TEST_F(MeshNodeTest, AReplacementOrAttachedLowPolyMeshIsDrawnAndBoundsTheNode)
{
    // The meshes use 1, 2, 4, 8 and 16 triangles, so a drawn total can come from only one set of
    // buffers.
    Held<scene::SMesh> frame = MakeMesh({{1, Solid}, {2, Solid}});
    Held<scene::SAnimatedMesh> mesh(new scene::SAnimatedMesh(frame.get()));
    // Moved up by 5, so that its bounding box differs from that of the full mesh.
    Held<scene::SMesh> lowPolyFrame = MakeMesh({{4, Solid}}, L"", {0, 5, 0});
    Held<scene::SAnimatedMesh> lowPoly(new scene::SAnimatedMesh(lowPolyFrame.get()));
    lowPoly->recalculateBoundingBox();
    mesh->setLowPolyMesh(lowPoly.get());
    Held<scene::SMesh> replacement = MakeMesh({{8, Solid}, {16, Solid}});
    Held<scene::SMesh> empty(new scene::SMesh);

    scene::IMeshSceneNode* node = AddNode(mesh.get());
    EXPECT_EQ(TrianglesDrawn([&] { node->render(); }), 4u);
    EXPECT_EQ(node->getBoundingBox().MinEdge.Y, 4.f);

    node->setReplacementMesh(replacement.get());
    // 8 + 16: the replacement goes before the attached mesh, which would have given 4.
    EXPECT_EQ(TrianglesDrawn([&] { node->render(); }), 24u);

    node->setReplacementMesh(empty.get());
    mesh->setLowPolyMesh(nullptr);
    EXPECT_EQ(TrianglesDrawn([&] { node->render(); }), 3u); // the mesh itself
}

TEST_F(MeshNodeTest, TheNodeReleasesItsReplacementAndLevelMeshes)
{
    Held<scene::SMesh> mesh = MakeMesh({{1, Solid}}), other = MakeMesh({{1, Solid}});
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    node->setReplacementMesh(other.get());
    node->setLowPolyLevelMesh(other.get(), 1);
    node->setLowPolyLevelMesh(other.get(), 0);
    // Held, the replacement and two levels: four references to one mesh.
    EXPECT_EQ(other->getReferenceCount(), 4);
    node->clearLowPolyLevelMeshes();
    EXPECT_EQ(other->getReferenceCount(), 2);
    // A level mesh is stored again so that removing the node has to release both kinds of
    // reference.
    node->setLowPolyLevelMesh(other.get(), 2);
    node->remove();
    EXPECT_EQ(other->getReferenceCount(), 1);
    EXPECT_EQ(mesh->getReferenceCount(), 1);
}

TEST_F(MeshNodeTest, TheFilterSeesCopiesOfTheMaterialsOfThePassAndMayChangeThem)
{
    // Static because the filter lambda captures nothing and can still name a static variable. It
    // keeps its contents if the test is repeated in one process, so it is cleared first.
    static std::vector<video::E_MATERIAL_TYPE> offered;
    offered.clear();
    Held<scene::SMesh> mesh = MakeMesh({{1, Solid}, {2, Transparent}, {4, Solid}});
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    // This marks the third buffer as the one the filter will refuse.
    node->getMaterial(2).Wireframe = true;

    const u32 drawn = TrianglesDrawn(
        [&]
        {
            node->renderFiltered(
                [](video::SMaterial& copy)
                {
                    offered.push_back(copy.MaterialType);
                    const bool draw = !copy.Wireframe;
                    copy.Wireframe = true;
                    return draw;
                });
        });
    // Outside the passes the node draws as solid, so the transparent material is never offered.
    // Buffers 0 and 2 are offered; 2 is refused, which leaves the single triangle of buffer 0.
    EXPECT_EQ(offered, (std::vector<video::E_MATERIAL_TYPE>{Solid, Solid}));
    EXPECT_EQ(drawn, 1u);
    // The filter set Wireframe on the copy of this material. Seeing it here would mean that one
    // filtered draw changes later ones.
    EXPECT_FALSE(node->getMaterial(0).Wireframe);
    // Without a filter nothing is drawn; null does not mean that everything is accepted.
    EXPECT_EQ(TrianglesDrawn([&] { node->renderFiltered(nullptr); }), 0u);

    node->setForcedRenderPass(scene::ESNRP_SOLID);
    // The forced pass offers all three buffers: 1 + 2 + 4.
    EXPECT_EQ(TrianglesDrawn([&] { node->renderFiltered([](video::SMaterial&) { return true; }); }), 7u);
}

TEST_F(MeshNodeTest, AClonePicksItsPassByItsMaterials)
{
    Held<scene::SMesh> mesh = MixedMesh(*this);
    scene::IMeshSceneNode* node = AddNode(mesh.get());
    node->setForcedRenderPass(scene::ESNRP_SOLID);
    node->setRenderSortBias(5.f);
    node->getMaterial(0).Wireframe = true;

    auto* clone = static_cast<scene::IMeshSceneNode*>(node->clone());
    // Forced pass and sort bias go back to their defaults in the clone, while its materials are
    // taken over. It therefore registers for both passes, where the original would register for
    // one.
    EXPECT_EQ(clone->getForcedRenderPass(), scene::RENDER_PASS_AUTOMATIC);
    EXPECT_EQ(clone->getRenderSortBias(), 0.f);
    EXPECT_TRUE(clone->getMaterial(0).Wireframe);
    clone->OnRegisterSceneNode();
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 1u);
    EXPECT_EQ(Listed(scene::ESNRP_TRANSPARENT), 1u);
}

TEST_F(MeshNodeTest, ANodeOutsideTheViewIsCulledByTheBoxOfItsMesh)
{
    // Gives the scene a view to cull against; the nodes differ only in lying 50 units before or
    // behind the origin.
    AddCamera();
    Held<scene::SMesh> ahead = MakeMesh({{1, Solid}}, L"", {0, 0, 50});
    Held<scene::SMesh> behind = MakeMesh({{1, Solid}}, L"", {0, 0, -50});
    scene::IMeshSceneNode* seen = AddNode(ahead.get());
    scene::IMeshSceneNode* hidden = AddNode(behind.get());
    seen->OnRegisterSceneNode();
    hidden->OnRegisterSceneNode();
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 1u);

    // the replacement's box counts once it is the mesh drawn
    hidden->setReplacementMesh(ahead.get());
    hidden->OnRegisterSceneNode();
    // Only the node behind registers again, and the list still holds the first one, so 2 means
    // that it is now accepted.
    EXPECT_EQ(Listed(scene::ESNRP_SOLID), 2u);
}

// Start-up creates, destroys and creates the device again: nodes of the new device draw with its
// driver, never with one of a device that is gone.
TEST(MeshNodesAcrossDevices, DrawWithTheDriverOfTheirOwnScene)
{
    for (int round = 0; round < 2; ++round)
    {
        // Declared first in the round, so it is destroyed last: the mesh is released while its
        // device still exists, and the next round starts with a new one.
        NullDevice null;
        scene::ISceneManager* scene = null.scene();
        video::IVideoDriver* driver = null.driver();
        Held<scene::SMesh> mesh = MeshSceneTest::MakeMesh({{3, video::EMT_SOLID}});
        scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh.get(), scene->getRootSceneNode());
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -10}, {0, 0, 0});
        scene->addBillboardSceneNode(scene->getRootSceneNode());

        driver->beginScene(false, false);
        node->render();
        driver->endScene();
        // The count is read from this round's driver. A node that kept a driver from the round
        // before would leave it short of 3.
        EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 3u) << "round " << round;

        driver->beginScene(false, false);
        scene->drawAll();
        driver->endScene();
        // The mesh gives 3 triangles and the billboard 2. The billboard did not count above,
        // because there only the mesh node was rendered.
        EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 5u) << "round " << round; // mesh and billboard
    }
}
