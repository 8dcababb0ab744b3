// The ship and planet visages on the engine's null driver, built through the indexed factory: the hull's
// choice of mesh and animation, its materials and layers by graphics level and post processor, its names,
// the name tags' colours and icons; the planet's sphere, shader look, clouds, animators and light points.
#include "visage/declarations/declared_visage_builders.h"

#include "model/objects/sob_services.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "services/game_values.h"
#include "visage/declarations/station_builders.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include "game_data_folder.h"
#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"
#include "support/null_device.h"
#include "support/tga_image.h"

#include <IAnimatedMeshSceneNode.h>
#include <ICameraSceneNode.h>
#include <IFileSystem.h>
#include <MaterialDefaults.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// The lambdas that SetUp installs capture nothing of the fixture, so what they read and record
// lives in these file-level variables. They outlive each test's fixture, so SetUp points the scene
// at the current device and resets the others before a test body runs.
irr::scene::ISceneManager* shipPlanetScene = nullptr;
// Read again on each call of effectsDetailLevel, so a test can change it after SetUp as long as it
// does so before building the visage. 0 is the LOW of the tests below and 1 is medium.
int32_t graphicsLevel = 0;
std::vector<std::string> thrusterShips;
// Pairs of texture layer and caustics effect, in the order the hook was called.
std::vector<std::pair<uint32_t, int32_t>> causticsAsked;
std::vector<ShipNameTag> shownTags;

// Three groups with a material each, so that the hull has three materials.
constexpr const char* kThreeMaterialObj = "mtllib three.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\n"
                                          "usemtl a\nf 1/1 2/1 3/1\nusemtl b\nf 2/1 4/1 3/1\nusemtl c\nf 1/1 4/1 2/1\n";
// The names must match the usemtl lines of the obj, and the file must be written under the name
// that its mtllib line gives.
constexpr const char* kThreeMaterialMtl = "newmtl a\nKd 1 1 1\nnewmtl b\nKd 1 1 1\nnewmtl c\nKd 1 1 1\n";
// One triangle with a single material. It stands in for the animated hulls and for both planet
// spheres, because the tests look at nodes, materials and mesh names and not at the shape.
constexpr const char* kWideTriangleObj = "v 0 0 0\nv 2 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

// Builds visages from a data folder written for each test. The builders reach the factory, the
// scene manager, the materials and the hooks through global setters, so whatever SetUp installs
// there TearDown has to take out again before the members it points to are destroyed.
class ShipAndPlanetVisages : public ::testing::Test
{
protected:
    // The order matters: the files are written before the factory loads them, and each hook table
    // is emptied before the recording lambdas go in, since emptying it later would remove them.
    void SetUp() override
    {
        shipPlanetScene = device.scene();
        Put("Models/Ships/three.obj", kThreeMaterialObj);
        Put("Models/Ships/three.mtl", kThreeMaterialMtl);
        Put("Models/Ships/wing.obj", kWideTriangleObj);
        Put("Models/Ships/combat.obj", kWideTriangleObj);
        Put("Models/Misc/sphere250.obj", kWideTriangleObj);
        Put("Models/Misc/sphere1000.obj", kWideTriangleObj);
        // One 2 by 2 image serves every path, since the tests tell textures apart by file name
        // alone.
        for (const char* texture : {"Textures/Ships/hull.tga", "Textures/Ships/hull_spec.tga",
                                    "Textures/Ships/hull_nm.tga", "Textures/Ships/glow.tga",
                                    "Textures/Environment Maps/e1.tga",
                                    "Textures/Planets/ocean.tga", "Textures/Planets/Clouds/thin.tga"})
            Put(texture, TgaBytes(2, 2, PatternWithAlpha([](uint32_t, uint32_t) { return 255; })));
        // The planet whose png is missing has a jpg of the same name.
        irr::video::IImage* image = device.driver()->createImage(irr::video::ECF_R8G8B8, {2, 2});
        image->fill(irr::video::SColor(0xFF806040));
        // The engine picks the jpg writer by the extension. The folder already exists because the
        // loop above put ocean.tga into it.
        device.driver()->writeImageToFile(image, (data.Root() + "Textures/Planets/rock.jpg").c_str());
        // createImage hands its reference to the caller, so it is given back here.
        image->drop();
        // Ship 0 is a still hull with every map, ship 1 loops its own animation, ship 2 has only a
        // combat animation plus caustics, and ship 3 names a model that is not in the folder. The
        // environment buffers are deliberately listed as 1, 5, 0: valid, out of range for three
        // materials, then valid again.
        data.Write("ships.xml", R"(<ships>
  <ship index="0"><default><model>three.obj</model><texture>hull.tga</texture><glowmap>glow.tga</glowmap>
    <speculartexture>hull_spec.tga</speculartexture><shininess>12</shininess>
    <environmentbuffers><buffer><index>1</index><texture>e1.tga</texture></buffer>
      <buffer><index>5</index><texture>e1.tga</texture></buffer>
      <buffer><index>0</index><texture>e1.tga</texture></buffer></environmentbuffers></default></ship>
  <ship index="1"><default><model>three.obj</model><anim>wing.obj</anim><texture>hull.tga</texture>
    <constantanim>1</constantanim><startframe>0</startframe><animationspeed>30</animationspeed></default></ship>
  <ship index="2"><default><model>three.obj</model><texture>hull.tga</texture><causticseffect>3</causticseffect>
    </default><combat><anim>combat.obj</anim></combat></ship>
  <ship index="3"><default><model>missing.obj</model></default></ship>
</ships>)");
        // Planet 0 names rock.png although only rock.jpg was written, and has no clouds. Planet 1
        // is the one with a cloud layer.
        data.Write("planets.xml", R"(<planets>
  <planet index="0"><default><texture>rock.png</texture><rimcolor>1, 0, 0</rimcolor></default></planet>
  <planet index="1"><default><texture>ocean.tga</texture><atmosphere>thin.tga</atmosphere></default></planet>
</planets>)");
        // The declared files are opened by paths relative to the data folder, such as
        // Models/Ships/three.obj, so the engine's working directory has to be that folder.
        device.device->getFileSystem()->changeWorkingDirectoryTo(data.Root().c_str());
        SetVisageFactory(&data.Load());
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return shipPlanetScene; });
        SetObjectSceneRoot(nullptr);
        registry.RegisterAll(false);
        materials::SetCustomMaterials(&registry);
        RegisterDeclarationBuilders(indexed, named);
        graphicsLevel = 0;
        GetSobServices().effectsDetailLevel = [] { return graphicsLevel; };
        GetVisageEffectHooks() = {};
        GetShipNameTagHooks() = {};
        GetTextureMapHooks() = {};
        thrusterShips.clear();
        causticsAsked.clear();
        shownTags.clear();
        GetVisageEffectHooks().addThrusterEffectNested = [](SpaceObject& ship, const ShipDeclaration&, uint32_t)
        { thrusterShips.push_back(ship.m_name); };
        GetVisageEffectHooks().addCausticsAnimator = [](ISceneNode*, uint32_t layer, int32_t effect)
        { causticsAsked.emplace_back(layer, effect); };
        GetShipNameTagHooks().showShipNameTag = [](ISceneNode*, const ShipNameTag& tag) { shownTags.push_back(tag); };
        // Answers with the same file for whatever texture is asked about, so a normal map is
        // available to every material and its name is known beforehand.
        GetTextureMapHooks().normalMapTexture = [](const std::string&) { return std::string("Textures/Ships/hull_nm.tga"); };
    }
    // Graphs go first and the deleted nodes are drained next, while the scene manager, the factory
    // and the materials are still installed. Only then are the global pointers cleared, because
    // the fixture's members are destroyed right after this.
    void TearDown() override
    {
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        DrainDeletedNodes();
        materials::SetCustomMaterials(nullptr);
        SetVisageFactory(nullptr);
        SetGraphSceneManager(nullptr);
        GetSobServices().effectsDetailLevel = nullptr;
        GetVisageEffectHooks() = {};
        GetShipNameTagHooks() = {};
        GetTextureMapHooks() = {};
        GetDeclaredVisageBuilders() = {};
    }
    // Takes a path below the data folder and makes its parent folders first, since opening a file
    // for writing does not create them.
    void Put(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(data.Root() + path).parent_path());
        WriteFile(data.Root() + path, bytes);
    }
    // Remembers a built graph so that TearDown releases it. The owner is cleared because the
    // tests' ships and planets are locals, gone by the time TearDown runs, and the record would be
    // left with a dangling pointer. A failed build passes through and is not remembered.
    uint32_t Keep(uint32_t handle)
    {
        if (handle != kNoVisageGraph)
        {
            built.push_back(handle);
            FindGraphRecord(handle)->owner = nullptr;
        }
        return handle;
    }
    // Builds a hull and returns its main node, or null when the build fails. After a success
    // built.back() is this hull's graph; after a failure it is still the one before.
    ISceneNode* Hull(int16_t index, SpaceObject* sob = nullptr)
    {
        ShipVisage visage(index);
        return GetGraphMainNode(Keep(visage.CreateSceneNode(sob, nullptr, kNoVisageGraph, -1)));
    }
    // The object has no default here as it has in Hull: a planet visage without an object builds
    // nothing.
    ISceneNode* Planet(int16_t index, SpaceObject* sob)
    {
        PlanetVisage visage;
        visage.index = index;
        return GetGraphMainNode(Keep(visage.CreateSceneNode(sob, nullptr, kNoVisageGraph, -1)));
    }
    // Translates a custom material constant into the type number the registry holds for it, which
    // is what a built material carries.
    int32_t Type(int32_t custom) const { return registry.GetMaterialType(custom); }

    // Members are made in this order and destroyed in reverse: the device comes first because the
    // registry takes its driver, and so the registry is gone before the device.
    NullDevice device;
    GameDataFolder data;
    materials::CustomMaterials registry{device.driver()};
    IndexedVisageSceneGraphFactory indexed;
    NamedVisageSceneGraphFactory named;
    std::vector<uint32_t> built;
};

// Gives the bare file name, so that "…/Textures/Ships/hull_spec.tga" compares as "hull_spec.tga"
// wherever the data folder lies. An empty layer gives an empty string, which the tests use to
// check that nothing was set.
std::string TextureName(const irr::video::SMaterial& material, irr::u32 layer)
{
    const irr::video::ITexture* texture = material.getTexture(layer);
    return texture != nullptr ? std::filesystem::path(texture->getName().getPath().c_str()).filename().string() : "";
}

TEST_F(ShipAndPlanetVisages, TheHullIsStaticAnimatedOrTheCombatAnimationWithItsGraphStateBits)
{
    ISceneNode* still = Hull(0);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getType(), irr::scene::ESNT_MESH);
    EXPECT_STREQ(still->getName(), "ShipNode::fakesob");
    EXPECT_TRUE(still->isVisible()) << "a hull without an object stays visible";
    // The last argument asks for a lookup without creating, so null means that a still hull never
    // got a state record.
    EXPECT_EQ(GetOrCreateGraphData(built.back(), 1, false), nullptr);

    auto* looping = static_cast<irr::scene::IAnimatedMeshSceneNode*>(Hull(1));
    ASSERT_NE(looping, nullptr);
    // The cast above is unchecked; this assertion ends the test before an animation method is
    // called on another kind of node.
    ASSERT_EQ(looping->getType(), irr::scene::ESNT_ANIMATED_MESH);
    EXPECT_FLOAT_EQ(looping->getAnimationSpeed(), 30.0f);
    EXPECT_TRUE(looping->getLoopMode());
    const auto* record = static_cast<const uint8_t*>(GetOrCreateGraphData(built.back(), 1, false));
    ASSERT_NE(record, nullptr);
    // Both bits of the mask, 0x08 and 0x10, are set for the looping hull. The resting hull further
    // down has 0x08 alone, so 0x10 is what tells the two apart.
    EXPECT_EQ(record[0] & 0x18, 0x18);
    float speed = 0.0f;
    // The speed lies four bytes into a raw byte record; copying it avoids reading a float through
    // a pointer of another type.
    std::memcpy(&speed, record + 4, sizeof speed);
    EXPECT_FLOAT_EQ(speed, 30.0f);

    // Without "anim" but with a combat animation: that file, resting on its start frame.
    auto* resting = static_cast<irr::scene::IAnimatedMeshSceneNode*>(Hull(2));
    ASSERT_NE(resting, nullptr);
    ASSERT_EQ(resting->getType(), irr::scene::ESNT_ANIMATED_MESH);
    EXPECT_FLOAT_EQ(resting->getAnimationSpeed(), 0.0f);
    EXPECT_FALSE(resting->getLoopMode());
    record = static_cast<const uint8_t*>(GetOrCreateGraphData(built.back(), 1, false));
    EXPECT_EQ(record[0] & 0x18, 0x08);

    EXPECT_EQ(Hull(3), nullptr) << "a mesh that does not load";
    EXPECT_EQ(Hull(9), nullptr) << "no declaration";
}

TEST_F(ShipAndPlanetVisages, MaterialsAtLowTakeTheCustomTypesAndTheSpecularMapOnLayerOne)
{
    ISceneNode* hull = Hull(0);
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->getMaterialCount(), 3u);
    for (irr::u32 i = 0; i < 3; ++i)
    {
        const irr::video::SMaterial& material = hull->getMaterial(i);
        EXPECT_EQ(material.MaterialType, Type(materials::ECMT_TRANSPARENT_SPECULAR_SOLID));
        EXPECT_EQ(TextureName(material, 1), "hull_spec.tga");
        EXPECT_FLOAT_EQ(material.Shininess, 12.0f);
        EXPECT_EQ(material.EmissiveColor.color, 0xFF171717u);
        EXPECT_TRUE(material.ZWriteEnable);
        EXPECT_EQ(TextureName(material, 2), "") << "environment maps need the post processor";
    }
    // Caustics without a specular map: the caustics type, its animator on layer 1.
    hull = Hull(2);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getMaterial(0).MaterialType, Type(materials::ECMT_TRANSPARENT_CAUSTICS_SOLID));
    ASSERT_EQ(causticsAsked.size(), 1u);
    // Layer 1, and the 3 from the causticseffect of ship 2. The size of one also shows that ship
    // 0, built earlier in this test, asked for no caustics.
    EXPECT_EQ(causticsAsked[0], std::make_pair(1u, 3));
}

TEST_F(ShipAndPlanetVisages, AtMediumThePostProcessorGivesNormalMapsEnvironmentBuffersAndShipMaterials)
{
    // The level and the post processor both have to be in place before Hull is called, since
    // neither is passed to it and the materials are decided during the build.
    graphicsLevel = 1;
    rendering::PostProcessor post(device.driver(), device.scene(), "", irr::core::dimension2du(0, 0));
    ISceneNode* hull = Hull(0);
    ASSERT_NE(hull, nullptr);
    for (irr::u32 i = 0; i < 3; ++i)
    {
        const irr::video::SMaterial& material = hull->getMaterial(i);
        // With a normal map on layer 1, the specular map moves from there to layer 3, and layer 2
        // takes the environment map.
        EXPECT_EQ(TextureName(material, 1), "hull_nm.tga") << i;
        EXPECT_EQ(TextureName(material, 3), "hull_spec.tga") << i;
        // The null driver compiles no shaders: a material that was not made leaves the custom type.
        const int32_t shipSpecular = post.Material(rendering::kShipSpecular);
        EXPECT_EQ(material.MaterialType,
                  shipSpecular >= 0 ? shipSpecular : Type(materials::ECMT_TRANSPARENT_SPECULAR_SOLID))
            << i;
    }
    // The list stops at the buffer index 5 of three materials: the later entry for 0 is not used.
    EXPECT_EQ(TextureName(hull->getMaterial(1), 2), "e1.tga");
    EXPECT_EQ(TextureName(hull->getMaterial(0), 2), "");
    ASSERT_EQ(post.BrightNodes().size(), 1u);
    // The bright list holds the hull itself, in the glow texture mode; ship 0 is declared with
    // glow.tga as its glowmap.
    EXPECT_EQ(post.BrightNodes()[0].node, hull);
    EXPECT_EQ(post.BrightNodes()[0].mode, rendering::kBrightGlowTexture);
}

TEST_F(ShipAndPlanetVisages, ALiveShipHidesItsHullNamesItAndGetsThrustersAndItsNameTag)
{
    Loose<Spaceship> ship;
    ship.m_name = "Corvid";
    // 30 and 40 give a whole hypotenuse, so the tag's offset can be compared exactly.
    ship.m_size = 30;
    ship.m_size2 = 40;
    ISceneNode* hull = Hull(0, &ship);
    ASSERT_NE(hull, nullptr);
    EXPECT_STREQ(hull->getName(), "ShipNode::Corvid");
    EXPECT_FALSE(hull->isVisible());
    EXPECT_EQ(thrusterShips, std::vector<std::string>{"Corvid"});
    ASSERT_EQ(shownTags.size(), 1u);
    EXPECT_EQ(shownTags[0].text, "Corvid");
    EXPECT_EQ(shownTags[0].yOffset, 41) << "hypotenuse 50 x 0.5 + 16";
    EXPECT_EQ(shownTags[0].colour, 0xFFE0E0E0u);

    // A preview is no live object: no thrusters, no tag, visible.
    thrusterShips.clear();
    ship.m_previewMark = true;
    hull = Hull(0, &ship);
    EXPECT_STREQ(hull->getName(), "ShipNode::fakesob");
    EXPECT_TRUE(hull->isVisible());
    EXPECT_TRUE(thrusterShips.empty());
    // The list was not cleared for the preview, so this one entry is still the live ship's.
    EXPECT_EQ(shownTags.size(), 1u);
}

TEST_F(ShipAndPlanetVisages, NameTagColoursAndIconsFollowStatusRelationStarAndRangerLevel)
{
    struct Case
    {
        uint8_t flags;
        uint8_t relation;
        int16_t star;
        int32_t ranger;
        uint32_t colour;
        const char* icon;
        int32_t width;
        int32_t height;
    };
    // The first five rows vary the colour: 0x20 wins over relation 2, and relation 1 is red only
    // together with 0x02. The last three vary the icon: a star value of 16 gives the star, but 12
    // ranger marks replace it with the RangerMark10 image, which is 32 wide. Without an icon the
    // size stays 10 by 10.
    const Case cases[] = {
        {0x20, 2, 0, 0, 0xFF00C0C0, "", 10, 10},
        {0x00, 2, 0, 0, 0xFFFF7E00, "", 10, 10},
        {0x00, 3, 0, 0, 0xFF00BFFF, "", 10, 10},
        {0x02, 1, 0, 0, 0xFFFF0000, "", 10, 10},
        {0x00, 1, 0, 0, 0xFFE0E0E0, "", 10, 10},
        {0x02, 0, 16, 0, 0xFFE0E0E0, "UI/Images/Misc/empstar.png", 16, 16},
        {0x02, 0, 16, 12, 0xFFE0E0E0, "UI/Images/Misc/RangerMark10.png", 32, 16},
        {0x00, 0, 0, 1, 0xFFE0E0E0, "UI/Images/Misc/RangerMark1.png", 16, 16},
    };
    ShipVisage visage(0);
    for (const Case& c : cases)
    {
        // A new ship for each row, so that no value carries over from the row before.
        Loose<Spaceship> ship;
        ship.m_shipFlags = c.flags;
        ship.m_relation = c.relation;
        ship.m_starValue = c.star;
        ship.m_rangerMarks = c.ranger;
        ShipNameTag tag;
        ASSERT_TRUE(ShipNameTagFor(visage, ship, tag));
        EXPECT_EQ(tag.colour, c.colour) << int(c.flags) << " " << int(c.relation);
        EXPECT_EQ(tag.icon, c.icon);
        EXPECT_EQ(tag.iconWidth, c.width);
        EXPECT_EQ(tag.iconHeight, c.height);
    }
    Loose<Spaceship> ship;
    ShipNameTag tag;
    visage.noNameTag = 1;
    EXPECT_FALSE(ShipNameTagFor(visage, ship, tag));
    // The leading colons are needed: inside the fixture's tests, Planet alone is the helper method
    // that builds a visage.
    Loose<::Planet> planet;
    // Tags are allowed again, so the refusal that follows comes from the kind of object and not
    // from the flag.
    visage.noNameTag = 0;
    EXPECT_FALSE(ShipNameTagFor(visage, planet, tag)) << "only ships";
}

TEST_F(ShipAndPlanetVisages, APlanetAtLowIsASolidSphereWithAddedCloudsThatFollowTheCamera)
{
    Loose<::Planet> planet;
    ISceneNode* surface = Planet(1, &planet);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->getName(), "planet_mesh");
    // Of the two sphere meshes in the folder, LOW takes sphere250.
    EXPECT_STREQ(static_cast<irr::scene::IMeshSceneNode*>(surface)->getMesh()->getDebugName(),
                 "Models/Misc/sphere250.obj");
    EXPECT_EQ(surface->getMaterial(0).MaterialType, irr::video::EMT_SOLID);
    EXPECT_EQ(TextureName(surface->getMaterial(0), 0), "ocean.tga");
    ASSERT_EQ(surface->getChildren().size(), 1u) << "clouds only: no rim at LOW";
    ISceneNode* clouds = *surface->getChildren().begin();
    EXPECT_EQ(clouds->getScale(), vector3df(1.03f, 1.03f, 1.03f));
    EXPECT_EQ(clouds->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_EQ(TextureName(clouds->getMaterial(0), 0), "thin.tga");
    // The second animator is stepped to below, so there must be two before the iterator moves.
    ASSERT_EQ(clouds->getAnimators().size(), 2u);

    // Seen from far away on +x, the cloud shell sits one unit towards the camera.
    irr::scene::ICameraSceneNode* camera =
        device.scene()->addCameraSceneNode(nullptr, vector3df(5000.0f, 0.0f, 0.0f));
    device.scene()->setActiveCamera(camera);
    // No frame is drawn in this test, and the engine otherwise refreshes absolute positions while
    // it animates the scene.
    surface->updateAbsolutePosition();
    auto follow = clouds->getAnimators().begin();
    ++follow;
    (*follow)->animateNode(clouds, 0);
    // The camera is at 5000 on x and the planet at the origin, so the direction is (1, 0, 0) and
    // one unit along it moves x alone.
    EXPECT_NEAR(clouds->getPosition().X, 1.0f, 1e-5f);
    EXPECT_NEAR(clouds->getPosition().Y, 0.0f, 1e-5f);
    device.scene()->setActiveCamera(nullptr);
    camera->drop();

    // A png that is missing loads the jpg of the same name.
    surface = Planet(0, &planet);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(TextureName(surface->getMaterial(0), 0), "rock.jpg");
    EXPECT_EQ(Planet(7, &planet), nullptr);
    // A hull can be built without an object, a planet cannot.
    EXPECT_EQ(Planet(0, nullptr), nullptr);
}

TEST_F(ShipAndPlanetVisages, LightPointsComeFromTheLevelAndNoneForLevelZeroOrACountBelowOne)
{
    Loose<::Planet> planet;
    struct Case
    {
        // Signed, though the planet keeps it in an unsigned byte: -20 is stored as 236 and must
        // still give no light points.
        int8_t level;
        std::size_t least;
        std::size_t most;
    };
    // The count for level 2 is checked as a range from 10 to 59, not as one exact number.
    for (const Case c : {Case{2, 10, 59}, Case{0, 0, 0}, Case{-20, 0, 0}})
    {
        planet.m_planetFlag = static_cast<uint8_t>(c.level);
        ISceneNode* surface = Planet(0, &planet);
        ASSERT_NE(surface, nullptr);
        // Planet 0 has no clouds and LOW adds no rim, so the children counted here are light
        // points. Each pass builds a new surface, so the counts do not add up.
        EXPECT_GE(surface->getChildren().size(), c.least) << int(c.level);
        EXPECT_LE(surface->getChildren().size(), c.most) << int(c.level);
    }
}

} // namespace
