// Skill sets: the texts and numbers the windows show for the skills, by set name. "Default" is built from
// the built-in skill table at start-up; a server whose texts differ sends its own set, stored under the
// configured host name. Every lookup passes the host name and falls back to "Default".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BufIn;
class BufOut;

struct SkillSet
{
    int32_t count = 0;
    std::vector<std::string> names;
    // Full descriptions with their cost line.
    std::vector<std::string> descriptions;
    // (skill, level 0 to 3) to the text of the skill at that level.
    std::map<std::pair<int32_t, int32_t>, std::string> levelTexts;
    std::vector<int32_t> maxLevels;
    std::vector<int32_t> requiredSkills; // -1: none
    int64_t checksum = 0;
};

inline constexpr const char* kDefaultSkillSetName = "Default";
// The text lookups' answer for a number the chosen set does not hold.
inline constexpr const char* kInvalidSkillNumber = "Invalid Skill Number";
// Counts above this end the payload: the set keeps the count and no entries.
inline constexpr int32_t kMaxSkillSetCount = 1024;

// Set name to set; lives until exit, nothing is saved.
extern std::map<std::string, SkillSet> SkillSets;

std::string GetSkillName(const std::string& setName, int32_t skill);
std::string GetSkillDescription(const std::string& setName, int32_t skill);
// Empty when the set holds no text for that level.
std::string GetSkillLevelText(const std::string& setName, int32_t skill, int32_t level);
// 0 for a number the set does not hold.
int32_t GetSkillMaxLevel(const std::string& setName, int32_t skill);
// The skill required by skill (-1 none); 0 for a number the set does not hold.
int32_t GetSkillRequiredSkill(const std::string& setName, int32_t skill);
// The checksum the client reports after the server's hello: of the named set, else of "Default".
int64_t GetSkillSetChecksum(const std::string& setName);

// The texts of one skill of the built-in table.
std::string SkillDescriptionText(int32_t skill);
std::string SkillEffectText(int32_t level, int32_t skill);

// A 64-bit text hash with bit 63 clear; "" hashes to 0.
uint64_t SkillTextHash(const std::string& text);

// Fills set from the built-in skill table, with its checksum.
void BuildDefaultSkillSet(SkillSet& set);

// The payload of the server's skill set. Throws "Message too short!" or "String not terminated!" (as
// std::string) on a truncated payload and a text of its own on a negative count; nothing is returned then,
// so a caller stores a set only after a complete read.
SkillSet ReadSkillSet(BufIn& in);
// The same layout; a set with a count above the limit is written as its count alone.
void WriteSkillSet(BufOut& out, const SkillSet& set);
