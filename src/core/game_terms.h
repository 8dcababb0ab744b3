// Small pieces of game vocabulary that several windows share: team ranks, slave order types, the team skill
// table, the chat profanity filter and the scrambling of login strings before they are sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

std::string TeamRankName(int32_t rank);
std::string OrderTypeName(int32_t type);

struct TeamSkillInfo
{
    std::string displayName;
    std::string key;
    std::string description;
    // The team window shows (level + 1) x factor beside the level.
    int32_t factor = 0;
    // -1: no maximum (an empty cell).
    int32_t maxLevel = 0;
};

inline constexpr int kTeamSkillCount = 15;

// Indexed by the skill's number, which the team window also sends when a skill is trained. Filled once by
// InitTeamSkillTable at start-up, read-only afterwards.
extern std::array<TeamSkillInfo, kTeamSkillCount> TeamSkillTable;
void InitTeamSkillTable();

// Overwrites count bytes of text from start with random censor characters; nothing outside the text.
void CensorRange(std::string& text, int start, int count);

// Censors the listed words in text, in place, keeping its length; true when anything was censored.
bool FilterProfanity(std::string& text);

// The framed, scrambled form of a login string: two digits of the first parameter, the text scrambled to the
// same length, two digits of the second. Both parameters come from the fast random table and lie in
// 10..99, so the frame always parses. docs/protocol.md describes the scrambling for the server side.
std::string encrypt(const std::string& text);
