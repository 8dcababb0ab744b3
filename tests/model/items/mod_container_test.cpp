/*
 * Checks how mods are stored, looked up, calculated, described and sent. Most tests first replace
 * the content of the one shared mod container and then ask it, or a mod set that relies on it, for
 * values or text. The wire tests write bytes by hand and read them back, including payloads that
 * are cut short or carry a false count. Since the container is shared, a test must install the
 * mods it needs before it looks anything up.
 */
#include "model/mod_fixture.h"
#include "support/log_capture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

#include <sstream>

namespace
{
// Installs a table holding just this parameter on kModA and returns its value with kModA as the
// forged mod at the given bonus. Whatever table was there before is gone afterwards.
double Param(ModParameterRecord record, int16_t level, int16_t bonus)
{
    ModRecord mod;
    mod.parameters[DAMAGE] = record;
    ModContainer::Instance().Replace({{kModA, mod}});
    return ModContainer::Instance().ModParameter({kModA, bonus}, DAMAGE, level);
}

// Gives both DAMAGE and RANGE the same value, so texts with two placeholders can be checked. No
// other parameter is known to the mod.
std::string Described(const std::string& text, double value, int32_t variant = 0)
{
    ModRecord mod;
    mod.description = text;
    mod.parameters[DAMAGE] = {.base = value};
    mod.parameters[RANGE] = {.base = value};
    ModContainer::Instance().Replace({{kModA, mod}});
    std::ostringstream out;
    ModContainer::Instance().ModDescription(variant, 0, kModA, out, 0);
    return out.str();
}
} // namespace

TEST_F(ModTest, ParameterFormula)
{
    // At level 10 the value is 1.0 + 0.02 * 10 = 1.2. A bonus of 50 raises the gain of 0.2 by
    // half, giving 1.3, while a multiplicative parameter is raised as a whole to 1.8. Below 1 the
    // bonus works on the reciprocal: 1 / 0.8 = 1.25, its gain of 0.25 grows to 0.375, and the
    // result is 1 / 1.375. A value of 0 must skip that step, as it would divide by zero.
    struct Case
    {
        ModParameterRecord record;
        int16_t level;
        int16_t bonus;
        double expected;
    } cases[] = {
        {{.base = 1.0, .perLevel = 0.02}, 10, 0, 1.2},
        {{.base = 1.0, .perLevel = 0.02}, 10, 50, 1.3},
        {{.base = 1.0, .perLevel = 0.02, .multiplicative = true}, 10, 50, 1.8},
        {{.base = 1.0, .perLevel = 0.02, .noBonus = true}, 10, 50, 1.2},
        {{.base = 0.8}, 0, 50, 1 / (1.5 / 0.8 - 1.5 + 1)},
        {{.base = 0.0}, 0, 50, 0.0},
        {{.base = 1.0, .levelScaled = true, .levelScale = 2.0}, 10, 0, 3.0},
        {{.base = -0.5}, 0, 0, -0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Param(c.record, c.level, c.bonus), c.expected, 1e-12);
}

TEST_F(ModTest, LookupFailuresAreTypedErrors)
{
    ModContainer::Instance().Replace({{kModA, {}}});
    // Returns the message of a lookup error, or an empty string if nothing was thrown. An
    // exception of another type is not caught here and fails the test.
    auto text = [](auto call)
    {
        try
        {
            call();
        }
        catch (const ModLookupError& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    const ModContainer& mods = ModContainer::Instance();
    EXPECT_EQ(text([&] { mods.ModHasParameter(kModB, SIZE); }), "Missing mod 2 when looking for parameter.");
    EXPECT_EQ(text([&] { mods.ModParameter({kModA, 0}, SIZE, 0); }), "Missing parameter 2 on mod 1");
    EXPECT_EQ(text([] { ParseModParameterType("SIZES"); }), "Unknown ModParameterType SIZES");
    // The same negative base is accepted without a bonus in ParameterFormula; it is the bonus that
    // makes it an error.
    EXPECT_EQ(text([] { Param({.base = -0.5}, 0, 10); }),
              "I don't think we can have a negative result here?");
    EXPECT_EQ(ParseModParameterType("LIMIT"), LIMIT);

    // These getters do not throw for an unknown mod: the name is written as "ERROR" and the
    // numbers are 0.
    std::ostringstream out;
    mods.ModName(kModB, out);
    EXPECT_EQ(out.str(), "ERROR");
    EXPECT_EQ(mods.ModMinTech(kModB), 0);
    EXPECT_EQ(mods.ModForceUpgrade(kModB), 0);
}

TEST_F(ModTest, DescriptionPlaceholders)
{
    // The character after the closing "$" picks the format. "%" stays in the text, while "/", "+"
    // and "*" are used up. Without a format or with "%", the value shows as its distance from 1 in
    // percent, so 1.25 gives +25. "*" shows the value itself, cut to a whole number with thousands
    // separators. An unknown name stays as written, and a known one is replaced even if its
    // closing "$" is missing.
    struct Case
    {
        const char* text;
        double value;
        const char* expected;
    } cases[] = {
        {"Damage $DAMAGE$%", 1.25, "Damage +25%"},
        {"Damage $DAMAGE$%", 0.9, "Damage -10%"},
        {"$DAMAGE$/", 0.5, "+200"},
        {"$DAMAGE$/", 0.0, "-100"},
        {"$DAMAGE$+", 0.75, "25"},
        {"$DAMAGE$*", 1234.7, "+1,234"},
        {"$DAMAGE$", 1.0, "-0"},
        {"$DAMAGE$", 1.125, "+12.5"},
        {"$NOTHING$ $RANGE$", 1.5, "$NOTHING$ +50"},
        {"$DAMAGE$$RANGE$", 2.0, "+100+100"},
        {"x $DAMAGE", 2.0, "x +100"},
        {"100$", 2.0, "100$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Described(c.text, c.value), c.expected) << c.text;
}

TEST_F(ModTest, DescriptionVariantsAndForgedText)
{
    // A line marked with the variant's number wins, then the line marked "^:". If neither exists,
    // the whole text comes back with its marks.
    EXPECT_EQ(SelectVariantLine(1, "^1: Weapon text\n^: Other text"), "Weapon text");
    EXPECT_EQ(SelectVariantLine(2, "^1: Weapon text\n^: Other text"), "Other text");
    EXPECT_EQ(SelectVariantLine(-1, "^-1: Minus\n^2: Two"), "Minus");
    EXPECT_EQ(SelectVariantLine(3, "^1: One\n^2: Two"), "^1: One\n^2: Two");
    EXPECT_EQ(SelectVariantLine(3, "Plain text"), "Plain text");

    ModRecord mod;
    mod.description = "plain $DAMAGE$";
    mod.forgedDescription = "forged $DAMAGE$";
    mod.parameters[DAMAGE] = {.base = 2.0};
    ModContainer::Instance().Replace({{kModA, mod}});
    std::ostringstream plain, forged, missing;
    ModContainer::Instance().ModDescription(0, 0, kModA, plain, 0);
    // A bonus of 100 selects the forged text and also doubles the gain: 2.0 becomes 3.0, which
    // shows as +200.
    ModContainer::Instance().ModDescription(0, 0, kModA, forged, 100);
    ModContainer::Instance().ModDescription(0, 0, kModB, missing, 0);
    EXPECT_EQ(plain.str(), "plain +100");
    EXPECT_EQ(forged.str(), "forged +200");
    EXPECT_EQ(missing.str(), "ERROR");
}

TEST_F(ModTest, FailedPlaceholderShowsNeutralValueAndLogsOnce)
{
    LogCapture log;
    ModRecord mod;
    // The mod has no SIZE, so both placeholders fail. Each falls back to 1.0, which is printed as
    // "-0", and the repeated failure is logged once.
    mod.description = "$SIZE$ and $SIZE$";
    ModContainer::Instance().Replace({{kModA, mod}});
    std::ostringstream out;
    ModContainer::Instance().ModDescription(0, 0, kModA, out, 0);
    EXPECT_EQ(out.str(), "-0 and -0");
    EXPECT_EQ(log.Containing("Missing parameter 2 on mod 1").size(), 1u);
}

TEST_F(ModTest, ReadsTheModTableAndKeepsTheOldOneOnAShortPayload)
{
    // One mod with one parameter. The order is id, three texts, tech range, kept byte, forced
    // upgrade and parameter count, then for the parameter its type, two values, the level flag,
    // two level values and two flags.
    std::vector<uint8_t> payload = WireBytes()
                                       .I32(1)
                                       .I32(-2)
                                       .Str("Keen")
                                       .Str("d")
                                       .Str("fd")
                                       .I16(3)
                                       .I16(9)
                                       .U8(7)
                                       .I64(4)
                                       .I32(1)
                                       .I8(18)
                                       .F64(1.5)
                                       .F64(9.0)
                                       .U8(1)
                                       .F64(0.25)
                                       .F64(2.0)
                                       .U8(1)
                                       .U8(0);
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    ModContainer::Instance().Read(in);
    EXPECT_EQ(in.Remaining(), 0u);
    const ModRecord* read = ModContainer::Instance().Find(-2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "Keen");
    EXPECT_EQ(read->forgedDescription, "fd");
    EXPECT_EQ(read->minTech, 3);
    EXPECT_EQ(read->maxTech, 9);
    EXPECT_EQ(read->keptByte, 7);
    EXPECT_EQ(read->ModForceUpgrade, 4);
    // 18 is the wire number of WEIGHT; at() throws if the parameter was stored under another type.
    const ModParameterRecord& weight = read->parameters.at(WEIGHT);
    EXPECT_EQ(weight.base, 1.5);
    EXPECT_EQ(weight.secondValue, 9.0);
    EXPECT_TRUE(weight.levelScaled);
    EXPECT_EQ(weight.perLevel, 0.25);
    EXPECT_EQ(weight.levelScale, 2.0);
    EXPECT_TRUE(weight.noBonus);
    EXPECT_FALSE(weight.multiplicative);

    // A huge count with a short payload fails cleanly and keeps the table.
    std::vector<uint8_t> lying = WireBytes().I32(0x7FFFFFFF).I32(5).Str("x").Str("").Str("").I16(1);
    // The data ends after the first tech value. The old table still answers afterwards, so the new
    // one may take its place only once it has been read completely.
    BufIn short_(lying.data(), static_cast<uint32_t>(lying.size()));
    EXPECT_EQ(ThrownText([&] { ModContainer::Instance().Read(short_); }), "Message too short!");
    EXPECT_NE(ModContainer::Instance().Find(-2), nullptr);

    // A negative count is no error: it reads as an empty table, and that does replace the old one.
    std::vector<uint8_t> negative = WireBytes().I32(-1);
    BufIn empty(negative.data(), static_cast<uint32_t>(negative.size()));
    ModContainer::Instance().Read(empty);
    EXPECT_EQ(ModContainer::Instance().Find(-2), nullptr);
}

TEST_F(ModTest, ModSetWireForms)
{
    // The forge level is sent only with a forged mod above 0, so -4 is followed by none. The extra
    // forge value depends on the feature bit alone and is sent even when there is no forged mod.
    struct Case
    {
        uint32_t feature2;
        int64_t forgedMod;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, 0, WireBytes().U64(0x5).I64(0)},
        {0, kModB, WireBytes().U64(0x5).I64(kModB).I16(3)},
        {0, -4, WireBytes().U64(0x5).I64(-4)},
        {ItemModSet::kFeature2ExtraForge, kModB, WireBytes().U64(0x5).I64(kModB).I16(3).I16(2)},
        {ItemModSet::kFeature2ExtraForge, 0, WireBytes().U64(0x5).I64(0).I16(2)},
    };
    for (const Case& c : cases)
    {
        ServerFeatureWords features{.low = c.feature2};
        ItemModSet written = MakeModSet(0x5, c.forgedMod, 3, 2);
        BufOut out;
        written.Serialize(out, features);
        EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), c.bytes);

        // Starts with 9 in both levels so that leftovers show. The extra forge value drops to 0
        // when it is not sent, but the forge level keeps its 9. With forged mod -4 that old 9 even
        // counts, because ForgeLevel() is 0 only for a forged mod of 0.
        ItemModSet read = MakeModSet(0, 0, 9, 9);
        BufIn in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        read.Unserialize(in, features);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(read.mods, 0x5u);
        EXPECT_EQ(read.forgedMod, c.forgedMod);
        // Without a forged mod on the wire the old forge level stays, but does not count.
        EXPECT_EQ(read.forgeLevel, c.forgedMod > 0 ? 3 : 9);
        EXPECT_EQ(read.ForgeLevel(), c.forgedMod > 0 ? 3 : c.forgedMod != 0 ? 9 : 0);
        EXPECT_EQ(read.xtraForge, c.feature2 ? 2 : 0);

        // A mod set holds no strings, so every cut gives the same error.
        for (size_t cut = 0; cut < c.bytes.size(); ++cut)
        {
            BufIn truncated(c.bytes.data(), static_cast<uint32_t>(cut));
            EXPECT_EQ(ThrownText([&] { read.Unserialize(truncated, features); }), "Message too short!");
        }
    }
}

TEST_F(ModTest, ModSetListsValuesAndShortDescription)
{
    ModRecord a, b;
    a.name = "A";
    b.name = "B";
    b.parameters[SIZE] = {.base = 2.0};
    ModContainer::Instance().Replace({{kModA, a}, {kModB, b}});

    // Bit 29 has no entry in the table. The list of mods leaves it out, but the roll count still
    // includes it, hence two listed mods and a count of 3.
    ItemModSet set = MakeModSet(kModA | kModB | (uint64_t(1) << 29), kModB, 3, 2);
    EXPECT_EQ(set.ModList(), (std::vector<int64_t>{kModA, kModB}));
    EXPECT_EQ(set.RollCount(), 3);
    EXPECT_EQ(set.Description(), "[A|B+3|xtraForge: 2]");
    EXPECT_EQ(MakeModSet(0, 0, 0, 1).Description(), "[xtraForge: 1]");
    EXPECT_EQ(ItemModSet{}.Description(), "");

    // Forge level 3 adds 3 percent of the gain: 2.0 is 1.0 above neutral, so the result is 2.03.
    // Unforged it stays 2.0. kModA is not in the second set and has no SIZE, and gives the neutral
    // 1.0.
    EXPECT_DOUBLE_EQ(set.ParameterValue(kModB, SIZE, 0), 2.03);
    ItemModSet unforged = MakeModSet(kModB);
    EXPECT_EQ(unforged.ParameterValue(kModB, SIZE, 0), 2.0);
    EXPECT_EQ(unforged.ParameterValue(kModA, SIZE, 0), 1.0);
}

TEST_F(ModTest, RollChoicesClampTheirCount)
{
    LogCapture log;
    // Holds three rolls, whatever the count in front says. The loop rewrites only the four count
    // bytes, lowest byte first, to say 5 and then -1.
    std::vector<uint8_t> payload = WireBytes().I32(5).U64(1).I64(0).U64(2).I64(0).U64(4).I64(0);
    for (int32_t count : {5, -1})
    {
        payload[0] = static_cast<uint8_t>(count);
        payload[1] = payload[2] = payload[3] = count < 0 ? 0xFF : 0;
        ModRollChoices choices;
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        choices.Unserialize(in, {});
        // Both bad counts are taken as 3, not as 0, so all three rolls must be consumed. Otherwise
        // whatever follows them in a message would be read from the wrong place.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(choices.m_totalRollCount, 3);
        EXPECT_EQ(choices.choices[2].mods, 4u);
    }
    EXPECT_EQ(log.Containing("m_totalRollCount was invalid: 5").size(), 1u);
    EXPECT_EQ(log.Containing("m_totalRollCount was invalid: -1").size(), 1u);
}
