/*
 * Names ranks and order types, fills the team skill table, censors chat text and scrambles login
 * strings. The name lookups go through one bounds-checked helper, so a number outside its list
 * gives a fallback word instead of reading past the array. Chat filtering searches a lowered copy
 * of the message and overwrites the matching positions in the original, which works because both
 * strings keep the same length. Censoring and scrambling both draw from the fast random source, so
 * equal input can give different output. The skill table holds empty records until its init
 * function has run.
 */
#include "core/game_terms.h"

#include "core/chat_filter_words.h"
#include "core/fast_random.h"
#include "core/number_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace
{

// None of these is a letter, so a stretch that is already censored counts as a word boundary when
// later words are checked.
constexpr std::string_view kCensorCharacters = "!@#$%&*";

constexpr int kEncryptParameterMin = 10;
constexpr int kEncryptParameterSpan = 90; // parameters 10..99: always two digits
constexpr int kPrintableFirst = 0x20;
constexpr int kPrintableCount = 95; // 0x20..0x7E

// The cast matters: std::isalpha is undefined for negative values, which a plain char above 0x7F
// can be.
bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Changes only A to Z and replaces byte for byte, so an offset found in the copy is valid in the
// original text.
std::string LowerAsciiCopy(const std::string& text)
{
    std::string copy = text;
    for (char& c : copy)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return copy;
}

// Censors every occurrence of the list's words found in the lowered copy; whole-word matches must not touch
// a letter of the text on either side.
bool CensorWords(std::string& text, const std::string& lowered, const std::string_view* words,
                 bool wholeWords)
{
    // The list has to end with an empty entry, since the loop has no other bound. That also means
    // a searched word has at least one character, so each search moves forward.
    bool censored = false;
    for (; !words->empty(); ++words)
    {
        const std::string_view word = *words;
        for (std::size_t p = lowered.find(word); p != std::string::npos;
             p = lowered.find(word, p + word.size()))
        {
            const std::size_t end = p + word.size();
            // The two position tests keep the neighbour reads inside the text; a match at the very
            // start or end has no neighbour on that side and passes there.
            if (wholeWords &&
                ((p > 0 && IsLetter(text[p - 1])) || (end < text.size() && IsLetter(text[end]))))
                continue;
            CensorRange(text, static_cast<int>(p), static_cast<int>(word.size()));
            censored = true;
        }
    }
    return censored;
}

// The sign is tested before the cast, because a negative index turned into size_t would become
// huge. The returned view points to string literals, so it stays valid.
template <std::size_t N> std::string_view NameAt(const std::string_view (&names)[N], int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[index] : "Unknown";
}

// A draw of 185 gives 10 + 185 % 90 = 15.
int EncryptParameter()
{
    return kEncryptParameterMin + FastRandomNext() % kEncryptParameterSpan;
}

} // namespace

// Rank 1 maps to index 0, "Director"; rank 0 becomes index -1 and gives "Unknown", as does rank 7.
std::string TeamRankName(int32_t rank)
{
    // Ranks 1 to 6.
    static constexpr std::string_view kRanks[] = {"Director", "Councillor", "Officer",
                                                  "Operator", "Soldier",    "Peon"};
    return std::string(NameAt(kRanks, rank - 1));
}

std::string OrderTypeName(int32_t type)
{
    static constexpr std::string_view kOrderTypes[] = {"Buy", "Sell", "Dock", "Jump", "Deactivate"};
    return std::string(NameAt(kOrderTypes, type));
}

std::array<TeamSkillInfo, kTeamSkillCount> TeamSkillTable;

// The values of each row follow the field order of TeamSkillInfo: display name, key, description,
// factor, maximum level. A row's position is its skill number, so inserting or reordering rows
// renumbers the skills.
void InitTeamSkillTable()
{
    TeamSkillTable = {{
        {"Roster", "roster",
         "Grow your team.\nAdds 5 member account slots per level.\nTeams start with 70 slots.", 1, 30},
        {"Leadership", "councillors", "Expand your leadership.\nGain 1 additional councillor slot per level",
         20, 5},
        {"Warmongering", "warmonger", "Your active wars may not exceed the level of this skill.", 1, 20},
        {"Galactic Control", "galacticControl",
         "Expand your empire.\nAllows control of 4 additional galaxies per level.\nTeams can own 30 gals "
         "without "
         "this skill.",
         1, -1},
        {"Outpost", "outposts",
         "Extend your reach.\nAllows 1 additional outpost per level\nTeams can have 1 outpost without this "
         "skill.",
         20, 20},
        {"Fortified Outpost", "OutpostShields", "Outposts gain 100,000 max shield per level.", 3, -1},
        {"HQ Filling Station", "HQfillingstation",
         "Ships docked in their team HQ gain +50/s regen and +50/s elec per level.", 1, 30},
        {"Home Defense", "HQshields",
         "Defend your home.\nGives your headquarters an additional 100,000 shields per level.", 1, -1},
        {"Super Cannon", "HQsupercannon", "Allows equipping of advanced superweapons on your HQ.", 30, 5},
        {"Home Field Advantage", "HQgalregen",
         "Team ships gain +20 shield regen per level while in an owned galaxy", 2, 20},
        {"Intelligence Network", "HQgalvision",
         "Link up with the collective.\nYour team gains +50 vision per level while in an owned galaxy.", 3,
         20},
        {"Hardened Defenses", "DroneResist",
         "Shore up your defenses.\nDefense drones in your team's territory get an additional 1% resist per "
         "level.",
         4, 20},
        {"Shield Projection", "ShipCapacitor",
         "Project your base shields around your ships.\n500 shield bank per level while in an owned galaxy.",
         1, 30},
        {"Station Logistics", "TeamBaseSlots",
         "Increase the number of stations your team can deploy in a galaxy.\nAdds 1 per level.", 10, 10},
        {"Drone Logistics", "TeamDroneSlots",
         "Increase the number of permanent drones your team can deploy in a galaxy.\nAdds 1 per level.", 10,
         10},
    }};
}

// Clamps the range to the text before writing. With 10 characters, start 8 and count 5 censor
// positions 8 and 9; start -2 and count 5 censor positions 0 to 2.
void CensorRange(std::string& text, int start, int count)
{
    const int size = static_cast<int>(text.size());
    const int first = std::clamp(start, 0, size);
    // Using first as the lower bound keeps end from falling before it, so a negative count or a
    // range wholly outside the text writes nothing.
    const int end = std::clamp(start + std::max(count, 0), first, size);
    for (int i = first; i < end; ++i)
        text[i] = kCensorCharacters[FastRandomNext() % kCensorCharacters.size()];
}

bool FilterProfanity(std::string& text)
{
    // Matching runs on a lowered copy that is never censored, so later words still see the text's letters.
    const std::string lowered = LowerAsciiCopy(text);
    // Both passes run before the results are combined; joining the calls themselves with || would
    // skip the second list after a hit in the first.
    const bool anywhere = CensorWords(text, lowered, kAnywhereProfanity, false);
    const bool whole = CensorWords(text, lowered, kWholeWordProfanity, true);
    return anywhere || whole;
}

// With parameters 12 and 34, "AB" becomes "12Mp34": A is printable number 33 and moves by 12 to
// 45, which is M; the shift then grows to 46 and takes B from 34 to 80, which is p.
std::string encrypt(const std::string& text)
{
    const int first = EncryptParameter();
    const int second = EncryptParameter();
    // Printable bytes rotate within the printable range by a shift that walks with the position; other bytes
    // pass unchanged. The text keeps its length and stays printable.
    std::string scrambled = text;
    int shift = first % kPrintableCount;
    for (char& c : scrambled)
    {
        const int byte = static_cast<unsigned char>(c);
        if (byte >= kPrintableFirst && byte < kPrintableFirst + kPrintableCount)
            c = static_cast<char>(kPrintableFirst + (byte - kPrintableFirst + shift) % kPrintableCount);
        // The shift advances for bytes that pass unchanged too, so it depends on the position
        // alone: (first + position x second) % 95.
        shift = (shift + second) % kPrintableCount;
    }
    return ToStringTwoDigits(first) + scrambled + ToStringTwoDigits(second);
}
