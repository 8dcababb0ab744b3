// The plasma visage on the engine's null driver with recording particle hooks: the kind table's main nodes,
// the thinning counters, the shared glow buffers, the light, and the particle parameters it sets, bounded.
#include "visage/kinds/indexed_kinds.h"

#include "game/lag_killer.h"
#include "model/objects/projectile.h"
#include "rendering/extended_billboard_node.h"
#include "visage/visage_builders.h"

#include "visage_scene_fixture.h"

#include <ILightSceneNode.h>

#include <cmath>
#include <limits>
#include <map>

using irr::scene::ISceneNode;

namespace
{

// The hooks below write to these three lists, and SetUp empties them so that a test sees its own
// calls alone.
std::vector<PlasmaParticleParameters> plasmaSystems;
std::vector<const ParticleSystemDefinition*> advancedSystems;
std::vector<std::string> definitionsAsked;
// Stand-ins: the visage only passes the definitions on.
const auto* const kPulseGun = reinterpret_cast<const ParticleSystemDefinition*>(0x1000);
// An invented address that may be passed and compared but never read through.
const auto* const kSpark = reinterpret_cast<const ParticleSystemDefinition*>(0x2000);

class PlasmaVisages : public VisageSceneTest
{
protected:
    void SetUp() override
    {
        VisageSceneTest::SetUp();
        for (const char* mesh : {"Models/Misc/PlasmaFire.obj", "Models/Misc/sphereLow.obj", "Models/Misc/Cube.obj"})
            Put(mesh, kTriangleObj);
        // The thinning counters outlive a single visage. Without a reset, which shots are skipped
        // would depend on the tests run before.
        ResetPlasmaThinning();
        plasmaSystems.clear();
        advancedSystems.clear();
        definitionsAsked.clear();
        GetVisageEffectHooks().addPlasmaParticles = [](SpaceObject&, ISceneNode*, int32_t,
                                                       const PlasmaParticleParameters& parameters)
        {
            plasmaSystems.push_back(parameters);
            return true;
        };
        GetVisageEffectHooks().addAdvancedPlasmaParticles =
            [](SpaceObject&, const ParticleSystemDefinition& definition, ISceneNode*, int32_t)
        {
            // Takes the address behind the reference without reading the object, which gives back
            // the made-up pointer for the comparison later.
            advancedSystems.push_back(&definition);
            return true;
        };
        // The whole set of builders is copied, so TearDown can restore it in one assignment
        // although only one member is replaced.
        savedBuilders = GetDeclaredVisageBuilders();
        GetDeclaredVisageBuilders().findParticleDefinition = [](const std::string& name) -> const ParticleSystemDefinition*
        {
            definitionsAsked.push_back(name);
            return name == "Pulse Gun" ? kPulseGun : name == "Spark" ? kSpark : nullptr;
        };
        shot.m_id = 31;
        // The two sizes differ, so a glow with width and height swapped would be noticed.
        shot.m_size = 20;
        shot.m_size2 = 10;
    }
    void TearDown() override
    {
        VisageSceneTest::TearDown();
        GetDeclaredVisageBuilders() = savedBuilders;
        // Clears the overrides for each type, so a test may set some and leave them; -1 stands for
        // no override.
        for (int32_t type = 0; type < kLagKillerTypes; ++type)
            SetLagKillerOverride(type, -1.0f);
    }
    uint32_t Build(PlasmaVisage& visage)
    {
        return Keep(visage.CreateSceneNode(&shot, nullptr, kNoVisageGraph, -1));
    }
    // Returns the first parameter with the id, as a float whichever kind it is. A missing id gives
    // NaN, which equals nothing, so the comparison in the test fails instead of passing on a
    // default.
    static float Value(const PlasmaParticleParameters& parameters, uint8_t id)
    {
        for (const ParticleParameter& parameter : parameters)
            if (parameter.id == id)
                return parameter.kind == ParticleParameter::Kind::kInteger ? static_cast<float>(parameter.integer)
                                                                           : parameter.values[0];
        return std::numeric_limits<float>::quiet_NaN();
    }

    Loose<Plasma> shot;
    DeclaredVisageBuilders savedBuilders;
};

TEST_F(PlasmaVisages, TheKindTableChoosesGlowMeshOrSphereWithItsTextureScaleAndFollowing)
{
    struct Case
    {
        uint8_t kind;
        uint8_t variant;
        const char* name;
        float scale;
        bool follows;
        bool white;
        int32_t sprite;
    };
    // A scale of 0 marks rows whose main node is a mesh or a sphere, without a glow to measure.
    // Kind 8 turns from glow to fire by its variant 0x40, while kind 10 is the same with 0x30 and
    // 0. Kind 14 is a fire that neither follows nor turns white, unlike 4 and 13. Kinds 0 and 15
    // get the plain glow.
    const Case cases[] = {
        {2, 0, "PlasmaNode", 1.0f, true, false, 6},   {4, 0, "plasma_fire", 0, true, true, 0},
        {5, 0, "PlasmaNode", 1.0f, false, false, 6},  {7, 0, "plasma_physical_sphere", 0, false, false, 4},
        {8, 0x40, "plasma_fire", 0, true, true, 0},   {8, 0, "PlasmaNode", 1.0f, true, false, 0},
        {9, 0, "PlasmaNode", 1.0f, false, false, 1},  {10, 0x30, "PlasmaNode", 1.3f, true, false, 1},
        {10, 0, "PlasmaNode", 1.3f, true, false, 1},  {11, 0, "PlasmaNode", 1.5f, false, false, 3},
        {13, 0, "plasma_fire", 0, true, true, 0},     {14, 0, "plasma_fire", 0, false, false, 0},
        {0, 0, "PlasmaNode", 1.0f, false, false, 0},  {15, 0, "PlasmaNode", 1.0f, false, false, 0},
    };
    for (const Case& c : cases)
    {
        PlasmaVisage visage;
        visage.index = c.kind;
        visage.plasmaKind = c.kind;
        visage.plasmaVariant = c.variant;
        // Any colour but white will do here, so that a build that resets modColour to white can be
        // told from one that leaves it.
        visage.modColour = 0xFF20A040;
        const uint32_t handle = Build(visage);
        ISceneNode* main = GetGraphMainNode(handle);
        ASSERT_NE(main, nullptr) << int(c.kind);
        EXPECT_STREQ(main->getName(), c.name) << int(c.kind);
        EXPECT_EQ((FindGraphRecord(handle)->flags & kGraphFollowsOrientation) != 0, c.follows) << int(c.kind);
        EXPECT_EQ(visage.modColour == 0xFFFFFFFF, c.white) << int(c.kind);
        ASSERT_FALSE(plasmaSystems.empty());
        // The list grows over the rows, so the last entry is the one from this build.
        EXPECT_EQ(Value(plasmaSystems.back(), 0x20), static_cast<float>(c.sprite)) << int(c.kind);
        if (c.scale > 0.0f)
        {
            ASSERT_EQ(main->getChildren().size(), 1u);
            auto* glow = dynamic_cast<rendering::ExtendedBillboardSceneNode*>(*main->getChildren().begin());
            ASSERT_NE(glow, nullptr);
            EXPECT_STREQ(glow->getName(), "plasma_glow");
            // The glow takes the shot's sizes times the row's scale: for kind 10 that is 20 * 1.3
            // = 26 wide and 13 high.
            EXPECT_FLOAT_EQ(glow->getSize().Width, 20.0f * c.scale) << int(c.kind);
            EXPECT_FLOAT_EQ(glow->getSize().Height, 10.0f * c.scale) << int(c.kind);
            EXPECT_EQ(glow->getMaterial(0).DiffuseColor.color, 0xFF20A040u);
        }
    }
}

TEST_F(PlasmaVisages, HalfTheGpuRemovalSkipsTheFirstFourOfEveryTen)
{
    SetLagKillerOverride(2, 0.5f);
    std::vector<bool> builtOnes;
    for (int i = 0; i < 20; ++i)
    {
        PlasmaVisage visage;
        // Each round makes a new visage, yet the skipping goes on where it left off, because the
        // counter is not held by the visage.
        builtOnes.push_back(Build(visage) != kNoVisageGraph);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(builtOnes[i], i % 10 >= 4) << i;

    // At 0.01 or below nothing is skipped.
    ResetPlasmaThinning();
    // After the reset the next shot is the first of its ten, which a removal of 0.5 would skip, so
    // its being built shows that 0.01 removes nothing.
    SetLagKillerOverride(2, 0.01f);
    PlasmaVisage visage;
    EXPECT_NE(Build(visage), kNoVisageGraph);
}

TEST_F(PlasmaVisages, ParticleParametersComeFromTheEmitterValuesWithRateAndLifeBounded)
{
    PlasmaVisage visage;
    PlasmaParticleParameters parameters = visage.ParticleParameters(0, 1.0f);
    // The rate that comes out is six times the bounded emission rate: 50 * 6 = 300.
    EXPECT_FLOAT_EQ(Value(parameters, 0x11), 300.0f) << "a rate of 75 is cut to 50";
    // The particle count is twice the life times the rate. The life here is 25 / 255 + 0.15, about
    // 0.248 s, which gives about 148.8.
    EXPECT_NEAR(Value(parameters, 0x10), 2.0 * (25.0 / 255.0 + 0.15) * 300.0, 1e-3);
    EXPECT_FLOAT_EQ(Value(parameters, 0x31), 10.0f);
    EXPECT_FLOAT_EQ(Value(parameters, 0x30), 7.5f);
    EXPECT_FLOAT_EQ(Value(parameters, 0x70), -30.0f);
    EXPECT_FLOAT_EQ(Value(parameters, 0xC0), 360.0f);
    visage.emissionRate = 40.0;
    // A rate of 40 is under the bound, so 40 * 6 * 0.5 = 120 with the detail factor applied. The
    // value is read by position, which ties the test to the rate being the second parameter.
    EXPECT_FLOAT_EQ(visage.ParticleParameters(0, 0.5f)[1].values[0], 120.0f);

    // Wire reals that size the work: a run-away life is held at 10 s, NaN counts as 0.
    visage.particleLife = 1e12;
    visage.emissionRate = std::numeric_limits<double>::infinity();
    parameters = visage.ParticleParameters(0, 1.0f);
    EXPECT_FLOAT_EQ(Value(parameters, 0xB0), 10.0f);
    // Both bounds meet here: 10 s of life and a rate of 300 give 6000 particles, a finite number
    // in spite of the infinite input.
    EXPECT_FLOAT_EQ(Value(parameters, 0x10), 2.0f * 10.0f * 300.0f);
    // NaN fails every ordered comparison, so a bound made of comparisons alone could let it
    // through; it needs a result of its own.
    visage.particleLife = std::nan("");
    visage.emissionRate = std::nan("");
    parameters = visage.ParticleParameters(0, 1.0f);
    EXPECT_FLOAT_EQ(Value(parameters, 0x10), 0.0f);
    EXPECT_FLOAT_EQ(Value(parameters, 0xB0), 0.0f);

    // The built visage passes the detail factor of the aggressive GPU reduction on.
    SetLagKillerOverride(1, 0.5f);
    PlasmaVisage reduced;
    Build(reduced);
    // The direct calls to ParticleParameters above never reach the hook, so the one entry comes
    // from Build.
    ASSERT_EQ(plasmaSystems.size(), 1u);
    // An override of 0.5 gives a detail factor of 0.8, and the rate falls from 300 to 240.
    EXPECT_FLOAT_EQ(Value(plasmaSystems[0], 0x11), 0.8f * 300.0f);
    EXPECT_EQ(GetGraphMainNode(built.back())->getChildren().size(), 1u);
}

TEST_F(PlasmaVisages, GlowsOfOneColourShareTheFirstGlowsBuffer)
{
    // The visage is a local that ends with the call. The glow returned belongs to the graph, which
    // stays up for the test.
    const auto glowOf = [this](uint32_t colour)
    {
        PlasmaVisage visage;
        visage.modColour = colour;
        ISceneNode* main = GetGraphMainNode(Build(visage));
        return dynamic_cast<rendering::ExtendedBillboardSceneNode*>(*main->getChildren().begin());
    };
    rendering::ExtendedBillboardSceneNode* first = glowOf(0xFF123456);
    rendering::ExtendedBillboardSceneNode* second = glowOf(0xFF123456);
    rendering::ExtendedBillboardSceneNode* other = glowOf(0xFF654321);
    // Compares the buffers' addresses: equal pointers mean one shared buffer, not two with the
    // same contents.
    EXPECT_EQ(first->getMeshBuffer(), second->getMeshBuffer());
    EXPECT_NE(first->getMeshBuffer(), other->getMeshBuffer());
}

TEST_F(PlasmaVisages, ALightFromMediumAndNamedEffectsByDefinitionWithTheFallback)
{
    PlasmaVisage low;
    ISceneNode* main = GetGraphMainNode(Build(low));
    EXPECT_EQ(main->getChildren().size(), 1u) << "the glow alone at LOW";

    SetLevel(1);
    PlasmaVisage named;
    named.particleColour1 = 0xFFFF0000;
    // The second name stays unset. The third has no definition, so it leads to the fallback.
    named.effectName1 = "Spark";
    named.effectName3 = "Unknown";
    main = GetGraphMainNode(Build(named));
    irr::scene::ILightSceneNode* light = nullptr;
    for (ISceneNode* child : main->getChildren())
        if (child->getType() == irr::scene::ESNT_LIGHT)
            light = static_cast<irr::scene::ILightSceneNode*>(child);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->getLightData().DiffuseColor.r, 1.0f);
    EXPECT_FLOAT_EQ(light->getLightData().DiffuseColor.g, 0.0f);
    // The three values are the constant, linear and quadratic parts, so the light falls off with
    // distance alone and not with its square.
    EXPECT_EQ(light->getLightData().Attenuation, irr::core::vector3df(0.0f, 0.08f, 0.0f));
    EXPECT_EQ(light->getAnimators().size(), 1u);
    // The one entry is from the first visage; a visage with named effects goes through the
    // advanced hook instead.
    EXPECT_TRUE(plasmaSystems.size() == 1u) << "only the nameless visage made the plasma kind";
    EXPECT_EQ(advancedSystems, (std::vector<const ParticleSystemDefinition*>{kSpark, kPulseGun}));
    // The finder returns null for "Unknown", and "Pulse Gun" is asked for next, which is why
    // kPulseGun is second in the list above.
    EXPECT_EQ(definitionsAsked, (std::vector<std::string>{"Spark", "Unknown", "Pulse Gun"}));
}

} // namespace
