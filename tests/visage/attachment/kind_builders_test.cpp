// The kinds that build their own node (billboard, cube, billboard text, explosion, envelopment), the
// composite that nests its parts' graphs, and the indexed factory's choice of builder, on the engine's null
// driver with recording doubles for the effect nodes.
#include "visage/indexed_visage_factory.h"
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/indexed_kinds.h"
#include "visage/kinds/node_kinds.h"

#include "core/profiler.h"
#include "model/objects/sob_services.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "visage/visage_cache.h"
#include "visage/visage_scene_hooks.h"

#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using irr::scene::ISceneNode;

namespace
{

// Set anew by each SetUp. The scene, the level and the call log are globals so that free functions
// and lambdas without captures can reach them.
irr::scene::ISceneManager* kindScene = nullptr;
int32_t graphicsLevel = 3;
std::vector<std::string> effectCalls;

using TestShip = Loose<Spaceship>;
using TestPlanet = Loose<Planet>;

// The effect node double: a plain empty node, made with no parent like the real ones.
ISceneNode* PlainNode()
{
    return kindScene->addEmptySceneNode(nullptr);
}

// Gives each test a null device, a ship and empty effect hooks. Tests pass their handles through
// Keep, and TearDown releases those graphs before it puts the globals back.
class KindBuilders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kindScene = device.scene();
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return kindScene; });
        // With no object root set, top-level graphs hang under the scene's own root node, which
        // the composite test checks.
        SetObjectSceneRoot(nullptr);
        savedLevel = GetSobServices().effectsDetailLevel;
        graphicsLevel = 3;
        GetSobServices().effectsDetailLevel = [] { return graphicsLevel; };
        // Starts without any maker. A kind that needs one builds nothing until its test installs
        // it.
        GetVisageEffectHooks() = {};
        effectCalls.clear();
        // Width and height differ, so a swap of the two would show in the billboard's size.
        ship.m_size = 40;
        ship.m_size2 = 20;
        ship.m_id = 77;
        // Both records are copied whole, because tests change single fields in them.
        savedDetail = DetailSettings;
        savedLagKiller = LagKiller;
    }
    void TearDown() override
    {
        // Releases from front to back. Tests with composites insert the parts' handles at the
        // front, so that parts go before the graph that contains them.
        for (uint32_t handle : built)
            ReleaseObjectSceneGraph(handle);
        // Runs while the device and the scene manager hook are still in place; the hook is cleared
        // only after the nodes and the cached visages are gone.
        DrainDeletedNodes();
        ClearVisageCache();
        SetGraphSceneManager(nullptr);
        GetSobServices().effectsDetailLevel = savedLevel;
        GetVisageEffectHooks() = {};
        DetailSettings = savedDetail;
        LagKiller = savedLagKiller;
        // Login state and profiler are set to fixed values here and not to saved ones.
        LoginState = kLoginStateDisconnected;
        profiler::SetEnabled(false);
        profiler::ResetAll();
    }
    // Hands the handle back unchanged so that it can wrap a build call. The value for no graph is
    // not recorded, as there is nothing to release.
    uint32_t Keep(uint32_t handle)
    {
        if (handle != kNoVisageGraph)
            built.push_back(handle);
        return handle;
    }

    // Declared first, so the device is created before the ship and destroyed after everything else
    // in the fixture.
    NullDevice device;
    TestShip ship;
    std::vector<uint32_t> built;
    int32_t (*savedLevel)() = nullptr;
    DetailSettingsRecord savedDetail;
    LagKillerState savedLagKiller;
};

TEST_F(KindBuilders, ABillboardTakesTheObjectsSizeAndTheBlendedUnlitMaterial)
{
    BillboardNodeVisage visage;
    // The visage already owns a record of its kind's class, reached through the base pointer; the
    // test fills it in before building.
    auto* params = static_cast<IrrBillboardSceneNodeParams*>(visage.nodeParams.Get());
    params->topColour = 0xFF112233;
    params->bottomColour = 0xFF445566;
    // The last argument is the level the visage asks for: 1 is met by the graphics level 3.
    const uint32_t handle = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 1));
    auto* node = static_cast<irr::scene::IBillboardSceneNode*>(GetGraphMainNode(handle));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), irr::scene::ESNT_BILLBOARD);
    EXPECT_EQ(node->getSize(), irr::core::dimension2df(40.f, 20.f));
    irr::video::SColor top, bottom;
    node->getColor(top, bottom);
    EXPECT_EQ(top.color, 0xFF112233u);
    EXPECT_EQ(bottom.color, 0xFF445566u);
    const irr::video::SMaterial& material = node->getMaterial(0);
    EXPECT_EQ(material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    // This material type reads its blend settings from the bits of the float parameter, so the
    // bits are compared.
    EXPECT_EQ(irr::core::IR(material.MaterialTypeParam), 0x3167u);
    // Lighting is on, but the diffuse colour is black and the emissive one white, so lamps add no
    // diffuse light and the billboard glows evenly.
    EXPECT_TRUE(material.Lighting);
    // The billboard is tested against the depth buffer but leaves it untouched, so it does not
    // hide what is drawn behind it later.
    EXPECT_FALSE(material.ZWriteEnable);
    EXPECT_FALSE(material.BackfaceCulling);
    EXPECT_EQ(material.ZBuffer, irr::video::ECFN_LESSEQUAL);
    EXPECT_EQ(material.DiffuseColor.color, 0xFF000000u);
    EXPECT_EQ(material.EmissiveColor.color, 0x00FFFFFFu);
    // The graph record points back at the visage that built it.
    EXPECT_EQ(FindGraphRecord(handle)->owner, &visage);
}

TEST_F(KindBuilders, NodeKindsBuildNothingBelowTheirLevelOrWithoutTheirObject)
{
    CubeNodeVisage cube;
    BillboardNodeVisage billboard;
    BillboardTextNodeVisage text;
    AniMeshNodeVisage animated;
    // The ship is a valid object, so in the loop below only the level, 1 against the 2 asked for,
    // can be the reason for building nothing.
    graphicsLevel = 1;
    for (Visage* visage : std::initializer_list<Visage*>{&cube, &billboard, &text, &animated})
        EXPECT_EQ(visage->CreateSceneNode(&ship, nullptr, kNoVisageGraph, 2), kNoVisageGraph)
            << visage->VisageType();
    // A level of -1 is met by every graphics level, which leaves the missing object as the only
    // reason.
    EXPECT_EQ(cube.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_EQ(text.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    // The animated mesh kind never builds; the cube does at its level.
    EXPECT_EQ(animated.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    // Asks for level 1 at graphics level 1: for the node kinds an equal level is enough.
    const uint32_t handle = Keep(cube.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 1));
    ISceneNode* node = GetGraphMainNode(handle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), irr::scene::ESNT_CUBE);
    EXPECT_FALSE(node->getMaterial(0).Lighting);
}

TEST_F(KindBuilders, ARecordOfTheWrongClassIsRefusedWithTheKindsSource)
{
    CubeNodeVisage cube;
    // SetKind swaps the record for one of another class, which the builder notices only when it is
    // asked to build.
    cube.nodeParams.SetKind(3);
    BillboardTextNodeVisage text;
    text.nodeParams.SetKind(5);
    const struct
    {
        Visage* visage;
        std::string message;
    } cases[] = {{&cube, "Invalid parameters in: sobs/visage/cubenodevisage"},
                 {&text, "Invalid parameters in: sobs/visage/billboardtextnodevisage"}};
    for (const auto& refused : cases)
    {
        try
        {
            // Object and level are both acceptable, so the record alone causes the exception. The
            // line after it is reached only if nothing was thrown.
            refused.visage->CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1);
            ADD_FAILURE() << refused.message;
        }
        catch (const std::exception& error)
        {
            EXPECT_EQ(error.what(), refused.message);
        }
    }
}

TEST_F(KindBuilders, RecordNodeKindsBuildTheirUnlitNodeAtTheirLevelAndRefuseAForeignRecord)
{
    SphereNodeVisage sphere;
    TextNodeVisage text;
    // The last byte lies above 0x7F, so the node has to be built from text that is not plain
    // ASCII.
    static_cast<IrrTextSceneNodeParams*>(text.nodeParams.Get())->text = "abc\xE9";
    SkyboxNodeVisage skybox;
    SkyDomeNodeVisage dome;
    LightNodeVisage light;
    ParticleNodeVisage particles;
    // Each row pairs a kind with the engine node type it must make and the last part of its error
    // message.
    const struct
    {
        Visage* visage;
        irr::scene::ESCENE_NODE_TYPE type;
        const char* source;
    } kinds[] = {{&sphere, irr::scene::ESNT_SPHERE, "spherenodevisage"},
                 {&text, irr::scene::ESNT_TEXT, "textnodevisage"},
                 {&skybox, irr::scene::ESNT_SKY_BOX, "skyboxnodevisage"},
                 {&dome, irr::scene::ESNT_SKY_DOME, "skydomenodevisage"},
                 {&light, irr::scene::ESNT_LIGHT, "lightnodevisage"},
                 {&particles, irr::scene::ESNT_PARTICLE_SYSTEM, "particlenodevisage"}};
    // Lets the loop check both sides of the limit: asking for 2 builds, asking for 3 does not.
    graphicsLevel = 2;
    for (const auto& kind : kinds)
    {
        // No object is passed. Unlike the cube and the billboard text, these kinds build without
        // one.
        ISceneNode* node = GetGraphMainNode(Keep(kind.visage->CreateSceneNode(nullptr, nullptr, kNoVisageGraph, 2)));
        ASSERT_NE(node, nullptr) << kind.source;
        EXPECT_EQ(node->getType(), kind.type) << kind.source;
        // The light node is left out through the loop condition, so its materials are not looked
        // at.
        for (irr::u32 i = 0; i < node->getMaterialCount() && kind.type != irr::scene::ESNT_LIGHT; ++i)
            EXPECT_FALSE(node->getMaterial(i).Lighting) << kind.source;
        EXPECT_EQ(kind.visage->CreateSceneNode(nullptr, nullptr, kNoVisageGraph, 3), kNoVisageGraph);
    }
    // A separate loop, run after the building checks, because a visage whose record has been
    // swapped no longer builds.
    for (const auto& kind : kinds)
    {
        kind.visage->nodeParams.SetKind(3);
        try
        {
            kind.visage->CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1);
            ADD_FAILURE() << kind.source;
        }
        catch (const std::exception& error)
        {
            EXPECT_EQ(error.what(), std::string("Invalid parameters in: sobs/visage/") + kind.source);
        }
    }
}

TEST_F(KindBuilders, AnExplosionGivesWayToTheProjectilesReductionAboveSevenTenths)
{
    GetVisageEffectHooks().makeExplosionParticleNode = [](SpaceObject&)
    {
        effectCalls.push_back("explosion");
        return PlainNode();
    };
    LoginState = kLoginStateInGame;
    // Slot 16 has full weight and decides whether the explosion is built at all. Slot 1 has weight
    // 0 and stays without effect until the test raises it further down.
    DetailSettings.factors[16] = -1.f;
    DetailSettings.weights[16] = 1.f;
    DetailSettings.factors[1] = -1.f;
    DetailSettings.weights[1] = 0.f;
    ExplosionVisage visage;
    // Level 8 lies above seven tenths and suppresses the explosion; level 7 sits on the limit and
    // still builds.
    LagKiller.gpuLevel = 8;
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    // The maker was not even called, so the decision falls before a node exists.
    EXPECT_TRUE(effectCalls.empty());
    LagKiller.gpuLevel = 7;
    const uint32_t handle = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    ASSERT_NE(GetGraphMainNode(handle), nullptr);
    EXPECT_EQ(effectCalls, std::vector<std::string>{"explosion"});
    EXPECT_NE(GetGraphMainNode(handle)->getRenderPass(), 2048u);
    // The aggressive reduction moves the node to its late pass.
    DetailSettings.weights[1] = 1.f;
    const uint32_t reduced = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    EXPECT_EQ(GetGraphMainNode(reduced)->getRenderPass(), 2048u);
    // Without the effects' node there is no graph.
    GetVisageEffectHooks().makeExplosionParticleNode = nullptr;
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
}

TEST_F(KindBuilders, AnEnvelopmentHandsItsColoursToTheEffectsNode)
{
    // Logs the object's id and both colours. The values 1 and 2 differ, so the log also fixes the
    // order in which they are passed.
    GetVisageEffectHooks().makeEnvelopmentNode = [](SpaceObject& object, uint32_t first, uint32_t second)
    {
        effectCalls.push_back(std::to_string(object.m_id) + " " + std::to_string(first) + " " +
                              std::to_string(second));
        return PlainNode();
    };
    EnvelopmentVisage visage;
    visage.firstColour = 1;
    visage.secondColour = 2;
    // Leaves no trace in the log either: the check at the end finds a single entry, from the build
    // with the ship.
    EXPECT_EQ(visage.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    const uint32_t handle = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    EXPECT_NE(GetGraphMainNode(handle), nullptr);
    EXPECT_EQ(effectCalls, std::vector<std::string>{"77 1 2"});
}

TEST_F(KindBuilders, ASparklerBuildsOnlyAboveItsLevelAndClosesEveryStepLabel)
{
    GetVisageEffectHooks().makeBillboardExplosionNode = [](SpaceObject& object)
    {
        effectCalls.push_back("sparkler " + std::to_string(object.m_id));
        return PlainNode();
    };
    // Enabled, running and cleared, so the counts checked below come from this test alone.
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    profiler::ResetAll();
    // The common start of the step labels; each step adds a dot and its number.
    const std::string label = "...->SobOnAdd->AttachVisage->1.3->_9->1.2->1";
    SparklerVisage visage;
    // An equal level builds nothing (unlike the node kinds), and the labels opened are closed.
    graphicsLevel = 2;
    // The graphics level has to be strictly greater: 2 against 2 is refused here, while 2 against
    // 1 builds below.
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 2), kNoVisageGraph);
    EXPECT_TRUE(effectCalls.empty());
    // The refusal falls inside step 1, so the outer label and that step are open at that moment. A
    // stop instant other than 0 shows that each was closed on the early return.
    for (const std::string& step : {label, label + ".1"})
    {
        const profiler::Timer& timer = profiler::GetTimer(step);
        EXPECT_EQ(timer.starts, 1) << step;
        EXPECT_NE(timer.stopInstant, 0) << step;
    }
    EXPECT_EQ(profiler::GetTimer(label + ".2").starts, 0);
    // The level is met this time, 2 against 1, so the missing object is what stops it.
    EXPECT_EQ(visage.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, 1), kNoVisageGraph);

    const uint32_t handle = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 1));
    ISceneNode* node = GetGraphMainNode(handle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(effectCalls, std::vector<std::string>{"sparkler 77"});
    EXPECT_EQ(FindGraphRecord(handle)->owner, &visage);
    // After three calls each of these steps has started once, so the call without an object did
    // not get as far as step 2.
    for (const char* step : {".2", ".3", ".4", ".5", ".6"})
    {
        const profiler::Timer& timer = profiler::GetTimer(label + step);
        EXPECT_EQ(timer.starts, 1) << step;
        EXPECT_NE(timer.stopInstant, 0) << step;
    }
    // Without the effects' node there is no graph.
    GetVisageEffectHooks().makeBillboardExplosionNode = nullptr;
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 1), kNoVisageGraph);
}

TEST_F(KindBuilders, AParticleVisagePlacesItsDeclaredEffectsNodeAtItsOffset)
{
    // The double makes a node only for a declaration that is not empty, which the last check of
    // this test depends on.
    GetVisageEffectHooks().makeDeclaredEffectNode = [](SpaceObject& object, const std::string& declaration)
    {
        effectCalls.push_back(std::to_string(object.m_id) + " " + declaration);
        return declaration.empty() ? nullptr : PlainNode();
    };
    ParticleVisage visage;
    // The offsets are signed bytes: 0xFE is -2, and so it appears in the node's position.
    visage.offsetX = static_cast<int8_t>(0xFE);
    visage.offsetY = 5;
    const std::string text = "object/sparks{}";
    // Appends exactly the characters of the text, without a terminating zero.
    visage.extraData.Append(text.data(), static_cast<uint32_t>(text.size()));
    // No object: nothing, even with a valid declaration.
    EXPECT_EQ(visage.CreateSceneNode(nullptr, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_TRUE(effectCalls.empty());

    const uint32_t handle = Keep(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1));
    ISceneNode* node = GetGraphMainNode(handle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(effectCalls, std::vector<std::string>{"77 object/sparks{}"});
    // The declaration offers no third coordinate here, so Z stays 0.
    EXPECT_EQ(node->getPosition(), irr::core::vector3df(-2.f, 5.f, 0.f));
    EXPECT_FALSE(TestGraphFlags(handle, kGraphEffectsFlag));
    // A declaration that makes no effect builds nothing.
    ParticleVisage empty;
    // The object is fine and the maker is installed, but it returns null for the empty
    // declaration, and the kind then makes no graph.
    EXPECT_EQ(empty.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
}

TEST_F(KindBuilders, ACompositeNestsItsPartsUnderItsContainerAndTakesAnArrivedPlaceholder)
{
    // Parts come in two forms here: two carry their visage directly with id 0, and the third holds
    // a placeholder for id 500 whose real visage is put into the cache afterwards.
    CompVisage composite;
    for (int i = 0; i < 2; ++i)
        composite.parts.push_back({0, VisageRef(new CubeNodeVisage())});
    composite.parts.push_back({500, VisageRef(Visage::CreateFromType(0))});
    auto* arrived = new CubeNodeVisage();
    // The id has to be set before registering, as the cache is asked for the visage by this
    // number.
    arrived->visageId = 500;
    arrived->RegisterInCache();
    // Gives up the reference from new. The cache has to hold the visage by then, or nothing would
    // keep it alive.
    arrived->Release();

    const uint32_t handle = Keep(composite.Attach(&ship, nullptr, kNoVisageGraph, -1));
    GraphRecord* graph = FindGraphRecord(handle);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->type, kGraphTypeComposite);
    EXPECT_TRUE(TestGraphFlags(handle, kGraphFitLargestExtent));
    // Attaching replaced the placeholder in the part list with the cached visage itself.
    EXPECT_EQ(composite.parts[2].visage.get(), FindCachedVisage(500));
    ISceneNode* container = GetRoleNode(graph, kRoleChildContainer);
    ASSERT_NE(container, nullptr);
    // Two direct parts and the one that arrived each add their root node to the container.
    EXPECT_EQ(container->getChildren().size(), 3u);
    EXPECT_EQ(GetGraphRootNode(handle)->getParent(), kindScene->getRootSceneNode());
    // A ship's top-level composite stands upright.
    ASSERT_NE(composite.nodeParams.Get(), nullptr);
    // Compare the planet in the next test, whose composite keeps a rotation of 0 unless it is a
    // preview.
    EXPECT_EQ(composite.nodeParams.Get()->rotation.x, 90.0);
    EXPECT_EQ(composite.nodeParams.Get()->rotation.z, 90.0);
    // The parts' graphs go before the composite's.
    for (ISceneNode* partRoot : container->getChildren())
        built.insert(built.begin(), static_cast<uint32_t>(partRoot->getID()));
}

// A preview's placeholder object is no object to the composite's own set-up (upright, not sized by it),
// while its parts still receive it.
TEST_F(KindBuilders, ACompositeOnAPreviewObjectSetsItselfUpAsWithoutAnObject)
{
    // The two rounds differ only in the preview mark, so every difference below comes from it.
    for (const bool preview : {false, true})
    {
        TestPlanet planet;
        planet.m_size = 30;
        planet.m_size2 = 30;
        planet.m_previewMark = preview;
        CompVisage composite;
        auto* part = new CubeNodeVisage();
        composite.parts.push_back({0, VisageRef(part)});
        const uint32_t handle = Keep(composite.Attach(&planet, nullptr, kNoVisageGraph, -1));
        ASSERT_NE(handle, kNoVisageGraph) << preview;
        ISceneNode* container = GetRoleNode(FindGraphRecord(handle), kRoleChildContainer);
        ASSERT_EQ(container->getChildren().size(), 1u);
        // A graph's root node carries the graph's handle as its id, which is how the part's handle
        // is recovered.
        const uint32_t partHandle = static_cast<uint32_t>((*container->getChildren().begin())->getID());
        built.insert(built.begin(), partHandle);
        // A cube builds nothing without an object, so the existence of this graph proves that the
        // part received the planet, preview or not.
        EXPECT_NE(GetGraphRootNode(partHandle), nullptr) << "the cube part builds on the object";
        // Only a real object sizes the composite.
        EXPECT_EQ(TestGraphFlags(handle, kGraphSizeSet), !preview);
        ASSERT_NE(composite.nodeParams.Get(), nullptr);
        EXPECT_EQ(composite.nodeParams.Get()->rotation.x, preview ? 90.0 : 0.0);
    }
}

// Records which key's builder ran and with which object.
class RecordingBuilder : public IVisageCreationCallback
{
public:
    // Keeps a reference to the caller's list, so the list has to outlive the factory that owns
    // this builder.
    RecordingBuilder(int32_t key, std::vector<std::string>& calls) : key_(key), calls_(calls) {}
    // Returns the key in place of a handle, which lets a test read off the choice. No graph stands
    // behind it, so the result must not be passed to Keep.
    uint32_t BuildSceneGraph(Visage&, SpaceObject* sob, Visage*, uint32_t) override
    {
        calls_.push_back(std::to_string(key_) + (sob != nullptr ? " sob" : " none"));
        return static_cast<uint32_t>(key_);
    }

private:
    int32_t key_;
    std::vector<std::string>& calls_;
};

TEST_F(KindBuilders, TheIndexedFactoryChoosesByOverrideThenObjectKindThenShip)
{
    std::vector<std::string> calls;
    // A new factory already has rows for ship and planet, as the next test shows. The recording
    // builders for keys 1 and 4 take their place.
    auto factory = std::make_unique<IndexedVisageSceneGraphFactory>();
    for (int32_t key : {1, 3, 4})
        factory->Register(key, std::make_unique<RecordingBuilder>(key, calls));
    // The factory is global. The former one is moved out and kept here until the end of the test.
    auto previous = ReplaceIndexedVisageSceneGraphFactory(std::move(factory));
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    profiler::ResetAll();
    TestPlanet planet;
    TestPlanet previewPlanet;
    previewPlanet.m_previewMark = true;
    // An override of 0 means none. Any other value decides alone: 5 has no builder, and the ship's
    // own builder is not tried instead. Without an override, a missing object counts as a ship and
    // gets key 4.
    const struct
    {
        int16_t override;
        SpaceObject* sob;
        uint32_t result;
        const char* call;
    } cases[] = {{0, &ship, 4, "4 sob"},     {3, &ship, 3, "3 sob"},        {5, &ship, kNoVisageGraph, nullptr},
                 {0, &planet, 1, "1 sob"},   {0, nullptr, 4, "4 none"},     {7, nullptr, kNoVisageGraph, nullptr},
                 // A preview's placeholder chooses as no object, yet the builder receives it.
                 {0, &previewPlanet, 4, "4 sob"}};
    for (const auto& c : cases)
    {
        // Cleared for each case, so the list shows whether exactly one builder ran or none.
        calls.clear();
        IndexedVisage visage(12);
        visage.sobTypeOverride = c.override;
        EXPECT_EQ(visage.CreateSceneNode(c.sob, nullptr, kNoVisageGraph, -1), c.result) << c.override;
        EXPECT_EQ(calls, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // The label names the object's own kind, also when the override chose the builder.
    const std::string label = "IndexedVisageSceneGraphFactory->BuildSceneGraph->";
    EXPECT_EQ(profiler::GetTimer(label + "SOB_SPACESHIP").starts, 4);
    // Two cases pass a planet but this label counts one, so the preview planet is not counted
    // under its own kind.
    EXPECT_EQ(profiler::GetTimer(label + "SOB_PLANET").starts, 1);
    // Below the visage's level, or without a factory, nothing is asked.
    graphicsLevel = 0;
    IndexedVisage visage(12);
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, 1), kNoVisageGraph);
    // Destroys the recording factory while the list its builders refer to still exists.
    ReplaceIndexedVisageSceneGraphFactory(nullptr);
    EXPECT_EQ(visage.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    ReplaceIndexedVisageSceneGraphFactory(std::move(previous));
}

TEST_F(KindBuilders, TheShipAndPlanetRowsHandTheWorkToTheirVisagesWhichBuildNothingWithoutTheDeclarations)
{
    // Installed globally and not kept local, because an indexed visage asks the global factory.
    auto previous = ReplaceIndexedVisageSceneGraphFactory(std::make_unique<IndexedVisageSceneGraphFactory>());
    // Valid only until the factory is replaced again on the last line of the test.
    IndexedVisageSceneGraphFactory& factory = *GetIndexedVisageSceneGraphFactory();
    EXPECT_TRUE(factory.HasBuilder(SOB_SPACESHIP));
    EXPECT_TRUE(factory.HasBuilder(SOB_PLANET));
    EXPECT_FALSE(factory.HasBuilder(SOB_PLASMA));
    // The temporary visages build on their own, never through the factory again; without the builders the
    // declarations register, nothing.
    TestPlanet planet;
    IndexedVisage indexed(3);
    ShipVisage ship3(3);
    // The level is met and a row exists for the object, so the empty result comes from the visage
    // to which the row hands the work. The ship visage used directly, two lines on, ends the same
    // way.
    EXPECT_EQ(indexed.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_EQ(indexed.CreateSceneNode(&planet, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    EXPECT_EQ(ship3.CreateSceneNode(&ship, nullptr, kNoVisageGraph, -1), kNoVisageGraph);
    // No handle needs releasing before this, since each build in the test returned no graph.
    ReplaceIndexedVisageSceneGraphFactory(std::move(previous));
}

} // namespace
