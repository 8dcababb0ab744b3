/*
 * Drives the team window: a page machine kept in teamState, the member list with its log-on
 * notices, the team skills, and recruitment seen both by someone looking for a team and by the
 * team itself. Window events come in through the slot table, change the manager's fields, and then
 * send a server message or redraw through kit_ and the five table signals. Drawing reads those
 * fields, so they have to be set before a refresh is called. Tables are rebuilt whole from the
 * stored records, not patched row by row.
 */
#include "logic/social/team_manager.h"
#include "core/wide_text_rules.h"

#include "chat/chat.h"
#include "core/game_terms.h"
#include "core/number_text.h"
#include "core/numeric_locale.h"
#include "game/game_status.h"
#include "hud/quantity_entry.h"
#include "logic/social/friends_manager.h"
#include "logic/social/generic_list_selection_manager.h"
#include "logic/social/social_host.h"
#include "logic/social/social_text.h"
#include "managers/generic_entry_manager.h"
#include "managers/squad_manager.h"
#include "net/client_messages/social_messages.h"
#include "net/http/open_url.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <cstdio>
#include <sstream>

namespace
{

// Pairs a slot name with the member that handles it. Some of these names are also passed as plain
// strings, such as "SetTithe" to the entry prompt and "OnTeamRecruitmentClassAddType" to the list
// picker, so renaming a handler means changing those strings too.
#define TEAM_MANAGER_SLOTS(SLOT)                                                                             \
    SLOT(OnTeamDialogInit, &TeamManager::OnTeamDialogInit)                                                   \
    SLOT(OnNewTeam, &TeamManager::OnNewTeam)                                                                 \
    SLOT(OnJoinTeam, &TeamManager::OnJoinTeam)                                                               \
    SLOT(OnClickMain, &TeamManager::OnClickMain)                                                             \
    SLOT(OnClickSkills, &TeamManager::OnClickSkills)                                                         \
    SLOT(TeamDialogNameEditChanged, &TeamManager::TeamDialogNameEditChanged)                                 \
    SLOT(TeamDialogConfirmCreateClicked, &TeamManager::TeamDialogConfirmCreateClicked)                       \
    SLOT(TeamDialogCancelCreateClicked, &TeamManager::TeamDialogCancelCreateClicked)                         \
    SLOT(OnTeamLeave, &TeamManager::OnTeamLeave)                                                             \
    SLOT(TeamDialogConfirmLeaveClicked, &TeamManager::TeamDialogConfirmLeaveClicked)                         \
    SLOT(TeamDialogCancelLeaveClicked, &TeamManager::TeamDialogCancelLeaveClicked)                           \
    SLOT(TeamDialogEnterPressed, &TeamManager::TeamDialogEnterPressed)                                       \
    SLOT(TeamDialogEscapePressed, &TeamManager::TeamDialogEscapePressed)                                     \
    SLOT(OnTeamWeb, &TeamManager::OnTeamWeb)                                                                 \
    SLOT(OnTeamControl, &TeamManager::OnTeamControl)                                                         \
    SLOT(OnMenuTeamControl, &TeamManager::OnMenuTeamControl)                                                 \
    SLOT(SetTithe, &TeamManager::SetTithe)                                                                   \
    SLOT(GiveMoney, &TeamManager::GiveMoney)                                                                 \
    SLOT(TakeMoney, &TeamManager::TakeMoney)                                                                 \
    SLOT(OnSubmitTeamLoginMessage, &TeamManager::OnSubmitTeamLoginMessage)                                   \
    SLOT(OnTeamMembersShowOfflineChanged, &TeamManager::OnTeamMembersShowOfflineChanged)                     \
    SLOT(OnTeamMembersSearchChanged, &TeamManager::OnTeamMembersSearchChanged)                               \
    SLOT(OnTeamMemberSelect, &TeamManager::OnTeamMemberSelect)                                               \
    SLOT(OnTeamMemberRightClick, &TeamManager::OnTeamMemberRightClick)                                       \
    SLOT(OnTeamMemberDoubleClick, &TeamManager::OnTeamMemberDoubleClick)                                     \
    SLOT(OnMenuTeamOpts, &TeamManager::OnMenuTeamOpts)                                                       \
    SLOT(OnTeamSkillSelect, &TeamManager::OnTeamSkillSelect)                                                 \
    SLOT(OnTeamSkillTrain, &TeamManager::OnTeamSkillTrain)                                                   \
    SLOT(OnTeamRecruitmentTeamSelect, &TeamManager::OnTeamRecruitmentTeamSelect)                             \
    SLOT(OnTeamRecruitmentTeamJoin, &TeamManager::OnTeamRecruitmentTeamJoin)                                 \
    SLOT(OnTeamRecruitmentTeamCancelJoin, &TeamManager::OnTeamRecruitmentTeamCancelJoin)                     \
    SLOT(OnTeamRecruitmentTeamRefresh, &TeamManager::OnTeamRecruitmentTeamRefresh)                           \
    SLOT(OnTeamRecruitmentTeamCancel, &TeamManager::OnTeamRecruitmentTeamCancel)                             \
    SLOT(OnTeamRecruitmentDialogInit, &TeamManager::OnTeamRecruitmentDialogInit)                             \
    SLOT(OnTeamRecruitmentDialogVisibilityChanged, &TeamManager::OnTeamRecruitmentDialogVisibilityChanged)   \
    SLOT(OnTeamRecruitmentMinLvlChanged, &TeamManager::OnTeamRecruitmentMinLvlChanged)                       \
    SLOT(OnTeamRecruitmentMaxLvlChanged, &TeamManager::OnTeamRecruitmentMaxLvlChanged)                       \
    SLOT(OnTeamRecruitmentClassSelect, &TeamManager::OnTeamRecruitmentClassSelect)                           \
    SLOT(OnTeamRecruitmentClassAdd, &TeamManager::OnTeamRecruitmentClassAdd)                                 \
    SLOT(OnTeamRecruitmentClassAddType, &TeamManager::OnTeamRecruitmentClassAddType)                         \
    SLOT(OnTeamRecruitmentClassRemove, &TeamManager::OnTeamRecruitmentClassRemove)                           \
    SLOT(OnTeamRecruitmentStart, &TeamManager::OnTeamRecruitmentStart)                                       \
    SLOT(OnTeamRecruitmentStop, &TeamManager::OnTeamRecruitmentStop)                                         \
    SLOT(OnTeamRecruitmentMembersSelect, &TeamManager::OnTeamRecruitmentMembersSelect)                       \
    SLOT(OnTeamRecruitmentMembersAccept, &TeamManager::OnTeamRecruitmentMembersAccept)                       \
    SLOT(OnTeamRecruitmentMembersReject, &TeamManager::OnTeamRecruitmentMembersReject)
QVGUI_SLOT_TABLE(kTeamSlots, TEAM_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The kind has to agree with the call that emits the value: Flag names go through EmitFlag and
// Text names through EmitText. Numbers such as the level limits and the XP bar travel as Text.
constexpr qvgui::BoundValueName kTeamValues[] = {
    {"create_group_visible", Flag},
    {"prompt_text", Text},
    {"create_team_button_enabled", Flag},
    {"join_team_button_enabled", Flag},
    {"name_entry_group_visible", Flag},
    {"name_edit_error_text", Text},
    {"confirm_create_button_enabled", Flag},
    {"main_group_visible", Flag},
    {"static_teamname_text", Text},
    {"static_rank_text", Text},
    {"static_credits_text", Text},
    {"static_tithe_text", Text},
    {"static_team_level_text", Text},
    {"team_xp_bar_value", Text},
    {"team_xp_bar_tooltip", Text},
    {"confirm_leave_group_visible", Flag},
    {"menu_control_popup", Text},
    {"initiate_chat", Text},
    {"teammembers_search_text", Text},
    {"teammember_context_popup", Text},
    {"teammember_context_text", Text},
    {"teammember_context_data", Text},
    {"team_skills_group_visible", Flag},
    {"static_team_skill_points_text", Text},
    {"team_skill_description", Text},
    {"team_skill_train_button_show", Flag},
    {"join_group_visible", Flag},
    {"button_team_recruitment_join_visible", Flag},
    {"button_team_recruitment_cancel_join_visible", Flag},
    {"dialog_team_recruitment_visible", Flag},
    {"dialog_team_recruitment_no_info_visible", Flag},
    {"dialog_team_recruitment_post_visible", Flag},
    {"dialog_team_recruitment_members_visible", Flag},
    {"team_recruitment_min_lvl", Text},
    {"team_recruitment_max_lvl", Text},
};

constexpr qvgui::WindowDeclaration kTeamWindow{TeamManager::kName, kTeamSlots, kTeamValues};

// CSMteam's actions; kind 1 names the target by id, 2 by name.
constexpr int32_t kTeamCreate = 0;
constexpr int32_t kTeamLeave = 5;
constexpr int32_t kById = 1;
constexpr int32_t kByName = 2;
// The skill a player needs to found a team.
constexpr int16_t kLeadershipSkill = 13;
// The highest rank that promotes, demotes, boots and trains: Councillor.
constexpr int32_t kCouncillor = 2;
// The position is the class id, so the order can't change without changing what stored ids mean.
// ClassName and the two class-adding handlers spell out the bound 9, and a new entry needs those
// raised as well.
constexpr const char* kClassNames[] = {"No Class", "Speed Demon",   "Seer",      "Fleet Commander", "Gunner",
                                       "Shield Monkey", "Engineer", "Berserker", "Ranger"};

std::wstring ToWide(const irr::core::stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}

// Gives every cell the same colour, kRowColour, so tables built through MakeRow look alike.
qvgui::QVGUITableCell Cell(const std::wstring& text)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(TeamManager::kRowColour);
    return cell;
}

// Builds one row whose cells follow the order of the given texts. The key is stored as decimal
// text in userData and identifies the record behind the row: a member id, a team id, a class id or
// an index into TeamSkillTable. The select handlers likewise parse a leading integer from the text
// they receive.
qvgui::QVGUITable::Row MakeRow(int64_t key, const std::vector<std::wstring>& cells)
{
    qvgui::QVGUITable::Row row(static_cast<irr::s32>(cells.size()));
    row.userData = std::to_wstring(key).c_str();
    for (const std::wstring& text : cells)
        row.addCell(Cell(text));
    return row;
}

// Prints through the user's numeric locale, which decides the digit grouping. Under a locale with
// comma groups, 1234567 becomes 1,234,567.
std::wstring Grouped(int64_t value)
{
    std::ostringstream text;
    text.imbue(UserNumericLocale());
    text << value;
    return WidenBytes(text.str());
}

// An id outside 0 to 8 gives "Undefined" instead of reading past the array, so ids from received
// records can be shown without a check by the caller.
std::wstring ClassName(int32_t classId)
{
    return WidenBytes(classId >= 0 && classId < 9 ? kClassNames[classId] : "Undefined");
}

// Puts a comma before every name but the first, so ids 2 and 7 give "Seer, Berserker" and an empty
// list gives empty text.
std::wstring ClassList(const std::vector<int32_t>& classIds)
{
    std::wstring text;
    for (const int32_t id : classIds)
        text += (text.empty() ? L"" : L", ") + ClassName(id);
    return text;
}

// Requests the team announcement; nothing is returned here. The control menu later offers the
// stored announcementText for editing.
void AskForLoginMessage()
{
    CSMgetannouncementmsg().Send();
}

} // namespace

const qvgui::WindowDeclaration& TeamManager::Window()
{
    return kTeamWindow;
}

// Registers the five table signals by the addresses of members, so this object has to stay where
// it is while they are registered. The last call ties initiate_chat to the chat window's whisper
// slot by name.
TeamManager::TeamManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kTeamWindow, this)
{
    teamRank = 1;
    recruitMaxLevel = 99999;
    registry_.AddSignal({kName, std::string(kMembersTable)}, &membersTable_);
    registry_.AddSignal({kName, std::string(kSkillsTable)}, &skillsTable_);
    registry_.AddSignal({kName, std::string(kRecruitTeamsTable)}, &recruitTeamsTable_);
    registry_.AddSignal({kName, std::string(kRecruitClassesTable)}, &recruitClassesTable_);
    registry_.AddSignal({kName, std::string(kRecruitMembersTable)}, &recruitMembersTable_);
    registry_.ConnectByName({kName, "initiate_chat"}, {"Chat", "ChatOpenWhisper"}, true);
}

// Takes back each table signal the constructor added, with the same name and address, because the
// registry would otherwise keep pointers to destroyed members. The logic manager may already be
// gone at this point, hence the null check.
TeamManager::~TeamManager()
{
    registry_.RemoveSignal({kName, std::string(kMembersTable)}, &membersTable_);
    registry_.RemoveSignal({kName, std::string(kSkillsTable)}, &skillsTable_);
    registry_.RemoveSignal({kName, std::string(kRecruitTeamsTable)}, &recruitTeamsTable_);
    registry_.RemoveSignal({kName, std::string(kRecruitClassesTable)}, &recruitClassesTable_);
    registry_.RemoveSignal({kName, std::string(kRecruitMembersTable)}, &recruitMembersTable_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// ---- The page machine.

void TeamManager::RefreshTeamPage()
{
    for (const char* group : {"create_group_visible", "name_entry_group_visible", "main_group_visible",
                              "team_skills_group_visible", "confirm_leave_group_visible", "join_group_visible"})
        kit_.EmitFlag(group, false);
    switch (teamState)
    {
    case kStartPage:
    {
        // One level of the leadership skill is enough to found a team. Joining has no such
        // condition, so only the create button and the prompt depend on it.
        const bool mayCreate = SkillLevelRef(kLeadershipSkill) >= 1;
        kit_.EmitFlag("create_team_button_enabled", mayCreate);
        kit_.EmitFlag("join_team_button_enabled", true);
        kit_.EmitText("prompt_text", host_.GetString(mayCreate ? "id_team_create_prompt" : "id_team_no_skill").c_str());
        kit_.EmitFlag("create_group_visible", true);
        // Returning to the start page also closes the recruitment dialog, which is a separate flag
        // and isn't covered by the loop that hides the page groups.
        kit_.EmitFlag("dialog_team_recruitment_visible", false);
        break;
    }
    case kNameEntryPage:
        // The button follows the trimmed name, and TeamDialogNameEditChanged refreshes this page
        // after each edit to keep the two in step.
        kit_.EmitFlag("confirm_create_button_enabled", !enteredName_.empty());
        kit_.EmitFlag("name_entry_group_visible", true);
        break;
    case kMainPage:
        EmitHeader();
        EmitProgress();
        FillMembersTable();
        kit_.EmitFlag("main_group_visible", true);
        break;
    case kConfirmLeavePage:
        kit_.EmitFlag("confirm_leave_group_visible", true);
        break;
    case kJoinPage:
        kit_.EmitFlag("join_group_visible", true);
        // The records already held are drawn at once, then a newer list is requested, so the table
        // isn't blank while the answer is on its way.
        SetRecruitmentTeams();
        CSMTeamRecruitmentTeamRefresh().Send();
        break;
    case kSkillsPage:
        EmitHeader();
        kit_.EmitText("static_team_skill_points_text", Grouped(progressD).c_str());
        EmitProgress();
        FillSkillsTable();
        kit_.EmitText("team_skill_description", L"");
        // Ranks count downwards in authority, so below 3 means rank 2 or better, the same group
        // that kCouncillor describes.
        kit_.EmitFlag("team_skill_train_button_show", teamRank < 3);
        kit_.EmitFlag("team_skills_group_visible", true);
        break;
    default:
        break;
    }
    // Runs after every refresh, including those caused by typing a name, but only in game.
    if (LoginState == kLoginStateInGame)
        AskForLoginMessage();
}

// Fills the texts shared by the main and skills pages. The team level is cut to its whole part
// here, and EmitProgress shows the remainder.
void TeamManager::EmitHeader()
{
    kit_.EmitText("static_teamname_text", WidenBytes(teamName).c_str());
    kit_.EmitText("static_rank_text", WidenBytes(TeamRankName(teamRank)).c_str());
    kit_.EmitText("static_credits_text", Grouped(static_cast<int64_t>(progressA)).c_str());
    kit_.EmitText("static_team_level_text", Grouped(static_cast<int64_t>(std::trunc(teamLevel))).c_str());
    char tithe[64];
    // progressB is a fraction, so 0.1 prints as 10.00%. The doubled percent sign yields the
    // literal one.
    std::snprintf(tithe, sizeof tithe, "%2.2f%%", progressB * 100.0);
    kit_.EmitText("static_tithe_text", WidenBytes(tithe).c_str());
}

// The fractional part of teamLevel is the progress towards the next level. A level of 4.25 gives a
// bar value of 0.25 and the tooltip "250 / 1000 to next level."
void TeamManager::EmitProgress()
{
    const double fraction = teamLevel - std::trunc(teamLevel);
    std::ostringstream value;
    value << fraction;
    kit_.EmitText("team_xp_bar_value", WidenBytes(value.str()).c_str());
    kit_.EmitText("team_xp_bar_tooltip",
                  (std::to_wstring(static_cast<int64_t>(fraction * 1000.0)) + L" / 1000 to next level.").c_str());
}

// Changes page by setting the state first and drawing second; RefreshTeamPage reads teamState, so
// the reverse order would draw the old page.
void TeamManager::ShowPage(int32_t page)
{
    teamState = page;
    RefreshTeamPage();
}

// Puts the page, rank, selections and recruitment limits back to their starting values, with -1
// standing for nothing selected. The level limits and the XP bar are emitted by hand because
// drawing the start page doesn't touch them. The refresh comes last so that it draws the state
// just reset.
void TeamManager::Reset()
{
    teamState = kStartPage;
    teamId = 0;
    teamLinkId = 0;
    teamRank = 1;
    progressB = 0.0;
    progressA = 0;
    teamSkillLevels.fill(0);
    showOffline_ = false;
    selectedMember_ = -1;
    selectedRecruitTeamId = -1;
    recruitState = 0;
    recruitMinLevel = 0;
    recruitMaxLevel = 99999;
    recruitClassIds.clear();
    selectedRecruitClass_ = -1;
    selectedRecruitMemberId = -1;
    qvgui::QVGUITable::RowList none;
    membersTable_.emit(none);
    recruitTeamsTable_.emit(none);
    recruitMembersTable_.emit(none);
    skillsTable_.emit(none);
    kit_.EmitText("team_recruitment_min_lvl", L"0");
    kit_.EmitText("team_recruitment_max_lvl", L"99999");
    kit_.EmitText("team_xp_bar_value", L"0.000000");
    kit_.EmitText("team_xp_bar_tooltip", L"");
    RefreshTeamPage();
}

// Asks for the announcement whatever the login state, whereas the refresh that follows asks only
// in game.
void TeamManager::OnTeamDialogInit()
{
    AskForLoginMessage();
    RefreshTeamPage();
}

void TeamManager::OnNewTeam()
{
    ShowPage(kNameEntryPage);
}

void TeamManager::OnJoinTeam()
{
    ShowPage(kJoinPage);
}

void TeamManager::OnClickMain()
{
    ShowPage(kMainPage);
}

void TeamManager::OnClickSkills()
{
    ShowPage(kSkillsPage);
}

// Stores the trimmed text, which is what CreateTeam sends, then refreshes so that the confirm
// button matches it.
void TeamManager::TeamDialogNameEditChanged(const irr::core::stringw& text)
{
    enteredName_ = TrimName(ToWide(text));
    RefreshTeamPage();
}

// Shared by the confirm button and the Enter key. An empty name does nothing and keeps the page
// open. A player already in a team sends no request but still goes back to the start page. teamId
// isn't changed here, as sending the request doesn't make the player a member.
void TeamManager::CreateTeam()
{
    if (enteredName_.empty())
        return;
    if (teamId == 0)
        CSMteam(kTeamCreate, kByName, 0, NarrowToLowBytes(enteredName_), 0).Send();
    ShowPage(kStartPage);
}

void TeamManager::TeamDialogConfirmCreateClicked()
{
    CreateTeam();
}

void TeamManager::TeamDialogCancelCreateClicked()
{
    ShowPage(kStartPage);
}

void TeamManager::OnTeamLeave()
{
    ShowPage(kConfirmLeavePage);
}

// Sends only from the confirmation page, so a stray call from another page can't leave the team.
// The page and teamId stay as they are after the request.
void TeamManager::LeaveTeam()
{
    if (teamId != 0 && teamState == kConfirmLeavePage)
        CSMteam(kTeamLeave, kById, 0, {}, 0).Send();
}

void TeamManager::TeamDialogConfirmLeaveClicked()
{
    LeaveTeam();
}

// Goes back to the page that fits the player's membership: the main page inside a team, the start
// page without one.
void TeamManager::TeamDialogCancelLeaveClicked()
{
    ShowPage(teamId != 0 ? kMainPage : kStartPage);
}

// Enter takes the forward step of the current page, through the same helpers as the buttons. The
// main, join and skills pages ignore it.
void TeamManager::TeamDialogEnterPressed()
{
    switch (teamState)
    {
    case kStartPage:
        ShowPage(kNameEntryPage);
        break;
    case kNameEntryPage:
        CreateTeam();
        break;
    case kConfirmLeavePage:
        LeaveTeam();
        break;
    default:
        break;
    }
}

// Escape goes one step back. On the join page it runs the full cancel, which also withdraws the
// join requests, and on the start and main pages it does nothing.
void TeamManager::TeamDialogEscapePressed()
{
    switch (teamState)
    {
    case kNameEntryPage:
        ShowPage(kStartPage);
        break;
    case kConfirmLeavePage:
        ShowPage(teamId != 0 ? kMainPage : kStartPage);
        break;
    case kJoinPage:
        OnTeamRecruitmentTeamCancel();
        break;
    case kSkillsPage:
        ShowPage(kMainPage);
        break;
    default:
        break;
    }
}

// Withdraws all join requests before leaving the page. The state check means a late event from
// another page neither cancels them nor changes the page.
void TeamManager::OnTeamRecruitmentTeamCancel()
{
    if (teamState != kJoinPage)
        return;
    CSMTeamRecruitmentTeamCancelAllJoin().Send();
    ShowPage(kStartPage);
}

// ---- The join list.

const RecruitTeamRecord* TeamManager::FindRecruitTeam(int32_t teamId) const
{
    const auto found = std::find_if(recruitTeams.begin(), recruitTeams.end(),
                                    [&](const RecruitTeamRecord& team) { return team.teamId == teamId; });
    return found != recruitTeams.end() ? &*found : nullptr;
}

// Shows one of two buttons, join or cancel join, according to whether the chosen team has a
// pending request. A team that isn't in the list counts as not pending.
void TeamManager::OnTeamRecruitmentTeamSelect(const irr::core::stringw& data)
{
    selectedRecruitTeamId = LeadingInteger(ToWide(data));
    const RecruitTeamRecord* team = FindRecruitTeam(selectedRecruitTeamId);
    const bool pending = team != nullptr && team->pendingRequest != 0;
    kit_.EmitFlag("button_team_recruitment_join_visible", !pending);
    kit_.EmitFlag("button_team_recruitment_cancel_join_visible", pending);
}

// The first argument tells the two requests apart: 1 asks to join and 0, in the cancel handler,
// takes the request back. Neither handler edits the record's pendingRequest, so the buttons change
// when an updated record arrives through UpdateRecruitmentTeam.
void TeamManager::OnTeamRecruitmentTeamJoin()
{
    if (teamState == kJoinPage && selectedRecruitTeamId != -1)
        CSMTeamRecruitmentTeamJoin(1, selectedRecruitTeamId).Send();
}

void TeamManager::OnTeamRecruitmentTeamCancelJoin()
{
    if (teamState == kJoinPage && selectedRecruitTeamId != -1)
        CSMTeamRecruitmentTeamJoin(0, selectedRecruitTeamId).Send();
}

void TeamManager::OnTeamRecruitmentTeamRefresh()
{
    if (teamState == kJoinPage)
        CSMTeamRecruitmentTeamRefresh().Send();
}

// ---- The recruitment dialog.

void TeamManager::OnTeamRecruitmentDialogInit()
{
    if (LoginState == kLoginStateInGame && recruitState == 0)
        CSMTeamRecruitmentRecruitRefresh().Send();
    ShowRecruitPanel();
}

// The value is expected as some text, a bar and a number. "dialog|1" reports the viewer as open,
// while "dialog|0" or a value without a bar reports it as closed.
void TeamManager::OnTeamRecruitmentDialogVisibilityChanged(const irr::core::stringw& value)
{
    const std::wstring text = ToWide(value);
    const size_t bar = text.find(L'|');
    const bool visible = bar != std::wstring::npos && LeadingInteger(std::wstring_view(text).substr(bar + 1)) == 1;
    CSMTeamRecruitmentRecruitViewer(visible ? 1 : 0).Send();
}

// Only stores the limit. It reaches the server when OnTeamRecruitmentStart sends both limits
// together with the class list.
void TeamManager::OnTeamRecruitmentMinLvlChanged(const irr::core::stringw& text)
{
    recruitMinLevel = LeadingInteger(ToWide(text));
}

void TeamManager::OnTeamRecruitmentMaxLvlChanged(const irr::core::stringw& text)
{
    recruitMaxLevel = LeadingInteger(ToWide(text));
}

void TeamManager::OnTeamRecruitmentClassSelect(const irr::core::stringw& data)
{
    selectedRecruitClass_ = LeadingInteger(ToWide(data));
}

// Offers the classes that aren't chosen yet. With all nine chosen there is nothing to pick and no
// list opens. Each row carries the exact class name, because OnTeamRecruitmentClassAddType turns
// the picked text back into an id by comparing names.
void TeamManager::OnTeamRecruitmentClassAdd()
{
    std::vector<GenericListSelectionManager::LocalRow> rows;
    for (int32_t classId = 0; classId < 9; ++classId)
        if (std::find(recruitClassIds.begin(), recruitClassIds.end(), classId) == recruitClassIds.end())
            rows.push_back({kClassNames[classId], {kClassNames[classId]}});
    if (rows.empty())
        return;
    auto* lists = LogicManager::Find<GenericListSelectionManager>(GenericListSelectionManager::kName);
    if (lists == nullptr)
        return;
    // The list is shown only if its setup succeeded. The final argument names the slot that
    // receives the choice.
    if (lists->ShowLocalList("Select Team Recruitment Class", "teamrecruitmentclass", {"Class"}, rows, this,
                             "OnTeamRecruitmentClassAddType"))
        lists->ShowList();
}

void TeamManager::OnTeamRecruitmentClassAddType(const irr::core::stringw& text)
{
    const std::string name = NarrowToLowBytes(ToWide(text));
    int32_t chosen = 0;
    for (int32_t classId = 0; classId < 9; ++classId)
        if (name == kClassNames[classId])
        {
            chosen = classId;
            break;
        }
    recruitClassIds.push_back(chosen);
    // Sorting has to come before unique, which drops only neighbouring duplicates. Adding 2 to {2,
    // 7} gives {2, 7, 2}, then {2, 2, 7}, and finally {2, 7}.
    std::sort(recruitClassIds.begin(), recruitClassIds.end());
    recruitClassIds.erase(std::unique(recruitClassIds.begin(), recruitClassIds.end()), recruitClassIds.end());
    FillRecruitClasses();
}

// Clears the selection after the erase, so a second click does nothing until another class is
// picked.
void TeamManager::OnTeamRecruitmentClassRemove()
{
    if (selectedRecruitClass_ == -1)
        return;
    std::erase(recruitClassIds, selectedRecruitClass_);
    selectedRecruitClass_ = -1;
    FillRecruitClasses();
}

// Falls back to state 0 once the request is sent, so the no-info view is shown until recruitState
// is set anew and SetRecruitState redraws. Stopping works the same way.
void TeamManager::OnTeamRecruitmentStart()
{
    CSMTeamRecruitmentRecruitStart(recruitMinLevel, recruitMaxLevel, recruitClassIds).Send();
    recruitState = 0;
    ShowRecruitPanel();
}

void TeamManager::OnTeamRecruitmentStop()
{
    CSMTeamRecruitmentRecruitStop().Send();
    recruitState = 0;
    ShowRecruitPanel();
}

void TeamManager::OnTeamRecruitmentMembersSelect(const irr::core::stringw& data)
{
    selectedRecruitMemberId = LeadingInteger(ToWide(data));
}

// Applies only in state 2, when the members panel is showing, and with an applicant selected.
// Rejecting has the same conditions.
void TeamManager::OnTeamRecruitmentMembersAccept()
{
    if (recruitState == 2 && selectedRecruitMemberId != -1)
        CSMTeamRecruitmentRecruitAccept(selectedRecruitMemberId).Send();
}

void TeamManager::OnTeamRecruitmentMembersReject()
{
    if (recruitState == 2 && selectedRecruitMemberId != -1)
        CSMTeamRecruitmentRecruitReject(selectedRecruitMemberId).Send();
}

// ---- The web page and the control menu.

void TeamManager::OnTeamWeb()
{
    std::string address = "http://" + host_.WebHost() + "/team/info/";
    if (teamLinkId > 0)
        address += std::to_string(teamLinkId);
    else if (teamId > 0)
        address += std::to_string(teamId);
    OpenUrl(address);
}

// Sends the mouse position as "x|y", so a pointer at 310, 95 gives "310|95".
void TeamManager::OnTeamControl()
{
    const irr::core::position2di mouse = host_.MousePosition();
    kit_.EmitText("menu_control_popup", (std::to_wstring(mouse.X) + L"|" + std::to_wstring(mouse.Y)).c_str());
}

// Entries 0 to 3 open prompts that answer later through the named slots, so nothing is changed
// while the menu is handled. Without a prompt manager those entries do nothing, but opening the
// recruitment dialog doesn't need one.
void TeamManager::OnMenuTeamControl(const irr::core::stringw& entry)
{
    const int32_t chosen = LeadingInteger(ToWide(entry));
    AskForLoginMessage();
    managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find();
    switch (chosen)
    {
    case 0:
        if (prompts != nullptr)
            prompts->OpenEntry(L"Set tithe you want for your team in hundredths of a percent (i.e., 1000 = 10%):",
                               L"1000", this, "SetTithe", 1, 270);
        break;
    // The two transfers pass different balances: PlayerCredits when giving and the team's credits,
    // progressA, when taking, which is the side the money leaves.
    case 1:
        if (prompts != nullptr)
            prompts->OpenQuantityEntry(L"How many credits to transfer to the team from your ship?", L"0", this,
                                       "GiveMoney", L"Transfer", 0, PlayerCredits);
        break;
    case 2:
        if (prompts != nullptr)
            prompts->OpenQuantityEntry(L"How many credits to transfer from the team to your ship?", L"0", this,
                                       "TakeMoney", L"Transfer", 0, static_cast<int64_t>(progressA));
        break;
    case 3:
        if (prompts != nullptr)
            prompts->OpenEntry(L"Set Team Welcome Message", WidenBytes(announcementText), this,
                               "OnSubmitTeamLoginMessage", 10, 270);
        break;
    case 4:
        kit_.EmitFlag("dialog_team_recruitment_visible", true);
        break;
    default:
        break;
    }
}

// Sends the typed number without scaling, in hundredths of a percent as the prompt asks. Typing
// 1000 means 10%, which the header shows when progressB is 0.1.
void TeamManager::SetTithe(const irr::core::stringw& text)
{
    const std::string narrow = NarrowToLowBytes(ToWide(text));
    CSMteamcontrol("tithe", 0, atolchk(narrow.c_str())).Send();
}

// The prompt hands over its entry object when it closes. Only a result of 1 sends the transfer,
// and the same test guards TakeMoney.
void TeamManager::GiveMoney(qvgui::quantentry::QVGUIQuantityEntry* entry)
{
    if (entry != nullptr && entry->result() == 1)
        CSMteamcontrol("moneytoteam", 0, entry->value()).Send();
}

void TeamManager::TakeMoney(qvgui::quantentry::QVGUIQuantityEntry* entry)
{
    if (entry != nullptr && entry->result() == 1)
        CSMteamcontrol("moneyfromteam", 0, entry->value()).Send();
}

void TeamManager::OnSubmitTeamLoginMessage(const irr::core::stringw& text)
{
    CSMsetannouncementmsg(0, NarrowToLowBytes(ToWide(text))).Send();
    // Asked for after the new text is sent, so that the answer can reflect it.
    AskForLoginMessage();
}

// ---- The members.

std::wstring TeamManager::LastSeenText(int32_t lastSeen, int64_t now)
{
    if (lastSeen == -1)
        return L"Online";
    if (lastSeen == 0)
        return L"Offline";
    const int64_t elapsed = now - lastSeen;
    const int64_t weeks = elapsed / 604800;
    const int64_t days = (elapsed / 86400) % 7;
    const int64_t hours = (elapsed / 3600) % 24;
    const auto count = [](int64_t number, const wchar_t* unit)
    { return std::to_wstring(number) + L" " + unit + (number != 1 ? L"s" : L""); };
    if (weeks >= 1)
        return count(weeks, L"week");
    if (days >= 1)
        return count(days, L"day");
    if (hours >= 1)
        return count(hours, L"hour");
    return L"< 1 hour";
}

std::wstring TeamManager::ClassText(const std::string& className)
{
    // "Berserker Class" shows as Berserker; a name too short for the suffix shows whole.
    constexpr size_t kSuffix = 6;
    // "No Class" needs its own case because cutting six characters would leave just "No".
    if (className == "No Class" || className.size() < kSuffix)
        return WidenBytes(className);
    return WidenBytes(className.substr(0, className.size() - kSuffix));
}

// Rebuilds the list from memberSet with both filters applied. The clock is read once so that all
// rows measure their last-seen time against the same moment.
void TeamManager::FillMembersTable()
{
    const int64_t now = CalendarSeconds();
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, member] : memberSet)
    {
        // Zero and positive times both mean offline; members marked -1 pass this filter.
        if (!showOffline_ && member.lastSeen >= 0)
            continue;
        // searchText_ is already in upper case, so upper-casing the name makes the match ignore
        // case. The text may occur anywhere in the name.
        if (!searchText_.empty() && UpperWide(WidenBytes(member.name)).find(searchText_) == std::wstring::npos)
            continue;
        rows.push_back(MakeRow(id, {WidenBytes(member.name), WidenBytes(TeamRankName(member.rank)),
                                    std::to_wstring(member.level), ClassText(member.className),
                                    member.subscriber == 1 ? L"Subscriber" : L"Free-to-Play",
                                    LastSeenText(member.lastSeen, now)}));
    }
    membersTable_.emit(rows);
}

// Takes in one status report: updates or creates the entry, works out from the old and new
// lastSeen whether the member came or went, and redraws. The notices are optional, but the stored
// state changes whether or not they are shown.
void TeamManager::OnMemberStatus(int32_t memberId, const std::string& name, int16_t rank, int32_t lastSeen,
                                 int16_t level, uint8_t subscriber, const std::string& className)
{
    TeamMemberEntry& member = memberSet[memberId];
    member.id = memberId;
    member.name = name;
    member.rank = rank;
    member.level = level;
    member.className = className;
    member.subscriber = subscriber;
    // Read before lastSeen is overwritten, since log-on and log-off are recognised by comparing
    // the old value with the reported one.
    const int32_t old = member.lastSeen;
    const auto announce = [&](const wchar_t* text, uint32_t colour)
    {
        chat::Chat* chat = chat::Chat::Get();
        if (chat == nullptr || !host_.TeamMemberStatusLines())
            return;
        // The name is text, never a format.
        chat->DeliverLines(chat->FindChannel(L"Team"), irr::video::SColor(colour), WidenBytes(name) + text);
    };
    // Going from 0 or more to -1 is a log-on. Going from -1 to 0 is a log-off, stamped with the
    // current time because the report carries none. A second 0 matches no branch, so the first
    // stamp survives and the last-seen time keeps growing.
    if (old >= 0 && lastSeen == -1)
    {
        announce(L" has logged on.", kLogOnColour);
        member.lastSeen = -1;
    }
    else if (lastSeen != 0)
        member.lastSeen = lastSeen;
    else if (old < 0)
    {
        announce(L" has logged off.", kLogOffColour);
        member.lastSeen = static_cast<int32_t>(CalendarSeconds());
    }
    // A negative rank takes the member out of the set. This has to stay last, because erasing ends
    // the life of the entry that member refers to.
    if (rank >= 0)
        FillMembersTable();
    else
        memberSet.erase(memberId);
}

// Folds the letters before comparing, so "True" and "true" both turn the offline members on. Any
// other text turns them off.
void TeamManager::OnTeamMembersShowOfflineChanged(const irr::core::stringw& value)
{
    std::wstring text = ToWide(value);
    for (wchar_t& c : text)
        c = FoldAsciiCapital(c);
    showOffline_ = text == L"true";
    FillMembersTable();
}

// Kept in upper case for the comparison in FillMembersTable. An unchanged search returns early and
// spares a rebuild of the table.
void TeamManager::OnTeamMembersSearchChanged(const irr::core::stringw& text)
{
    const std::wstring search = UpperWide(ToWide(text));
    if (search == searchText_)
        return;
    searchText_ = search;
    FillMembersTable();
}

void TeamManager::OnTeamMemberSelect(const irr::core::stringw& data)
{
    selectedMember_ = LeadingInteger(ToWide(data));
}

// Builds the context menu as two bar-separated lists, one of labels and one of data, matched by
// position. The row argument is unused: OnMenuTeamOpts acts on selectedMember_, so the target is
// the member last selected.
void TeamManager::OnTeamMemberRightClick(const irr::core::stringw&)
{
    const irr::core::position2di mouse = host_.MousePosition();
    kit_.EmitText("teammember_context_popup", (std::to_wstring(mouse.X) + L"|" + std::to_wstring(mouse.Y)).c_str());
    const bool officer = teamRank <= kCouncillor;
    struct Entry
    {
        const char* textId;
        const wchar_t* data;
        bool officersOnly;
    };
    // The data numbers are the cases of OnMenuTeamOpts. Separators carry empty data but still take
    // a place in both lists. An officer gets "0|1||2|3||4||5" and others get "0|1||5"; marking two
    // separators as officers' entries keeps the shorter menu from showing several in a row.
    constexpr Entry kEntries[] = {
        {"id_teamopts_whisper", L"0", false}, {"id_teamopts_invite", L"1", false}, {nullptr, L"", false},
        {"id_teamopts_promote", L"2", true},  {"id_teamopts_demote", L"3", true},  {nullptr, L"", true},
        {"id_teamopts_boot", L"4", true},     {nullptr, L"", true},                {"id_teamopts_friend", L"5", false}};
    std::wstring texts;
    std::wstring data;
    bool first = true;
    for (const Entry& entry : kEntries)
    {
        if (entry.officersOnly && !officer)
            continue;
        if (!first)
        {
            texts += L"|";
            data += L"|";
        }
        first = false;
        texts += entry.textId != nullptr ? host_.GetString(entry.textId) : L"__isseparator__";
        data += entry.data;
    }
    kit_.EmitText("teammember_context_text", texts.c_str());
    kit_.EmitText("teammember_context_data", data.c_str());
}

// Does nothing for an id that isn't in memberSet, which covers a selection of -1 or a member
// removed since.
void TeamManager::Whisper(int32_t memberId)
{
    const auto found = memberSet.find(memberId);
    if (found != memberSet.end())
        OpenWhisper(WidenBytes(found->second.name));
}

void TeamManager::OnTeamMemberDoubleClick(const irr::core::stringw& data)
{
    Whisper(LeadingInteger(ToWide(data)));
}

void TeamManager::OnMenuTeamOpts(const irr::core::stringw& entry)
{
    const int32_t chosen = LeadingInteger(WidenBytes(NarrowToLowBytes(ToWide(entry))));
    const auto member = memberSet.find(selectedMember_);
    switch (chosen)
    {
    case 0:
        Whisper(selectedMember_);
        break;
    case 1:
    {
        const managers::SquadManager* squad = managers::SquadManager::Find();
        // Invites only someone who isn't in the squad already. Without a squad manager that can't
        // be checked, and the invitation is sent.
        if (squad == nullptr || squad->FindMember(selectedMember_) == nullptr)
            CSMgroup(managers::SquadManager::kGroupInvite, kById, selectedMember_, {}).Send();
        break;
    }
    case 2:
    case 3:
    case 4:
        // Promote, demote and boot pass the menu number on as the CSMteam action, so the menu data
        // and the action codes must stay equal. Entry 5 must not join them: as an action, 5 is
        // kTeamLeave.
        if (teamId != 0)
            CSMteam(chosen, kById, selectedMember_, {}, 0).Send();
        break;
    case 5:
        if (FriendsManager* friends = FriendsManager::Find(); friends != nullptr && member != memberSet.end())
            friends->AddFriend(WidenBytes(member->second.name));
        break;
    default:
        break;
    }
}

// ---- The skills.

void TeamManager::FillSkillsTable()
{
    qvgui::QVGUITable::RowList rows;
    for (size_t index = 0; index < kTeamSkillCount; ++index)
    {
        const TeamSkillInfo& skill = TeamSkillTable[index];
        const int32_t level = teamSkillLevels[index];
        rows.push_back(MakeRow(static_cast<int64_t>(index),
                               {WidenBytes(skill.displayName), std::to_wstring(level),
                                std::to_wstring((static_cast<int64_t>(level) + 1) * skill.factor),
                                skill.maxLevel == -1 ? L"" : std::to_wstring(skill.maxLevel)}));
    }
    skillsTable_.emit(rows);
}

// The choice is stored even when it is out of range, which is why OnTeamSkillTrain repeats the
// check. Testing for a negative value comes before the cast, which would turn it into a huge
// index.
void TeamManager::OnTeamSkillSelect(const irr::core::stringw& data)
{
    selectedSkill_ = LeadingInteger(ToWide(data));
    if (selectedSkill_ >= 0 && static_cast<size_t>(selectedSkill_) < kTeamSkillCount)
        kit_.EmitText("team_skill_description",
                      WidenBytes(TeamSkillTable[static_cast<size_t>(selectedSkill_)].description).c_str());
}

void TeamManager::OnTeamSkillTrain()
{
    if (selectedSkill_ >= 0 && static_cast<size_t>(selectedSkill_) < kTeamSkillCount)
        CSMacquireTeamskill(static_cast<int16_t>(selectedSkill_)).Send();
}

// ---- The recruitment tables.

void TeamManager::SetRecruitMinLevelText(const std::wstring& text)
{
    kit_.EmitText("team_recruitment_min_lvl", text.c_str());
}

void TeamManager::SetRecruitMaxLevelText(const std::wstring& text)
{
    kit_.EmitText("team_recruitment_max_lvl", text.c_str());
}

// Redraws the join list and restores the selection by team id, since new rows start without it.
// The buttons are set again from the selected record; if that team is no longer listed, the join
// button is shown.
void TeamManager::SetRecruitmentTeams()
{
    qvgui::QVGUITable::RowList rows;
    bool selectedPending = false;
    for (const RecruitTeamRecord& team : recruitTeams)
    {
        std::wstring name = WidenBytes(team.name);
        if (team.pendingRequest != 0)
            name += L"[Pending Request]";
        // Both numbers are shown as unsigned, so a stored -1 would read 4294967295.
        qvgui::QVGUITable::Row row =
            MakeRow(team.teamId, {name, std::to_wstring(static_cast<uint32_t>(team.firstNumber)),
                                  std::to_wstring(static_cast<uint32_t>(team.secondNumber)), ClassList(team.classIds)});
        if (team.teamId == selectedRecruitTeamId)
        {
            row.selected = true;
            selectedPending = team.pendingRequest != 0;
        }
        rows.push_back(std::move(row));
    }
    recruitTeamsTable_.emit(rows);
    kit_.EmitFlag("button_team_recruitment_join_visible", !selectedPending);
    kit_.EmitFlag("button_team_recruitment_cancel_join_visible", selectedPending);
}

// Replaces the record with the same team id in place, or appends a new one, so ids stay unique and
// a team keeps its position in the list.
void TeamManager::UpdateRecruitmentTeam(const RecruitTeamRecord& record)
{
    auto found = std::find_if(recruitTeams.begin(), recruitTeams.end(),
                              [&](const RecruitTeamRecord& team) { return team.teamId == record.teamId; });
    if (found != recruitTeams.end())
        *found = record;
    else
        recruitTeams.push_back(record);
    SetRecruitmentTeams();
}

void TeamManager::SetRecruitMembers()
{
    qvgui::QVGUITable::RowList rows;
    for (const RecruitMemberRecord& member : recruitMembers)
        rows.push_back(MakeRow(member.memberId, {WidenBytes(member.name),
                                                 std::to_wstring(static_cast<uint32_t>(member.number)),
                                                 ClassList(member.classIds)}));
    recruitMembersTable_.emit(rows);
}

// Works like UpdateRecruitmentTeam, with the member id as the key, and redraws the applicants.
void TeamManager::UpdateRecruitMember(const RecruitMemberRecord& record)
{
    auto found = std::find_if(recruitMembers.begin(), recruitMembers.end(),
                              [&](const RecruitMemberRecord& member) { return member.memberId == record.memberId; });
    if (found != recruitMembers.end())
        *found = record;
    else
        recruitMembers.push_back(record);
    SetRecruitMembers();
}

// With nothing selected, selectedRecruitClass_ is -1, which matches no class id, and no row is
// highlighted.
void TeamManager::FillRecruitClasses()
{
    qvgui::QVGUITable::RowList rows;
    for (const int32_t classId : recruitClassIds)
    {
        qvgui::QVGUITable::Row row = MakeRow(classId, {ClassName(classId)});
        row.selected = classId == selectedRecruitClass_;
        rows.push_back(std::move(row));
    }
    recruitClassesTable_.emit(rows);
}

// Takes no argument: recruitState has to be set before the call, which then only redraws the
// panels.
void TeamManager::SetRecruitState()
{
    ShowRecruitPanel();
}

// Emits all three flags from one state, so at most one panel is visible, and a state other than 0,
// 1 or 2 hides them all.
void TeamManager::ShowRecruitPanel()
{
    kit_.EmitFlag("dialog_team_recruitment_no_info_visible", recruitState == 0);
    kit_.EmitFlag("dialog_team_recruitment_post_visible", recruitState == 1);
    kit_.EmitFlag("dialog_team_recruitment_members_visible", recruitState == 2);
}
