// A visage's graph on the engine's null driver: attaching, the builders' set-up, the per-frame transform and
// the animation tracks at a game clock the tests set, with recording doubles for the later subsystems.
#include "visage/visage.h"

#include "core/process_values.h"
#include "model/objects/effect.h"
#include "model/objects/sob_services.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/visage_scene_hooks.h"
#include "visage/visage_scene_services.h"

#include "rendering/object_scene_graph.h"
#include "support/loose_object.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// Drives a Visage through Attach and UpdateTransform on a scene without a renderer, then looks the
// graph's nodes up by handle and role to check scale, rotation, material, parent and visibility.
// BuiltVisage supplies the graph that Attach asks for, and StepAt sets the global GameClock before
// a step, so animation results follow from the clock value. The hook lambdas capture nothing; what
// they read and record lives at namespace scope or in a static. TearDown releases the graphs
// listed in the fixture's own visage, so handles from other visages have to be added to that list.
irr::scene::ISceneManager* testScene = nullptr;

using TestPlanet = Loose<Planet>;
using TestShip = Loose<Spaceship>;
using TestEffect = Loose<Effect>;

// A kind that builds what every builder builds: an object graph with a cube as its model, then the set-up.
class BuiltVisage : public Visage
{
public:
    // The model is hung in the graph before SetupNode runs, because the set-up works on it: tests
    // see it turned, skinned or swapped as soon as Attach returns. The parent visage is passed on,
    // since a part is set up differently from a top-level object.
    uint32_t CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t) override
    {
        const uint32_t handle =
            CreateObjectSceneGraph(testScene, nullptr, kGraphTypeObject, kVisageGraphFlags);
        SetGraphRole5Node(handle, testScene->addCubeSceneNode(2.0f, nullptr));
        SetupNode(handle, sob, parentVisage, options);
        built.push_back(handle);
        return handle;
    }
    uint32_t options = 0;
    // Handles in order of creation. TearDown walks only the fixture visage's list, so a test with
    // its own BuiltVisage copies the handle over.
    std::vector<uint32_t> built;
};

// What the later subsystems were asked, in order.
std::vector<std::string> calls;
ISceneNode* shieldParent = nullptr;
// What the mission hook answers for mission 7. SetUp resets neither this nor shipMaterial, but
// both are read only through hooks that SetUp clears and their tests install again.
int32_t missionStateNow = -1;
int32_t shipMaterial = -1;

class VisageAttachmentTest : public ::testing::Test
{
protected:
    // The scene is stored before the graph services get the function that returns it. Emptying
    // each hook table starts a test without optional subsystems, so a hook that gets called was
    // installed by the test itself.
    void SetUp() override
    {
        testScene = device.scene();
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return testScene; });
        // A root set by an earlier test belonged to that test's scene, which is gone with its
        // device.
        SetObjectSceneRoot(nullptr);
        calls.clear();
        shieldParent = nullptr;
        GetVisageEffectHooks() = {};
        GetMissionStateHooks() = {};
        GetGridRepeatHooks() = {};
        GetPostProcessorHooks() = {};
        GameClock = 0;
    }
    void TearDown() override
    {
        for (uint32_t handle : visage.built)
            ReleaseObjectSceneGraph(handle);
        // Nodes are flushed while the scene manager function still answers and the device is
        // alive; the fixture's members are destroyed only after TearDown.
        DrainDeletedNodes();
        SetGraphSceneManager(nullptr);
        GetVisageEffectHooks() = {};
        GetMissionStateHooks() = {};
        GetGridRepeatHooks() = {};
        GetPostProcessorHooks() = {};
        GameClock = 0;
    }

    // The visage with one track, attached for the object.
    uint32_t AttachWith(const Visage::Animatrix& track, SpaceObject* sob)
    {
        visage.animatrices.push_back(track);
        return visage.Attach(sob, nullptr, kNoVisageGraph, -1);
    }
    void StepAt(int64_t clock, uint32_t handle, SpaceObject* sob)
    {
        GameClock = clock;
        visage.UpdateTransform(handle, sob);
    }

    // Declared before the visage, so the visage is destroyed first and the engine outlives it.
    NullDevice device;
    BuiltVisage visage;
};

// With period 1000, delay 200 and duration 500, progress is (clock mod 1000 - 200) / 500. At 450
// it is 0.5, giving 2 + 0.5 * 2 = 3; at 1300 the cycle stands at 300, so 0.2 gives 2.4. At 700 the
// duration is used up and the expected scale is 1, not scaleTo; at 900 that closing write is done
// and the node is left alone.
TEST_F(VisageAttachmentTest, AFiniteTrackInACycleWaitsForItsDelayHoldsItsLastFrameOnceAndStartsAgain)
{
    TestPlanet planet;
    planet.m_spawnTime = 0;
    Visage::Animatrix track;
    track.flags = 0x0008;
    track.period = 1000;
    track.delay = 200;
    track.duration = 500;
    track.scaleFrom = 2.0;
    track.scaleTo = 4.0;
    const uint32_t handle = AttachWith(track, &planet);
    ISceneNode* scaled = GetGraphNodeByRoleColumnA(handle, 2);
    ASSERT_NE(scaled, nullptr);
    // The first step keeps the graph's transform as the track's base; the track has not started yet.
    StepAt(0, handle, &planet);

    // -1: the step left the node alone.
    const struct
    {
        int64_t clock;
        float scale;
    } steps[] = {{100, -1.f}, {450, 3.0f}, {700, 1.0f}, {900, -1.f}, {1300, 2.4f}, {1450, 3.0f}};
    for (const auto& step : steps)
    {
        // A marker the track does not produce: if -1 is still there afterwards, the step did not
        // touch the scale.
        scaled->setScale(vector3df(-1.f));
        StepAt(step.clock, handle, &planet);
        EXPECT_NEAR(scaled->getScale().X, step.scale, 1e-5) << "at " << step.clock;
    }
    // The object's largest animated scale.
    EXPECT_DOUBLE_EQ(planet.m_visualScale, 3.0);
}

TEST_F(VisageAttachmentTest, RotationTracksSpinTheOrientationAndTurnTheModelByTheirOffset)
{
    TestPlanet planet;
    Visage::Animatrix spin;
    spin.flags = 0x0002;
    spin.rotationSpeed.z = 90.0;
    const uint32_t spun = AttachWith(spin, &planet);
    ISceneNode* orientation = GetGraphNodeByRoleColumnA(spun, 1);
    // The clock counts milliseconds and the speed is in degrees a second, so the angle is 90 *
    // clock / 1000: 90 at 1000 and 225 at 2500.
    const struct
    {
        int64_t clock;
        float degrees;
    } steps[] = {{1000, 90.f}, {2500, 225.f}};
    for (const auto& step : steps)
    {
        StepAt(step.clock, spun, &planet);
        EXPECT_NEAR(orientation->getRotation().Z, step.degrees, 1e-3) << step.clock;
    }

    BuiltVisage turned;
    Visage::Animatrix offset;
    offset.flags = 0x0040;
    offset.rotationOffset.z = 45.0;
    turned.animatrices.push_back(offset);
    const uint32_t handle = turned.Attach(&planet, nullptr, kNoVisageGraph, -1);
    // turned is a local whose own list nobody walks; the fixture must know the handle to release
    // the graph.
    visage.built.push_back(handle);
    // The offset shows on the model right after Attach, before any step. The step below puts the
    // same 45 degrees on the orientation node, with nothing added for the clock.
    EXPECT_FLOAT_EQ(GetGraphMainNode(handle)->getRotation().Z, 45.f);
    EXPECT_EQ(GetGraphMainNode(handle)->getRenderPass(), 40u);
    GameClock = 10;
    turned.UpdateTransform(handle, &planet);
    EXPECT_FLOAT_EQ(GetGraphNodeByRoleColumnA(handle, 1)->getRotation().Z, 45.f);
}

TEST_F(VisageAttachmentTest, ACompositeAnimatesThePartsHungInItsChildContainer)
{
    TestPlanet planet;
    Visage::Animatrix spin;
    spin.flags = 0x0002;
    spin.rotationSpeed.z = 90.0;
    const uint32_t part = AttachWith(spin, &planet);
    const uint32_t composite =
        CreateObjectSceneGraph(testScene, nullptr, kGraphTypeComposite, kVisageGraphFlags);
    visage.built.push_back(composite);
    GetGraphRole9Node(composite)->addChild(GetGraphRootNode(part));
    // An empty node among the parts is passed over.
    testScene->addEmptySceneNode(GetGraphRole9Node(composite));

    // This visage has no tracks of its own, so the 90 degrees below, one second at 90 a second,
    // come from the track of the part's own visage.
    Visage whole;
    GameClock = 1000;
    whole.Animate(composite, &planet);
    EXPECT_NEAR(GetGraphNodeByRoleColumnA(part, 1)->getRotation().Z, 90.f, 1e-3);
}

TEST_F(VisageAttachmentTest, AColourTrackLightsTheShipMaterialByDiffuseAndOthersByEmissive)
{
    TestPlanet planet;
    Visage::Animatrix track;
    track.flags = 0x0004;
    track.duration = 1000;
    track.colourFrom = 0xFF000000;
    track.colourTo = 0xFFFFFFFF;
    const uint32_t handle = AttachWith(track, &planet);
    ISceneNode* model = GetGraphMainNode(handle);
    model->setMaterialFlag(irr::video::EMF_LIGHTING, true);
    model->getMaterial(0).MaterialType = irr::video::EMT_SOLID;

    // Halfway through the 1000 each channel is 127.5, cut to 0x7F. With no ship material hook
    // installed the colour goes to the emissive part with alpha 0, and the diffuse colour is
    // expected to be opaque black.
    StepAt(500, handle, &planet);
    EXPECT_EQ(model->getMaterial(0).DiffuseColor.color, 0xFF000000u);
    EXPECT_EQ(model->getMaterial(0).EmissiveColor.color, 0x007F7F7Fu);

    // The model already has EMT_SOLID, so naming that as the ship's type makes the same node count
    // as a ship material. The clock stays at 500, so only the hook makes the difference.
    shipMaterial = irr::video::EMT_SOLID;
    GetPostProcessorHooks().shipMaterialType = [] { return shipMaterial; };
    StepAt(500, handle, &planet);
    EXPECT_EQ(model->getMaterial(0).DiffuseColor.color, 0xFF7F7F7Fu);

    // An unlit material keeps its colours.
    model->getMaterial(0).Lighting = false;
    // A marker colour: at 900 a lit material would get channels near 0xE5, so an unchanged value
    // proves that the track skipped it.
    model->getMaterial(0).DiffuseColor = irr::video::SColor(0x12345678);
    StepAt(900, handle, &planet);
    EXPECT_EQ(model->getMaterial(0).DiffuseColor.color, 0x12345678u);
}

TEST_F(VisageAttachmentTest, TheOrientationFollowsTheHeadingInRadiansAndAShipsRollInQuarterTurns)
{
    // Where the orientation turns a vector, by the rotation the visage gave it.
    const auto turned = [](uint32_t handle, vector3df vector)
    {
        irr::core::matrix4 rotation;
        // Rotations are compared by where they send a vector, because different angle triples can
        // describe the same rotation.
        rotation.setRotationDegrees(GetGraphNodeByRoleColumnA(handle, 1)->getRotation());
        rotation.rotateVect(vector);
        return vector;
    };
    TestPlanet planet;
    // Heading runs clockwise: a quarter turn sends +X to -Y. Bank, further down, counts in quarter
    // turns about X, so 1.0 sends +Y to +Z.
    planet.m_heading = irr::core::PI64 / 2.0;
    const uint32_t heading = visage.Attach(&planet, nullptr, kNoVisageGraph, -1);
    visage.UpdateTransform(heading, &planet);
    EXPECT_TRUE(turned(heading, {1.f, 0.f, 0.f}).equals({0.f, -1.f, 0.f}, 1e-3f));

    TestShip ship;
    ship.m_bankAngle = 1.0;
    const uint32_t rolled = visage.Attach(&ship, nullptr, kNoVisageGraph, -1);
    visage.UpdateTransform(rolled, &ship);
    EXPECT_TRUE(turned(rolled, {0.f, 1.f, 0.f}).equals({0.f, 0.f, 1.f}, 1e-3f));
    // A planet's roll value does not count.
    planet.m_heading = 0.0;
    // The clock has not moved since the first step, yet the new heading must be taken up; with the
    // old one +Y would still end up at +X.
    visage.UpdateTransform(heading, &planet);
    EXPECT_TRUE(turned(heading, {0.f, 1.f, 0.f}).equals({0.f, 1.f, 0.f}, 1e-3f));
}

TEST_F(VisageAttachmentTest, TheOrientationAnglesAreTheEnginesDecompositionOfHeadingAfterRoll)
{
    // The angles are what the engine answers for the heading's rotation times the roll's, each in [0, 360),
    // within two steps of the engine's sine table (32768 steps a turn).
    struct Case
    {
        double heading;
        double bank;
    };
    // Beyond plain values the cases take headings of more than one turn either way, banks of more
    // than a half turn, and a tiny negative pair whose angles lie right at the seam between 0 and
    // 360.
    const Case cases[] = {{0.0, 0.0},   {0.5, 0.0},   {-0.5, 0.0}, {irr::core::PI64, 0.0}, {7.0, 0.0},
                          {-13.0, 0.0}, {0.3, 1.0},   {0.3, -1.0}, {2.5, 2.0},             {-4.0, 3.0},
                          {1.0, -2.5},  {100.0, 0.7}, {0.0, 4.0},  {-0.0001, -0.0001}};
    // Distance round the circle: 359.99 and 0.01 differ by 0.02, not by 359.98.
    const auto wrapped = [](float a, float b)
    {
        const float difference = std::fabs(a - b);
        return std::min(difference, 360.0f - difference);
    };
    for (const Case& c : cases)
    {
        TestShip ship;
        ship.m_heading = c.heading;
        ship.m_bankAngle = c.bank;
        const uint32_t handle = visage.Attach(&ship, nullptr, kNoVisageGraph, -1);
        visage.UpdateTransform(handle, &ship);
        irr::core::matrix4 expected;
        // Negated because headings run clockwise, while the engine's positive Z rotation takes +X
        // to +Y.
        expected.setRotationRadians(vector3df(0.f, 0.f, static_cast<float>(-c.heading)));
        irr::core::matrix4 roll;
        roll.setRotationRadians(vector3df(static_cast<float>(c.bank * 1.5707964), 0.f, 0.f));
        // The right-hand factor acts on a vector first, so the roll turns the object before the
        // heading does.
        expected = expected * roll;
        const vector3df want = expected.getRotationDegrees();
        const vector3df got = GetGraphNodeByRoleColumnA(handle, 1)->getRotation();
        const float gotAxes[] = {got.X, got.Y, got.Z};
        const float wantAxes[] = {want.X, want.Y, want.Z};
        for (int axis = 0; axis < 3; ++axis)
        {
            // A step of the sine table is 360 / 32768, about 0.011 degrees, so two steps make
            // 0.022.
            EXPECT_LE(wrapped(gotAxes[axis], wantAxes[axis]), 0.022f)
                << "heading " << c.heading << " bank " << c.bank << " axis " << axis;
            // The wrapped distance would accept -0.009 for 359.991, so the range is checked on its
            // own.
            EXPECT_GE(gotAxes[axis], 0.f);
            EXPECT_LT(gotAxes[axis], 360.f);
        }
    }
}

TEST_F(VisageAttachmentTest, TextureTracksScrollAndScaleTheTexturedLayersAtTheClock)
{
    TestPlanet planet;
    Visage::Animatrix track;
    track.flags = 0x0300;
    track.textureScroll = {0.25, 0.5};
    track.textureScale = 2.0;
    const uint32_t handle = AttachWith(track, &planet);
    irr::video::SMaterial& material = GetGraphMainNode(handle)->getMaterial(0);
    // The texture is set after Attach, so the track has to look at the layers when it steps. Layer
    // 0 is left empty as the counterpart.
    material.setTexture(1, device.driver()->addTexture({4, 4}, "layer"));

    StepAt(3000, handle, &planet);
    // 0.75 and 1.5 cycles: the fractions 0.75 and 0.5; the scale 2 on the same matrix.
    const irr::core::matrix4& textured = material.getTextureMatrix(1);
    // In the engine's texture matrices elements 8 and 9 hold the translation, 0 and 5 the scale.
    EXPECT_FLOAT_EQ(textured[8], 0.75f);
    EXPECT_FLOAT_EQ(textured[9], 0.5f);
    EXPECT_FLOAT_EQ(textured[0], 2.0f);
    EXPECT_FLOAT_EQ(textured[5], 2.0f);
    // A layer without a texture keeps no matrix.
    EXPECT_TRUE(material.getTextureMatrix(0).isIdentity());
}

TEST_F(VisageAttachmentTest, AWaterTrackReplacesAMeshModelByAWaterSurfaceInItsPlace)
{
    class MeshVisage : public Visage
    {
    public:
        uint32_t CreateSceneNode(SpaceObject* sob, Visage*, uint32_t, int32_t) override
        {
            handle = CreateObjectSceneGraph(testScene, nullptr, kGraphTypeObject, kVisageGraphFlags);
            irr::scene::IMesh* cube = testScene->getGeometryCreator()->createCubeMesh();
            irr::scene::ISceneNode* model = testScene->addMeshSceneNode(cube, nullptr, -1, {1.f, 2.f, 3.f});
            // The scene node holds its own reference to the mesh; this gives back the one
            // createCubeMesh returned.
            cube->drop();
            // Like the position above, a marker that the water node can only show if the
            // replacement takes it over from the mesh node.
            model->getMaterial(0).Shininess = 7.f;
            SetGraphRole5Node(handle, model);
            SetupNode(handle, sob, nullptr, 0);
            return handle;
        }
        uint32_t handle = kNoVisageGraph;
    };
    MeshVisage water;
    Visage::Animatrix track;
    track.flags = 0x0400;
    track.meshMode = 1;
    water.animatrices.push_back(track);
    TestPlanet planet;
    // The swap belongs to the set-up, so Attach alone is enough and no step is taken.
    water.Attach(&planet, nullptr, kNoVisageGraph, -1);
    visage.built.push_back(water.handle);
    ISceneNode* model = GetGraphMainNode(water.handle);
    EXPECT_EQ(model->getType(), irr::scene::ESNT_WATER_SURFACE);
    EXPECT_EQ(model->getPosition(), vector3df(1.f, 2.f, 3.f));
    EXPECT_EQ(model->getMaterial(0).Shininess, 7.f);
    EXPECT_EQ(model->getParent(), GetGraphNodeByRoleColumnA(water.handle, 4));

    // Another model than a mesh stays.
    visage.animatrices.push_back(track);
    // A cube node also holds a mesh, but its type is ESNT_CUBE and it has to stay in place.
    const uint32_t cube = visage.Attach(&planet, nullptr, kNoVisageGraph, -1);
    EXPECT_EQ(GetGraphMainNode(cube)->getType(), irr::scene::ESNT_CUBE);
}

TEST_F(VisageAttachmentTest, AnObjectOffThePlaneFlagsTheWholeGraphForThePerspectiveCamera)
{
    // The limits are not symmetric: by these cases 1000 and -2000 themselves still count as on the
    // plane, while -2000.5 does not.
    const struct
    {
        double z;
        bool flagged;
    } cases[] = {{1500.0, true}, {1000.0, false}, {-2000.5, true}, {-2000.0, false}};
    for (const auto& [z, flagged] : cases)
    {
        TestPlanet planet;
        planet.m_z = z;
        // A new visage for each case, so offPlane cannot carry over from the one before.
        BuiltVisage attached;
        const uint32_t handle = attached.Attach(&planet, nullptr, kNoVisageGraph, -1);
        visage.built.push_back(handle);
        EXPECT_EQ(attached.offPlane, flagged ? 1 : 0) << z;
        EXPECT_EQ(GetGraphRootNode(handle)->getPerspectiveFlag(), flagged) << z;
        EXPECT_EQ(GetGraphMainNode(handle)->getPerspectiveFlag(), flagged) << z;
    }
}

TEST_F(VisageAttachmentTest, OnlyATopLevelHullGetsAShieldAndAPartNeverFollowsTheHeading)
{
    GetVisageEffectHooks().makeShieldNode = [](ISceneNode* parent, SpaceObject&) -> ISceneNode*
    {
        calls.push_back("shield");
        shieldParent = parent;
        return nullptr;
    };
    TestShip ship;
    visage.options = kSetupEffectsFlag;
    const uint32_t top = visage.Attach(&ship, nullptr, kNoVisageGraph, -1);
    EXPECT_EQ(calls, std::vector<std::string>{"shield"});
    EXPECT_EQ(shieldParent, GetGraphNodeByRoleColumnB(top, 0));
    // The false asks for no creation, so a null answer means the set-up wrote no record, as with
    // the effect below.
    const auto* state = static_cast<const uint8_t*>(GetOrCreateGraphData(top, 1, false));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state[0], 0x07);
    EXPECT_EQ(state[1], 0xFF);
    EXPECT_TRUE(TestGraphFlags(top, kGraphFollowsOrientation));

    // Never attached itself: passing it as the parent visage is what makes the ship a part.
    BuiltVisage composite;
    const uint32_t part = visage.Attach(&ship, &composite, kNoVisageGraph, -1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(TestGraphFlags(part, kGraphFollowsOrientation));

    // Effects and tractor beams never carry the effects' bit; a planet is no hull.
    TestEffect effect;
    const uint32_t effectGraph = visage.Attach(&effect, nullptr, kNoVisageGraph, -1);
    EXPECT_EQ(GetOrCreateGraphData(effectGraph, 1, false), nullptr);
    TestPlanet planet;
    const uint32_t planetGraph = visage.Attach(&planet, nullptr, kNoVisageGraph, -1);
    // With the same options the planet does get a record, but with 0x01 where the ship's has 0x07,
    // and no further shield is asked for.
    EXPECT_EQ(static_cast<const uint8_t*>(GetOrCreateGraphData(planetGraph, 1, false))[0], 0x01);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(VisageAttachmentTest, AMissionGatedTrackShowsTheObjectOnlyForAMatchingMission)
{
    // missions tells whether a mission hook is installed, state is what it answers for mission 7,
    // wanted is the track's missionState and shown the expected outcome.
    struct Case
    {
        bool missions;
        int32_t state;
        uint8_t wanted;
        bool shown;
    };
    const Case cases[] = {
        {false, -1, 255, false}, // no missions at all
        {true, -1, 255, false},  // not the player's mission
        {true, 2, 255, true},    // any state
        {true, 4, 255, false},   // a state that never counts
        {true, 2, 3, false},     // another state than the wanted one
        {true, 3, 3, true},
    };
    for (const Case& test : cases)
    {
        GetMissionStateHooks().missionState = nullptr;
        if (test.missions)
            GetMissionStateHooks().missionState = [](int16_t id) { return id == 7 ? missionStateNow : -1; };
        missionStateNow = test.state;
        TestPlanet planet;
        BuiltVisage gated;
        Visage::Animatrix track;
        track.flags = 0x1001;
        track.mode = 0x10;
        track.missionId = 7;
        track.missionState = test.wanted;
        gated.animatrices.push_back(track);
        const uint32_t handle = gated.Attach(&planet, nullptr, kNoVisageGraph, -1);
        visage.built.push_back(handle);
        GameClock = 100;
        gated.UpdateTransform(handle, &planet);
        // The object's own flag and the root node's visibility have to agree. wanted is a uint8_t,
        // which a stream would print as a character, hence int{}.
        EXPECT_EQ(planet.m_shown, test.shown) << test.state << " " << int{test.wanted};
        EXPECT_EQ(GetGraphRootNode(handle)->isVisible(), test.shown) << test.state << " " << int{test.wanted};
    }
}

TEST_F(VisageAttachmentTest, GridRepetitionPutsTheModelInARepeatNodeOrLeavesItWhereItIs)
{
    static ISceneNode* made = nullptr;
    GetGridRepeatHooks().makeGridRepeatNode = [](ISceneNode* parent, float x, float y,
                                                 int32_t pass) -> ISceneNode*
    {
        calls.push_back("grid " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " pass " +
                        std::to_string(pass));
        made = parent->getSceneManager()->addEmptySceneNode(parent);
        return made;
    };
    GetGridRepeatHooks().makeGridRepeat2Node = [](ISceneNode* parent, ISceneNode* held, float sizeX, float,
                                                  float, float, int32_t) -> ISceneNode*
    {
        calls.push_back("area " + std::to_string(int(sizeX)) + (held != nullptr ? " holding" : ""));
        made = parent->getSceneManager()->addEmptySceneNode(parent);
        return made;
    };
    TestPlanet planet;
    planet.m_size = 40;
    planet.m_size2 = 40;
    Visage::Animatrix track;
    track.flags = 0x0081;
    track.mode = 0x8;
    track.gridSpacing = {10.0, 20.0};
    // Spacing 10 by 20 on an object of size 40: the track asks for a grid node, and the model is
    // hung below it, inside the frame of role 4.
    const uint32_t grid = AttachWith(track, &planet);
    EXPECT_EQ(calls, std::vector<std::string>{"grid 10,20 pass 4"});
    EXPECT_EQ(GetGraphMainNode(grid)->getParent(), made);
    EXPECT_EQ(made->getParent(), GetGraphNodeByRoleColumnA(grid, 4));
    EXPECT_EQ(made->getRenderPass(), 4u);

    BuiltVisage area;
    track.gridSpacing = {40.0, 40.0};
    area.animatrices.push_back(track);
    // The second case differs in two ways, and goes to the other hook: the spacing now equals the
    // object's size of 40, and the object is moved to z 5.
    planet.m_z = 5.0;
    const uint32_t covered = area.Attach(&planet, nullptr, kNoVisageGraph, -1);
    visage.built.push_back(covered);
    EXPECT_EQ(calls.back(), "area 40 holding");
    // The repeat node was handed the model itself, so the model hangs nowhere in the scene yet is
    // still the graph's main node.
    EXPECT_EQ(GetGraphMainNode(covered)->getParent(), nullptr);
    EXPECT_EQ(made->getRenderPass(), 4096u);

    // Without repeat nodes the model stays in its frame, drawn in the automatic pass.
    GetGridRepeatHooks() = {};
    // Track and planet are the same as in the area case, so only the absent hooks make the
    // difference.
    BuiltVisage plain;
    plain.animatrices.push_back(track);
    const uint32_t alone = plain.Attach(&planet, nullptr, kNoVisageGraph, -1);
    visage.built.push_back(alone);
    EXPECT_EQ(GetGraphMainNode(alone)->getParent(), GetGraphNodeByRoleColumnA(alone, 4));
    EXPECT_EQ(GetGraphMainNode(alone)->getRenderPass(), 40u);
}

TEST_F(VisageAttachmentTest, TheSkinAppliesTheRecordsMaterialTexturesAndAnimators)
{
    visage.nodeParams.SetKind(1);
    IrrSceneNodeParams& record = *visage.nodeParams.Get();
    record.materialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    // One flag off and one on, each against the engine's default, so neither result can come from
    // an untouched material.
    record.materialFlags = {{irr::video::EMF_LIGHTING, 0}, {irr::video::EMF_WIREFRAME, 1}};
    record.textures = {{0, "missing.png"}};
    auto* spin = new IrrRotationAnimator;
    spin->rotationSpeed = {0.0, 0.0, 1.0};
    visage.animators.emplace_back();
    visage.animators.back().Reset(3, spin);
    visage.animators.emplace_back();
    // An entry without a record adds nothing, so two entries leave the model with one animator.
    visage.animators.back().Reset(7, nullptr);
    TestPlanet planet;
    const uint32_t handle = visage.Attach(&planet, nullptr, kNoVisageGraph, -1);
    ISceneNode* model = GetGraphMainNode(handle);
    EXPECT_EQ(model->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_FALSE(model->getMaterial(0).Lighting);
    EXPECT_TRUE(model->getMaterial(0).Wireframe);
    EXPECT_EQ(model->getMaterial(0).getTexture(0), nullptr);
    EXPECT_EQ(model->getAnimators().size(), 1u);
}

TEST_F(VisageAttachmentTest, TheModelsHooksAttachUnderTheObjectRootMoveAttachmentsAndPlaceEveryFrame)
{
    InstallVisageSceneServices();
    GetVisageEffectHooks().makeShieldNode = [](ISceneNode* parent, SpaceObject&) -> ISceneNode*
    {
        shieldParent = parent;
        return nullptr;
    };
    GetVisageEffectHooks().updateGraphStateRecord = [](SpaceObject& object, uint32_t)
    { calls.push_back("state of " + std::to_string(object.m_id)); };
    ISceneNode* objectRoot = testScene->addEmptySceneNode();
    SetObjectSceneRoot(objectRoot);
    TestShip ship;
    ship.m_id = 31;
    ship.m_x = 120.0;
    ship.m_y = -40.0;
    // The visage is a fixture member, so a release by the ship must not destroy it; this reference
    // is taken before the ship gets hold of it.
    visage.Grab();
    ship.SetVisage(&visage);

    const SobServices& services = GetSobServices();
    const int32_t first = services.attachVisageGraph(ship, -1);
    ASSERT_NE(first, -1);
    EXPECT_EQ(GetGraphRootNode(first)->getParent(), objectRoot);
    ISceneNode* icon = testScene->addEmptySceneNode();
    ASSERT_TRUE(ReplaceChecked(first, 2, icon));
    // Saved now, because the hook writes to the same variable at a later attachment.
    ISceneNode* firstShieldPoint = shieldParent;

    // What hangs on the old graph's points moves over, its shield point included.
    const int32_t second = services.attachVisageGraph(ship, first);
    EXPECT_EQ(GetGraphNodeByRoleColumnB(second, 2), icon);
    EXPECT_EQ(GetGraphNodeByRoleColumnB(second, 0), firstShieldPoint);
    // An empty point of the old graph leaves the new graph's own node there.
    ASSERT_TRUE(ReplaceChecked(second, 0, nullptr));
    const int32_t third = services.attachVisageGraph(ship, second);
    EXPECT_EQ(GetGraphNodeByRoleColumnB(third, 0), shieldParent);

    services.placeVisageGraph(ship, third, 0);
    EXPECT_EQ(GetGraphRootNode(third)->getPosition(), vector3df(120.f, -40.f, 0.f));
    // One entry after three attachments and one placement: placing updates the state record,
    // attaching does not.
    EXPECT_EQ(calls, std::vector<std::string>{"state of 31"});
    // The ship lets go of the visage while both still exist. The two service entries are emptied
    // here because neither SetUp nor TearDown does it.
    ship.SetVisage(nullptr);
    GetSobServices().attachVisageGraph = nullptr;
    GetSobServices().placeVisageGraph = nullptr;
}

} // namespace
