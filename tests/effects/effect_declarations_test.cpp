// The effect declaration namespaces with their fall-backs and the readers of effect parameters.
#include "core/decls/declaration_registry.h"
#include "effects/effect_base.h"
#include "effects/effect_declarations.h"
#include "game/lag_killer.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include "../core/blob_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace effects
{
namespace
{

using Entries = std::vector<std::pair<std::string, std::string>>;

// Puts a registry of its own behind the global pointer for as long as it lives. The registry is
// set before InitEffects runs, and the destructor clears the pointer while the registry member
// still exists, so the global does not outlast what it points to.
struct Published
{
    Published()
    {
        SetDeclarationRegistry(&registry);
        InitEffects(); // a second registration of a factory is refused: repeating it is harmless
    }
    ~Published()
    {
        SetDeclarationRegistry(nullptr);
        DestroyEffectPools();
    }
    // Each expansion sits in its own heap object, so a returned reference stays valid while later
    // calls make the vector grow. A failed expansion marks the test as failed but does not stop
    // it; the caller still gets the object.
    decls::ExpandedDeclaration& Expand(const Entries& entries)
    {
        expanded.push_back(std::make_unique<decls::ExpandedDeclaration>());
        EXPECT_TRUE(registry.Expand(MakeBlob(entries), expanded.back().get()));
        return *expanded.back();
    }
    DeclarationRegistry registry;
    // Declared after the registry, so the expansions are destroyed before it.
    std::vector<std::unique_ptr<decls::ExpandedDeclaration>> expanded;
};

// Runs every row through the whole path: the entries become a blob, the registry expands it, and
// the namespace picks a factory from the result. Mixed-case class names find their handler too,
// and c1_thruster depends on its "system" entry: absent or 0 gives the oil fire, 2 the flare
// trail.
TEST(EffectNamespaces, ChooseFactoriesByClassWithTheOlderClassNames)
{
    Published decls;
    struct Case
    {
        decls::NamespaceHandler* space;
        Entries entries;
        // Null where the namespace has no factory for the class. The same class can be known in
        // one namespace and refused in another, as gas_cloud is by the object namespace.
        decls::ClassHandler* expected;
    };
    const Case cases[] = {
        {&ThrusterNamespace(), {{"inherit", "Oil_Fire"}}, &OilFireFactoryHandler()},
        {&ThrusterNamespace(), {{"inherit", "c1_thruster"}, {"system", "0"}}, &OilFireFactoryHandler()},
        {&ThrusterNamespace(), {{"inherit", "c1_thruster"}}, &OilFireFactoryHandler()},
        {&ThrusterNamespace(), {{"inherit", "C1_Thruster"}, {"system", "2"}}, &FlareTrailFactoryHandler()},
        {&ThrusterNamespace(), {{"inherit", "adv_thruster"}}, &AdvancedThrusterFactoryHandler()},
        {&ThrusterNamespace(), {{"inherit", "spray"}}, nullptr},
        {&ObjectNamespace(), {{"inherit", "c1_particles"}}, &SprayFactoryHandler()},
        {&ObjectNamespace(), {{"inherit", "resist_ring"}}, &ResistRingFactoryHandler()},
        {&ObjectNamespace(), {{"inherit", "gas_cloud"}}, nullptr},
        {&EnvironmentalNamespace(), {{"inherit", "gas_cloud"}}, &GasCloudFactoryHandler()},
        {&EnvironmentalNamespace(), {{"inherit", "c1_particles"}}, nullptr},
    };
    // The message prints entries[0], so each row has to keep its "inherit" entry first.
    for (const Case& c : cases)
        EXPECT_EQ(c.space->FindHandler(decls.Expand(c.entries)), c.expected)
            << c.space->Name() << " " << c.entries[0].second;
}

class ReadEffectParametersTest : public testing::Test
{
protected:
    // A record sizes its values by its schema when it is made, so the schema comes first.
    static decls::KeySchema MakeSchema()
    {
        // Only declared codes can be stored. 0x71 also gets a name, which makes it reachable by
        // that name instead of by prefix and number.
        decls::KeySchema schema;
        for (uint8_t code : {0x00, 0x20, 0x30, 0x40, 0x60, 0x70, 0x91, 0xB0, 0xCF, 0xE0})
            schema.DeclareKey(code);
        schema.DeclareKey(0x71, "sizeX");
        return schema;
    }
    // Returns how many entries were stored. Repeated calls in one test write into the same record,
    // so values of an earlier call stay until overwritten.
    uint32_t Read(const Entries& entries) { return ReadEffectParameters(MakeBlob(entries), record); }

    // Must stay above the record: members are initialised in order of declaration, and the record
    // is built from this schema.
    decls::KeySchema schema = MakeSchema();
    decls::KeyValues record{schema};
};

TEST_F(ReadEffectParametersTest, PrefixesAndNumbersNameTheCodes)
{
    EXPECT_EQ(Read({{"COLOR1", "#FF0000FF"}, {"angle17", "0.5"}, {"sizeX", "7"}, {"speed", "3"}, {"misc2", "1"},
                    {"index0", "-12"}, {"flag0", "1"}}),
              5u); // "speed" names nothing; misc2 is not declared
    decls::Colour4 colour;
    // The eight digits are read as alpha, red, green, blue: FF, 00, 00, FF gives opaque blue. The
    // upper-case key COLOR1 still reaches code 0x91.
    ASSERT_TRUE(record.TryGetColour(0x91, colour));
    EXPECT_FLOAT_EQ(colour.r, 0.f);
    EXPECT_FLOAT_EQ(colour.b, 1.f);
    EXPECT_FLOAT_EQ(colour.a, 1.f);
    EXPECT_FLOAT_EQ(record.GetFloat(0xCF), 0.5f); // a number of 15 or more gives the last code
    EXPECT_FLOAT_EQ(record.GetFloat(0x71), 7.f);  // not all digits: looked up as a name
    EXPECT_EQ(record.GetInt(0x20), -12);
    // 0x70 is the code that "speed0" fills; without its number the key leaves it unset.
    EXPECT_FALSE(record.Has(0x70));
}

TEST_F(ReadEffectParametersTest, BadValuesAreRefusedOrCountAsTheirDefaults)
{
    // 63 characters is the longest text accepted; the row with one more is refused as a whole, not
    // shortened.
    const std::string text63(63, 'a');
    struct Case
    {
        std::string key, value;
        bool stored;
    };
    // A position needs three numbers and a box six; one missing or unreadable part refuses the
    // entry. A colour is read with a leading # or 0x, but not as a word.
    const Case cases[] = {
        {"position0", "1,2", false},      {"position0", "1,2,3", true}, {"position0", "1,x,3", false},
        {"box0", "1,2,3,4,5", false},     {"box0", "1,2,3,4,5,6", true}, {"string0", text63 + "a", false},
        {"string0", text63, true},        {"color1", "red", false},      {"color1", "0x80FF0000", true},
    };
    for (const Case& c : cases)
    {
        // A new record per row, so that nothing stored by one row can affect the next.
        decls::KeyValues fresh(schema);
        EXPECT_EQ(ReadEffectParameters(MakeBlob({{c.key, c.value}}), fresh), c.stored ? 1u : 0u)
            << c.key << "=" << c.value;
    }
    // Not-a-number sizes, speeds and lifetimes count as 0; a size that is no number as 1.
    EXPECT_EQ(Read({{"size0", "nan"}, {"life0", "NAN"}, {"speed0", "inf"}}), 3u);
    float size[3];
    // Asserted, not just expected: on failure the array would be uninitialised when it is read
    // below.
    ASSERT_TRUE(record.TryGetVector(0x30, size));
    EXPECT_EQ(size[0], 0.f);
    EXPECT_EQ(record.GetFloat(0xB0), 0.f);
    EXPECT_EQ(record.GetFloat(0x70), 0.f);
    // Goes into the record that holds 0 from the read above, so the 1 found afterwards must come
    // from this call.
    Read({{"size0", "big"}});
    ASSERT_TRUE(record.TryGetVector(0x30, size));
    EXPECT_EQ(size[0], 1.f);
}

TEST_F(ReadEffectParametersTest, OwnEntriesHideInheritedOnes)
{
    Published decls;
    // The parent has to be in the registry before the child is expanded, or its "inherit" entry
    // would find nothing.
    decls.registry.Add(MakeBlob({{"name", "parent"}, {"speed0", "9"}, {"life0", "4"}}));
    const decls::ExpandedDeclaration& child = decls.Expand({{"inherit", "parent"}, {"speed0", "5"}});
    // Two values, not three: the parent's speed0 of 9 is hidden by the child's 5 and not counted,
    // while life0 comes through from the parent.
    EXPECT_EQ(ReadEffectParameters(child.Bytes(), record), 2u);
    EXPECT_FLOAT_EQ(record.GetFloat(0x70), 5.f);
    EXPECT_FLOAT_EQ(record.GetFloat(0xB0), 4.f);
}

class LegacyReadersTest : public testing::Test
{
protected:
    // The readers look at these globals, so they are put back after each test, also after one that
    // failed halfway.
    void TearDown() override
    {
        LoginState = kLoginStateDisconnected;
        LagKiller.level = 0;
        DetailSettings.weights[1] = 1.0f;
    }
    // Sets all the globals the quantity scaling depends on. With the weight at 1, level 5 gives d
    // = 1.0 and level 2 gives d = 0.4.
    static void LogInAtLevel(int16_t level)
    {
        LoginState = kLoginStateInGame;
        LagKiller.level = level;
        DetailSettings.weights[1] = 1.0f;
    }
};

TEST_F(LegacyReadersTest, ThrusterKeysAndTheDetailScaledQuantity)
{
    // One object serves all three reads; the later ones pass only a quantity. The key "sizes"
    // matches nothing and adds no bit to the result.
    LegacyThrusterParameters legacy;
    EXPECT_EQ(ReadLegacyThrusterParameters(MakeBlob({{"COLOR", "#FF00FF00"}, {"size", "8"}, {"quantity", "10"},
                                                     {"sizes", "3"}}),
                                           legacy),
              LegacyThrusterParameters::kColor | LegacyThrusterParameters::kSize | LegacyThrusterParameters::kQuantity);
    EXPECT_FLOAT_EQ(legacy.color.g, 1.f);
    EXPECT_EQ(legacy.size, 8u);
    EXPECT_EQ(legacy.quantity, 10u); // not logged in: d = 0, min(1.05, 1) = 1

    LogInAtLevel(5); // d = 1.0: 10 x 0.05 = 0.5, cut to 0, kept at 1
    ReadLegacyThrusterParameters(MakeBlob({{"quantity", "10"}}), legacy);
    EXPECT_EQ(legacy.quantity, 1u);
    LogInAtLevel(2); // d = 0.4: 10 x 0.65
    ReadLegacyThrusterParameters(MakeBlob({{"quantity", "10"}}), legacy);
    // The factor is 1.05 - 0.4 = 0.65, and the product 6.5 is cut to 6.
    EXPECT_EQ(legacy.quantity, 6u);
}

TEST_F(LegacyReadersTest, SprayKeysConvertTheirUnits)
{
    LegacySprayParameters legacy;
    LogInAtLevel(2); // d = 0.4: 10 x 0.9
    ReadLegacySprayParameters(MakeBlob({{"life", "100"}, {"spread", "255"}, {"angle", "51"}, {"quantity", "10"},
                                        {"inherit_velocity", "2"}, {"x", "4"}}),
                              legacy);
    using P = LegacySprayParameters;
    // Six entries, six bits: the mask tells which keys were present, apart from the values they
    // gave.
    EXPECT_EQ(legacy.found, P::kLife | P::kSpread | P::kAngle | P::kQuantity | P::kInheritVelocity | P::kX);
    EXPECT_FLOAT_EQ(legacy.life, 3.f);
    // Angles count 255 as a full turn, so 255 becomes 2 pi and 51, a fifth of it, 0.4 pi.
    EXPECT_FLOAT_EQ(legacy.spread, 2.f * std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(legacy.angle, 0.4f * std::numbers::pi_v<float>);
    // The spray keeps more than the thruster at the same d: 9 of 10 against 6.
    EXPECT_EQ(legacy.quantity, 9u);
    // A value other than 1 also switches the flag on; here it is 2.
    EXPECT_TRUE(legacy.inheritVelocity);
    EXPECT_FLOAT_EQ(legacy.x, 4.f);
}

} // namespace
} // namespace effects
