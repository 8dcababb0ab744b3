/*
 * Answers questions about skills by set name, builds the default set from SkillTable, and reads
 * and writes sets in their wire form. The sets live in the shared SkillSets map, and the per-skill
 * getters reach it through AnsweringSet, which falls back to the default set. BuildDefaultSkillSet
 * only fills the set it is given, so it must be run on the default entry of the map before
 * look-ups can succeed there. Its checksum covers the generated texts and numbers, so a change in
 * the text builders changes it too.
 */
#include "model/items/skill_sets.h"

#include "core/number_text.h"
#include "model/items/skill_table.h"
#include "net/bufio.h"

std::map<std::string, SkillSet> SkillSets;

namespace
{
constexpr int32_t kLevelTextCount = 4; // levels 0 to 3

// The getters index without checks and rely on this test of all four vectors. A negative number
// becomes a huge index and fails it.
bool HoldsEntry(const SkillSet& set, int32_t skill)
{
    const auto index = static_cast<size_t>(skill);
    return index < set.names.size() && index < set.descriptions.size() && index < set.maxLevels.size() &&
           index < set.requiredSkills.size();
}

// The set that answers for skill under setName, or null when the number is invalid there.
const SkillSet* AnsweringSet(const std::string& setName, int32_t skill)
{
    const auto named = SkillSets.find(setName);
    // A lookup before the table is built creates an empty "Default", so every number is invalid then.
    const SkillSet& chosen = named != SkillSets.end() ? named->second : SkillSets[kDefaultSkillSetName];
    // The chosen set's own count decides, so a number past it is invalid even when the default set
    // has that skill.
    if (skill < 0 || skill >= chosen.count)
    {
        return nullptr;
    }
    if (HoldsEntry(chosen, skill))
    {
        return &chosen;
    }
    // Reached when the count promises more than the vectors hold, as in a set ReadSkillSet
    // returned with only its count. An insertion here leaves the reference to the chosen set
    // valid, because map entries don't move.
    const SkillSet& fallback = SkillSets[kDefaultSkillSetName];
    return HoldsEntry(fallback, skill) ? &fallback : nullptr;
}
} // namespace

std::string GetSkillName(const std::string& setName, int32_t skill)
{
    const SkillSet* set = AnsweringSet(setName, skill);
    return set != nullptr ? set->names[static_cast<size_t>(skill)] : kInvalidSkillNumber;
}

std::string GetSkillDescription(const std::string& setName, int32_t skill)
{
    const SkillSet* set = AnsweringSet(setName, skill);
    return set != nullptr ? set->descriptions[static_cast<size_t>(skill)] : kInvalidSkillNumber;
}

std::string GetSkillLevelText(const std::string& setName, int32_t skill, int32_t level)
{
    const SkillSet* set = AnsweringSet(setName, skill);
    if (set == nullptr)
    {
        return kInvalidSkillNumber;
    }
    const auto text = set->levelTexts.find({skill, level});
    // A valid skill with no text for this level, such as one outside 0 to 3, gives an empty string
    // rather than the invalid-number text.
    return text != set->levelTexts.end() ? text->second : std::string();
}

// An invalid number gives 0, here and for the required skill, so a caller can't tell it from a
// stored 0.
int32_t GetSkillMaxLevel(const std::string& setName, int32_t skill)
{
    const SkillSet* set = AnsweringSet(setName, skill);
    return set != nullptr ? set->maxLevels[static_cast<size_t>(skill)] : 0;
}

int32_t GetSkillRequiredSkill(const std::string& setName, int32_t skill)
{
    const SkillSet* set = AnsweringSet(setName, skill);
    return set != nullptr ? set->requiredSkills[static_cast<size_t>(skill)] : 0;
}

int64_t GetSkillSetChecksum(const std::string& setName)
{
    const auto named = SkillSets.find(setName);
    return named != SkillSets.end() ? named->second.checksum : SkillSets[kDefaultSkillSetName].checksum;
}

std::string SkillDescriptionText(int32_t skill)
{
    // Unlike the getters above, this throws for a number outside the table.
    const SkillRecord& record = SkillTable.at(static_cast<size_t>(skill));
    std::string text = record.fullDescription;
    // A base of 5 and 2 per level read "5 + 2 * level", and a base of 0 is dropped. With no cost
    // per level the whole line is left out, whatever the base.
    if (record.costPerLevel != 0)
    {
        text += "\n\nCost per level: ";
        if (record.costBase != 0)
        {
            text += ToString(record.costBase) + " + ";
        }
        text += ToString(record.costPerLevel) + " * level";
    }
    return text;
}

std::string SkillEffectText(int32_t level, int32_t skill)
{
    const SkillRecord& record = SkillTable.at(static_cast<size_t>(skill));
    std::string text = record.description != nullptr ? record.description : "";
    const auto unlock = record.levelTexts.find(level);
    if (unlock != record.levelTexts.end())
    {
        if (text.size() > 2)
        {
            text += " ";
        }
        text += unlock->second;
    }
    // Shared by both effect lists through the capture: the first effect follows a space and later
    // ones a comma, also across the lists.
    std::string separator = " ";
    auto appendAtLevel = [&](const auto& effects)
    {
        for (const auto& effect : effects)
        {
            // An effect with level 0 is shown at every level.
            if (effect.level == 0 || effect.level == level)
            {
                text += separator + EffectText(effect);
                separator = ", ";
            }
        }
    };
    appendAtLevel(record.percentEffects);
    appendAtLevel(record.flatEffects);
    return text;
}

// The multiplier changes after each character, so position matters: "A" gives 65 and "AB" gives 65
// * (63689 * 378551) + 66. Overflow wraps as part of the result, and an empty text gives 0.
uint64_t SkillTextHash(const std::string& text)
{
    uint64_t hash = 0;
    uint64_t multiplier = 63689;
    for (char c : text)
    {
        // Bytes count as signed, so text beyond ASCII hashes as the server's does.
        hash = hash * multiplier + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
        multiplier *= 378551;
    }
    // Clearing the top bit keeps the hash non-negative as a signed 64-bit number.
    return hash & ~(uint64_t{1} << 63);
}

void BuildDefaultSkillSet(SkillSet& set)
{
    // Starts from an empty set so that no level texts of an earlier build survive in the map.
    set = SkillSet();
    set.count = kSkillCount;
    set.names.resize(kSkillCount);
    set.descriptions.resize(kSkillCount);
    set.maxLevels.resize(kSkillCount);
    set.requiredSkills.resize(kSkillCount);
    // Unsigned, so the sum wraps without undefined behaviour; it becomes signed only when stored.
    uint64_t checksum = 0;
    for (int32_t skill = 0; skill < kSkillCount; ++skill)
    {
        const SkillRecord& record = SkillTable[static_cast<size_t>(skill)];
        const auto index = static_cast<size_t>(skill);
        set.names[index] = record.name != nullptr ? record.name : "";
        set.descriptions[index] = SkillDescriptionText(skill);
        set.maxLevels[index] = record.maxLevel;
        set.requiredSkills[index] = record.requiredSkill;
        checksum += SkillTextHash(set.names[index]) + SkillTextHash(set.descriptions[index]);
        for (int32_t level = 0; level < kLevelTextCount; ++level)
        {
            const std::string& text = set.levelTexts[{skill, level}] = SkillEffectText(level, skill);
            checksum += SkillTextHash(text);
        }
        checksum += static_cast<uint64_t>(static_cast<int64_t>(record.maxLevel));
        checksum += static_cast<uint64_t>(static_cast<int64_t>(record.requiredSkill));
    }
    set.checksum = static_cast<int64_t>(checksum);
}

SkillSet ReadSkillSet(BufIn& in)
{
    SkillSet set;
    set.count = in.ReadInt32();
    if (set.count < 0)
    {
        // This throws a std::string, which a handler for std::exception doesn't catch.
        throw std::string("Negative skill count!");
    }
    if (set.count > kMaxSkillSetCount)
    {
        // An oversized set keeps just its count, with neither checksum nor entries read;
        // WriteSkillSet stops at the same point.
        return set;
    }
    set.checksum = in.ReadInt64();
    // The vectors grow with what was read, so a count the payload cannot hold never sizes memory.
    for (int32_t skill = 0; skill < set.count; ++skill)
    {
        set.names.push_back(in.ReadString());
        set.descriptions.push_back(in.ReadString());
        for (int32_t level = 0; level < kLevelTextCount; ++level)
        {
            set.levelTexts[{skill, level}] = in.ReadString();
        }
        set.maxLevels.push_back(in.ReadInt32());
        set.requiredSkills.push_back(in.ReadInt32());
    }
    return set;
}

// Must mirror ReadSkillSet field by field.
void WriteSkillSet(BufOut& out, const SkillSet& set)
{
    out.WriteInt32(set.count);
    if (set.count < 0 || set.count > kMaxSkillSetCount)
    {
        return;
    }
    out.WriteInt64(set.checksum);
    for (int32_t skill = 0; skill < set.count; ++skill)
    {
        const auto index = static_cast<size_t>(skill);
        // A set whose vectors are shorter than its count throws here, after part of it has already
        // been written.
        out.WriteString(set.names.at(index));
        out.WriteString(set.descriptions.at(index));
        for (int32_t level = 0; level < kLevelTextCount; ++level)
        {
            const auto text = set.levelTexts.find({skill, level});
            // A missing level text goes out as an empty string, because the reader expects
            // kLevelTextCount strings for each skill.
            out.WriteString(text != set.levelTexts.end() ? text->second : std::string());
        }
        out.WriteInt32(set.maxLevels.at(index));
        out.WriteInt32(set.requiredSkills.at(index));
    }
}
