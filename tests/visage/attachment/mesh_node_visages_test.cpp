// The mesh node visage and the player-base parts on the engine's null driver: the plate rules, the
// material modes, the glow, the expander ring's pieces, the glow colours and their pulse, the conditions of
// the trade bay and the elevator, and the container placed on its partner.
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/node_kinds.h"

#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/post_processor.h"

#include "visage_scene_fixture.h"

#include <IMeshCache.h>
#include <IMeshSceneNode.h>

#include <cmath>
#include <memory>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// Supplies small meshes and textures under the paths the visages ask for, so that a test can tell
// by path which file was loaded.
class MeshNodeVisages : public VisageSceneTest
{
protected:
    void SetUp() override
    {
        VisageSceneTest::SetUp();
        // Each path gets the same triangle, since the tests compare names and node settings, not
        // shapes. A model not listed here, such as Props/none.obj, counts as missing.
        for (const char* mesh : {"Models/Effects/64plate.obj", "Models/Effects/plate.obj", "Models/Props/crate.obj",
                                 "Models/UserBases/expander1.obj", "Models/UserBases/expander1x10.obj",
                                 "Models/UserBases/expander1x4.obj", "Models/UserBases/arm.obj"})
            Put(mesh, kTriangleObj);
        PutTexture("Textures/Props/crate.tga");
        PutTexture("Textures/Props/crate_glow.tga");
    }
    ISceneNode* Build(MeshNodeVisage& visage, SpaceObject* sob, int32_t minimumLevel = -1)
    {
        // When creation gives kNoVisageGraph the main node is null, so tests check for a refused
        // build by comparing the result with nullptr.
        return GetGraphMainNode(Keep(visage.CreateSceneNode(sob, nullptr, kNoVisageGraph, minimumLevel)));
    }
    std::string MeshOf(ISceneNode* node) const
    {
        // The cast is unchecked, so the node has to be a mesh scene node. The mesh cache then
        // gives the path the mesh was loaded under.
        auto* mesh = static_cast<irr::scene::IMeshSceneNode*>(node)->getMesh();
        return device.scene()->getMeshCache()->getMeshName(mesh).getPath().c_str();
    }
};

TEST_F(MeshNodeVisages, FarPlatesLoadTheLargePlateAndBigPlatesTakeTheSkyOrUnsortedPass)
{
    struct Case
    {
        const char* model;
        double z;
        int16_t size;
        bool preview;
        const char* loaded;
        irr::u32 pass;
    };
    // At z -1500 the 64plate model is replaced by the large plate, at -500 it is not. Size 600
    // leaves the automatic pass while 500 does not, and z 10 or 0 then chooses between the two
    // passes. The preview mark turns both rules off, and the crate shows that size alone changes
    // nothing for other models.
    const Case cases[] = {
        {"Effects/64plate.obj", -1500.0, 10, false, "Models/Effects/plate.obj", irr::scene::ESNRP_AUTOMATIC},
        {"Effects/64plate.obj", -500.0, 10, false, "Models/Effects/64plate.obj", irr::scene::ESNRP_AUTOMATIC},
        {"Effects/plate.obj", 10.0, 600, false, "Models/Effects/plate.obj", 4096},
        {"Effects/plate.obj", 0.0, 600, false, "Models/Effects/plate.obj", 4},
        {"Effects/plate.obj", 10.0, 500, false, "Models/Effects/plate.obj", irr::scene::ESNRP_AUTOMATIC},
        {"Effects/64plate.obj", -1500.0, 600, true, "Models/Effects/64plate.obj", irr::scene::ESNRP_AUTOMATIC},
        {"Props/crate.obj", 10.0, 900, false, "Models/Props/crate.obj", irr::scene::ESNRP_AUTOMATIC},
    };
    for (const Case& c : cases)
    {
        Loose<Spaceship> object;
        object.m_z = c.z;
        object.m_size = c.size;
        object.m_size2 = c.size;
        object.m_previewMark = c.preview;
        MeshNodeVisage visage(c.model, "", "", "");
        ISceneNode* node = Build(visage, &object);
        ASSERT_NE(node, nullptr) << c.model;
        EXPECT_EQ(MeshOf(node), c.loaded) << c.model << " at " << c.z;
        EXPECT_EQ(node->getRenderPass(), c.pass) << c.model << " at " << c.z << " size " << c.size;
        // The flag is expected in each row, the crate and the preview included. built.back() is
        // the handle Build has just kept.
        EXPECT_TRUE(FindGraphRecord(built.back())->flags & kGraphFitLargestExtent);
    }
    // A model that cannot be loaded gives no graph at all, not an empty one.
    MeshNodeVisage missing("Props/none.obj", "", "", "");
    EXPECT_EQ(Build(missing, nullptr), nullptr);
    // The crate mesh does exist, so only the level, 0 against a minimum of 2, can refuse this
    // build.
    SetLevel(0);
    MeshNodeVisage high("Props/crate.obj", "", "", "");
    EXPECT_EQ(Build(high, nullptr, 2), nullptr) << "below its minimum level";
}

TEST_F(MeshNodeVisages, MaterialModesSetTypeBlendColoursAndDepthWriting)
{
    struct Case
    {
        int32_t mode;
        bool custom;
        irr::u32 blend;
        uint32_t diffuse;
        bool zWrite;
        bool culling;
    };
    // Modes 0 and 2 share the custom solid type, which writes depth and culls back faces. Modes 1
    // and 3 use the one-texture blend with a black diffuse colour, and differ in the blend
    // factors. The unlisted value -1 ends up like mode 3.
    const Case cases[] = {
        {0, true, 0x3167, 0xFFFFFFFF, true, true},
        {2, true, 0x3167, 0xFFFFFFFF, true, true},
        {1, false, 0x3167, 0xFF000000, false, false},
        {3, false, 0x3161, 0xFF000000, false, false},
        {-1, false, 0x3161, 0xFF000000, false, false},
    };
    for (const Case& c : cases)
    {
        MeshNodeVisage visage("Props/crate.obj", "Props/crate.tga", "", "");
        visage.materialMode = c.mode;
        ISceneNode* node = Build(visage, nullptr);
        ASSERT_NE(node, nullptr);
        const irr::video::SMaterial& material = node->getMaterial(0);
        if (c.custom)
            EXPECT_EQ(material.MaterialType, Type(materials::ECMT_TRANSPARENT_SOLID)) << c.mode;
        else
            EXPECT_EQ(material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND) << c.mode;
        // The blend factors are packed into the bits of a float parameter. IR reads those bits as
        // an integer, so the comparison is exact and not one of float values.
        EXPECT_EQ(irr::core::IR(material.MaterialTypeParam), c.blend) << c.mode;
        EXPECT_EQ(material.DiffuseColor.color, c.diffuse) << c.mode;
        EXPECT_EQ(material.ZWriteEnable, c.zWrite) << c.mode;
        EXPECT_EQ(material.BackfaceCulling, c.culling) << c.mode;
        EXPECT_EQ(TextureName(material, 0), "crate.tga");
    }
}

TEST_F(MeshNodeVisages, ASpecularMapMakesTheSpecularTypeAndTheGlowRegistersItsColourMarker)
{
    PutTexture("crate_spec.tga");
    // Returns one name for whatever texture is asked about, so each textured build in this test
    // gets a specular map.
    GetTextureMapHooks().specularMapTexture = [](const std::string&) { return std::string("crate_spec.tga"); };
    // The post processor has to exist before the visages are built, because building is when a
    // glow node registers in its list.
    rendering::PostProcessor post(device.driver(), device.scene(), "", irr::core::dimension2du(0, 0));
    // Glow mode 0 registers plain white and mode 3 a marker one step below it in blue, 0xFFFFFFFE.
    for (const uint8_t glowMode : {uint8_t(0), uint8_t(3)})
    {
        MeshNodeVisage visage("Props/crate.obj", "Props/crate.tga", "Props/crate_glow.tga", "");
        visage.glowMode = glowMode;
        ISceneNode* node = Build(visage, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getMaterial(0).MaterialType, Type(materials::ECMT_TRANSPARENT_SPECULAR_SOLID));
        EXPECT_FLOAT_EQ(node->getMaterial(0).Shininess, 1.5f);
        ASSERT_FALSE(post.BrightNodes().empty());
        // The same post processor serves both rounds, so the newest entry is the one that belongs
        // to this node.
        EXPECT_EQ(post.BrightNodes().back().node, node);
        EXPECT_EQ(post.BrightNodes().back().mode, rendering::kBrightGlowTexture);
        EXPECT_EQ(post.BrightNodes().back().colour.color, glowMode == 0 ? 0xFFFFFFFFu : 0xFFFFFFFEu);
    }
}

TEST_F(MeshNodeVisages, FifteenExpandersBuildATenPieceAFourPieceAndASingleSegment)
{
    Loose<UserBase> base;
    // 15 splits into 10 + 4 + 1, the largest pieces first.
    base.m_expanderCount = 15;
    UserbaseExtensionVisage visage;
    visage.modelFile = "UserBases/expander1.obj";
    visage.angleStep = 10.0;
    const uint32_t handle = Keep(visage.CreateSceneNode(&base, nullptr, kNoVisageGraph, -1));
    ISceneNode* container = GetGraphRole9Node(handle);
    ASSERT_NE(container, nullptr);
    std::vector<std::pair<std::string, float>> segments;
    // Follows the first child at each level down to the leaf, which must be the mesh node MeshOf
    // expects.
    for (ISceneNode* root : container->getChildren())
    {
        // Each segment is a graph of its own: root, orientation, ... down to the mesh.
        ISceneNode* node = root;
        // -1 means no turn was found yet. Only the first non-zero Y rotation on the way down is
        // kept, so later nodes cannot replace it.
        float angle = -1.0f;
        while (!node->getChildren().empty())
        {
            node = *node->getChildren().begin();
            if (angle < 0.0f && node->getRotation().Y != 0.0f)
                angle = node->getRotation().Y;
        }
        segments.emplace_back(MeshOf(node), angle);
    }
    // A piece is turned by the step times the index of its last segment. The ten-piece covers 0 to
    // 9 and gets 9 * 10 = 90 degrees, the four-piece covers 10 to 13 and gets 130, and the single
    // segment, index 14, gets 140.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Models/UserBases/expander1x10.obj", 90.0f},
        {"Models/UserBases/expander1x4.obj", 130.0f},
        {"Models/UserBases/expander1.obj", 140.0f},
    };
    EXPECT_EQ(segments, expected);
    // The longer pieces load files of other names, yet the visage's own modelFile must be
    // unchanged afterwards, or the next build would start from the wrong model.
    EXPECT_EQ(visage.modelFile, "UserBases/expander1.obj");

    // Another model: one segment per count, each turned by the step times its index.
    visage.modelFile = "UserBases/arm.obj";
    base.m_expanderCount = 3;
    EXPECT_EQ(GetGraphRole9Node(Keep(visage.CreateSceneNode(&base, nullptr, kNoVisageGraph, -1)))->getChildren().size(),
              3u);
    Loose<Spaceship> ship;
    // The extension counts expanders on a user base, so another kind of object gets no graph.
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
}

TEST_F(MeshNodeVisages, TradeBaysNeedTheirFlagAndElevatorsAnAttachment)
{
    Loose<UserBase> base;
    UserbaseTradeBayVisage bay;
    bay.modelFile = "UserBases/arm.obj";
    // The first build of each pair uses the base as created. The second changes a single field, so
    // that field alone decides.
    EXPECT_EQ(Build(bay, &base), nullptr);
    base.m_hasTradeBay = 1;
    EXPECT_NE(Build(bay, &base), nullptr);

    UserbaseElevatorVisage elevator;
    elevator.modelFile = "UserBases/arm.obj";
    EXPECT_EQ(Build(elevator, &base), nullptr);
    // No object with id 4 is made in this test; a non-zero partner id is enough for the elevator
    // to be built.
    base.m_attachmentPartnerId = 4;
    EXPECT_NE(Build(elevator, &base), nullptr);
}

TEST_F(MeshNodeVisages, GlowColoursShadesAndThePulseFollowTheirTables)
{
    EXPECT_EQ(UserbaseGlowVisage::GlowColour(25), 0xFF7CC249u);
    EXPECT_EQ(UserbaseGlowVisage::GlowColour(7), 0xFFBE34FEu);
    EXPECT_EQ(UserbaseGlowVisage::GlowColour(20), 0xFFFF0000u);
    SetLevel(1);
    // Brightening is not a plain scale of each channel: red goes from 95 down to 87, green from
    // 224 up to the limit of 255, and blue from 168 up to 182.
    EXPECT_EQ(UserbaseGlowVisage::ShadeGlowColour(0xFF5FE0A8, true), 0xFF57FFB6u);
    // Darkening takes a fifth off each channel; nothing spills.
    EXPECT_EQ(UserbaseGlowVisage::ShadeGlowColour(0xFF6450C8, false), 0xFF5040A0u);

    UserbaseGlowVisage visage;
    visage.modelFile = "UserBases/arm.obj";
    Loose<UserBase> base;
    ISceneNode* node = Build(visage, &base);
    ASSERT_NE(node, nullptr);
    // The test never sets glowMode, so building the visage must have done it.
    EXPECT_EQ(visage.glowMode, 1);
    EXPECT_TRUE(node->getMaterial(0).Lighting);
    // The emissive colour stays black until Animate first writes the pulse.
    EXPECT_EQ(node->getMaterial(0).EmissiveColor.color, 0xFF000000u);
    // The pulse runs between these two shades of the base's glow colour. They come from the same
    // function the visage offers, so the check below concerns the timing of the pulse and not the
    // shading.
    const uint32_t bright = UserbaseGlowVisage::ShadeGlowColour(0xFF9AB59D, true);
    const uint32_t dark = UserbaseGlowVisage::ShadeGlowColour(0xFF9AB59D, false);
    // Both times fall halfway between the bright and the dark shade, 4000 clock units apart.
    for (const int64_t clock : {int64_t(2000), int64_t(6000)})
    {
        GameClock = clock;
        visage.Animate(built.back(), &base);
        const uint32_t emissive = node->getMaterial(0).EmissiveColor.color;
        // Blue, green and red are compared one by one. The tolerance of 1 covers rounding to whole
        // channel values.
        for (int shift : {0, 8, 16})
        {
            const uint32_t middle = (((bright >> shift) & 0xFF) + ((dark >> shift) & 0xFF)) / 2;
            EXPECT_NEAR(static_cast<double>((emissive >> shift) & 0xFF), middle, 1.0) << clock << " " << shift;
        }
        EXPECT_EQ(node->getMaterial(0).DiffuseColor.color, 0xFF000000u);
    }
}

TEST_F(MeshNodeVisages, AnAttachedContainerRisesOntoItsPartnerAndTurnsWithTheHeading)
{
    Loose<UserBase> partner;
    partner.m_id = 4;
    partner.m_size = 40;
    // Static, because a lambda stored as a plain finder function cannot capture a local variable.
    static SpaceObject* found = nullptr;
    found = &partner;
    const auto savedFind = GetSobServices().findSob;
    GetSobServices().findSob = [](int32_t id) { return id == 4 ? found : nullptr; };
    Loose<UserBase> base;
    base.m_size = 30;
    base.m_z = 2.0;
    base.m_heading = 0.5;
    base.m_attachmentPartnerId = 4;
    UserbaseContainer container;
    const uint32_t handle = Keep(container.CreateSceneNode(&base, nullptr, kNoVisageGraph, -1));
    ASSERT_NE(handle, kNoVisageGraph);
    ISceneNode* root = GetGraphNodeByRoleColumnA(handle, 0);
    ISceneNode* orientation = GetGraphNodeByRoleColumnA(handle, 1);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(orientation, nullptr);
    EXPECT_FLOAT_EQ(root->getRotation().X, 90.0f);
    // Read before Animate, so that the check below measures the rise alone, whatever height the
    // build gave the root.
    const float z = root->getPosition().Z;
    container.Animate(handle, &base);
    // The rise adds up to 30. The terms fit half of the base's size of 30, a quarter of the
    // partner's 40 and a fixed 7, less the base's own z of 2.
    EXPECT_FLOAT_EQ(root->getPosition().Z - z, 15.0f + 10.0f + 7.0f - 2.0f);
    // The heading is in radians and the node's rotation in degrees with the opposite sign: 0.5 *
    // 180 / pi = 28.648.
    EXPECT_NEAR(orientation->getRotation().Y, -28.6478898f, 1e-4f);
    // Without a partner the turn must go back to zero and not keep its last value.
    base.m_attachmentPartnerId = 0;
    container.Animate(handle, &base);
    EXPECT_EQ(orientation->getRotation(), vector3df(0.0f, 0.0f, 0.0f));
    // The services outlive the test, and found points at a local that is about to go.
    GetSobServices().findSob = savedFind;
}

} // namespace
