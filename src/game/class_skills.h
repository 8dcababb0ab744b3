// The class skill tree: a focus (one of four skills), a class (one of eight) with its three sub-skills, a
// zen skill of each, and up to three advanced skills chosen from a list of candidates. Where the player
// stands is read from the player's skill levels alone, through the fixed tables here; every look-up reads
// the levels at the moment of the call through SkillLevelRef (which adds a level-0 entry for an id it has
// not seen). -1 means none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace class_skills
{

struct Focus
{
    int16_t skill;
    std::string_view image;
    int16_t zen;
    int16_t advanced;
};

struct ClassRow
{
    int16_t skill;
    std::string_view image;
    int16_t sub[3];
    int16_t zen;
    int16_t advanced[4];
};

inline constexpr Focus kFocuses[] = {
    {27, "combat", 174, 169}, {29, "support", 176, 170}, {28, "recon", 175, 168}, {99, "fleet", 177, 171}};

inline constexpr ClassRow kClasses[] = {
    {100, "zerker", {107, 106, 108}, 178, {146, 147, 148, 149}},
    {35, "sniper", {157, 104, 105}, 179, {154, 155, 156, 103}},
    {39, "shield_monkey", {117, 118, 119}, 182, {142, 143, 144, 145}},
    {101, "engineer", {18, 115, 116}, 183, {134, 135, 136, 137}},
    {43, "seer", {114, 113, 112}, 181, {150, 151, 152, 153}},
    {36, "speed_demon", {110, 111, 109}, 180, {158, 159, 160, 161}},
    {41, "fleet_commander", {123, 37, 16}, 184, {138, 139, 140, 141}},
    {102, "gunner", {120, 122, 121}, 185, {130, 131, 132, 133}},
};

// The candidates every character has, before those of its focus and class skills.
inline constexpr int16_t kCommonAdvanced[] = {162, 164, 163, 166, 165, 167};

int16_t GetFocusSkill();
int16_t GetClassSkill();
// The sub-skill (1 to 3) of the player's class; -1 without a class.
int16_t GetSubSkill(int32_t number);
// Its level; 0 without a class.
int16_t GetSubLevel(int32_t number);
// The zen skills: 0 (not -1) without a focus or class, and their levels.
int16_t GetFocusZenSkill();
int16_t GetClassZenSkill();
int16_t GetFocusZenLevel();
int16_t GetClassZenLevel();
// The advanced skill chosen in slot 1 to 3: the slot opens once its sub-skill reaches level 3 and takes the
// first trained candidate that no earlier slot took; -1 when none.
int16_t GetAdvancedSkill(int32_t slot);
// The common candidates, then the candidate of each trained focus and the four of each trained class.
std::vector<int16_t> BuildAdvancedSkillCandidates();

// The picture of a tree node: "UI/Images/SkillTree/", the image name and the node level for a focus or
// class skill (else the skill's number alone), then "d" when disabled or "glow" when the skill has reached
// the node level, then ".png".
std::string ClassSkillImagePath(int16_t skill, bool disabled, int32_t nodeLevel);

} // namespace class_skills
