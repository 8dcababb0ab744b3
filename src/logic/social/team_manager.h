// The team page ("teamDialog" inside the contacts dialog): the start page (create or join), the team-name
// entry, the main page with the team's header and its members, the leave confirmation, the join list and the
// team skills; the control menu (tithe, credits to and from the team, the welcome message, recruitment) and
// the team's web page. The team is the server's: its messages write the contract's fields and call the
// operations below.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/team_manager.h"

#include <array>
#include <cstdint>
#include <string>

class SocialHost;

namespace qvgui::quantentry
{
class QVGUIQuantityEntry;
}

class TeamManager final : public managers::TeamManager
{
public:
    static constexpr uint32_t kRowColour = 0xFFB7F9FF;
    static constexpr uint32_t kLogOnColour = 0xFFFCA252;
    static constexpr uint32_t kLogOffColour = 0xFF758EEF;
    // The pages.
    static constexpr int32_t kStartPage = 0;
    static constexpr int32_t kNameEntryPage = 1;
    static constexpr int32_t kMainPage = 2;
    static constexpr int32_t kConfirmLeavePage = 3;
    static constexpr int32_t kJoinPage = 4;
    static constexpr int32_t kSkillsPage = 5;
    // The row tables, bound by name like the values.
    static constexpr std::string_view kMembersTable = "table_teammembers_all";
    static constexpr std::string_view kSkillsTable = "table_team_skills_all";
    static constexpr std::string_view kRecruitTeamsTable = "table_team_recruitment_team_all";
    static constexpr std::string_view kRecruitClassesTable = "table_team_recruitment_class_all";
    static constexpr std::string_view kRecruitMembersTable = "table_team_recruitment_members_all";

    static const qvgui::WindowDeclaration& Window();
    static TeamManager* Find() { return LogicManager::Find<TeamManager>(kName); }

    TeamManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~TeamManager() override;
    TeamManager(const TeamManager&) = delete;
    TeamManager& operator=(const TeamManager&) = delete;

    // The contract's operations for the server messages.
    void RefreshTeamPage() override;
    void ClearMembers() override { memberSet.clear(); }
    void OnMemberStatus(int32_t memberId, const std::string& name, int16_t rank, int32_t lastSeen, int16_t level,
                        uint8_t subscriber, const std::string& className) override;
    void SetRecruitMinLevelText(const std::wstring& text) override;
    void SetRecruitMaxLevelText(const std::wstring& text) override;
    void SetRecruitmentTeams() override;
    void SetRecruitMembers() override;
    void UpdateRecruitmentTeam(const RecruitTeamRecord& record) override;
    void UpdateRecruitMember(const RecruitMemberRecord& record) override;
    void FillRecruitClasses() override;
    void SetRecruitState() override;

    // The game-state reset at login and logout: the start page, an empty header and tables.
    void Reset();

    // Named slots: the pages and the control menu.
    void OnTeamDialogInit();
    void OnNewTeam();
    void OnJoinTeam();
    void OnClickMain();
    void OnClickSkills();
    void TeamDialogNameEditChanged(const irr::core::stringw& text);
    void TeamDialogConfirmCreateClicked();
    void TeamDialogCancelCreateClicked();
    void OnTeamLeave();
    void TeamDialogConfirmLeaveClicked();
    void TeamDialogCancelLeaveClicked();
    void TeamDialogEnterPressed();
    void TeamDialogEscapePressed();
    void OnTeamWeb();
    void OnTeamControl();
    void OnMenuTeamControl(const irr::core::stringw& entry);
    void SetTithe(const irr::core::stringw& text);
    void GiveMoney(qvgui::quantentry::QVGUIQuantityEntry* entry);
    void TakeMoney(qvgui::quantentry::QVGUIQuantityEntry* entry);
    void OnSubmitTeamLoginMessage(const irr::core::stringw& text);
    // The members.
    void OnTeamMembersShowOfflineChanged(const irr::core::stringw& value);
    void OnTeamMembersSearchChanged(const irr::core::stringw& text);
    void OnTeamMemberSelect(const irr::core::stringw& data);
    void OnTeamMemberRightClick(const irr::core::stringw& data);
    void OnTeamMemberDoubleClick(const irr::core::stringw& data);
    void OnMenuTeamOpts(const irr::core::stringw& entry);
    // The skills.
    void OnTeamSkillSelect(const irr::core::stringw& data);
    void OnTeamSkillTrain();
    // The join list.
    void OnTeamRecruitmentTeamSelect(const irr::core::stringw& data);
    void OnTeamRecruitmentTeamJoin();
    void OnTeamRecruitmentTeamCancelJoin();
    void OnTeamRecruitmentTeamRefresh();
    void OnTeamRecruitmentTeamCancel();
    // The recruitment dialog: the notice (levels, classes), starting and stopping it, the applicants.
    void OnTeamRecruitmentDialogInit();
    void OnTeamRecruitmentDialogVisibilityChanged(const irr::core::stringw& value);
    void OnTeamRecruitmentMinLvlChanged(const irr::core::stringw& text);
    void OnTeamRecruitmentMaxLvlChanged(const irr::core::stringw& text);
    void OnTeamRecruitmentClassSelect(const irr::core::stringw& data);
    void OnTeamRecruitmentClassAdd();
    void OnTeamRecruitmentClassAddType(const irr::core::stringw& text);
    void OnTeamRecruitmentClassRemove();
    void OnTeamRecruitmentStart();
    void OnTeamRecruitmentStop();
    void OnTeamRecruitmentMembersSelect(const irr::core::stringw& data);
    void OnTeamRecruitmentMembersAccept();
    void OnTeamRecruitmentMembersReject();

    // The page shown: the contract's team state, which the team message sets to 2 in a team, 0 not.
    int32_t page() const { return teamState; }
    int32_t selectedMember() const { return selectedMember_; }
    int32_t selectedSkill() const { return selectedSkill_; }
    int32_t selectedRecruitClass() const { return selectedRecruitClass_; }
    const std::wstring& enteredName() const { return enteredName_; }

    // A member's last-seen cell at the time now (seconds since 1970).
    static std::wstring LastSeenText(int32_t lastSeen, int64_t now);
    // A member's class cell.
    static std::wstring ClassText(const std::string& className);

private:
    void ShowPage(int32_t page);
    void EmitHeader();
    void EmitProgress();
    void FillMembersTable();
    void FillSkillsTable();
    void ShowRecruitPanel();
    const RecruitTeamRecord* FindRecruitTeam(int32_t teamId) const;
    void CreateTeam();
    void LeaveTeam();
    void Whisper(int32_t memberId);

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> membersTable_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> skillsTable_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> recruitTeamsTable_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> recruitClassesTable_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> recruitMembersTable_;
    std::wstring enteredName_;
    bool showOffline_ = false;
    std::wstring searchText_;
    int32_t selectedMember_ = -1;
    // -1 until a skill row is chosen: training sends nothing.
    int32_t selectedSkill_ = -1;
    // The class row chosen in the recruitment dialog, -1 for none.
    int32_t selectedRecruitClass_ = -1;
};
