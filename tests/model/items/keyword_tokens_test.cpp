/*
 * Checks that the keyword and attribute tables turn into name arrays indexed by id, and that
 * building such an array ends the process when an id is missing or out of range.
 */
#include "model/items/keyword_tokens.h"

#include <gtest/gtest.h>

#include <set>

TEST(KeywordTokensTest, ReverseArraysGiveTheWordOfEachId)
{
    ASSERT_EQ(KeywordTokenNames.size(), kKeywordTokenCount);
    ASSERT_EQ(AttributeTokenNames.size(), kAttributeTokenCount);
    EXPECT_EQ(KeywordTokenNames[0], "ABSTIME");
    EXPECT_EQ(KeywordTokenNames[510], "VAR");
    EXPECT_EQ(KeywordTokenNames[511], "DISRUPT");
    EXPECT_EQ(AttributeTokenNames[0], "AffectCapShip");
    EXPECT_EQ(AttributeTokenNames[148], "Z");
    EXPECT_EQ(AttributeTokenNames[149], "Z");
    EXPECT_EQ(AttributeTokenNames[255], "ispinned");
}

TEST(KeywordTokensTest, TablesEndWithTheMarkAndHoldUniqueKeywords)
{
    EXPECT_STREQ(KeywordTokenTable.back().keyword, "");
    EXPECT_EQ(KeywordTokenTable.back().id, 512);
    EXPECT_STREQ(AttributeTokenTable.back().keyword, "");
    EXPECT_EQ(AttributeTokenTable.back().id, 256);
    // The set drops repeats, so equal sizes mean unique words. Attribute names could not pass this
    // check, since ids 148 and 149 are both "Z".
    std::set<std::string> keywords(KeywordTokenNames.begin(), KeywordTokenNames.end());
    EXPECT_EQ(keywords.size(), kKeywordTokenCount);
}

TEST(KeywordTokensDeathTest, AnIdWithoutAWordEndsStartUp)
{
    // In this style the child process runs the test afresh instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Id 1 is left out: the end mark comes first.
    const TokenPair gap[] = {{0, "FIRST"}, {2, "THIRD"}, {3, ""}};
    EXPECT_DEATH(BuildTokenNames(gap, 3), "token id 1 has no keyword");
    const TokenPair outOfRange[] = {{0, "FIRST"}, {7, "STRAY"}, {1, ""}};
    EXPECT_DEATH(BuildTokenNames(outOfRange, 1), "token id 7 of \"STRAY\" is out of range");
    // Pairs may come in any order, because the id decides the place.
    const TokenPair complete[] = {{1, "B"}, {0, "A"}, {2, ""}};
    EXPECT_EQ(BuildTokenNames(complete, 2), (std::vector<std::string>{"A", "B"}));
}
