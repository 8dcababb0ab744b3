// The station, player-base and drone builders on the engine's null driver: the declaration's mesh named
// "base_mesh" in an object graph with the declaration's frame loop, rotation, scale and offset; nothing and
// the step timers stopped without a declaration; the ERROR line of a mesh that does not load.
#include "visage/declarations/station_builders.h"

#include "core/profiler.h"
#include "model/objects/sob_services.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/visage.h"

#include "game_data_folder.h"
#include "rendering/object_scene_graph.h"
#include "support/log_capture.h"
#include "support/null_device.h"

#include <IAnimatedMeshSceneNode.h>
#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The lambda given to SetGraphSceneManager captures nothing, so it reads the current test's scene
// from here. SetUp points this at the fixture's device before installing the hook.
irr::scene::ISceneManager* stationScene = nullptr;

// Holds the device, the declaration files and the handles built during one test. TearDown runs
// before the members are destroyed, so the graphs are released while the device still exists.
class StationBuilders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stationScene = device.scene();
        // Mesh paths such as Models/AiBases/missing.obj are relative, so they resolve against this
        // directory.
        device.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return stationScene; });
        SetObjectSceneRoot(nullptr);
        // Station 2 sets a full placement, 4 leaves out the end frame, 3 names a mesh that does
        // not exist, and 9 stays undeclared. Models are looked up under Models/AiBases, hence the
        // step up to Drones.
        data.Write("aibases.xml", R"(<aibases>
  <station index="2"><default><model>../Drones/drone_warden.b3d</model><texture>station_ring.png</texture>
    <rotationoffset>0, 90, 0</rotationoffset><scale>2, 3, 4</scale><centeroffset>1, 2, 3</centeroffset>
    <startframe>5.9</startframe><endframe>12</endframe></default></station>
  <station index="4"><default><model>../Drones/drone_warden.b3d</model><startframe>2</startframe></default></station>
  <station index="3"><default><model>missing.obj</model></default></station>
</aibases>)");
        data.Write("drones.xml", R"(<drones>
  <drone index="0"><default><model>drone_scout.obj</model><texture>drone_scout.png</texture>
    <glow_texture>drone_scout_glow.png</glow_texture></default></drone>
</drones>)");
        // Loading comes after both writes, because the factory gets its declarations from those
        // files.
        SetVisageFactory(&data.Load());
    }
    void TearDown() override
    {
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        // The profiler is shared by the whole process, so the timers one test switches on must not
        // reach the next.
        profiler::SetEnabled(false);
        profiler::ResetAll();
    }
    // Builds one graph and returns its handle, or kNoVisageGraph when the builder made nothing.
    // Real handles are remembered for TearDown; a failed build leaves nothing to release.
    uint32_t Build(IVisageCreationCallback& builder, int16_t index)
    {
        IndexedVisage visage(index);
        const uint32_t handle = builder.BuildSceneGraph(visage, nullptr, nullptr, kNoVisageGraph);
        if (handle != kNoVisageGraph)
        {
            built.push_back(handle);
            EXPECT_EQ(FindGraphRecord(handle)->owner, &visage);
            // The visage is a local that dies on return while the graph lives until TearDown, so
            // the owner pointer is cleared before it can dangle.
            FindGraphRecord(handle)->owner = nullptr;
        }
        return handle;
    }

    NullDevice device;
    GameDataFolder data;
    std::vector<uint32_t> built;
};

TEST_F(StationBuilders, AStationTakesItsDeclarationsMeshFrameLoopAndPlacement)
{
    AiBaseIndexedVisageCreationCallback builder;
    const uint32_t handle = Build(builder, 2);
    // Casting a null node yields null, so the assertion below still catches a failed build.
    auto* node = static_cast<irr::scene::IAnimatedMeshSceneNode*>(GetGraphMainNode(handle));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), irr::scene::ESNT_ANIMATED_MESH);
    EXPECT_STREQ(node->getName(), "base_mesh");
    EXPECT_STREQ(node->getMesh()->getDebugName(), "Models/AiBases/../Drones/drone_warden.b3d");
    // The declaration has no speed element; the 10 frames per second come from the builder.
    EXPECT_FLOAT_EQ(node->getAnimationSpeed(), 10.0f);
    // The animated mesh's frames: the start frame truncated, the declaration's end frame.
    EXPECT_EQ(node->getStartFrame(), 5);
    EXPECT_EQ(node->getEndFrame(), 12);
    // Rotation and scale sit on the node with role 4, not on the mesh node. For the offset only
    // the graph's flag is checked.
    irr::scene::ISceneNode* orientation = GetGraphNodeByRoleColumnA(handle, 4);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->getRotation(), irr::core::vector3df(0, 90, 0));
    EXPECT_EQ(orientation->getScale(), irr::core::vector3df(2, 3, 4));
    EXPECT_TRUE(TestGraphFlags(handle, kGraphModelOffsetSet));
    // Without an end frame the loop runs to the mesh's last frame.
    auto* whole = static_cast<irr::scene::IAnimatedMeshSceneNode*>(GetGraphMainNode(Build(builder, 4)));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getStartFrame(), 2);
    // Frames count from 0, so the last one is the frame count less one.
    EXPECT_EQ(whole->getEndFrame(), static_cast<irr::s32>(whole->getMesh()->getFrameCount()) - 1);
}

TEST_F(StationBuilders, EveryKindNamesItsNodeBaseMeshAndADroneLoadsFromItsOwnFolders)
{
    DroneIndexedVisageCreationCallback drone;
    const uint32_t handle = Build(drone, 0);
    ASSERT_NE(GetGraphMainNode(handle), nullptr);
    EXPECT_STREQ(GetGraphMainNode(handle)->getName(), "base_mesh");
    // The player-base table of this folder is empty.
    UserBaseIndexedVisageCreationCallback userBase;
    EXPECT_EQ(Build(userBase, 0), kNoVisageGraph);
}

TEST_F(StationBuilders, NoDeclarationBuildsNothingAndStopsTheStepTimers)
{
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    // Starting from cleared timers lets the loop below expect exactly one start each.
    profiler::ResetAll();
    AiBaseIndexedVisageCreationCallback builder;
    EXPECT_EQ(Build(builder, 9), kNoVisageGraph);
    const std::string label = "IndexedVisageSceneGraphFactory->BuildSceneGraph->SOB_SPACEBASE->BuildSceneGraph->";
    // Both steps are already running when the lookup of index 9 fails, so the early return has to
    // stop the two of them. A stop instant of 0 would mean a timer left running.
    for (const char* step : {"1", "1.0"})
    {
        const profiler::Timer& timer = profiler::GetTimer(label + step);
        EXPECT_EQ(timer.starts, 1) << step;
        EXPECT_NE(timer.stopInstant, 0) << step;
    }
}

TEST_F(StationBuilders, AMeshThatDoesNotLoadIsReportedWithItsPath)
{
    LogCapture log;
    AiBaseIndexedVisageCreationCallback builder;
    // Station 3 is declared, so the build gets past the lookup and fails at the mesh, unlike index
    // 9 above.
    EXPECT_EQ(Build(builder, 3), kNoVisageGraph);
    // The whole list is compared, so an additional ERROR line would fail the test as well.
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"IndexedVis->BuildSceneGraph:: nullirrmesh path:Models/AiBases/missing.obj"});
}

} // namespace
