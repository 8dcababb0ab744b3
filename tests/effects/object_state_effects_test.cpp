// The object state effects: caustics frames and their animator, the upright node, the envelopment and
// level-up nodes, the detection fade, the cloak phases and the stasis shell with its tumble and turn back.
#include "core/process_values.h"
#include "effects/caustics.h"
#include "effects/envelopment_node.h"
#include "effects/level_up_node.h"
#include "effects/object_effect_states.h"
#include "effects/stasis_effect.h"
#include "model/objects/effect.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "support/fake_video_driver.h"
#include "support/null_device.h"
#include "support/scene_over_driver.h"
#include "support/temp_folder.h"
#include "visage/object_effect_state.h"

#include <IMeshSceneNode.h>
#include <SMesh.h>
#include <SMeshBuffer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace effects
{
namespace
{
using irr::core::vector3df;

// The hooks installed by the fixture are lambdas without captures, so the scene and the detail
// level they return have to live at namespace scope rather than in the fixture.
irr::scene::ISceneManager* testScene = nullptr;
int32_t testLevel = 0;

// Sets m_properlyRemoved on construction and again just before the base destructor runs, so the
// flag is true at destruction even if a test or the code under test cleared it in between. The two
// structs below do the same for their bases.
struct QuietHusk : Husk
{
    QuietHusk() { m_properlyRemoved = true; }
    ~QuietHusk() override { m_properlyRemoved = true; }
};

struct QuietShip : Spaceship
{
    QuietShip() { m_properlyRemoved = true; }
    ~QuietShip() override { m_properlyRemoved = true; }
};

struct QuietEffect : ::Effect
{
    QuietEffect() { m_properlyRemoved = true; }
    ~QuietEffect() override { m_properlyRemoved = true; }
};

// A node made without a parent holds itself until told it has none; then the creator's reference goes.
void Discard(irr::scene::ISceneNode* node)
{
    // The parent is cleared first, while the caller's reference still keeps the node alive.
    // Dropping first could destroy the node and leave setParent working on freed memory.
    node->setParent(nullptr);
    node->drop();
}

// Shared ground for the scene tests: a null device, the graph and detail hooks, and a client state
// outside the game. The process-wide values it changes are saved on entry and put back on exit, so
// tests do not depend on their order.
class StateEffectsTest : public testing::Test
{
protected:
    StateEffectsTest()
    {
        // The members are already built when this body runs, so the device can hand out its scene.
        // The pointer is set before the hook that reads it is installed.
        testScene = device.scene();
        SetGraphSceneManager([] { return testScene; });
        GetSobServices().effectsDetailLevel = [] { return testLevel; };
        SetUpSceneGraphs();
        savedClock = GameClock;
        savedLogin = LoginState;
        // Detection depends on the login state. Starting disconnected means a hull is seen unless
        // a test enters the game itself.
        LoginState = kLoginStateDisconnected;
        // Restarts the stasis random state for each test, so tumbles drawn in one test do not
        // influence the next.
        ose::ResetStasisRandom();
    }
    // Runs before the device member is destroyed, so the graphs are released and the queued nodes
    // drained while the scene still exists. The hook goes before testScene is cleared.
    ~StateEffectsTest() override
    {
        // Released graphs and removed shells give their nodes back through the deletion queue.
        for (uint32_t graph : graphs)
            ReleaseObjectSceneGraph(graph);
        DrainDeletedNodes();
        GameClock = savedClock;
        LoginState = savedLogin;
        GetSobServices().effectsDetailLevel = nullptr;
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
        testLevel = 0;
    }

    // Registers a 4 x 4 texture under the given name. Code that asks the driver for that name gets
    // this pointer, so tests can compare pointers and need no image file.
    irr::video::ITexture* AddTexture(const char* name)
    {
        return device.driver()->addTexture(irr::core::dimension2du(4, 4), name);
    }

    // An object graph under the scene's root whose main node is a cube, with its effect record.
    uint32_t HullGraph(SpaceObject& object, uint8_t flags)
    {
        // Builds what UpdateObjectEffects works on: a graph, a cube as its main node and an effect
        // record. The flags choose which effects that record runs, for example kEffectCloak or
        // kEffectStasis.
        const uint32_t graph =
            CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject,
                                   kVisageGraphFlags);
        irr::scene::ISceneNode* cube = device.scene()->addCubeSceneNode(10.0f, device.scene()->getRootSceneNode());
        SetGraphRole5Node(graph, cube);
        GetGraphNodeByRoleColumnA(graph, 1);
        GetObjectEffectState(graph)->flags = flags;
        // Links the object back to its graph, as the effect code is handed both and they must
        // agree.
        object.m_sceneObjectId = static_cast<int32_t>(graph);
        // Remembered for the destructor, which releases the graph. The object itself is usually a
        // local of the test and is gone by then.
        graphs.push_back(graph);
        return graph;
    }

    std::vector<uint32_t> graphs;

    // The overlay copy of the hull that cloak and stasis draw over it, or null while neither
    // effect has one.
    static irr::scene::ISceneNode* Shell(uint32_t graph)
    {
        return GetRoleNode(FindGraphRecord(graph), kRoleEffectClone);
    }
    // The node that carries the object's attitude; the stasis tumble and turn back are attached to
    // it as animators.
    static irr::scene::ISceneNode* Turner(uint32_t graph)
    {
        return GetRoleNode(FindGraphRecord(graph), kRoleOrientation);
    }

    // Declared in the base fixture, so it outlives the bodies of derived destructors as well as
    // this one's.
    NullDevice device;
    int64_t savedClock = 0;
    int32_t savedLogin = 0;
};

// ---- caustics ----

class CausticsTest : public StateEffectsTest
{
protected:
    // Frame files are looked up relative to the working folder, which is process-wide state; the
    // old folder is kept to be restored afterwards.
    CausticsTest() { previousFolder = files()->getWorkingDirectory(); }
    ~CausticsTest() override
    {
        // Leaves the temporary folder before the TempFolder member is destroyed, because some
        // platforms refuse to delete a folder that is in use. The cached textures are released
        // while the base fixture's device is still alive.
        files()->changeWorkingDirectoryTo(previousFolder);
        ReleaseCausticsTextureCaches();
    }
    irr::io::IFileSystem* files() const { return device.device->getFileSystem(); }

    // The effect's caus.txt in a fresh folder that becomes the working folder.
    void WriteFrameFile(int32_t effect, const char* text)
    {
        // For effect 3 this is Textures/Caustics/Effect3 inside the temporary folder. A null text
        // creates the folder without caus.txt, whereas an empty string creates an empty file; the
        // two are separate cases.
        const std::filesystem::path path =
            std::filesystem::path(folder.File("Textures/Caustics")) / ("Effect" + std::to_string(effect));
        std::filesystem::create_directories(path);
        if (text != nullptr)
            std::ofstream(path / "caus.txt") << text;
        files()->changeWorkingDirectoryTo(folder.File("").c_str());
    }
    // Registers frames under two-digit names, so frame 7 is caus_07.png and frame 12 is
    // caus_12.png. Passing a smaller count than the frame file states leaves the later frames
    // absent.
    std::vector<irr::video::ITexture*> AddFrames(int32_t effect, int count)
    {
        std::vector<irr::video::ITexture*> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(AddTexture(
                ("Textures/Caustics/Effect" + std::to_string(effect) + "/caus_" + (i < 10 ? "0" : "") +
                 std::to_string(i) + ".png")
                    .c_str()));
        return frames;
    }

    TempFolder folder;
    irr::io::path previousFolder;
};

TEST_F(CausticsTest, FrameFileSetsCountAndRateWithinBounds)
{
    struct Case
    {
        const char* text;
        int32_t count;
        float rate;
    };
    // The count is held within 1 to 1000: 0 and -3 become 1, and 99999 becomes 1000. A hexadecimal
    // count is read too, 0x10 giving 16. A rate that cannot be read is 0 and does not spoil the
    // count before it.
    const Case cases[] = {
        {"24 12.5", 24, 12.5f}, {nullptr, 1, 0.0f},   {"", 1, 0.0f},       {"0 5", 1, 5.0f},
        {"-3 5", 1, 5.0f},      {"0x10 2", 16, 2.0f}, {"99999 1", 1000, 1.0f}, {"7 fast", 7, 0.0f},
    };
    int32_t effect = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(no file)");
        // A new effect number per case gives each its own folder, so no case reads the file of the
        // one before.
        WriteFrameFile(++effect, c.text);
        CausticsTextureCache cache(effect, device.device);
        EXPECT_EQ(cache.FrameCount(), c.count);
        EXPECT_EQ(cache.FrameRate(), c.rate);
    }
    // Effect 1 has a file saying 24 frames in the working folder, yet without a device the cache
    // keeps the default count of 1 and has no texture to give.
    CausticsTextureCache orphan(1, nullptr);
    EXPECT_EQ(orphan.FrameCount(), 1);
    EXPECT_EQ(orphan.Frame(0), nullptr);
}

TEST_F(CausticsTest, AnimatorCyclesTheFramesAtTheRate)
{
    WriteFrameFile(3, "24 12.5");
    const std::vector<irr::video::ITexture*> frames = AddFrames(3, 24);
    CausticsTextureCache* cache = GetCausticsTextureCache(3, device.device);
    // The registry is keyed by effect number: a second request returns the same cache, so
    // animators of one effect share their frames.
    EXPECT_EQ(GetCausticsTextureCache(3, device.device), cache);
    irr::scene::ISceneNode* hull = device.scene()->addCubeSceneNode(10.0f, device.scene()->getRootSceneNode());
    auto* animator = new CausticsAnimator(1, 3, cache);
    // Reads the texture in layer 1 afresh on each call, the layer the first animator is told to
    // write.
    const auto layer = [hull] { return hull->getMaterial(0).getTexture(1); };

    // 80 ms a frame: 1.92 s for the 24 frames.
    animator->animateNode(hull, 5000);
    EXPECT_EQ(layer(), frames[0]);
    // The first call only sets the starting time. 81 ms at 12.5 frames a second is a phase of
    // 1.0125, just past the boundary; the extra millisecond keeps rounding from deciding the
    // frame.
    animator->animateNode(hull, 5081);
    EXPECT_EQ(layer(), frames[1]);
    animator->animateNode(hull, 5000 + 1920 + 1);
    EXPECT_EQ(layer(), frames[0]);
    // A long pause wraps below the count; a clock that goes back moves nothing.
    animator->animateNode(hull, 5000 + 1920 * 1000 + 1 + 400);
    EXPECT_EQ(layer(), frames[5]);
    EXPECT_LT(animator->Phase(), 24.0f);
    animator->animateNode(hull, 100);
    EXPECT_EQ(layer(), frames[5]);
    animator->drop();

    // A missing frame leaves the layer as it was; layer 8 is never written.
    hull->getMaterial(0).setTexture(1, nullptr);
    WriteFrameFile(4, "2 1");
    // The file promises two frames but only frame 0 is registered. At 1500 ms and one frame a
    // second the phase is 1.5, which selects the absent frame 1, so frame 0 must stay in the
    // layer.
    AddFrames(4, 1);
    auto* gap = new CausticsAnimator(1, 4, GetCausticsTextureCache(4, device.device));
    gap->animateNode(hull, 0);
    gap->animateNode(hull, 1500);
    EXPECT_NE(layer(), nullptr);
    gap->drop();
    auto* high = new CausticsAnimator(8, 3, cache);
    high->animateNode(hull, 0);
    // Layer 1 is skipped because the previous animator left a texture there. The other layers must
    // still be empty, which shows that layer 8 was not redirected to a valid one.
    for (irr::u32 i = 0; i < irr::video::MATERIAL_MAX_TEXTURES; ++i)
    {
        if (i != 1)
        {
            EXPECT_EQ(hull->getMaterial(0).getTexture(i), nullptr);
        }
    }
    high->drop();
}

TEST_F(CausticsTest, RateZeroKeepsTheFirstFrameAndTheAnimatorOutlivesTheRegistry)
{
    WriteFrameFile(5, "4 0");
    const std::vector<irr::video::ITexture*> frames = AddFrames(5, 4);
    irr::scene::ISceneNode* hull = device.scene()->addCubeSceneNode(10.0f, device.scene()->getRootSceneNode());
    // Goes through the public entry point, which takes no device argument and must cope without
    // one.
    AddCausticsAnimator(hull, 3, 5);
    // The hook found no device: an empty cache, no frame set.
    hull->OnAnimate(0);
    EXPECT_EQ(hull->getMaterial(0).getTexture(3), nullptr);
    // Empties the registry so that the request below builds a new cache for effect 5 with a
    // device, instead of returning the empty one registered by the line above.
    ReleaseCausticsTextureCaches();

    auto* animator = new CausticsAnimator(3, 5, GetCausticsTextureCache(5, device.device));
    // The registry gives up its reference before the first frame is played. The animator must hold
    // its own, or the loop below would read a destroyed cache.
    ReleaseCausticsTextureCaches();
    for (irr::u32 t : {0u, 1000u, 60000u})
    {
        animator->animateNode(hull, t);
        EXPECT_EQ(hull->getMaterial(0).getTexture(3), frames[0]);
    }
    animator->drop();
}

// ---- upright, envelopment and level-up nodes ----

TEST_F(StateEffectsTest, UprightNodeFollowsThePositionButNotTheTurnOrScale)
{
    irr::scene::ISceneNode* parent = device.scene()->addEmptySceneNode(device.scene()->getRootSceneNode());
    parent->setPosition(vector3df(100, 0, 0));
    parent->setRotation(vector3df(0, 0, 90));
    parent->setScale(vector3df(3, 3, 3));
    // The child's update reads the parent's absolute transform, so the parent has to be brought up
    // to date first.
    parent->updateAbsolutePosition();
    // The smallest concrete node over UprightEffectNode: it supplies the two functions that a
    // scene node must define and leaves the transform handling to the base.
    struct Upright : UprightEffectNode
    {
        using UprightEffectNode::UprightEffectNode;
        void render() override {}
        const irr::core::aabbox3df& getBoundingBox() const override { return box; }
        irr::core::aabbox3df box;
    };
    auto* node = new Upright(parent, device.scene(), -1);
    node->setPosition(vector3df(10, 0, 0));
    node->setRotation(vector3df(45, 0, 0));
    node->updateAbsolutePosition();
    EXPECT_EQ(node->getRotation(), vector3df(0, 0, 0));
    // Only the parent's translation is applied: 100 + 10 = 110 on X. An ordinary child would have
    // its offset scaled to 30 and turned onto the Y axis, ending at (100, 30, 0).
    EXPECT_TRUE(node->getAbsolutePosition().equals(vector3df(110, 0, 0)));
    EXPECT_TRUE(node->getAbsoluteTransformation().getScale().equals(vector3df(1, 1, 1)));
    // Gives up the creator's reference; the parent still holds the node and releases it with the
    // scene.
    node->drop();
}

TEST_F(StateEffectsTest, EnvelopmentSphereFollowsTheLevelAndTheSize)
{
    AddTexture("Textures/Misc/difference_clouds.png");
    irr::video::ITexture* clouds2 = AddTexture("Textures/Misc/difference_clouds2.png");
    QuietHusk husk;
    husk.m_size = 200;
    const irr::video::SColor emissive(0xFF102030);
    const irr::video::SColor diffuse(0x80405060);
    struct Case
    {
        int32_t level;
        bool registry;
        const char* mesh;
        bool textured;
    };
    // A local registry maps the envelopment type to a plain built-in one, so the material checks
    // can tell whether it was used without compiling a shader.
    materials::CustomMaterials registry(device.driver());
    registry.RegisterType(materials::ECMT_ENVELOPMENT, irr::video::EMT_TRANSPARENT_VERTEX_ALPHA);
    // Detail levels 0 and 1 take the coarser sphere, 2 and 3 the finer one. The textured material
    // needs both a high level and a registry: level 1 has the registry and level 3 the detail, and
    // both fall back to plain blending.
    for (const Case c : {Case{0, true, "EnvelopmentGeoSphere4", false}, Case{1, true, "EnvelopmentGeoSphere4", false},
                         Case{2, true, "EnvelopmentGeoSphere5", true}, Case{3, false, "EnvelopmentGeoSphere5", false}})
    {
        SCOPED_TRACE(c.level);
        testLevel = c.level;
        auto* node = new EnvelopmentNode(device.scene(), c.registry ? &registry : nullptr, &husk, emissive, diffuse);
        ASSERT_NE(node->WaterNode(), nullptr);
        EXPECT_STREQ(device.scene()->getMeshCache()->getMeshName(node->SphereMesh()).getPath().c_str(), c.mesh);
        EXPECT_TRUE(node->WaterNode()->getScale().equals(vector3df(1.3f, 1.3f, 1.3f)));
        EXPECT_EQ(node->WaterNode()->getRotation(), vector3df(90, 0, 0));
        const irr::video::SMaterial& material = node->WaterNode()->getMaterial(0);
        EXPECT_EQ(material.EmissiveColor, emissive);
        EXPECT_EQ(material.DiffuseColor, diffuse);
        EXPECT_FALSE(material.ZWriteEnable);
        if (c.textured)
        {
            EXPECT_EQ(material.MaterialType, irr::video::EMT_TRANSPARENT_VERTEX_ALPHA);
            EXPECT_EQ(material.getTexture(0), clouds2);
        }
        else
        {
            EXPECT_EQ(material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
            // The float parameter carries packed blend bits, so its bit pattern is compared rather
            // than its numeric value.
            EXPECT_EQ(irr::core::IR(material.MaterialTypeParam), 0x3161u);
            EXPECT_EQ(material.getTexture(0), nullptr);
        }
        Discard(node);
    }
    // Two meshes serve every envelopment.
    EXPECT_EQ(device.scene()->getMeshCache()->getMeshCount(), 2u);

    // Size 200 gave a scale of 1.3; size 0 must give exactly 0 and still produce a node with its
    // sphere.
    husk.m_size = 0;
    auto* empty = new EnvelopmentNode(device.scene(), nullptr, &husk, emissive, diffuse);
    EXPECT_EQ(empty->WaterNode()->getScale(), vector3df(0, 0, 0));
    Discard(empty);
}

TEST(LevelUpNode, FadesInHoldsFadesOutAndGrows)
{
    struct Case
    {
        float elapsed;
        float fade;
        float growth;
    };
    // With a lifetime of 4 s the fade rises over the first half, so 0.4 s gives 0.4 / 2 = 0.2, and
    // falls over the last quarter, so 3.5 s gives 0.5. Growth runs from 0.6 to 1 in 4 / 1.8 x 0.4
    // = 0.889 s: at 0.4 s it is 0.6 + 0.45 x 0.4 = 0.78.
    for (const Case c : {Case{0.0f, 0.0f, 0.6f}, Case{0.4f, 0.2f, 0.78f}, Case{0.4f / 1.8f * 4, 0.4444f, 1.0f},
                         Case{2.5f, 1.0f, 1.0f}, Case{3.5f, 0.5f, 1.0f}, Case{4.0f, 0.0f, 1.0f}})
    {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(LevelUpNode::FadeAt(c.elapsed, 4.0f), c.fade, 1e-4f);
        EXPECT_NEAR(LevelUpNode::GrowthAt(c.elapsed, 4.0f), c.growth, 1e-4f);
    }
    // A lifetime of 0 or less draws nothing.
    EXPECT_EQ(LevelUpNode::FadeAt(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(LevelUpNode::FadeAt(1.0f, -1.0f), 0.0f);
}

TEST(LevelUpNode, DrawsOneQuadPerLayerOfTheLevelFacingTheCamera)
{
    // Keeps the world transform and the vertex colour of every quad drawn.
    struct QuadDriver : FakeVideoDriver
    {
        std::vector<irr::core::matrix4> worlds;
        irr::core::matrix4 world;
        irr::video::SColor colour;
        // Only the world matrix is kept; view and projection changes pass through here as well and
        // would otherwise overwrite it.
        void setTransform(irr::video::E_TRANSFORMATION_STATE state, const irr::core::matrix4& m) override
        {
            if (state == irr::video::ETS_WORLD)
                world = m;
        }
        // Pairs the draw with the world matrix set last, which relies on the node setting its
        // transform before each quad. The colour is that of the first vertex of the latest quad.
        void drawVertexPrimitiveList(const void* vertices, irr::u32, const void*, irr::u32, irr::video::E_VERTEX_TYPE,
                                     irr::scene::E_PRIMITIVE_TYPE, irr::video::E_INDEX_TYPE) override
        {
            worlds.push_back(world);
            colour = static_cast<const irr::video::S3DVertex*>(vertices)[0].Color;
        }
    };
    NullDevice device;
    QuadDriver driver;
    // A scene of its own over the recording driver, since the null device's scene would draw to a
    // different driver.
    irr::scene::ISceneManager* scene = CreateSceneOver(&driver, device.device->getFileSystem());
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode(scene->getRootSceneNode(), vector3df(0, 0, -100));
    scene->setActiveCamera(camera);
    // The last frame ended at 0: each render counts the game clock as its step.
    rendering::RenderingManager manager(device.device, nullptr);
    // The node takes its frame step from the registered manager, which is a local object and must
    // be unregistered before the test returns.
    rendering::SetRenderingManager(&manager);
    const int64_t savedClock = GameClock;
    // Static so that the hook lambda can read it without a capture. This test does not use the
    // fixture, so it installs and removes the hook itself.
    static int32_t level = 0;
    GetSobServices().effectsDetailLevel = [] { return level; };
    QuietEffect effect;
    // The lifetime is given in milliseconds: 4000 makes the node live 4 seconds. The two sizes
    // differ so that the checks show the larger one, 50, is used.
    effect.m_effectValue = 4000;
    effect.m_size = 30;
    effect.m_size2 = 50;
    for (int32_t l = 0; l <= 3; ++l)
    {
        SCOPED_TRACE(l);
        level = l;
        driver.worlds.clear();
        auto* node = new LevelUpNode(scene, &effect);
        node->setPosition(vector3df(5, 6, 7));
        // No time yet: fade 0, nothing drawn.
        GameClock = 0;
        node->render();
        EXPECT_TRUE(driver.worlds.empty());
        // Half-way: full strength, full size, the halos turned a quarter turn each way.
        GameClock = 2000;
        node->render();
        // Levels 0 and 1 draw the main quad alone, level 2 adds one halo and level 3 adds two.
        ASSERT_EQ(driver.worlds.size(), l < 2 ? 1u : static_cast<std::size_t>(l));
        EXPECT_EQ(driver.colour, irr::video::SColor(255, 0, 255, 255));
        const irr::core::matrix4& quad = driver.worlds[0];
        EXPECT_TRUE(quad.getTranslation().equals(vector3df(5, 6, 7)));
        // The quad's corner (0.5, 0.5) lies at half the larger size right and up of the centre, facing -z.
        vector3df corner(0.5f, 0.5f, 0);
        quad.transformVect(corner);
        EXPECT_TRUE(corner.equals(vector3df(5 - 25, 6 + 25, 7))) << corner.X << " " << corner.Y << " " << corner.Z;
        for (std::size_t i = 1; i < driver.worlds.size(); ++i)
        {
            vector3df halo(0.5f, 0, 0);
            driver.worlds[i].transformVect(halo);
            // The halos are 1.2 and 1.6 times the size, so the point half a unit from the centre
            // lies 30 and 40 units away: at y = 6 - 30 = -24 and y = 6 + 40 = 46.
            const float reach = (i == 1 ? 1.2f : 1.6f) * 50 * 0.5f;
            // -90 degrees for the first halo, +90 for the second: straight down or up from the centre.
            EXPECT_TRUE(halo.equals(vector3df(5, i == 1 ? 6 - reach : 6 + reach, 7), 1e-3f))
                << halo.X << " " << halo.Y << " " << halo.Z;
        }
        // After its lifetime the node draws nothing more.
        driver.worlds.clear();
        GameClock = 20000;
        node->render();
        EXPECT_TRUE(driver.worlds.empty());
        // The step of 20 seconds is cut at the lifetime, so the elapsed time stops at 4 instead of
        // running on to 22.
        EXPECT_EQ(node->Elapsed(), 4.0f);
        Discard(node);
    }
    GetSobServices().effectsDetailLevel = nullptr;
    rendering::SetRenderingManager(nullptr);
    GameClock = savedClock;
    // The scene refers to the local driver, so it is dropped while that driver still exists.
    scene->drop();
}

// ---- detection fade, cloak and stasis ----

uint32_t DiffuseAlpha(irr::scene::ISceneNode* node)
{
    return node->getMaterial(0).DiffuseColor.getAlpha();
}

TEST_F(StateEffectsTest, UndetectedObjectsAreHiddenUnlessCloakedOrInStasis)
{
    QuietHusk husk;
    const uint32_t graph = HullGraph(husk, kEffectDetectionFade);
    irr::scene::ISceneNode* hull = GetGraphMainNode(graph);
    // Outside the game everything is seen.
    ASSERT_TRUE(UpdateObjectEffects(device.driver(), husk, graph, 0));
    EXPECT_TRUE(hull->isVisible());
    EXPECT_EQ(GetGraphScaleFactor(graph), 1.0f);
    // In the game without a viewer nothing is detected.
    LoginState = kLoginStateInGame;
    UpdateObjectEffects(device.driver(), husk, graph, 0);
    EXPECT_FALSE(hull->isVisible());
    EXPECT_EQ(GetGraphScaleFactor(graph), 0.0f);
    hull->setVisible(true);
    // The unary plus turns each lambda into a plain function pointer, so both have one type and
    // can share an initializer list. One case cloaks the object, the other puts it in stasis; in
    // either the hull must stay visible although nothing detects it.
    for (const auto enter : {+[](QuietHusk& h) { h.m_cloak = 1.0; }, +[](QuietHusk& h) { h.m_driftMode = 2; }})
    {
        QuietHusk frozen;
        enter(frozen);
        const uint32_t other = HullGraph(frozen, kEffectDetectionFade);
        UpdateObjectEffects(device.driver(), frozen, other, 0);
        EXPECT_TRUE(GetGraphMainNode(other)->isVisible());
    }
    // Stale handles and graphs without a record are refused.
    EXPECT_FALSE(UpdateObjectEffects(device.driver(), husk, kNoGraph, 0));
    const uint32_t bare =
        CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags);
    // Listed so that the destructor releases this graph too, although it was not made by
    // HullGraph.
    graphs.push_back(bare);
    EXPECT_FALSE(UpdateObjectEffects(device.driver(), husk, bare, 0));
}

TEST_F(StateEffectsTest, CloakFadesInAndOutThroughItsFourPhases)
{
    irr::video::ITexture* grid = AddTexture("Textures/Cloak/grid.png");
    QuietHusk husk;
    husk.m_cloakPattern = 2;
    husk.m_cloakColor = static_cast<int32_t>(0xFF3366CC);
    const uint32_t graph = HullGraph(husk, kEffectCloak);
    irr::scene::ISceneNode* hull = GetGraphMainNode(graph);
    // A reference to the live record, so the checks after each step see the new phase without
    // fetching it again.
    const ObjectEffectState& state = *GetObjectEffectState(graph);
    // Sets the cloak value and runs one frame at time t in milliseconds. The assertion inside
    // leaves only the lambda, not the test.
    const auto step = [&](double cloak, uint32_t t) {
        husk.m_cloak = cloak;
        ASSERT_TRUE(UpdateObjectEffects(device.driver(), husk, graph, t));
    };

    step(0.0, 500);
    EXPECT_EQ(state.cloakPhase, kCloakVisible);
    EXPECT_EQ(Shell(graph), nullptr);

    step(1.0, 1000);
    EXPECT_EQ(state.cloakPhase, kCloakCloaking);
    irr::scene::ISceneNode* shell = Shell(graph);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(state.overlayGraph, graph);
    EXPECT_TRUE(shell->getScale().equals(hull->getScale() * kOverlayScale));
    const irr::video::SMaterial& material = shell->getMaterial(0);
    EXPECT_EQ(material.getTexture(0), grid);
    EXPECT_EQ(material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    EXPECT_EQ(material.EmissiveColor, irr::video::SColor(0xFF3366CC));
    EXPECT_FALSE(material.ZWriteEnable);

    // A quarter of a second in: shell half, hull 87.5 %, attached effects half.
    step(1.0, 1250);
    // Each fade lasts 500 ms, so 1250 is half-way. The shell has 0.5 x 255, rounded to 128; the
    // hull loses a quarter of its strength over the whole fade, so here it has 0.875 x 255, or
    // 223.
    EXPECT_EQ(DiffuseAlpha(shell), 128u);
    EXPECT_EQ(DiffuseAlpha(hull), 223u);
    EXPECT_EQ(GetGraphScaleFactor(graph), 0.5f);
    // The pattern scrolls: (1250 mod 2000) x 0.0005 at four repeats.
    EXPECT_FLOAT_EQ(shell->getMaterial(0).getTextureMatrix(0)[8], 0.625f);
    EXPECT_FLOAT_EQ(shell->getMaterial(0).getTextureMatrix(0)[0], 4.0f);

    // Cleared during cloaking the fade goes on until phase 1.
    step(0.0, 1300);
    EXPECT_EQ(state.cloakPhase, kCloakCloaking);
    // 300 of 500 ms is 0.6, and 0.6 x 255 = 153: the fade kept rising although the cloak value is
    // already 0.
    EXPECT_EQ(DiffuseAlpha(shell), 153u);
    // The phase must first reach cloaked, with the hull at 0.75 x 255 = 191, even though the cloak
    // is off. Uncloaking starts on the following step and runs from 1600 to 2100.
    step(0.0, 1500);
    EXPECT_EQ(state.cloakPhase, kCloakCloaked);
    EXPECT_EQ(DiffuseAlpha(shell), 255u);
    EXPECT_EQ(DiffuseAlpha(hull), 191u);
    EXPECT_EQ(GetGraphScaleFactor(graph), 0.0f);

    step(0.0, 1600);
    EXPECT_EQ(state.cloakPhase, kCloakUncloaking);
    step(0.0, 1850);
    EXPECT_EQ(DiffuseAlpha(shell), 128u);
    EXPECT_EQ(DiffuseAlpha(hull), 223u);
    step(0.0, 2100);
    EXPECT_EQ(state.cloakPhase, kCloakVisible);
    EXPECT_EQ(Shell(graph), nullptr);
    EXPECT_EQ(DiffuseAlpha(hull), 255u);
}

TEST_F(StateEffectsTest, SquadMembersKeepTheirAttachedEffectsWhileCloaked)
{
    // Treats any owner as a squad member. The fixture does not reset this hook, so the test clears
    // it at the end.
    GetSobServices().isSquadMember = [](int32_t) { return true; };
    GameClock = 100000;
    QuietHusk husk;
    husk.m_ownerId = 5;
    const uint32_t graph = HullGraph(husk, kEffectCloak);
    husk.m_cloak = 1.0;
    UpdateObjectEffects(device.driver(), husk, graph, 1000);
    // 600 ms is longer than the fade, so the object is fully cloaked. The hull is dimmed as for
    // anyone else, but the attached effects keep factor 1 where a stranger's would have 0.
    UpdateObjectEffects(device.driver(), husk, graph, 1600);
    EXPECT_EQ(GetObjectEffectState(graph)->cloakPhase, kCloakCloaked);
    EXPECT_EQ(GetGraphScaleFactor(graph), 1.0f);
    EXPECT_EQ(DiffuseAlpha(GetGraphMainNode(graph)), 191u);
    GetSobServices().isSquadMember = nullptr;
}

// The step keeps each hull's materials beside its graph: a hull put in the graph's place later, one with
// several materials and a mesh drawn with its buffers' own materials all get the frame's alpha as before.
TEST_F(StateEffectsTest, CloakedHullsTakeTheAlphaAfterTheirNodesChange)
{
    QuietHusk husk;
    husk.m_cloak = 1.0;
    const uint32_t graph = HullGraph(husk, kEffectCloak);
    irr::scene::ISceneNode* first = GetGraphMainNode(graph);
    // Held by the test because the graph may let go of this node when another hull takes its
    // place, and its material is still inspected afterwards.
    first->grab();
    UpdateObjectEffects(device.driver(), husk, graph, 1000);
    UpdateObjectEffects(device.driver(), husk, graph, 1600);
    EXPECT_EQ(DiffuseAlpha(first), 191u);
    EXPECT_EQ(DiffuseAlpha(Shell(graph)), 255u);

    irr::scene::SMesh* mesh = new irr::scene::SMesh();
    // Two buffers give the hull two materials, so an update that touched only the first would be
    // noticed.
    for (int i = 0; i < 2; ++i)
    {
        auto* buffer = new irr::scene::SMeshBuffer();
        mesh->addMeshBuffer(buffer);
        buffer->drop();
    }
    irr::scene::ISceneManager* scene = device.scene();
    struct Case
    {
        bool readOnly;
        uint32_t alpha;
    };
    // With its own material copies the hull takes the cloaked alpha of 191. With read-only
    // materials the node hands out those of the shared mesh buffers, and they must keep their
    // default of 255.
    for (const Case& c : {Case{false, 191u}, Case{true, 255u}})
    {
        SCOPED_TRACE(c.readOnly);
        irr::scene::IMeshSceneNode* hull = scene->addMeshSceneNode(mesh, scene->getRootSceneNode());
        hull->setReadOnlyMaterials(c.readOnly);
        ASSERT_TRUE(SetGraphRole5Node(graph, hull));
        // Put back to opaque so that a write through a remembered pointer to the former hull would
        // show up as 191.
        first->getMaterial(0).DiffuseColor.setAlpha(255);
        UpdateObjectEffects(device.driver(), husk, graph, 1700);
        EXPECT_EQ(DiffuseAlpha(first), 255u);
        for (irr::u32 i = 0; i < 2; ++i)
            EXPECT_EQ(hull->getMaterial(i).DiffuseColor.getAlpha(), c.alpha);
        // A new shell is made for the new hull and scrolled.
        ReplaceChecked(graph, 3, nullptr);
        UpdateObjectEffects(device.driver(), husk, graph, 1750);
        ASSERT_NE(Shell(graph), nullptr);
        EXPECT_EQ(DiffuseAlpha(Shell(graph)), 255u);
        if (!c.readOnly)
        {
            // The scroll offset at 1750 ms is 1750 x 0.0005 = 0.875. It is checked only where the
            // hull has materials of its own.
            EXPECT_FLOAT_EQ(Shell(graph)->getMaterial(0).getTextureMatrix(0)[8], 0.875f);
        }
    }
    mesh->drop();
    first->drop();
}

TEST_F(StateEffectsTest, AnimatedHullsPlayTheirPoseWhenTheFlagChanges)
{
    QuietHusk husk;
    const uint32_t graph = HullGraph(husk, 0);
    // A mesh without buffers is enough, as only the playback speed and loop mode are examined.
    // Each drop passes ownership on to the new holder.
    auto* frames = new irr::scene::SMesh();
    auto* mesh = new irr::scene::SAnimatedMesh(frames);
    frames->drop();
    irr::scene::IAnimatedMeshSceneNode* animated = device.scene()->addAnimatedMeshSceneNode(mesh, device.scene()->getRootSceneNode());
    mesh->drop();
    SetGraphRole5Node(graph, animated);
    ObjectEffectState& state = *GetObjectEffectState(graph);
    state.flags = kEffectHullAnimated;
    state.animationSpeed = 12.0f;

    // The first frame applies the pose: flag 0 plays it backwards, 1 forwards.
    UpdateObjectEffects(device.driver(), husk, graph, 0);
    // The record starts at kNoAnimationState, which differs from 0 as well, so mode 0 counts as a
    // change on the first frame and the pose is applied.
    EXPECT_EQ(state.animationState, 0);
    EXPECT_EQ(animated->getAnimationSpeed(), -12.0f);
    husk.m_animMode = 1;
    UpdateObjectEffects(device.driver(), husk, graph, 0);
    EXPECT_EQ(animated->getAnimationSpeed(), 12.0f);
    EXPECT_FALSE(animated->getLoopMode());
    // A looping pose loops forwards whatever the flag.
    state.flags |= kEffectHullLooping;
    husk.m_animMode = 0;
    UpdateObjectEffects(device.driver(), husk, graph, 0);
    EXPECT_EQ(animated->getAnimationSpeed(), 12.0f);
    EXPECT_TRUE(animated->getLoopMode());

    // A hull that is not an animated mesh yet leaves the flag to be applied on a later frame.
    QuietHusk other;
    const uint32_t plain = HullGraph(other, kEffectHullAnimated);
    other.m_animMode = 1;
    UpdateObjectEffects(device.driver(), other, plain, 0);
    // The state must stay unset here. Recording 1 would make a later frame see no change and the
    // pose would be lost once the animated mesh arrives.
    EXPECT_EQ(GetObjectEffectState(plain)->animationState, kNoAnimationState);
}

TEST_F(StateEffectsTest, StasisShellTumbleAndTurnBack)
{
    QuietShip ship;
    ship.m_heading = 0.5;
    const uint32_t graph = HullGraph(ship, kEffectStasis);
    irr::scene::ISceneNode* turner = Turner(graph);
    ASSERT_NE(turner, nullptr);
    const ObjectEffectState& state = *GetObjectEffectState(graph);
    // Runs one frame with the given drift mode. The time stays 0 because the turning is driven
    // separately, through OnAnimate on the orientation node.
    const auto step = [&](uint8_t kind) {
        ship.m_driftMode = kind;
        ASSERT_TRUE(UpdateObjectEffects(device.driver(), ship, graph, 0));
    };

    step(0);
    EXPECT_EQ(Shell(graph), nullptr);
    EXPECT_TRUE(turner->getAnimators().empty());

    // Kind 1: a blue shell at half strength and a tumble of 10 to 12 steps.
    step(1);
    irr::scene::ISceneNode* shell = Shell(graph);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->getMaterial(0).EmissiveColor.color & 0xFFFFFFu, kStasisBlue & 0xFFFFFFu);
    EXPECT_EQ(DiffuseAlpha(shell), 128u);
    EXPECT_EQ(DiffuseAlpha(GetGraphMainNode(graph)), 128u);
    EXPECT_EQ(GetGraphScaleFactor(graph), 0.5f);
    EXPECT_EQ(state.stasisState, 1);
    // During stasis the tumble owns the node's rotation; if the graph still followed the object's
    // orientation, each update would overwrite it.
    EXPECT_FALSE(TestGraphFlags(graph, kGraphFollowsOrientation));
    EXPECT_FALSE(TestGraphFlags(graph, kGraphAnimated));
    ASSERT_EQ(turner->getAnimators().size(), 1u);
    // The cast relies on the tumble being the only animator on the node, which the size check
    // above ensures.
    auto* tumble = static_cast<ose::StasisEnterRotationAnimator*>(*turner->getAnimators().begin());
    EXPECT_GE(tumble->StepsLeft(), 10);
    EXPECT_LE(tumble->StepsLeft(), 12);

    // Holding changes nothing; kind 2 turns the shell yellow without a second tumble.
    step(1);
    EXPECT_EQ(turner->getAnimators().size(), 1u);
    step(2);
    EXPECT_EQ(Shell(graph)->getMaterial(0).EmissiveColor.color & 0xFFFFFFu, kStasisYellow & 0xFFFFFFu);
    EXPECT_EQ(turner->getAnimators().size(), 1u);
    // Unknown kinds change nothing.
    step(7);
    EXPECT_EQ(state.stasisState, 2);

    // One step of several seconds finishes the tumble at its last attitude.
    turner->OnAnimate(1000);
    turner->OnAnimate(6000);
    EXPECT_TRUE(turner->getAnimators().empty());

    // Leaving: the shell goes, the node turns back to the heading over 250 ms, then follows the object again.
    step(0);
    EXPECT_EQ(Shell(graph), nullptr);
    // The animated flag returns as soon as stasis ends, but following the orientation waits until
    // the turn back is done, or the node would snap to the heading.
    EXPECT_TRUE(TestGraphFlags(graph, kGraphAnimated));
    EXPECT_FALSE(TestGraphFlags(graph, kGraphFollowsOrientation));
    ASSERT_EQ(turner->getAnimators().size(), 1u);
    // Starts the 250 ms turn. At 7125 it is half-way and still attached, and at 7250 it removes
    // itself and restores the follow flag.
    turner->OnAnimate(7000);
    turner->OnAnimate(7125);
    EXPECT_EQ(turner->getAnimators().size(), 1u);
    turner->OnAnimate(7250);
    EXPECT_TRUE(turner->getAnimators().empty());
    EXPECT_TRUE(TestGraphFlags(graph, kGraphFollowsOrientation));
    // A heading of 0.5 radians becomes a rotation of -0.5 x 57.3, about -28.6 degrees, about Z.
    EXPECT_TRUE(turner->getRotation().equals(vector3df(0, 0, -0.5f * irr::core::RADTODEG), 1e-3f))
        << turner->getRotation().X << " " << turner->getRotation().Y << " " << turner->getRotation().Z;
}

TEST_F(StateEffectsTest, BlueStasisAsksForOneScreenRippleAtTheHullAndYellowForNone)
{
    irr::video::ITexture* bump = AddTexture("Textures/Explosions/refbump.png");
    // The ripple's place is the hull's position projected through the active camera, so the camera
    // looks straight at the origin where the hull sits.
    device.scene()->addCameraSceneNode(device.scene()->getRootSceneNode(), {0, 0, -100}, {0, 0, 0});
    rendering::PostProcessor post(device.driver(), device.scene(), "", irr::core::dimension2du(0, 0));
    GameClock = 5000000;
    // The yellow case comes first, while the list is still empty, so a ripple requested by it
    // could not be mistaken for the blue one.
    QuietShip yellow;
    const uint32_t yellowGraph = HullGraph(yellow, kEffectStasis);
    yellow.m_driftMode = 2;
    UpdateObjectEffects(device.driver(), yellow, yellowGraph, 0);
    EXPECT_TRUE(post.RefractionNodes().empty());

    QuietShip blue;
    const uint32_t blueGraph = HullGraph(blue, kEffectStasis);
    blue.m_driftMode = 1;
    UpdateObjectEffects(device.driver(), blue, blueGraph, 0);
    ASSERT_EQ(post.RefractionNodes().size(), 1u);
    const rendering::RefractionNode& ripple = *post.RefractionNodes()[0];
    EXPECT_EQ(ripple.kind, 0) << "a screen-space sprite";
    EXPECT_EQ(ripple.texture, bump);
    // The hull at the origin lies at the centre of the 640 x 480 screen.
    EXPECT_EQ(ripple.position, vector3df(320, 240, 0));
    EXPECT_FLOAT_EQ(ripple.life, 1.0f);
    EXPECT_FLOAT_EQ(ripple.size, 0.2f);
    EXPECT_FLOAT_EQ(ripple.rate, 1.0f);
    // Held, the stasis asks for no second ripple.
    GameClock += 1000;
    UpdateObjectEffects(device.driver(), blue, blueGraph, 0);
    EXPECT_EQ(post.RefractionNodes().size(), 1u);
}

TEST_F(StateEffectsTest, TumbleStepsTurnBetween45And90DegreesAboutEachAxis)
{
    QuietHusk husk;
    // The steps are drawn at random, so several tumbles are made to cover more than one draw.
    for (int i = 0; i < 20; ++i)
    {
        ose::StasisEnterRotationAnimator tumble(&husk);
        // From the identity attitude the first target is the step itself.
        vector3df euler;
        tumble.To().toEuler(euler);
        irr::core::quaternion step;
        step.set(euler);
        // A quaternion and its negative describe the same attitude, so the dot product may be 1 or
        // -1 and its absolute value is compared.
        EXPECT_NEAR(std::fabs(step.dotProduct(tumble.To())), 1.0f, 1e-4f);
        EXPECT_GE(tumble.StepsLeft(), 10);
        EXPECT_LE(tumble.StepsLeft(), 12);
    }
    // The ship's bank turns its target about its length axis.
    QuietShip ship;
    // A bank of 1 stands for a quarter turn, which appears as half pi on X. Without an object the
    // target is the identity, with all angles 0.
    ship.m_bankAngle = 1.0;
    vector3df euler;
    ose::StasisRotationAnimator::TargetOrientation(&ship).toEuler(euler);
    EXPECT_NEAR(euler.X, irr::core::HALF_PI, 1e-4f);
    ose::StasisRotationAnimator::TargetOrientation(nullptr).toEuler(euler);
    EXPECT_EQ(euler, vector3df(0, 0, 0));
}

TEST_F(StateEffectsTest, StasisMaterialsFollowTheShellsMaterialType)
{
    // Maps each custom type to a different built-in type, so the type found after the change tells
    // which branch was taken.
    materials::CustomMaterials registry(device.driver());
    registry.RegisterType(materials::ECMT_TRANSPARENT_SOLID, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    registry.RegisterType(materials::ECMT_TRANSPARENT_SPECULAR_SOLID, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    registry.RegisterType(materials::ECMT_TRANSPARENT_CAUSTICS_SOLID, irr::video::EMT_SPHERE_MAP);
    registry.RegisterType(materials::ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS, irr::video::EMT_REFLECTION_2_LAYER);
    materials::SetCustomMaterials(&registry);
    irr::scene::ISceneNode* node = device.scene()->addCubeSceneNode(10.0f, device.scene()->getRootSceneNode());
    struct Case
    {
        irr::video::E_MATERIAL_TYPE type;
        irr::video::E_MATERIAL_TYPE becomes;
        bool lit;
    };
    // A plain transparent type becomes texture blending, the caustics type becomes its stasis
    // counterpart, and a type the registry does not know becomes lit blending with a yellow
    // diffuse colour instead of the dark one.
    for (const Case c : {Case{irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL, irr::video::EMT_ONETEXTURE_BLEND, false},
                         Case{irr::video::EMT_SPHERE_MAP, irr::video::EMT_REFLECTION_2_LAYER, false},
                         Case{irr::video::EMT_SOLID, irr::video::EMT_ONETEXTURE_BLEND, true}})
    {
        SCOPED_TRACE(c.type);
        irr::video::SMaterial& material = node->getMaterial(0);
        // The reference stays bound to the node's material; assigning a default one clears what
        // the previous case left behind.
        material = irr::video::SMaterial();
        material.MaterialType = c.type;
        // Off beforehand and given a texture below, so lighting found on, or the layer found
        // empty, must be the work of ApplyStasisMaterials.
        material.Lighting = false;
        material.setTexture(0, AddTexture("hull.png"));
        ApplyStasisMaterials(node, false);
        EXPECT_EQ(material.MaterialType, c.becomes);
        EXPECT_EQ(irr::core::IR(material.MaterialTypeParam), 0x3161u);
        EXPECT_EQ(material.getTexture(0), nullptr);
        EXPECT_FALSE(material.BackfaceCulling);
        EXPECT_EQ(material.EmissiveColor, irr::video::SColor(kStasisYellow));
        EXPECT_EQ(material.Lighting, c.lit);
        EXPECT_EQ(material.DiffuseColor, c.lit ? irr::video::SColor(kStasisYellow) : irr::video::SColor(0x30, 0, 0, 0));
    }
    // The registered pointer refers to a local object, so it is cleared before that object goes
    // out of scope.
    materials::SetCustomMaterials(nullptr);
}

} // namespace
} // namespace effects
