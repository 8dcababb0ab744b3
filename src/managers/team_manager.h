// The team window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

    // The player's team: state 2 in a team, 0 not; the link id its information page ends with when above 0;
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

    // Empties the member map (the player's team changed).
    virtual void ClearMembers() = 0;
    // One member's row; a change of the online flag writes the logged on / off line to the "Team" channel.
    virtual void OnMemberStatus(int32_t memberId, const std::string& name, int16_t level, int32_t age,
                                int16_t valueE, uint8_t online, const std::string& className) = 0;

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
