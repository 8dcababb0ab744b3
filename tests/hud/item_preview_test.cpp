// The item preview's states: an item's large icon (built once per type), a ship item or character whose
// visage the cache lacks (the waiting line, one request to the server), nothing for no visage, and a
// hidden preview that lets go of what it built; for a cached visage the turning model out of the scene,
// built for a stand-in object that wears the skin without owning it.
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "hud/item_preview.h"
#include "model/items/item.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/object_effect_state.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"
#include "visage/visage_skin.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <memory>

using irr::core::recti;
using qvgui::QVGUIItemPreview;

namespace
{

// An id that no test puts in the cache, so asking for it leads to a request to the server.
constexpr int32_t kUncachedVisage = 4711;

// A preview of 72 by 72 under the root element, with the item icons loaded and the packets
// captured. It is enough for icons, waiting and requests; the tests that build a model add a scene
// and a cached visage in the derived fixture.
class ItemPreviewTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ItemPreviewTest()
    {
        irr::io::IFileSystem* files = toolkit.device.device->getFileSystem();
        // The tables are loaded with the data directory as the working directory. The old one is
        // put back at once, because it applies to everything that runs after this test as well.
        const irr::io::path before = files->getWorkingDirectory();
        files->changeWorkingDirectoryTo(QV_DATA_DIR);
        qvgui::loadItemIconTables(environment());
        files->changeWorkingDirectoryTo(before);
        // The tables are filled once per process, the banks only in the first environment: later ones get
        // an empty bank of the name.
        if (!environment().getToolkitSpriteBank("items_large"))
            environment().addEmptyToolkitSpriteBank("items_large");
        preview = new QVGUIItemPreview(&environment(), environment().getRootGUIElement(), recti(0, 0, 72, 72));
        // The root element keeps the preview alive, so the member needs no reference of its own.
        preview->drop();
    }

    // The request is the visage's id followed by -1, both as 32-bit numbers.
    static std::vector<uint8_t> VisageRequest(int32_t visageId) { return WireBytes().I32(visageId).I32(-1); }

    QVGUIItemPreview* preview;
    PacketCapture packets;
};

TEST_F(ItemPreviewTest, AnItemShowsItsLargeIconAndTheSameTypeIsNotBuiltAgain)
{
    Item item;
    item.m_type = 1;
    preview->setItem(&item);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
    // The type code is the column, here 1, in row 2 of a table stored row by row.
    EXPECT_EQ(preview->iconIndex(), qvgui::IconIndexTable[2 * qvgui::kItemIconRowSize + 1]);
    // Letting go of a visage must not cost the icon: the same type code set again still ends with
    // the icon built.
    preview->releaseVisage();
    preview->setImage(1);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);

    // A type code beyond the table shows nothing.
    preview->setImage(500);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    preview->setItem(nullptr);
    EXPECT_EQ(preview->mode(), QVGUIItemPreview::kNothing);
}

TEST_F(ItemPreviewTest, AShipItemWhoseVisageIsNotCachedShowsTheShipIconAndAsksOnce)
{
    // With this visage in the cache the preview would build a model and send nothing.
    ASSERT_FALSE(IsVisageCached(kUncachedVisage));
    Item ship;
    ship.m_type = qvgui::kShipItemTypeCode;
    // For a ship item this field carries the id of the visage to show.
    ship.m_extraInt = kUncachedVisage;
    preview->setItem(&ship);
    EXPECT_EQ(preview->mode(), QVGUIItemPreview::kIcon);
    // The whole list is compared, so a second request would fail the test as well as a missing
    // one.
    EXPECT_EQ(packets.Payloads(), (std::vector<std::vector<uint8_t>>{VisageRequest(kUncachedVisage)}));
}

TEST_F(ItemPreviewTest, ACharacterWaitsForItsVisageAndNoVisageShowsNothing)
{
    // The request goes out as the character is set, before any drawing; the waiting state is
    // checked after a draw.
    preview->setPreview(kUncachedVisage, nullptr);
    EXPECT_EQ(packets.Payloads().size(), 1u);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kWaiting);
    // The same character again asks nothing more.
    preview->setPreview(kUncachedVisage, nullptr);
    EXPECT_EQ(packets.Payloads().size(), 1u);

    // An id of -1 stands for no visage: nothing is shown, and the count of requests stays at 1.
    preview->setPreview(-1, nullptr);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    EXPECT_EQ(packets.Payloads().size(), 1u);
}

TEST_F(ItemPreviewTest, AHiddenPreviewLetsGoOfWhatItBuilt)
{
    preview->setImage(1);
    ASSERT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
    // Hiding is followed by a refresh, which lets go of the icon. The image is not set again
    // afterwards, so the preview has to remember what it showed in order to rebuild it.
    preview->setVisible(false);
    preview->refresh(false);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    preview->setVisible(true);
    preview->refresh(true);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
}

// A visage whose graph is a cube, or an animated hull (not looping) with its pose record; it notes the
// object it was built for.
class CubeVisage : public Visage
{
public:
    // Notes who asked before anything else, then returns early if it is to fail, so a failed build
    // counts in builds but leaves no graph behind. Otherwise it makes a graph with either an
    // animated hull or a cube as its main node.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage*, uint32_t, int32_t) override
    {
        ++builds;
        builtForPreview = sob != nullptr && sob->m_previewMark;
        skinSeen = sob != nullptr ? sob->GetVisageSkin() : nullptr;
        if (fails)
            return kNoVisageGraph;
        irr::scene::ISceneManager* scene = GraphSceneManager();
        const uint32_t graph =
            CreateObjectSceneGraph(scene, scene->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
        irr::scene::ISceneNode* hull = nullptr;
        if (poseFlags != 0)
        {
            auto* frames = new irr::scene::SMesh();
            auto* mesh = new irr::scene::SAnimatedMesh(frames);
            // The animated mesh holds its own reference to the frames, and the node holds one to
            // the mesh, so both of the creator's references are given up here.
            frames->drop();
            auto* animated = scene->addAnimatedMeshSceneNode(mesh, scene->getRootSceneNode());
            mesh->drop();
            // Looping is off to begin with, so a hull found looping later was set that way by the
            // preview from the pose record.
            animated->setLoopMode(false);
            hull = animated;
            ObjectEffectState& pose = *GetObjectEffectState(graph);
            pose.flags = poseFlags;
            pose.animationSpeed = 12.0f;
        }
        else
            hull = scene->addCubeSceneNode(10.0f, scene->getRootSceneNode());
        SetGraphRole5Node(graph, hull);
        GetGraphNodeByRoleColumnA(graph, 1);
        return graph;
    }

    int builds = 0;
    // Set by a test to make builds fail, and cleared again to let the next one succeed.
    bool fails = false;
    // Nonzero selects the animated hull and is copied into its pose record; zero gives the cube.
    uint8_t poseFlags = 0;
    bool builtForPreview = false;
    const VisageSkin* skinSeen = nullptr;
};

constexpr int32_t kCachedVisage = 4712;

// Adds what a model needs: a scene manager for the graphs, a cached visage that counts its builds,
// and a hook that counts skins instead of deleting them. The scene and the count are static
// because the lambdas installed as hooks capture nothing.
class ItemPreviewModelTest : public ItemPreviewTest
{
protected:
    ItemPreviewModelTest()
    {
        testScene = toolkit.device.device->getSceneManager();
        SetGraphSceneManager([] { return testScene; });
        SetUpSceneGraphs();
        // The hook belongs to the whole process, so the old one is kept and put back by the
        // destructor.
        savedDeleteSkin = GetSobServices().deleteVisageSkin;
        GetSobServices().deleteVisageSkin = [](VisageSkin*) { ++deletedSkins; };
        deletedSkins = 0;
        // The id has to be set first, since the cache is asked for the visage by it.
        visage->visageId = kCachedVisage;
        visage->RegisterInCache();
    }
    // The preview lets go of its model while the scene manager and the counting hook are still in
    // place. Then the cache is emptied and the deleted nodes are drained, and only after that are
    // the hooks taken away.
    ~ItemPreviewModelTest() override
    {
        preview->clearPreview();
        ClearVisageCache();
        DrainDeletedNodes();
        GetSobServices().deleteVisageSkin = savedDeleteSkin;
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
    }

    static irr::scene::ISceneNode* Turner(uint32_t graph) { return GetRoleNode(FindGraphRecord(graph), kRoleOrientation); }

    static inline irr::scene::ISceneManager* testScene = nullptr;
    static inline int deletedSkins = 0;
    // This reference keeps the visage alive when a test clears the cache, so it can be registered
    // again. It must be declared before cube, which is initialised from it.
    VisageRef visage{new CubeVisage};
    CubeVisage& cube = static_cast<CubeVisage&>(*visage);
    void (*savedDeleteSkin)(VisageSkin*) = nullptr;
};

TEST_F(ItemPreviewModelTest, ACachedVisageTurnsOutOfTheSceneAndIsBuiltOnce)
{
    std::unique_ptr<VisageSkin> skin(VisageSkin::Create("Gold Leaf", VisageSkin::kReplaceTexture));
    preview->setPreview(kCachedVisage, skin.get());
    ASSERT_EQ(preview->built(), QVGUIItemPreview::kBuiltModel);
    EXPECT_TRUE(packets.Payloads().empty());
    // Built for a stand-in that wore the skin and gave it back undeleted.
    EXPECT_TRUE(cube.builtForPreview);
    EXPECT_EQ(cube.skinSeen, skin.get());
    EXPECT_EQ(deletedSkins, 0);

    const uint32_t graph = preview->modelHandle();
    irr::scene::ISceneNode* root = GetGraphRootNode(graph);
    ASSERT_NE(root, nullptr);
    // The graph was created under the scene's root node, so a root without a parent shows that the
    // preview took it out of the scene.
    EXPECT_EQ(root->getParent(), nullptr);
    ASSERT_NE(Turner(graph), nullptr);
    // Exactly one animator, the rotation that turns the model, sits on the orientation node.
    ASSERT_EQ(Turner(graph)->getAnimators().size(), 1u);
    EXPECT_EQ((*Turner(graph)->getAnimators().begin())->getType(), irr::scene::ESNAT_ROTATION);

    // Drawing keeps the model; hiding lets go of it and showing builds it again.
    preview->draw();
    EXPECT_EQ(preview->modelHandle(), graph);
    EXPECT_EQ(cube.builds, 1);
    preview->setVisible(false);
    preview->refresh(false);
    // The handle is dead once the preview has let go, so the rebuilt model is checked through the
    // preview's state and the count of builds.
    EXPECT_EQ(FindGraphRecord(graph), nullptr);
    preview->setVisible(true);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltModel);
    EXPECT_EQ(cube.builds, 2);
}

TEST_F(ItemPreviewModelTest, ANewDataVersionReleasesTheModelAndTheVisageIsLookedUpAgain)
{
    preview->setPreview(kCachedVisage, nullptr);
    const uint32_t graph = preview->modelHandle();
    ASSERT_NE(FindGraphRecord(graph), nullptr);
    // The cache is emptied before the release; otherwise the next draw would find the old visage
    // and build it again instead of waiting.
    ClearVisageCache();
    QVGUIItemPreview::ReleaseAllVisages();
    EXPECT_EQ(FindGraphRecord(graph), nullptr);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kWaiting);

    // The visage arrives again: the next draw shows it.
    visage->RegisterInCache();
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltModel);
}

TEST_F(ItemPreviewModelTest, AShipItemWithACachedVisageShowsItsModelAndAFailedBuildIsTriedAgain)
{
    Item ship;
    ship.m_type = qvgui::kShipItemTypeCode;
    ship.m_extraInt = kCachedVisage;
    cube.fails = true;
    preview->setItem(&ship);
    // The visage is cached, so a failed build shows nothing rather than the waiting line, and
    // there is no reason to ask the server.
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    EXPECT_TRUE(packets.Payloads().empty());
    preview->draw();
    // One try from setItem and one from draw: a failure is not remembered, so the draw after the
    // visage recovers makes the third and succeeds.
    EXPECT_EQ(cube.builds, 2);
    cube.fails = false;
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltModel);
    EXPECT_EQ(cube.builds, 3);
}

TEST_F(ItemPreviewModelTest, AnAnimatedHullLoopsOrRestsAsItsPoseSays)
{
    // Both poses carry a speed of 12. The looping hull runs at it, while the other has to be
    // brought to rest at 0.
    const struct
    {
        uint8_t flags;
        bool loops;
        float speed;
    } cases[] = {{kEffectHullAnimated | kEffectHullLooping, true, 12.0f}, {kEffectHullAnimated, false, 0.0f}};
    for (const auto& c : cases)
    {
        cube.poseFlags = c.flags;
        // The model of the case before goes first, so that this case builds a new hull with its
        // own flags.
        preview->clearPreview();
        preview->setPreview(kCachedVisage, nullptr);
        auto* hull = static_cast<irr::scene::IAnimatedMeshSceneNode*>(GetGraphMainNode(preview->modelHandle()));
        ASSERT_NE(hull, nullptr);
        ASSERT_EQ(hull->getType(), irr::scene::ESNT_ANIMATED_MESH);
        EXPECT_EQ(hull->getLoopMode(), c.loops) << int(c.flags);
        EXPECT_EQ(hull->getAnimationSpeed(), c.speed) << int(c.flags);
    }
}

} // namespace
