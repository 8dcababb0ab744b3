// The team window as the server messages see it.
#pragma once

#include "core/wide_text_rules.h"
#include "services/logic_manager.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A recruiting team as the recruitment list shows it.
struct RecruitTeamRecord
{
    // Not 0: the player has asked to join it ("[Pending Request]" after its name).
    uint8_t pendingRequest = 0;
    int32_t teamId = 0;
    std::string name;
    int32_t firstNumber = 0;
    int32_t secondNumber = 0;
    // The classes the team looks for.
    std::vector<int32_t> classIds;
};

// A player who applied to the player's team.
struct RecruitMemberRecord
{
    int32_t memberId = 0;
    std::string name;
    int32_t number = 0;
    std::vector<int32_t> classIds;
};

// One member of the player's team.
struct TeamMemberEntry
{
    int32_t id = 0;
    std::string name;
    // 1 Director to 6 Peon; a negative rank in an update removes the member.
    int32_t rank = 0;
    // -1 online; 0 offline, time unknown; otherwise the last logoff in seconds since 1970.
    int32_t lastSeen = 0;
    int32_t level = 0;
    // "No Class", or the name of the member's class skill.
    std::string className;
    uint8_t subscriber = 0;
};

namespace managers
{

class TeamManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TeamManager";
    static constexpr size_t kTeamSkillCount = 15;

    // The manager when the logic manager holds one under kName; else null.
    static TeamManager* Find() { return LogicManager::Find<TeamManager>(kName); }

    // Rebuilds the page the window shows for the player's team.
    virtual void RefreshTeamPage() = 0;

    // The team's skill levels by index.
    std::array<int16_t, kTeamSkillCount> teamSkillLevels{};

    // The player's team: the page its window shows (the team message sets 2, the main page, in a team and 0,
    // the start page, when not); the link id its information page ends with when above 0;
    // id (0 = none), name and the player's rank in it.
    int32_t teamState = 0;
    int32_t teamLinkId = 0;
    int32_t teamId = 0;
    std::string teamName;
    int32_t teamRank = 0;
    // The team's progress: A (not shown), B (a fraction), level C (whole part the level) and D.
    uint64_t progressA = 0;
    double progressB = 0.0;
    double teamLevel = 0.0;
    int32_t progressD = 0;
    // Shown the next time the page is rebuilt.
    std::string announcementText;

    // The player's team's members by id, for the other windows' lookups.
    std::map<int32_t, TeamMemberEntry> memberSet;

    int32_t GetTeamId() const { return teamId; }
    const std::string& GetTeamName() const { return teamName; }
    // Whether the id is a member of the player's team (never while the player is in none).
    bool IsTeamMember(int32_t playerId) const { return teamId != 0 && memberSet.count(playerId) != 0; }
    // The member whose name equals the name cut to 8 bits exactly (case and length), in id order.
    const TeamMemberEntry* FindMemberByName(const std::wstring& name) const
    {
        const std::string narrow = NarrowToLowBytes(name);
        for (const auto& [id, member] : memberSet)
            if (member.name == narrow)
                return &member;
        return nullptr;
    }
    // What the player's rank may do in the team (kInviteToTeam: invite a player).
    static constexpr uint32_t kInviteToTeam = 0x20;
    uint32_t GetRankPermissions() const { return RankPermissions(teamId, teamRank); }
    static uint32_t RankPermissions(int32_t team, int32_t rank)
    {
        if (team == 0)
            return 0;
        // Each group is granted to its rank and every rank above it (a lower number).
        uint32_t mask = 0x4;
        if (rank <= 5)
            mask |= 0x400;
        if (rank <= 4)
            mask |= 0x10;
        if (rank <= 3)
            mask |= 0x16320;
        if (rank <= 2)
            mask |= 0x98CB;
        return mask;
    }

    // Empties the member map (the player's team changed).
    virtual void ClearMembers() = 0;
    // One member's record (a negative rank removes the member); last seen -1 online, 0 offline at an unknown
    // time, else the logoff time. Coming online or going offline writes a line to the "Team" channel.
    virtual void OnMemberStatus(int32_t memberId, const std::string& name, int16_t rank, int32_t lastSeen,
                                int16_t level, uint8_t subscriber, const std::string& className) = 0;

    // Recruitment: the teams that recruit and the selected one (-1 = none), the applicants to the player's
    // team and the selected one (-1 = none), and the player's team's own recruiting (state 2 open, 1 closed;
    // levels; wanted classes).
    std::vector<RecruitTeamRecord> recruitTeams;
    int32_t selectedRecruitTeamId = -1;
    std::vector<RecruitMemberRecord> recruitMembers;
    int32_t selectedRecruitMemberId = -1;
    int32_t recruitState = 0;
    int32_t recruitMinLevel = 0;
    int32_t recruitMaxLevel = 0;
    std::vector<int32_t> recruitClassIds;

    // The bound values "team_recruitment_min_lvl" and "team_recruitment_max_lvl".
    virtual void SetRecruitMinLevelText(const std::wstring& text) = 0;
    virtual void SetRecruitMaxLevelText(const std::wstring& text) = 0;
    // Rebuild the recruitment table from recruitTeams, and the applicants table from recruitMembers.
    virtual void SetRecruitmentTeams() = 0;
    virtual void SetRecruitMembers() = 0;
    // One team's or applicant's row, added or changed.
    virtual void UpdateRecruitmentTeam(const RecruitTeamRecord& record) = 0;
    virtual void UpdateRecruitMember(const RecruitMemberRecord& record) = 0;
    // The class table ("table_team_recruitment_class_all") from recruitClassIds, and the recruiting state shown.
    virtual void FillRecruitClasses() = 0;
    virtual void SetRecruitState() = 0;
};

} // namespace managers
