/*
 * Checks the built-in skill table after BuildSkillTables: the texts put together from a skill's
 * effects, the cost terms, the class and zen marks, and the prerequisite and exclusion lists. The
 * fixture builds the shared SkillTable once and the tests just read it. The death tests leave that
 * table alone: they copy the built-in source rows, break one, and let FillSkillTable fill a
 * separate table, which must end the process with the expected message.
 */
#include "model/items/skill_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class SkillTableTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { BuildSkillTables(); }

    static const SkillRecord& Skill(int32_t number) { return SkillTable.at(static_cast<size_t>(number)); }
};

// Looks for the pair with second value 1, in this record's list alone; an exclusion held by the
// other skill is not found.
bool Excludes(const SkillRecord& record, int32_t skill)
{
    return std::find(record.exclusions.begin(), record.exclusions.end(),
                     std::pair<int32_t, int32_t>{skill, 1}) != record.exclusions.end();
}
} // namespace

TEST(PercentTextTest, WholeAndFractionalPercentages)
{
    // Whole percentages have no decimals, so 0.33 gives "33"; 0.015 gives two, "1.50", and 0.0067
    // gives three, "0.670".
    const struct
    {
        double fraction;
        const char* text;
    } cases[] = {{0.04, "4"},       {0.33, "33"},      {-0.22, "-22"}, {0.015, "1.50"},  {0.002, "0.20"},
                 {-0.001, "-0.10"}, {0.0067, "0.670"}, {1.0, "100"},   {0.165, "16.50"}, {0.0, "0"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PercentText(c.fraction), c.text) << c.fraction;
    }
}

TEST(SkillStatNamesTest, IndexedByStat)
{
    EXPECT_STREQ(PercentStatNames[0], "Shield Max");
    EXPECT_STREQ(PercentStatNames[25], "Transference Resistance");
    // The name at 25 stands again at 56, so a stat is told by its index, not by its name.
    EXPECT_STREQ(PercentStatNames[56], "Transference Resistance");
    EXPECT_STREQ(PercentStatNames[57], "Projectile Damage");
    EXPECT_STREQ(FlatStatNames[5], "Damage per Second");
    EXPECT_STREQ(FlatStatNames[15], "Drone Ops");
}

TEST_F(SkillTableTest, FullDescriptions)
{
    // The separators are part of the expected text: skill 100 starts with a space, skill 28 has
    // ".," after its first sentence and skill 35 has ", ,". Changing how the parts are joined
    // changes these strings.
    EXPECT_EQ(Skill(0).fullDescription, "Ability to pilot a ship of a given level. 1 Speed");
    EXPECT_EQ(Skill(28).fullDescription,
              "Your focus is in reconnaissance., Level 2: +1 Hull Extension slot, 20% "
              "Turning, 20% Thrust, 15% Radar, 30% Shield Recovery");
    // Effects are not sorted by level: "Level 1" returns after the three of level 3, where the
    // multifiring entries follow the percentages.
    EXPECT_EQ(
        Skill(100).fullDescription,
        " Level 1: 60% Weapon Hold, Level 2: 20% Resistance to Damage, Level 3: 10% Capacity, Level 3: 20% "
        "Hostility, Level 3: 30% Damage in Heavy Fighter, Level 1: 100 Multifiring, Level 2: 100 "
        "Multifiring");
    EXPECT_TRUE(
        Skill(35).fullDescription.starts_with("Level 1: +150 range (up to double), , Level 2: Overloaders "
                                              "are 2x as effective in a Heavy Fighter, Level "
                                              "1: 30% Damage"));
    const std::string& engineerZen = Skill(183).fullDescription;
    EXPECT_NE(engineerZen.find(" 1.50% Shield Max, 1.50% Energy Max, 0.20% Speed"), std::string::npos);
    EXPECT_TRUE(engineerZen.ends_with(", -0.10% Electric Tempering"));
    EXPECT_EQ(Skill(29).fullDescription, "Your focus is in support. 16.50% Capacity in Heavy Fighter, 16.50% "
                                         "Capacity in Support Freighter, 16.50% Capacity in Capital Ship");
}

TEST_F(SkillTableTest, CostTermsAndPostPass)
{
    EXPECT_EQ(Skill(0).costBase, 4);
    EXPECT_EQ(Skill(0).costPerLevel, 2);
    EXPECT_EQ(Skill(0).altMaxLevel, 100);
    EXPECT_EQ(Skill(9).costBase, 3);
    EXPECT_EQ(Skill(9).costPerLevel, 0);
    // The skilldata form derives its cost terms from the flat cost.
    EXPECT_EQ(Skill(11).costBase, 10);
    EXPECT_EQ(Skill(11).costPerLevel, 0);
    EXPECT_EQ(Skill(5).costBase, 0);
    EXPECT_EQ(Skill(5).costPerLevel, 1);
    EXPECT_EQ(Skill(44).altMaxLevel, 23);
    EXPECT_EQ(Skill(44).factor, 1.5);
    EXPECT_EQ(Skill(23).costPerLevel, 0);
    EXPECT_EQ(Skill(23).factor, 0.0);
    EXPECT_EQ(Skill(39).auxValue, 2);
    EXPECT_EQ(Skill(38).auxValue, 1);

    int classSkills = 0;
    int zenSkills = 0;
    for (const SkillRecord& record : SkillTable)
    {
        if (record.classSkill)
        {
            ++classSkills;
            EXPECT_EQ(record.costBase, 0) << record.name;
            EXPECT_EQ(record.costPerLevel, 0) << record.name;
            EXPECT_EQ(record.price, 0) << record.name;
        }
        zenSkills += record.zenSkill ? 1 : 0;
    }
    EXPECT_EQ(classSkills, 79);
    EXPECT_EQ(zenSkills, 12);
    // Skill 129 must stay outside the class skills; the death test below shows that putting it in
    // the class tree ends start-up.
    EXPECT_FALSE(Skill(129).classSkill);
    EXPECT_TRUE(Skill(38).classSkill);
    EXPECT_EQ(Skill(12).price, 100000);
}

TEST_F(SkillTableTest, PrerequisitesExclusionsAndItems)
{
    EXPECT_EQ(Skill(0).requiredSkill, -1);
    EXPECT_EQ(Skill(9).requiredSkill, 0);
    EXPECT_EQ(Skill(16).requiredSkill, 41);
    EXPECT_EQ(Skill(16).treeSlot, 3);
    EXPECT_EQ(Skill(154).treeSlot, -1);
    EXPECT_TRUE(Skill(66).exclusions.empty());
    // Exclusions are stored one way: 134 lists 100, but 100 does not list 134. Skills 74 and 81
    // below list each other.
    EXPECT_TRUE(Excludes(Skill(134), 100));
    EXPECT_FALSE(Excludes(Skill(100), 134));
    EXPECT_TRUE(Excludes(Skill(100), 35));
    EXPECT_EQ(Skill(27).exclusions, (std::vector<std::pair<int32_t, int32_t>>{{28, 1}, {29, 1}, {99, 1}}));
    EXPECT_EQ(Skill(99).exclusions, (std::vector<std::pair<int32_t, int32_t>>{{27, 1}, {28, 1}, {29, 1}}));
    EXPECT_TRUE(Excludes(Skill(74), 81));
    EXPECT_TRUE(Excludes(Skill(81), 74));
    EXPECT_EQ(Skill(157).enabledItem, "Ranger Scope");
    EXPECT_EQ(Skill(0).enabledItem, "");
    EXPECT_EQ(Skill(0).key, std::string("pilot"));
    EXPECT_EQ(Skill(186).name, std::string("Zen of Devices"));
}

TEST(SkillRecordTest, DefaultAndExplicitForms)
{
    const SkillRecord blank;
    EXPECT_EQ(blank.name, nullptr);
    EXPECT_EQ(blank.treeSlot, -1);
    EXPECT_EQ(blank.auxValue, 1);
    // The default is 0, which is also the number of a skill, and not the -1 of a row without a
    // prerequisite.
    EXPECT_EQ(blank.requiredSkill, 0);
    EXPECT_FALSE(blank.classSkill);

    SkillList excluded;
    // Of the three numbers just 4 becomes an entry; 0 and -2 add none.
    excluded.SetThree(4, 0, -2);
    // The numbers differ so that a swapped argument shows: 10 lands in altMaxLevel, 3 in factor, 7
    // and 8 in the cost terms.
    const SkillRecord values("Name", "key", "Text.", 2, 10, 5, 3, excluded, 7, 8, -1);
    EXPECT_EQ(values.altMaxLevel, 10);
    EXPECT_EQ(values.factor, 3.0);
    EXPECT_EQ(values.exclusions, (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));
    EXPECT_EQ(values.costBase, 7);
    EXPECT_EQ(values.costPerLevel, 8);
}

class SkillTableDeathTest : public testing::Test
{
protected:
    // In this style the child process starts the test program anew and runs the test up to the
    // death statement, instead of going on from a fork of a possibly threaded process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Fills a table of its own from a broken copy of the built-in rows.
    static void FillFrom(const SkillTableSource& source)
    {
        // A separate table leaves the shared SkillTable as built, and the heap spares the stack an
        // array of this size.
        auto table = std::make_unique<SkillTableArray>();
        FillSkillTable(source, *table);
    }

    SkillTableSource source = BuiltInSkillTableSource();
};

TEST_F(SkillTableDeathTest, BuiltInRowsPassTheChecks)
{
    auto table = std::make_unique<SkillTableArray>();
    FillSkillTable(source, *table);
    for (const SkillRecord& record : *table)
    {
        EXPECT_NE(record.name, nullptr);
        EXPECT_NE(record.description, nullptr);
    }
}

TEST_F(SkillTableDeathTest, ABrokenRowEndsStartUp)
{
    const struct
    {
        const char* what;
        void (*breakRow)(SkillTableSource&);
        // Matched as a regular expression against the error output, hence the escaped dots.
        const char* message;
    } cases[] = {
        {"skilldata without a name", [](SkillTableSource& s) { s.skills[5].data.name = nullptr; },
         "skilldata has no name\\."},
        {"skilldata without a description",
         [](SkillTableSource& s) { s.skills[5].data.description = nullptr; },
         "skilldata skillname:Cloaking has no description\\."},
        // The explicit-values form is checked after the post-pass, by its index.
        {"values without a name", [](SkillTableSource& s) { s.skills[3].data.name = nullptr; },
         "skilldata index:3 has no name\\."},
        {"values without a description", [](SkillTableSource& s) { s.skills[0].data.description = nullptr; },
         "skilldata skillname:Piloting has no description\\."},
        {"affiliation in the class tree", [](SkillTableSource& s) { s.classTreeSkills.push_back(129); },
         "skill 129"},
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case keeps one case's break from causing the next one's death.
        SkillTableSource broken = source;
        c.breakRow(broken);
        EXPECT_DEATH(FillFrom(broken), c.message) << c.what;
    }
}
