// The built-in skill table: every skill's name, description, limits, cost terms, prerequisites,
// exclusions, unlock texts and stat effects, filled once at start-up by BuildSkillTables and only read
// afterwards. The windows read its texts through the skill sets (model/skill_sets.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline constexpr int32_t kSkillCount = 187;

struct PercentEffect
{
    int32_t stat = 0;  // index into PercentStatNames
    int32_t level = 0; // 0: at every level
    double fraction = 0.0;
    int32_t sizeClass = 0; // 0: any ship
};

struct FlatEffect
{
    int32_t stat = 0; // index into FlatStatNames
    int32_t level = 0;
    int32_t amount = 0;
    int32_t sizeClass = 0;
};

// Skills excluded by another: up to six numbers. Values of 0 or below are skipped, so { 0 } excludes none.
struct SkillList
{
    std::array<int32_t, 6> values{};
    int32_t count = 0;

    void SetOne(int32_t skill);
    void SetThree(int32_t first, int32_t second, int32_t third);
    void Clear();
};

// The detailed form from which most records are built. altMaxLevel -1 stands for maxLevel.
struct skilldata
{
    const char* name = nullptr;
    const char* key = nullptr;
    const char* description = nullptr;
    int32_t flatCost = 0;
    int32_t maxLevel = 0;
    int32_t price = 0;
    int32_t requiredSkill = -1;
    const SkillList* exclusions = nullptr;
    int32_t category = 0;
    double factor = 3.0;
    int32_t altMaxLevel = -1;
    int32_t treeSlot = -1;
};

struct SkillRecord
{
    const char* name = nullptr;
    const char* key = nullptr;
    const char* description = nullptr;
    std::string fullDescription;
    int32_t flatCost = 0;
    int32_t maxLevel = 0;
    int32_t price = 0;
    // (skill, level): a pilot cannot have that level or higher in that skill.
    std::vector<std::pair<int32_t, int32_t>> exclusions;
    std::vector<PercentEffect> percentEffects;
    std::vector<FlatEffect> flatEffects;
    int32_t requiredSkill = 0;
    int32_t treeSlot = -1;
    int32_t category = 0;
    int32_t costBase = 0;
    int32_t costPerLevel = 0; // 0: no cost line
    double factor = 0.0;
    int32_t altMaxLevel = 0;
    bool classSkill = false;
    bool zenSkill = false;
    std::map<int32_t, std::string> levelTexts;
    std::string enabledItem;
    int32_t auxValue = 1;

    SkillRecord() = default;
    // The explicit-values form: no tree slot, category 0, factor 3.0.
    SkillRecord(const char* name, const char* key, const char* description, int32_t flatCost,
                int32_t maxLevel, int32_t price, int32_t requiredSkill, const SkillList& exclusions,
                int32_t costBase, int32_t costPerLevel, int32_t altMaxLevel);
    // A skilldata without a name or a description is a fatal error of the built-in table.
    explicit SkillRecord(const skilldata& data);

    SkillRecord(SkillRecord&&) = default;
    SkillRecord& operator=(SkillRecord&&) = default;
};

using SkillTableArray = std::array<SkillRecord, kSkillCount>;

extern SkillTableArray SkillTable;
extern const std::array<const char*, 58> PercentStatNames;
extern const std::array<const char*, 16> FlatStatNames;

// One skill as the built-in table defines it: the construction form with its numbers, then the effects,
// unlock texts and enabled item appended after it is stored.
struct SkillDefinition
{
    bool fromValues = false;
    skilldata data;
    SkillList exclusions;
    // Only for the explicit-values form.
    int32_t costBase = 0;
    int32_t costPerLevel = 0;
    std::vector<PercentEffect> percentEffects;
    std::vector<FlatEffect> flatEffects;
    std::map<int32_t, std::string> levelTexts;
    std::string enabledItem;
};

// The built-in table and the skills its post-pass marks.
struct SkillTableSource
{
    std::vector<SkillDefinition> skills; // kSkillCount entries, index = skill number
    std::vector<int32_t> classTreeSkills;
    std::vector<int32_t> zenSkills;
};

const SkillTableSource& BuiltInSkillTableSource();

// Fills the table from source: construction, the post-pass, the consistency checks (a failure ends the
// process through FatalCheckFailed) and every fullDescription.
void FillSkillTable(const SkillTableSource& source, SkillTableArray& table);

// Fills SkillTable from the built-in source and builds the "Default" skill set from it. The client calls it
// once on the main thread, after the game controller has started and before its game set-up.
void BuildSkillTables();

// A fraction as the skill texts show it: 0.04 as "4", 0.015 as "1.50", -0.001 as "-0.10".
std::string PercentText(double fraction);
// One effect without its level: "30% Damage in Heavy Fighter", "5 Damage per Second". A size class outside
// 0 to 10 throws std::out_of_range ("Illegal Class in item").
std::string EffectText(const PercentEffect& effect);
std::string EffectText(const FlatEffect& effect);
