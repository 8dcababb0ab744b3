/*
 * Drives the squad page: server messages and window slots change a small state, which is then sent
 * back to the window through bound values. OnMessage takes the squad id, leader, open setting and
 * member names from SCMgroup and SCMgroupmember, then redraws. Slots either change local state
 * such as the page, the selection or the typed name, or send a request whose result shows up once
 * the server answers. UpdateButtons reads page_ and emits the values of that page alone, so a slot
 * that changes state calls it afterwards. Leaving is the exception: it clears the local squad
 * without waiting for an answer.
 */
#include "logic/social/squad_manager.h"

#include "chat/chat.h"
#include "logic/social/friends_manager.h"
#include "logic/social/social_host.h"
#include "logic/social/social_text.h"
#include "managers/team_manager.h"
#include "messages/social/social_lists.h"
#include "model/items/instance_difficulty.h"
#include "model/items/skill_table.h"
#include "net/client_messages/social_messages.h"
#include "services/game_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iomanip>
#include <sstream>

namespace
{

// Pairs the slot names the window calls with the methods that answer them. The cancel buttons of
// the leave and the name entry pages share SquadDialogBackToMain, as both merely return to the
// main page.
#define SQUAD_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(SquadDialogRevealed, &SquadManager::SquadDialogRevealed)                                            \
    SLOT(SquadDialogMemberSelected, &SquadManager::SquadDialogMemberSelected)                                \
    SLOT(SquadDialogTableDoubleClickedData, &SquadManager::SquadDialogTableDoubleClickedData)                \
    SLOT(SquadDialogTableRightClickedData, &SquadManager::SquadDialogTableRightClickedData)                  \
    SLOT(SquadDialogCreateClicked, &SquadManager::SquadDialogCreateClicked)                                  \
    SLOT(SquadDialogCancelDiffClicked, &SquadManager::SquadDialogCancelDiffClicked)                          \
    SLOT(SquadDialogConfirmDiffClicked, &SquadManager::SquadDialogConfirmDiffClicked)                        \
    SLOT(SquadDialogInviteTargetClicked, &SquadManager::SquadDialogInviteTargetClicked)                      \
    SLOT(SquadDialogInviteOtherClicked, &SquadManager::SquadDialogInviteOtherClicked)                        \
    SLOT(SquadDialogLeaveClicked, &SquadManager::SquadDialogLeaveClicked)                                    \
    SLOT(SquadDialogDifficultyMenuClicked, &SquadManager::SquadDialogDifficultyMenuClicked)                  \
    SLOT(SquadDialogBootClicked, &SquadManager::SquadDialogBootClicked)                                      \
    SLOT(SquadDialogConfirmLeaveClicked, &SquadManager::SquadDialogConfirmLeaveClicked)                      \
    SLOT(SquadDialogCancelLeaveClicked, &SquadManager::SquadDialogBackToMain)                                \
    SLOT(SquadDialogConfirmAddClicked, &SquadManager::SquadDialogConfirmAddClicked)                          \
    SLOT(SquadDialogCancelAddClicked, &SquadManager::SquadDialogBackToMain)                                  \
    SLOT(SquadDialogNameEditChanged, &SquadManager::SquadDialogNameEditChanged)                              \
    SLOT(SquadDialogTableContextItemSelectedIndex, &SquadManager::SquadDialogTableContextItemSelectedIndex)  \
    SLOT(SquadDialogTargetChanged, &SquadManager::SquadDialogTargetChanged)                                  \
    SLOT(SquadDialogShowSquadDamageClicked, &SquadManager::SquadDialogShowSquadDamageClicked)                \
    SLOT(SquadDialogResetSquadDamageClicked, &SquadManager::SquadDialogResetSquadDamageClicked)              \
    SLOT(SetSliderInstanceDiff, &SquadManager::SetSliderInstanceDiff)                                        \
    SLOT(SetSliderInstanceDiffDefault, &SquadManager::SetSliderInstanceDiffDefault)                          \
    SLOT(SquadDialogCopyLinkClicked, &SquadManager::SquadDialogCopyLinkClicked)                              \
    SLOT(SetSquadOpen, &SquadManager::SetSquadOpen)
QVGUI_SLOT_TABLE(kSquadSlots, SQUAD_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The kind has to agree with the call that emits the value: Event with EmitEvent, Flag with
// EmitFlag, Text with EmitText. Numbers and menu states travel as Text too, for example "4|true"
// for a row menu entry. The member table is not in this list; the constructor registers its signal
// by hand.
constexpr qvgui::BoundValueName kSquadValues[] = {
    {"show_main_group", Event},
    {"show_create_squad_group", Event},
    {"show_confirm_leave_group", Event},
    {"show_name_entry_group", Event},
    {"show_instance_diff_group", Event},
    {"boot_button_enabled", Flag},
    {"confirm_add_button_enabled", Flag},
    {"invite_target_button_enabled", Flag},
    {"target_static_text", Text},
    {"name_edit_text", Text},
    {"name_edit_error_text", Text},
    {"table_context_popup", Text},
    {"table_context_item_enabled", Text},
    {"initiate_chat", Text},
    {"static_instancediff_text", Text},
    {"static_instancediff_mod_table", Text},
    {"combo_squad_open", Text},
    {"combo_squad_open_text", Text},
    {"copy_squad_link_button_enabled", Flag},
    {"combo_squad_open_enabled", Flag},
};

constexpr qvgui::WindowDeclaration kSquadWindow{SquadManager::kName, kSquadSlots, kSquadValues};

// CSMgroup's actions and target kinds beyond the invitation.
constexpr int32_t kGroupCreate = 0;
constexpr int32_t kGroupBoot = 2;
constexpr int32_t kGroupLeave = 3;
constexpr int32_t kGroupLeaderAction = 4;
// kTargetNone goes with id 0, for creating and leaving, which name no member. kTargetById goes
// with a member's id, in the team invitation as well.
constexpr int32_t kTargetNone = 0;
constexpr int32_t kTargetById = 1;
// The chat's channel of slash commands the server reads.
constexpr uint8_t kCommandChannel = 3;

std::wstring ToWide(const irr::core::stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}

// Rounds to one decimal rather than cutting, which hides float error: 2.1f is 2.0999999 as a
// double and still prints as "2.1".
std::string Fixed1(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

qvgui::QVGUITableCell Cell(const std::wstring& text)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(SquadManager::kRowColour);
    return cell;
}

const wchar_t* Enabled(bool enabled)
{
    return enabled ? L"true" : L"false";
}

} // namespace

std::wstring DifficultyText(float difficulty)
{
    return WidenBytes(Fixed1(difficulty));
}

// Turns each stat's factor into a signed percentage: 1.25 gives "+25.0%" and 0.9 gives "-10.0%".
// The sign comes from comparing with 1 and the number from fabs, so the minus is not printed
// twice. The loot line is added whether or not a stat changed.
std::wstring DifficultyBonusText(float difficulty)
{
    const double d = difficulty;
    std::string text = "Enemies in Rifts (instances) will receive the following bonuses:\n\n";
    bool any = false;
    for (size_t stat = 0; stat < PercentStatNames.size(); ++stat)
    {
        const double factor = InstanceStatFactor(stat, d);
        // Exact comparison: only a factor of precisely 1 is left out. One that is barely off, such
        // as 1.0001, is still listed, as "+0.0%".
        if (factor == 1.0)
            continue;
        text += (factor > 1.0 ? "+" : "-") + Fixed1(std::fabs(factor - 1.0) * 100.0) + "% " + PercentStatNames[stat] + "\n";
        any = true;
    }
    if (!any)
        text += "No bonuses at current difficulty.\n";
    text += "\nLoot bonus: +" + Fixed1((InstanceLootFactor(d) - 1.0) * 100.0) + "%";
    return WidenBytes(text);
}

const qvgui::WindowDeclaration& SquadManager::Window()
{
    return kSquadWindow;
}

SquadManager::SquadManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kSquadWindow, this)
{
    // table_ carries rows rather than an event, flag or text, so it is registered beside the kit's
    // values and has to be removed by hand in the destructor.
    registry_.AddSignal({kName, std::string(kTableValue)}, &table_);
    registry_.ConnectByName({kName, "initiate_chat"}, {"Chat", "ChatOpenWhisper"}, true);
    registry_.ConnectByName({"TargetManager", "main_target_info_show"}, {kName, "SquadDialogTargetChanged"}, true);
    Register();
}

SquadManager::~SquadManager()
{
    // The registry was given the address of table_, so the entry must go before the member is
    // destroyed. The logic manager may already be gone at this point, hence the null check.
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Returns false for any message other than the two squad ones and leaves the window untouched.
// After either of those, both the page and the table are emitted again.
bool SquadManager::OnMessage(SCmessage& message, BufIn&)
{
    if (const auto* group = dynamic_cast<const SCMgroup*>(&message))
    {
        // A repeated message for the same squad keeps the member list; only a new id empties it.
        // Names for a new squad therefore have to arrive after its SCMgroup, or they would be
        // wiped here. The selection and the row menu go too, since their ids belong to the old
        // squad.
        if (group->squadId != squadId)
        {
            squadId = group->squadId;
            members.clear();
            selectedMember_ = 0;
            menuMember_.reset();
            // Only the main and create pages follow the squad id. A player who is typing a name or
            // setting the difficulty is not thrown off that page.
            if (page_ == kMainPage || page_ == kCreatePage)
                page_ = squadId == 0 ? kCreatePage : kMainPage;
        }
        // Shows or hides the Squad channel on each SCMgroup, even when the id is unchanged.
        // Without a chat or such a channel the step is skipped.
        if (chat::Chat* chat = chat::Chat::Get())
            if (chat::ChatChannel* channel = chat->FindChannel(L"Squad"))
            {
                if (squadId != 0)
                    chat->channel_shown.emit(channel);
                else
                    chat->channel_hidden.emit(channel);
            }
        leaderId = group->secondValue;
        leaderFlag = group->thirdValue;
        openSetting_ = static_cast<int8_t>(group->fourthValue);
        // Tells a setting the server sent from one it left out; UpdateButtons disables the combo
        // box in the second case.
        openSettingKnown_ = group->hasFourthValue;
    }
    else if (const auto* member = dynamic_cast<const SCMgroupmember*>(&message))
        ApplyMemberMessage(member->memberId, WidenBytes(member->name));
    else
        return false;
    UpdateButtons();
    FillSquadTable();
    return true;
}

// An empty name means removal. For id 7, "Ann" adds the member, a later "Anna" renames it and an
// empty name removes it. An empty name for an unknown id is ignored.
void SquadManager::ApplyMemberMessage(int32_t memberId, const std::wstring& name)
{
    const auto found = members.find(memberId);
    if (found == members.end())
    {
        if (!name.empty())
            members[memberId] = SquadMemberEntry{memberId, name};
        return;
    }
    if (!name.empty())
    {
        found->second.name = name;
        return;
    }
    members.erase(found);
    // A removed member must not stay selected, or the boot button would remain enabled for an id
    // no longer in the list.
    if (selectedMember_ == memberId)
        selectedMember_ = 0;
    if (menuMember_ == memberId)
        menuMember_.reset();
}

void SquadManager::ResetSquadState()
{
    members.clear();
    squadId = 0;
    leaderId = 0;
    leaderFlag = 0;
    selectedMember_ = 0;
    menuMember_.reset();
    pendingDifficulty_ = 1.0f;
    confirmedDifficulty_ = 1.0f;
    page_ = kCreatePage;
    // openSettingKnown_ keeps its value, but the combo box is disabled anyway while squadId is 0.
    openSetting_ = 0;
}

// The list is not changed here; the member disappears when the server sends its id with an empty
// name.
bool SquadManager::BootMember(int32_t memberId) const
{
    if (FindMember(memberId) == nullptr)
        return false;
    CSMgroup(kGroupBoot, kTargetById, memberId, {}).Send();
    return true;
}

// When the host has no name to give, the previous one is kept, so the invite button goes on
// offering the last player targeted.
bool SquadManager::TakeTargetName()
{
    const std::optional<std::wstring> target = host_.TargetPlayerName();
    if (!target)
        return false;
    targetName_ = *target;
    return true;
}

void SquadManager::FillSquadTable()
{
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, member] : members)
    {
        qvgui::QVGUITable::Row row(2);
        // The id travels with the row as text, because names can change. The selection and click
        // slots read an id back from the start of the data they receive.
        row.userData = std::to_wstring(id).c_str();
        row.addCell(Cell(member.name));
        row.addCell(Cell(id == leaderId ? L"Leader" : L"Member"));
        rows.push_back(std::move(row));
    }
    table_.emit(rows);
}

// Emits the show event and the values of the current page only; values of other pages keep what
// they last had until their page comes up.
void SquadManager::UpdateButtons()
{
    switch (page_)
    {
    case kMainPage:
        kit_.EmitEvent("show_main_group");
        // 0 stands for no selection. The leader's row never enables the button.
        kit_.EmitFlag("boot_button_enabled", selectedMember_ != 0 && selectedMember_ != leaderId);
        kit_.EmitFlag("invite_target_button_enabled", !targetName_.empty());
        kit_.EmitText("target_static_text", targetName_.empty() ? L"<Target a Player>" : targetName_.c_str());
        kit_.EmitFlag("combo_squad_open_enabled", openSettingKnown_ && squadId != 0 && leaderFlag != 0);
        // 0 is "Invite Only", so the link can be copied only for settings 1 and 2, where others
        // may join uninvited.
        kit_.EmitFlag("copy_squad_link_button_enabled", openSetting_ > 0);
        // The order of the entries is the numbering: openSetting_ picks one by index below, and
        // SetSquadOpen compares against the same indices. Reordering them means changing both.
        kit_.EmitText("combo_squad_open_text", L"Invite Only|Open to Team|Open to all");
        kit_.EmitText("combo_squad_open", std::to_wstring(openSetting_).c_str());
        break;
    case kCreatePage:
        kit_.EmitEvent("show_create_squad_group");
        break;
    case kConfirmLeavePage:
        kit_.EmitEvent("show_confirm_leave_group");
        break;
    case kNameEntryPage:
    {
        std::wstring error;
        bool confirm = false;
        // An empty field disables the confirm button without showing an error; a name already in
        // the squad disables it and says why.
        if (!typedName_.empty())
        {
            if (FindMemberByName(typedName_) != nullptr)
                error = host_.GetString("id_squad_already_a_member");
            else
                confirm = true;
        }
        kit_.EmitFlag("confirm_add_button_enabled", confirm);
        kit_.EmitText("name_edit_error_text", error.c_str());
        kit_.EmitEvent("show_name_entry_group");
        break;
    }
    case kDifficultyPage:
        kit_.EmitEvent("show_instance_diff_group");
        break;
    default:
        break;
    }
}

void SquadManager::ShowPage(int32_t page)
{
    page_ = page;
    UpdateButtons();
}

// Sends everything afresh, which also brings the window up to date after ResetSquadState, as that
// emits nothing.
void SquadManager::SquadDialogRevealed()
{
    TakeTargetName();
    FillSquadTable();
    UpdateButtons();
}

void SquadManager::SquadDialogMemberSelected(const irr::core::stringw& data)
{
    selectedMember_ = LeadingInteger(ToWide(data));
    UpdateButtons();
}

void SquadManager::SquadDialogTableDoubleClickedData(const irr::core::stringw& data)
{
    if (const SquadMemberEntry* member = FindMember(LeadingInteger(ToWide(data))))
        OpenWhisper(member->name);
}

void SquadManager::SquadDialogTableRightClickedData(const irr::core::stringw& data)
{
    const SquadMemberEntry* member = FindMember(LeadingInteger(ToWide(data)));
    if (member == nullptr)
        return;
    // Keeps the id and not the pointer, since the member can leave while the menu is open.
    // SquadDialogTableContextItemSelectedIndex looks the id up again.
    menuMember_ = member->id;
    const bool own = member->name == WidenBytes(PlayerCharacterName);
    const bool leads = squadId != 0 && leaderFlag != 0 && !own;
    const FriendsManager* friends = FriendsManager::Find();
    // Without a friends manager, any member but the player counts as friendable.
    const bool friendable = !own && !(friends != nullptr && friends->IsFriend(member->name));
    const managers::TeamManager* team = managers::TeamManager::Find();
    const bool invitable = !own && team != nullptr &&
                           (team->GetRankPermissions() & managers::TeamManager::kInviteToTeam) != 0 &&
                           !team->IsTeamMember(member->id);
    const std::pair<int32_t, bool> entries[] = {
        {kMenuWhisper, !own}, {kMenuBoot, leads}, {kMenuLeaderAction, leads},
        {kMenuAddFriend, friendable}, {kMenuInviteToTeam, invitable}};
    // Each entry's state goes out as "entry|state", such as "2|false", and all of them before the
    // popup, so the menu opens with the right entries enabled. The popup position has the same
    // form, such as "640|360".
    for (const auto& [entry, enabled] : entries)
        kit_.EmitText("table_context_item_enabled", (std::to_wstring(entry) + L"|" + Enabled(enabled)).c_str());
    const irr::core::position2di mouse = host_.MousePosition();
    kit_.EmitText("table_context_popup", (std::to_wstring(mouse.X) + L"|" + std::to_wstring(mouse.Y)).c_str());
}

void SquadManager::SquadDialogCreateClicked()
{
    // The page does not change here; OnMessage switches to the main page when the new squad's id
    // arrives.
    if (squadId == 0)
        CSMgroup(kGroupCreate, kTargetNone, 0, {}).Send();
}

void SquadManager::SquadDialogInviteTargetClicked()
{
    if (!targetName_.empty())
        InviteByName(targetName_);
}

void SquadManager::SquadDialogInviteOtherClicked()
{
    if (page_ != kMainPage)
        return;
    // Sets page_ directly instead of calling ShowPage so that the edit field gets the earlier
    // typed name before the page is shown.
    page_ = kNameEntryPage;
    kit_.EmitText("name_edit_text", typedName_.c_str());
    UpdateButtons();
}

void SquadManager::SquadDialogLeaveClicked()
{
    if (squadId != 0)
        ShowPage(kConfirmLeavePage);
}

void SquadManager::SquadDialogDifficultyMenuClicked()
{
    if (squadId != 0)
        ShowPage(kDifficultyPage);
}

void SquadManager::SquadDialogBootClicked()
{
    if (squadId != 0 && selectedMember_ != 0)
        BootMember(selectedMember_);
}

void SquadManager::SquadDialogConfirmLeaveClicked()
{
    if (squadId == 0)
        return;
    CSMgroup(kGroupLeave, kTargetNone, 0, {}).Send();
    // Clears the squad at once. An SCMgroup with id 0 that comes later then finds the id unchanged
    // and has nothing left to empty.
    members.clear();
    squadId = 0;
    selectedMember_ = 0;
    menuMember_.reset();
    pendingDifficulty_ = 1.0f;
    confirmedDifficulty_ = 1.0f;
    kit_.EmitText("static_instancediff_text", DifficultyText(1.0f).c_str());
    ShowPage(kCreatePage);
}

void SquadManager::SquadDialogBackToMain()
{
    ShowPage(kMainPage);
}

void SquadManager::SquadDialogConfirmAddClicked()
{
    InviteByName(typedName_);
    ShowPage(kMainPage);
}

void SquadManager::SquadDialogNameEditChanged(const irr::core::stringw& text)
{
    // Stored trimmed, so the membership check and the invitation both use the name without
    // surrounding blanks.
    typedName_ = TrimName(ToWide(text));
    UpdateButtons();
}

void SquadManager::SquadDialogTableContextItemSelectedIndex(const irr::core::stringw& entry)
{
    // Does nothing if no menu was opened or its member has left since.
    const SquadMemberEntry* member = menuMember_ ? FindMember(*menuMember_) : nullptr;
    if (member == nullptr)
        return;
    switch (LeadingInteger(ToWide(entry)))
    {
    case kMenuWhisper:
        OpenWhisper(member->name);
        break;
    case kMenuBoot:
        BootMember(member->id);
        break;
    case kMenuLeaderAction:
        CSMgroup(kGroupLeaderAction, kTargetById, member->id, {}).Send();
        break;
    case kMenuAddFriend:
        if (FriendsManager* friends = FriendsManager::Find())
            friends->AddFriend(member->name);
        break;
    case kMenuInviteToTeam:
        // The team may have changed while the menu was open, so having a team and the member not
        // being in it are tested again before sending.
        if (const managers::TeamManager* team = managers::TeamManager::Find();
            team != nullptr && team->GetTeamId() != 0 && !team->IsTeamMember(member->id))
            CSMteam(1, kTargetById, member->id, {}, 0).Send();
        break;
    default:
        break;
    }
}

void SquadManager::SquadDialogTargetChanged()
{
    if (TakeTargetName())
        UpdateButtons();
}

void SquadManager::SendCommand(const std::string& command) const
{
    CSMtextmessage(command, kCommandChannel, {}).Send();
}

void SquadManager::SquadDialogShowSquadDamageClicked()
{
    if (squadId != 0)
        SendCommand("/showsquaddamage");
}

void SquadManager::SquadDialogResetSquadDamageClicked()
{
    if (squadId != 0)
        SendCommand("/resetsquaddamage");
}

// Index "1" sends "/squadopen team" and "2" sends "/squadopen all"; anything else, "0" included,
// sends the bare "/squadopen". openSetting_ is left alone until the next SCMgroup reports it.
void SquadManager::SetSquadOpen(const irr::core::stringw& index)
{
    if (squadId == 0)
        return;
    const std::string choice = NarrowToLowBytes(ToWide(index));
    std::string command = "/squadopen";
    if (choice == "1")
        command += " team";
    else if (choice == "2")
        command += " all";
    SendCommand(command);
}

void SquadManager::SquadDialogCopyLinkClicked()
{
    if (squadId != 0)
        host_.ShareToChatInput(L"[S" + std::to_wstring(squadId) + L"]");
}

void SquadManager::SetSliderInstanceDiff(const irr::core::stringw& position)
{
    // Position 0 is difficulty 1.0 and each step adds 0.1, so position 11 gives 2.1. Only the
    // pending value moves; nothing is sent before the player confirms.
    pendingDifficulty_ = static_cast<float>(LeadingInteger(ToWide(position)) * 0.1 + 1.0);
    kit_.EmitText("static_instancediff_text", DifficultyText(pendingDifficulty_).c_str());
    kit_.EmitText("static_instancediff_mod_table", DifficultyBonusText(pendingDifficulty_).c_str());
}

void SquadManager::SetSliderInstanceDiffDefault()
{
    // Turns the pending difficulty back into a slider position and emits its texts again. 2.1f
    // gives 10.999999, which Fixed1 rounds to "11.0"; cutting it straight to an integer would give
    // 10 and lose a step.
    SetSliderInstanceDiff(WidenBytes(Fixed1((static_cast<double>(pendingDifficulty_) - 1.0) * 10.0)).c_str());
}

void SquadManager::SquadDialogConfirmDiffClicked()
{
    confirmedDifficulty_ = pendingDifficulty_;
    // Rounded, not cut: 2.1 as a float times 100 lies just below 210.
    const double hundredths = std::clamp(std::round(static_cast<double>(pendingDifficulty_) * 100.0),
                                         double{std::numeric_limits<int32_t>::min()},
                                         double{std::numeric_limits<int32_t>::max()});
    // The clamp keeps this cast defined, as converting a double outside the int32_t range is not.
    // Position 300000000 would give about 3000000100 hundredths, above the limit of 2147483647.
    CSMsetinstancedifficulty(static_cast<int32_t>(hundredths)).Send();
    ShowPage(kMainPage);
}

void SquadManager::SquadDialogCancelDiffClicked()
{
    // Drops the slider's changes. confirmedDifficulty_ moves only on confirming, leaving the squad
    // or a reset, so it still holds the last accepted value.
    pendingDifficulty_ = confirmedDifficulty_;
    kit_.EmitText("static_instancediff_text", DifficultyText(pendingDifficulty_).c_str());
    ShowPage(kMainPage);
}
