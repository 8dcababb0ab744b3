// The moon, asteroid, debris, sun and tractor-beam builders on the engine's null driver, with meshes of
// their fixed file names in a scratch folder and recording doubles for the effect nodes.
#include "visage/declarations/body_builders.h"

#include "model/objects/explosion.h"
#include "model/objects/solar_body.h"
#include "rendering/billboard_group.h"
#include "rendering/graph_services.h"
#include "rendering/node_animators.h"
#include "rendering/object_scene_graph.h"
#include "visage/declarations/visage_factory.h"
#include "visage/visage.h"
#include "visage/visage_scene_hooks.h"

#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <IFileSystem.h>
#include <IMeshWriter.h>
#include <IWriteFile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// Hands declaration builders a visage, an index and an object, and checks the scene nodes they
// make. SetUp writes one-triangle meshes at the relative paths the builders load from and makes
// that folder the working folder, so the presence of a mesh file can decide whether a build
// succeeds. Build sets the index, calls the builder and records a successful handle for TearDown.
// The builds of a test share one visage, so a field such as offPlane shows the latest build only.
// The wormhole test also needs declarations, which it loads into a factory and publishes globally
// while it runs.
irr::scene::ISceneManager* testScene = nullptr;

// One triangle with texture coordinates, enough for the loader to return a mesh.
constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

class BodyBuilders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testScene = device.scene();
        // Of the asteroids only number 12 gets a file, and the wormhole mesh is absent too; the
        // checks for a build without a mesh rely on both gaps.
        for (const char* mesh : {"Models/Misc/sphere250.obj", "Models/Asteroids/Asteroid12.obj",
                                 "Models/Debris/GenericDebrisMesh.obj", "Models/Debris/CoinDebrisMesh.obj"})
        {
            std::filesystem::create_directories(std::filesystem::path(folder.File(mesh)).parent_path());
            WriteFile(folder.File(mesh), kTriangleObj);
        }
        device.device->getFileSystem()->changeWorkingDirectoryTo(folder.File("").c_str());
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return testScene; });
        SetObjectSceneRoot(nullptr);
        GetVisageEffectHooks() = {};
    }
    void TearDown() override
    {
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        // Flushed before the scene manager is taken away; the device is destroyed only after
        // TearDown.
        DrainDeletedNodes();
        SetGraphSceneManager(nullptr);
        GetVisageEffectHooks() = {};
    }
    uint32_t Build(IVisageCreationCallback& builder, int16_t index, SpaceObject* sob)
    {
        visage.index = index;
        const uint32_t handle = builder.BuildSceneGraph(visage, sob, nullptr, kNoVisageGraph);
        // A failed build answers kNoVisageGraph, which names no graph and must not reach the
        // release loop.
        if (handle != kNoVisageGraph)
            built.push_back(handle);
        return handle;
    }

    NullDevice device;
    TempFolder folder;
    IndexedVisage visage;
    std::vector<uint32_t> built;
};

TEST_F(BodyBuilders, AMoonAndAnAsteroidTakeTheirFixedMeshesAndAnAsteroidSpinsByWholeDegrees)
{
    MoonIndexedVisageCreationCallback moon;
    ISceneNode* moonNode = GetGraphMainNode(Build(moon, 3, nullptr));
    ASSERT_NE(moonNode, nullptr);
    EXPECT_STREQ(moonNode->getName(), "moon_mesh");
    EXPECT_TRUE(moonNode->getMaterial(0).ZWriteEnable);
    EXPECT_TRUE(moonNode->getMaterial(0).NormalizeNormals);

    AsteroidIndexedVisageCreationCallback asteroid;
    ISceneNode* rock = GetGraphMainNode(Build(asteroid, 12, nullptr));
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->getName(), "asteroid_mesh");
    EXPECT_EQ(rock->getRenderPass(), 8u);
    EXPECT_EQ(rock->getMaterial(0).SpecularColor.color, 0xFF7FFFFFu);
    ASSERT_EQ(rock->getAnimators().size(), 1u);
    const auto* spin = dynamic_cast<const rendering::IncrementalRotationAnimator*>(*rock->getAnimators().begin());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Speed().Y, 0.f);
    // The rates are held to whole numbers from -25 to 24 and not to fixed values; around Y the
    // rock must not turn at all.
    for (float rate : {spin->Speed().X, spin->Speed().Z})
    {
        EXPECT_EQ(rate, std::floor(rate));
        EXPECT_GE(rate, -25.f);
        EXPECT_LE(rate, 24.f);
    }
    // No mesh of the index: nothing.
    EXPECT_EQ(Build(asteroid, 13, nullptr), kNoVisageGraph);
}

TEST_F(BodyBuilders, DebrisSitsOffCentreWithARadiusButCreditsKeepTheirPlaceAndOtherKindsGetNoLook)
{
    DebrisIndexedVisageCreationCallback builder;
    Loose<Debris> debris;
    debris.m_size = 15;
    const uint32_t handle = Build(builder, 5, &debris);
    ISceneNode* node = GetGraphMainNode(handle);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->getName(), "debris_mesh");
    // The one-argument vector sets all three coordinates, so the node sits at (-1, -1, -1).
    EXPECT_EQ(node->getPosition(), vector3df(-1.f));
    EXPECT_TRUE(TestGraphFlags(handle, kGraphRadiusSet));
    // The radius is twice m_size: 15 gives 30.
    EXPECT_FLOAT_EQ(FindGraphRecord(handle)->Layout()->radius, 30.f);
    EXPECT_TRUE(TestGraphFlags(handle, kGraphFitLargestExtent));
    EXPECT_EQ(node->getMaterial(0).MaterialType, irr::video::EMT_ONETEXTURE_BLEND);

    Loose<DebrisCredits> credits;
    // Index 0 serves the credits, the black box and the null object alike, so it is the object's
    // kind that decides here whether there is a look.
    const uint32_t coins = Build(builder, 0, &credits);
    ASSERT_NE(GetGraphMainNode(coins), nullptr);
    EXPECT_EQ(GetGraphMainNode(coins)->getPosition(), vector3df(0.f));
    EXPECT_FALSE(TestGraphFlags(coins, kGraphRadiusSet));

    Loose<DebrisBlackbox> blackbox;
    EXPECT_EQ(Build(builder, 0, &blackbox), kNoVisageGraph);
    EXPECT_EQ(Build(builder, 0, nullptr), kNoVisageGraph);
}

TEST_F(BodyBuilders, ASunFarOffThePlaneIsDrawnInPerspectiveAndItsSecondNodeTakesTheUserPoint)
{
    // The double gives back two nodes: the sun itself as the result and a second one through the
    // reference. The sun gets a child so that the test can see the perspective flag reach below
    // the top node.
    GetVisageEffectHooks().buildSunNode = [](int32_t, float, ISceneNode*& extra)
    {
        extra = testScene->addEmptySceneNode(nullptr);
        ISceneNode* main = testScene->addEmptySceneNode(nullptr);
        testScene->addEmptySceneNode(main);
        return main;
    };
    SunIndexedVisageCreationCallback builder;
    Loose<Sun> sun;
    sun.m_z = 900.0;
    const uint32_t near = Build(builder, 0, &sun);
    ASSERT_NE(GetGraphMainNode(near), nullptr);
    EXPECT_FALSE(GetGraphMainNode(near)->getPerspectiveFlag());
    // Read before the second build, which sets offPlane anew on the shared visage.
    EXPECT_EQ(visage.offPlane, 0);
    EXPECT_NE(GetGraphNodeByRoleColumnB(near, 7), nullptr);
    EXPECT_TRUE(TestGraphFlags(near, 0x0080));

    sun.m_z = -2500.0;
    ISceneNode* far = GetGraphMainNode(Build(builder, 0, &sun));
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->getPerspectiveFlag());
    EXPECT_TRUE((*far->getChildren().begin())->getPerspectiveFlag());
    EXPECT_EQ(visage.offPlane, 1);
}

TEST_F(BodyBuilders, AWormholeNestsItsTunnelAndGlowInItsContainerTiltedByItsOrientation)
{
    std::filesystem::create_directories(folder.File("game_data"));
    // The two declarations differ only in index and orientation, so the different tilts below, -80
    // and 0 degrees about X, come from the orientation value.
    WriteFile(folder.File("game_data/wormholes.xml"), R"(<wormholes>
  <wormhole index="0"><default><texture>swirl.png</texture><orientation>1</orientation></default></wormhole>
  <wormhole index="1"><default><texture>swirl.png</texture><orientation>5</orientation></default></wormhole>
</wormholes>)");
    VisageFactory factory([](const std::string&, const std::string&) {});
    factory.LoadDeclarations(folder.File(""));
    SetVisageFactory(&factory);
    WormholeIndexedVisageCreationCallback builder;
    // Without its tunnel mesh no wormhole and no container is left behind.
    const irr::u32 rootChildren = testScene->getRootSceneNode()->getChildren().size();
    EXPECT_EQ(Build(builder, 0, nullptr), kNoVisageGraph);
    EXPECT_EQ(testScene->getRootSceneNode()->getChildren().size(), rootChildren);

    std::filesystem::create_directories(folder.File("Models/Effects"));
    // The cube serves only as the source of a mesh to write out, and leaves the scene again before
    // the next build.
    irr::scene::IMeshSceneNode* cube = testScene->addCubeSceneNode(1.f, testScene->getRootSceneNode());
    irr::scene::IMeshWriter* writer = testScene->createMeshWriter(irr::scene::EMWT_IRR_MESH);
    irr::io::IWriteFile* file = device.device->getFileSystem()->createAndWriteFile("Models/Effects/wormhole.irrmesh");
    ASSERT_TRUE(writer->writeMesh(file, cube->getMesh()));
    // Dropping the last reference closes the file, so the whole mesh is on disk before the builder
    // reads it.
    file->drop();
    writer->drop();
    cube->remove();

    // The same call as the failing one above; it succeeds now because the mesh file has been
    // added.
    ISceneNode* container = GetGraphMainNode(Build(builder, 0, nullptr));
    ASSERT_NE(container, nullptr);
    EXPECT_STREQ(container->getName(), "wormhole_visage_container");
    EXPECT_EQ(container->getRotation(), vector3df(-80.f, 0.f, 0.f));
    std::vector<std::string> names;
    for (ISceneNode* child : container->getChildren())
        names.push_back(child->getName());
    // The order counts: the tunnel is the first child and the glow the second, and the iterators
    // below depend on it.
    EXPECT_EQ(names, (std::vector<std::string>{"wormhole_mesh", "wormhole_glow"}));
    // The glow joins the billboard batch of its pass, sort bias and material.
    auto* glow = dynamic_cast<rendering::ExtBillboardSceneNode*>(*++container->getChildren().begin());
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->Group(), nullptr);
    // At LOW (no level, no post processor) the tunnel has no inner copy.
    EXPECT_TRUE((*container->getChildren().begin())->getChildren().empty());
    ISceneNode* kept = GetGraphMainNode(Build(builder, 1, nullptr));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getRotation(), vector3df(0.f));
    // The factory is a local object, so the global pointer is cleared before it goes out of scope.
    SetVisageFactory(nullptr);
}

} // namespace
