// The named factory on the engine's null driver: the table's names, the fallbacks to the flat marker and to
// the named drone, the refused texture names, and the warp node's particle budget at an injected clock.
#include "visage/named_visage_factory.h"

#include "core/process_values.h"
#include "model/objects/spaceship.h"
#include "model/objects/pillbox.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/declarations/station_builders.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/visage_scene_hooks.h"

#include "game_data_folder.h"
#include "rendering/object_scene_graph.h"
#include "support/log_capture.h"
#include "support/loose_object.h"
#include "support/null_device.h"
#include "support/tga_image.h"

#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using irr::scene::ISceneNode;

namespace
{

// Stands outside the fixture because the getter given to SetGraphSceneManager captures nothing;
// SetUp points it at the current test's scene before installing that getter.
irr::scene::ISceneManager* namedScene = nullptr;
// Counted by the particle hook, which captures nothing either; SetUp zeroes it.
int emitted = 0;

// Sets up the process-wide state that the builders read (scene getter, effect hooks, visage
// factory, working directory) and takes the graphs down again before the device goes.
class NamedBuilders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namedScene = device.scene();
        device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return namedScene; });
        SetObjectSceneRoot(nullptr);
        GetVisageEffectHooks() = {};
        emitted = 0;
        // The full path serves two tests: one strips the root to get a bare name, the other
        // expects the full path to be refused.
        marker = data.Root() + "marker.tga";
        WriteFile(marker, TgaBytes(2, 2, PatternWithAlpha([](uint32_t, uint32_t) { return 255; })));
        data.Write("dronesNamed.xml", R"(<drones><drone name="Sentinel"><default><model>drone_sentinel.obj</model>
  <texture>drone_sentinel.png</texture></default></drone></drones>)");
        // Load reads the folder at once, so dronesNamed.xml has to be written before this line.
        SetVisageFactory(&data.Load());
        RegisterDeclarationBuilders(indexed, named);
        ship.m_size = 30;
        ship.m_size2 = 30;
    }
    void TearDown() override
    {
        // Graphs go first and their deleted nodes are drained next, while the scene getter and the
        // factory are still installed.
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        GetVisageEffectHooks() = {};
        GameClock = 0;
    }
    // Builds through the shared visage and remembers each real handle for TearDown. The result
    // kNoVisageGraph is not recorded, as there is nothing to release.
    uint32_t Build(const std::string& name, SpaceObject* sob)
    {
        visage.name = name;
        const uint32_t handle = named.BuildSceneGraph(visage, sob, nullptr, kNoVisageGraph);
        if (handle != kNoVisageGraph)
            built.push_back(handle);
        return handle;
    }

    // Declared first and so destroyed last: the other members go while the device and its scene
    // still exist.
    NullDevice device;
    GameDataFolder data;
    IndexedVisageSceneGraphFactory indexed;
    NamedVisageSceneGraphFactory named;
    NamedVisage visage;
    Loose<Spaceship> ship;
    std::string marker;
    std::vector<uint32_t> built;
};

TEST_F(NamedBuilders, WarpNamesBuildTheirWarpNodeAndDefaultItselfBuildsNothing)
{
    for (const auto& [name, warpIn] : {std::pair{"warpin", true}, std::pair{"warpout", false}})
    {
        auto* node = dynamic_cast<WarpParticleVisageNode*>(GetGraphMainNode(Build(name, &ship)));
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->WarpIn(), warpIn);
    }
    EXPECT_EQ(Build("Default", &ship), kNoVisageGraph);
    // An object effect without declaration text makes no graph.
    const int before = GraphRecordsInUse(kGraphTypeObject);
    // The record count is compared as well, so a graph that was allocated and then abandoned would
    // also fail the test.
    EXPECT_EQ(Build("ring", &ship), kNoVisageGraph);
    EXPECT_EQ(GraphRecordsInUse(kGraphTypeObject), before);
}

TEST_F(NamedBuilders, AnUnknownNameIsAFlatMarkerOnAShipAndANamedDroneOnADrone)
{
    ISceneNode* flat = GetGraphMainNode(Build(marker.substr(data.Root().size()), &ship));
    EXPECT_EQ(flat, nullptr) << "the marker's name is relative to the data folder";
    // The same bare name now works, because the file is looked up from the working directory,
    // which was QV_DATA_DIR for the attempt above.
    device.device->getFileSystem()->changeWorkingDirectoryTo(data.Root().c_str());
    flat = GetGraphMainNode(Build("marker.tga", &ship));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_FALSE(flat->getMaterial(0).ZWriteEnable);
    EXPECT_EQ(flat->getRotation(), irr::core::vector3df(90.f, 0.f, 0.f));
    // Fitted by the square it draws: its 60 units come out as wide as the ship of 30.
    EXPECT_EQ(flat->getScale(), irr::core::vector3df(0.5f));

    // Back to the data directory, where SetUp had it, before the drone's mesh and texture are
    // asked for.
    device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
    Loose<Pillbox> drone;
    drone.m_id = 41;
    ISceneNode* mesh = GetGraphMainNode(Build("Sentinel", &drone));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->getName(), "drone_animated_mesh");
    // A drone gets no marker as a fallback: a name missing from the named drones builds nothing.
    EXPECT_EQ(Build("Nobody", &drone), kNoVisageGraph);
}

TEST_F(NamedBuilders, RefusedTextureNamesAndUnknownNamesWithoutAnObjectAreReported)
{
    LogCapture log;
    EXPECT_EQ(Build("nothing-here", nullptr), kNoVisageGraph);
    // Four forms are refused: the full path, a parent step, a drive prefix and a backslash. With
    // the unknown name above, which has no object, that makes the five warnings counted below.
    for (const std::string& name : {marker, std::string("../marker.tga"), std::string("C:marker.tga"),
                                   std::string("Textures\\marker.tga")})
        EXPECT_EQ(Build(name, &ship), kNoVisageGraph) << name;
    const std::vector<std::string> warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "No creation callback for named visage nothing-here");
    EXPECT_EQ(warnings[1], "Refused texture name for a named visage: " + marker);
}

TEST_F(NamedBuilders, TheWarpBudgetEmitsTwoPerMillisecondCappedAtTwoHundredAFrame)
{
    GetVisageEffectHooks().emitWarpParticle = [](const irr::core::vector3df&, const irr::core::vector3df&,
                                                 uint32_t) { ++emitted; };
    // The last argument is the clock the first gap is measured from: Emit(2000) sees 1000 ms,
    // which the cap cuts to 200.
    WarpParticleVisageNode node(namedScene, true, 40, 1000);
    // A gap of a second counts 200 ms: 400 units, spent while more than 5 are left.
    node.Emit(2000);
    // Each particle costs 5 units: 79 × 5 = 395 leaves 5 of the 400, and 5 is not more than 5, so
    // an eightieth is not emitted.
    EXPECT_EQ(emitted, 79);
    EXPECT_EQ(node.Budget(), 5u);
    // 16 ms frames: 32 units each, a remainder carried.
    for (int frame = 1; frame <= 10; ++frame)
    {
        emitted = 0;
        node.Emit(2000 + 16 * frame);
        // The carried remainder decides between the two counts: 5 + 32 = 37 gives 7 particles and
        // leaves 2, then 2 + 32 = 34 gives 6 and leaves 4.
        EXPECT_TRUE(emitted == 6 || emitted == 7) << frame << ": " << emitted;
        EXPECT_LE(node.Budget(), 5u);
    }
    // Without the particle node the budget runs all the same.
    GetVisageEffectHooks().emitWarpParticle = nullptr;
    // The last frame was at 2160, so this gap of 340 ms is capped as well and adds 400 units,
    // which must drain although no hook takes the particles.
    node.Emit(2500);
    EXPECT_LE(node.Budget(), 5u);
}

} // namespace
