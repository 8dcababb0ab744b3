/*
 * Tests the lookup of rank, order and skill names, the censoring of chat text and the scrambling
 * done by encrypt. The censoring tests do not predict which character replaces a letter: a mask
 * marks the positions that must hold one of kCensorCharacters, and the other positions must be
 * unchanged. The encrypt tests recover the input through Unscramble, which does the inverse
 * arithmetic here and hands back the two numbers it found in the frame so that their range can be
 * checked too.
 */
#include "core/game_terms.h"

#include "core/chat_filter_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace
{

constexpr std::string_view kCensorCharacters = "!@#$%&*";

// Undoes encrypt as docs/protocol.md tells the server to.
std::string Unscramble(const std::string& frame, int& first, int& second)
{
    // A frame is two decimal digits, the scrambled text and two more digits, which makes it 4
    // bytes longer than the text. The two numbers are all that is needed to undo it.
    first = std::stoi(frame.substr(0, 2));
    second = std::stoi(frame.substr(frame.size() - 2));
    std::string text = frame.substr(2, frame.size() - 4);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const int s = static_cast<unsigned char>(text[i]);
        // Only the 95 printable characters are shifted. Other bytes stay as they are but still
        // count as a position, so the shift of later characters does not depend on what was
        // skipped.
        if (s < 0x20 || s > 0x7E)
            continue;
        // The shift grows with the position: with first 10 and second 20, the character at index 5
        // was moved by (10 + 100) % 95 = 15. The 64-bit product keeps long texts from overflowing.
        const int k = static_cast<int>((first + static_cast<int64_t>(i) * second) % 95);
        // In C++ the remainder of a negative number is not positive, hence the added 95. For '!'
        // (0x21) and a shift of 15, 1 - 15 = -14 becomes 81, which gives 0x20 + 81, the letter
        // 'q'.
        text[i] = static_cast<char>(0x20 + ((s - 0x20 - k) % 95 + 95) % 95);
    }
    return text;
}

} // namespace

TEST(GameTerms, RankAndOrderNamesWithTheirDefault)
{
    const std::pair<int, const char*> ranks[] = {{0, "Unknown"}, {1, "Director"}, {2, "Councillor"},
                                                 {3, "Officer"}, {4, "Operator"}, {5, "Soldier"},
                                                 {6, "Peon"},    {7, "Unknown"},  {-1, "Unknown"}};
    for (auto [rank, name] : ranks)
        EXPECT_EQ(TeamRankName(rank), name) << rank;

    // Unlike the ranks, 0 is a real order type, so the default is tried at -1 and 5, just outside
    // the valid numbers.
    const std::pair<int, const char*> orders[] = {{-1, "Unknown"}, {0, "Buy"},  {1, "Sell"},
                                                  {2, "Dock"},     {3, "Jump"}, {4, "Deactivate"},
                                                  {5, "Unknown"}};
    for (auto [type, name] : orders)
        EXPECT_EQ(OrderTypeName(type), name) << type;
}

TEST(GameTerms, TeamSkillTableKeepsTheSkillNumbers)
{
    InitTeamSkillTable();
    EXPECT_EQ(TeamSkillTable[0].key, "roster");
    EXPECT_EQ(TeamSkillTable[3].displayName, "Galactic Control");
    EXPECT_EQ(TeamSkillTable[3].maxLevel, -1);
    EXPECT_EQ(TeamSkillTable[8].factor, 30);
    EXPECT_EQ(TeamSkillTable[8].maxLevel, 5);
    EXPECT_EQ(TeamSkillTable[14].key, "TeamDroneSlots");
    EXPECT_EQ(TeamSkillTable[1].description,
              "Expand your leadership.\nGain 1 additional councillor slot per level");
    // The checks above sample a few rows; this loop walks the whole table, so a row without a key
    // anywhere is found.
    for (const TeamSkillInfo& skill : TeamSkillTable)
        EXPECT_FALSE(skill.key.empty());
}

TEST(GameTerms, CensorRangeWritesCensorCharactersOnlyInsideTheText)
{
    struct Case
    {
        int start, count;
        const char* mask; // '*' where a censor character is expected
    };
    // The count runs from the given start even when that lies before the text: start -2 with count
    // 4 covers -2 to 1, so only indexes 0 and 1 change. Start 6 with count 10 stops at the end of
    // the text, and a zero or negative count changes nothing.
    const Case cases[] = {
        {2, 3, "  ***   "},  {0, 8, "********"}, {6, 10, "      **"},
        {-2, 4, "**      "}, {3, 0, "        "}, {3, -4, "        "},
    };
    for (const Case& c : cases)
    {
        std::string text = "abcdefgh";
        CensorRange(text, c.start, c.count);
        ASSERT_EQ(text.size(), 8u);
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // No letter of the sample text is a censor character, so finding one here proves that
            // the position was overwritten.
            if (c.mask[i] == '*')
                EXPECT_NE(kCensorCharacters.find(text[i]), std::string_view::npos)
                    << c.start << "," << c.count;
            else
                EXPECT_EQ(text[i], "abcdefgh"[i]) << c.start << "," << c.count;
        }
    }
}

TEST(GameTerms, FilterProfanityCensorsListedWordsInPlace)
{
    struct Case
    {
        std::string text;
        std::string mask; // '*' where a censor character is expected
    };
    // The byte 0xE9 stands in a literal of its own because a hex escape takes in as many hex
    // digits as follow, and the c of the next word is one. The last case shows that the search
    // goes on after a hit.
    const Case cases[] = {
        {"hello world", "           "},
        {"what the crap", "         ****"},
        {"(crap)!", " ****  "},
        {"scrappy crapper", "               "}, // whole-word list: letters on either side keep it
        {"CRAP", "****"},                       // capitals match like small letters
        {"bullSHITting", "    ****    "},       // anywhere list: also inside a longer word
        {"to the cockpit", "              "},
        {"\xE9"
         "crap\xFF",
         " **** "}, // bytes that are no letters in the default locale
        {"damn damn", "**** ****"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        const bool censored = FilterProfanity(text);
        ASSERT_EQ(text.size(), c.text.size()) << c.text;
        // The return value must agree with the mask: true when at least one position is starred,
        // false when the text is left alone.
        EXPECT_EQ(censored, c.mask.find('*') != std::string::npos) << c.text;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (c.mask[i] == '*')
                EXPECT_NE(kCensorCharacters.find(text[i]), std::string_view::npos) << c.text << " at " << i;
            else
                EXPECT_EQ(text[i], c.text[i]) << c.text << " at " << i;
        }
    }
}

TEST(GameTerms, TheWordListsHoldTheirWordsInLowerCaseAndEndEmpty)
{
    struct List
    {
        const std::string_view* words;
        int count;
    };
    for (const List list : {List{kAnywhereProfanity, kAnywhereProfanityCount},
                            List{kWholeWordProfanity, kWholeWordProfanityCount}})
    {
        // The count leaves out the empty word that closes each list, so reading at index count is
        // still inside the array.
        EXPECT_TRUE(list.words[list.count].empty());
        for (int i = 0; i < list.count; ++i)
        {
            const std::string_view word = list.words[i];
            ASSERT_FALSE(word.empty()) << "entry " << i;
            EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                << word;
            // The spaces make the word stand alone, which satisfies both the whole-word list and
            // the list that matches anywhere.
            std::string text = "x " + std::string(word) + " x";
            EXPECT_TRUE(FilterProfanity(text)) << word;
        }
    }
    // Ordinary words keep their letters, whatever they hide.
    for (const char* ordinary : {"classic assistant", "scrappy cocktail", "Scunthorpe", "therapist", "sodium",
                                 "hoedown", "butter", "cumulative", "bloodywood", "pratfall", "document"})
    {
        std::string text = ordinary;
        EXPECT_FALSE(FilterProfanity(text)) << ordinary;
    }
}

TEST(Encrypt, ServerSideUndoRecoversEveryByte)
{
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    // The empty input must still give a frame, made of the two numbers alone. The one with all 256
    // byte values mixes shifted bytes with those that pass through.
    const std::string inputs[] = {
        "", "a", "Pilot_77", "correct horse battery staple ~!", allBytes, std::string(500, 'z')};
    for (const std::string& input : inputs)
    {
        // The test cannot choose the two numbers, so it repeats the call to see more of them.
        for (int call = 0; call < 20; ++call)
        {
            const std::string frame = encrypt(input);
            ASSERT_EQ(frame.size(), input.size() + 4);
            int first = 0, second = 0;
            EXPECT_EQ(Unscramble(frame, first, second), input);
            // Both numbers need exactly two digits, or Unscramble would cut the frame in the wrong
            // places.
            EXPECT_GE(first, 10);
            EXPECT_LE(first, 99);
            EXPECT_GE(second, 10);
            EXPECT_LE(second, 99);
        }
    }
}

TEST(Encrypt, PrintableTextStaysPrintableAndOtherBytesPassUnchanged)
{
    // The zero byte is added as a char because within a literal it would end the text at that
    // point.
    const std::string input = std::string("login") + '\0' + "\x80\xff" + "pass word";
    const std::string frame = encrypt(input);
    const std::string scrambled = frame.substr(2, input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const int in = static_cast<unsigned char>(input[i]);
        const int out = static_cast<unsigned char>(scrambled[i]);
        if (in >= 0x20 && in <= 0x7E)
            EXPECT_TRUE(out >= 0x20 && out <= 0x7E) << i;
        else
            EXPECT_EQ(out, in) << i;
    }
    EXPECT_NE(scrambled.substr(0, 5), "login");
}
