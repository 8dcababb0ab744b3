/*
 * Checks the skill sets kept per host in the global SkillSets map: writing a set to bytes, reading
 * it back, and answering the GetSkill lookups. ServerSet makes a set whose values reveal their
 * skill, Payload serializes it, and Receive reads the bytes and stores the result under a host.
 * Lookups then take the host's set, or "Default" when the host has none or its count is above the
 * format's limit. The map outlives a test, so the fixture drops the stored hosts before and after
 * each one.
 */
#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "net/bufio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const std::string kHost = "game.example";
const std::string kOtherHost = "other.example";

class SkillSetsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { BuildSkillTables(); }

    // Only "Default" survives from one test to the next.
    void SetUp() override
    {
        std::erase_if(SkillSets, [](const auto& entry) { return entry.first != "Default"; });
    }
    void TearDown() override { SetUp(); }
};

// A set of count skills named "<prefix> <n>", every text and number telling its skill.
SkillSet ServerSet(const std::string& prefix, int32_t count, int64_t checksum)
{
    SkillSet set;
    set.count = count;
    set.checksum = checksum;
    for (int32_t skill = 0; skill < count; ++skill)
    {
        const std::string name = prefix + " " + std::to_string(skill);
        set.names.push_back(name);
        set.descriptions.push_back(name + " description");
        for (int32_t level = 0; level < 4; ++level)
        {
            set.levelTexts[{skill, level}] =
                level == 0 ? std::string() : name + " at " + std::to_string(level);
        }
        // The two numbers differ within a skill and between skills: skill 0 gets 10 and -1, skill
        // 1 gets 11 and 0. The -1 also takes a negative number through the format.
        set.maxLevels.push_back(skill + 10);
        set.requiredSkills.push_back(skill - 1);
    }
    return set;
}

std::vector<uint8_t> Payload(const SkillSet& set)
{
    BufOut out;
    WriteSkillSet(out, set);
    return {out.Bytes().begin(), out.Bytes().end()};
}

// What the server message's reader does: store only a completely read set.
void Receive(const std::string& host, const std::vector<uint8_t>& payload)
{
    BufIn in(payload);
    // The right side of an assignment is evaluated first, so when the read throws, operator[] has
    // not run yet and no empty entry is left under the host. Taking a reference first and reading
    // second would lose that.
    SkillSets[host] = ReadSkillSet(in);
}

void ExpectSameSet(const SkillSet& actual, const SkillSet& expected)
{
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.checksum, expected.checksum);
    EXPECT_EQ(actual.names, expected.names);
    EXPECT_EQ(actual.descriptions, expected.descriptions);
    EXPECT_EQ(actual.levelTexts, expected.levelTexts);
    EXPECT_EQ(actual.maxLevels, expected.maxLevels);
    EXPECT_EQ(actual.requiredSkills, expected.requiredSkills);
}
} // namespace

TEST_F(SkillSetsTest, DefaultAnswersWhileNoSetExistsForTheHost)
{
    EXPECT_EQ(GetSkillName(kHost, 0), "Piloting");
    EXPECT_EQ(GetSkillName(kHost, 187), "Invalid Skill Number");
    EXPECT_EQ(GetSkillName(kHost, -1), "Invalid Skill Number");
    EXPECT_EQ(GetSkillDescription(kHost, 187), "Invalid Skill Number");
    EXPECT_EQ(GetSkillLevelText(kHost, 187, 1), "Invalid Skill Number");
    EXPECT_EQ(GetSkillMaxLevel(kHost, 187), 0);
    EXPECT_EQ(GetSkillMaxLevel(kHost, 27), 3);
    EXPECT_EQ(GetSkillRequiredSkill(kHost, 35), 27);
    EXPECT_EQ(GetSkillRequiredSkill(kHost, 0), -1);
    EXPECT_EQ(GetSkillRequiredSkill(kHost, 187), 0);
    // Levels 0 to 3 have texts; a valid skill with level 4 gives an empty text, not the
    // invalid-number message.
    EXPECT_EQ(GetSkillLevelText(kHost, 28, 4), "");
    EXPECT_EQ(GetSkillSetChecksum(kHost), SkillSets["Default"].checksum);
    // A lookup must not insert: an entry created by asking would hold an empty set, and the host
    // would stop falling back to "Default".
    EXPECT_FALSE(SkillSets.contains(kHost));
}

TEST_F(SkillSetsTest, DescriptionsCarryTheCostLine)
{
    // The line depends on the per-level term: skill 0 with base 4 and term 2 ends in "4 + 2 *
    // level", while skill 9 with base 3 and term 0 has no cost line.
    const struct
    {
        int32_t skill;
        const char* text;
    } cases[] = {
        {1, "Use weapons of a given level. 5 Damage per Second\n\nCost per level: 3 + 1 * level"},
        {0, "Ability to pilot a ship of a given level. 1 Speed\n\nCost per level: 4 + 2 * level"},
        {9, "Control combat bots of a given level."},
        {23, "Travel long distances between galaxies."},
        {128, "You sail with the pirates."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SkillDescriptionText(c.skill), c.text) << c.skill;
        EXPECT_EQ(GetSkillDescription(kHost, c.skill), c.text) << c.skill;
    }
    EXPECT_TRUE(
        SkillDescriptionText(183).ends_with("-0.10% Electric Tempering\n\nCost per level: 1 * level"));
    EXPECT_EQ(SkillDescriptionText(27).find("Cost per level"), std::string::npos);
}

TEST_F(SkillSetsTest, LevelTexts)
{
    const std::string recon = "Your focus is in reconnaissance.";
    const std::string reconEffects = " 20% Turning, 20% Thrust, 15% Radar, 30% Shield Recovery";
    // An effect bound to a level shows at that level alone, without the "Level n:" label of the
    // full description; an unbound one shows at each level tested. Skill 28 therefore gains its
    // slot text at level 2 and loses it again at 3.
    const struct
    {
        int32_t skill;
        int32_t level;
        std::string text;
    } cases[] = {
        {28, 0, recon + reconEffects},
        {28, 1, recon + reconEffects},
        {28, 2, recon + " +1 Hull Extension slot" + reconEffects},
        {28, 3, recon + reconEffects},
        {35, 0, ""},
        {35, 1, "+150 range (up to double),  30% Damage, 50% Projectile Velocity"},
        {35, 3, " 25% Range"},
        {0, 2, "Ability to pilot a ship of a given level. 1 Speed"},
        {100, 1, " 60% Weapon Hold, 100 Multifiring"},
        {100, 3, " 10% Capacity, 20% Hostility, 30% Damage in Heavy Fighter"},
    };
    for (const auto& c : cases)
    {
        // The arguments are level, then skill, the reverse of GetSkillLevelText below; both are
        // integers, so a swap would still compile.
        EXPECT_EQ(SkillEffectText(c.level, c.skill), c.text) << c.skill << " at " << c.level;
        EXPECT_EQ(GetSkillLevelText(kHost, c.skill, c.level), c.text) << c.skill << " at " << c.level;
    }
}

TEST_F(SkillSetsTest, TextHashAndDefaultChecksum)
{
    EXPECT_EQ(SkillTextHash(""), 0u);
    EXPECT_EQ(SkillTextHash("abc"), 3195772970492570284u);
    // Taken as a signed char this byte is -23, which would set the top bit of a 64-bit sum; the
    // result must have it cleared.
    EXPECT_EQ(SkillTextHash("\xE9") >> 63, 0u);
    // Bytes beyond ASCII count as negative.
    EXPECT_EQ(SkillTextHash("\xFF"), static_cast<uint64_t>(-1) & ~(uint64_t{1} << 63));

    const SkillSet& builtIn = SkillSets["Default"];
    ASSERT_EQ(builtIn.count, 187);
    // Unsigned, because the sum of many 63-bit hashes overflows: unsigned arithmetic wraps, signed
    // overflow would be undefined.
    uint64_t sum = 0;
    for (int32_t skill = 0; skill < builtIn.count; ++skill)
    {
        sum += SkillTextHash(GetSkillName(kHost, skill)) + SkillTextHash(GetSkillDescription(kHost, skill));
        for (int32_t level = 0; level < 4; ++level)
        {
            sum += SkillTextHash(GetSkillLevelText(kHost, skill, level));
        }
        // A negative value is sign-extended before it is added: -1 becomes 2^64 - 1 and so takes 1
        // off the wrapped sum.
        sum += static_cast<uint64_t>(static_cast<int64_t>(GetSkillMaxLevel(kHost, skill)));
        sum += static_cast<uint64_t>(static_cast<int64_t>(GetSkillRequiredSkill(kHost, skill)));
    }
    EXPECT_EQ(builtIn.checksum, static_cast<int64_t>(sum));
    EXPECT_NE(builtIn.checksum, 0);
}

TEST_F(SkillSetsTest, ReadAndWriteRoundTrip)
{
    const SkillSet cases[] = {ServerSet("Skill", 0, 0), ServerSet("Skill", 2, -5),
                              ServerSet("Ability", 190, 1234567)};
    for (const SkillSet& set : cases)
    {
        const std::vector<uint8_t> payload = Payload(set);
        BufIn in(payload);
        ExpectSameSet(ReadSkillSet(in), set);
        EXPECT_EQ(in.Remaining(), 0u) << set.count;
    }
}

TEST_F(SkillSetsTest, GoldenBytesOfOneSkill)
{
    // count 1, checksum with bit 63 set, "N", "D", level texts "", "a", "", "", max level 3, required -1.
    const std::vector<uint8_t> payload = {1, 0, 0,   0, 7, 0, 0, 0, 0, 0, 0,    0x80, 'N',  0,   'D',
                                          0, 0, 'a', 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // The 29 bytes are 4 for the count, 8 for the checksum with its lowest byte first, 9 for six
    // texts that each end in a zero, and 4 for each of the two numbers.
    BufIn in(payload);
    const SkillSet set = ReadSkillSet(in);
    EXPECT_EQ(set.count, 1);
    EXPECT_EQ(set.checksum, static_cast<int64_t>(0x8000000000000007ull));
    EXPECT_EQ(set.names, std::vector<std::string>{"N"});
    EXPECT_EQ(set.descriptions, std::vector<std::string>{"D"});
    EXPECT_EQ(set.levelTexts.at({0, 1}), "a");
    EXPECT_EQ(set.levelTexts.at({0, 3}), "");
    EXPECT_EQ(set.maxLevels, std::vector<int32_t>{3});
    EXPECT_EQ(set.requiredSkills, std::vector<int32_t>{-1});
    // Fixed bytes catch a layout change made alike in reader and writer, which the round trip
    // would pass.
    EXPECT_EQ(Payload(set), payload);
}

TEST_F(SkillSetsTest, TruncatedPayloadStoresNothing)
{
    const std::vector<uint8_t> payload = Payload(ServerSet("Skill", 2, 99));
    for (size_t length = 0; length < payload.size(); ++length)
    {
        const std::vector<uint8_t> truncated(payload.begin(),
                                             payload.begin() + static_cast<std::ptrdiff_t>(length));
        try
        {
            Receive(kHost, truncated);
            ADD_FAILURE() << "read " << length << " bytes";
        }
        catch (const std::string& error)
        {
            // A cut inside a text leaves it without its zero; a cut elsewhere leaves a number short.
            EXPECT_TRUE(error == "Message too short!" || error == "String not terminated!") << error;
        }
        EXPECT_FALSE(SkillSets.contains(kHost)) << length;
    }
}

TEST_F(SkillSetsTest, CountsOutsideTheFormat)
{
    // A large count over a short payload fails on the payload, not on memory.
    BufOut huge;
    // This count is still accepted: the reader goes on to the texts and throws there, as the
    // payload ends after 12 bytes.
    huge.WriteInt32(1024);
    huge.WriteInt64(1);
    EXPECT_THROW(Receive(kHost, {huge.Bytes().begin(), huge.Bytes().end()}), std::string);

    BufOut negative;
    negative.WriteInt32(-3);
    EXPECT_THROW(Receive(kHost, {negative.Bytes().begin(), negative.Bytes().end()}), std::string);
    EXPECT_FALSE(SkillSets.contains(kHost));

    // Above the limit the reading stops after the count: every lookup falls back to "Default".
    BufOut over;
    over.WriteInt32(1025);
    over.WriteInt64(777);
    const std::vector<uint8_t> payload(over.Bytes().begin(), over.Bytes().end());
    BufIn in(payload);
    SkillSets[kHost] = ReadSkillSet(in);
    // Just the four count bytes are taken; the 777 stays unread, which is why the checksum is 0.
    EXPECT_EQ(in.Position(), 4u);
    EXPECT_EQ(SkillSets[kHost].count, 1025);
    EXPECT_EQ(SkillSets[kHost].checksum, 0);
    EXPECT_EQ(GetSkillName(kHost, 0), "Piloting");
    EXPECT_EQ(GetSkillMaxLevel(kHost, 27), 3);
    // 500 is below the stored count of 1025 but past the built-in 187, so "Default" decides.
    EXPECT_EQ(GetSkillName(kHost, 500), "Invalid Skill Number");
    // The checksum does not fall back: it comes from the stored set, while "Default" has a value
    // other than 0.
    EXPECT_EQ(GetSkillSetChecksum(kHost), 0);
}

TEST_F(SkillSetsTest, ReceivedSetsAnswerForTheirHost)
{
    Receive(kHost, Payload(ServerSet("Server", 2, 42)));
    EXPECT_EQ(GetSkillName(kHost, 1), "Server 1");
    EXPECT_EQ(GetSkillName(kHost, 2), "Invalid Skill Number");
    EXPECT_EQ(GetSkillDescription(kHost, 0), "Server 0 description");
    EXPECT_EQ(GetSkillLevelText(kHost, 1, 2), "Server 1 at 2");
    EXPECT_EQ(GetSkillMaxLevel(kHost, 1), 11);
    EXPECT_EQ(GetSkillSetChecksum(kHost), 42);
    EXPECT_EQ(GetSkillName(kOtherHost, 2), "Shielding");
    EXPECT_EQ(GetSkillSetChecksum(kOtherHost), SkillSets["Default"].checksum);

    Receive(kOtherHost, Payload(ServerSet("Other", 3, 7)));
    EXPECT_EQ(GetSkillName(kOtherHost, 2), "Other 2");
    EXPECT_EQ(GetSkillName(kHost, 1), "Server 1");

    // A second set for a host replaces the first entirely.
    Receive(kHost, Payload(ServerSet("Again", 1, 8)));
    EXPECT_EQ(GetSkillName(kHost, 0), "Again 0");
    EXPECT_EQ(GetSkillName(kHost, 1), "Invalid Skill Number");
    EXPECT_EQ(GetSkillSetChecksum(kHost), 8);

    // A set with count 0 is still the host's set, so nothing falls back to "Default", unlike the
    // set with count 1025.
    Receive(kHost, Payload(ServerSet("Empty", 0, 0)));
    EXPECT_EQ(GetSkillName(kHost, 0), "Invalid Skill Number");
    EXPECT_EQ(GetSkillMaxLevel(kHost, 27), 0);
}
