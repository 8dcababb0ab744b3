/*
 * Keeps a map of friends' names to status texts and drives the page that shows it. A click or a
 * call to AddFriend or RemoveFriend only sends a request; the map changes when the server's list
 * message reaches OnMessage, which then redraws the table and buttons. The slots store what the
 * player selected, typed, targeted or searched for and push the new state out through bound
 * values. viewMode_ picks the group on show, 0 for the main one and 1 for the name entry, and code
 * that changes it has to call UpdateButtons to switch them.
 */
#include "logic/social/friends_manager.h"
#include "core/wide_text_rules.h"

#include "chat/chat.h"
#include "logic/social/social_host.h"
#include "managers/squad_manager.h"
#include "managers/team_manager.h"
#include "messages/social/social_lists.h"
#include "net/client_messages/social_messages.h"

#include <cwchar>
#include <cwctype>

namespace
{

// The first part of an entry is the name a slot is connected by. The constructor uses the string
// "FriendsDialogTargetChanged", so a rename here has to be repeated there.
#define FRIENDS_MANAGER_SLOTS(SLOT)                                                                          \
    SLOT(FriendsDialogInit, &FriendsManager::FriendsDialogInit)                                              \
    SLOT(FriendsDialogRevealed, &FriendsManager::FriendsDialogRevealed)                                      \
    SLOT(FriendsDialogHidden, &FriendsManager::FriendsDialogHidden)                                          \
    SLOT(FriendsDialogTargetChanged, &FriendsManager::FriendsDialogTargetChanged)                            \
    SLOT(FriendsSearchChanged, &FriendsManager::FriendsSearchChanged)                                        \
    SLOT(FriendsDialogTableSelectedData, &FriendsManager::FriendsDialogTableSelectedData)                    \
    SLOT(FriendsDialogTableRightClickedData, &FriendsManager::FriendsDialogTableRightClickedData)            \
    SLOT(FriendsDialogTableDoubleClickedData, &FriendsManager::FriendsDialogTableDoubleClickedData)          \
    SLOT(FriendsDialogNameEditChanged, &FriendsManager::FriendsDialogNameEditChanged)                        \
    SLOT(FriendsDialogAddTargetClicked, &FriendsManager::FriendsDialogAddTargetClicked)                      \
    SLOT(FriendsDialogAddOtherClicked, &FriendsManager::FriendsDialogAddOtherClicked)                        \
    SLOT(FriendsDialogRemoveClicked, &FriendsManager::FriendsDialogRemoveClicked)                            \
    SLOT(FriendsDialogConfirmAddClicked, &FriendsManager::FriendsDialogConfirmAddClicked)                    \
    SLOT(FriendsDialogCancelAddClicked, &FriendsManager::FriendsDialogCancelAddClicked)                      \
    SLOT(FriendsDialogTableContextItemSelectedIndex, &FriendsManager::FriendsDialogTableContextItemSelectedIndex)
QVGUI_SLOT_TABLE(kFriendsSlots, FRIENDS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The kind beside a name has to fit the call that sends it: EmitEvent, EmitFlag or EmitText. The
// table's rows have another payload type, so the constructor registers their signal separately.
constexpr qvgui::BoundValueName kFriendsValues[] = {
    {"main_group_show", Event},
    {"name_entry_group_show", Event},
    {"remove_button_enabled", Flag},
    {"confirm_add_button_enabled", Flag},
    {"add_target_button_enabled", Flag},
    {"add_target_button_text", Text},
    {"target_static_text", Text},
    {"name_edit_text", Text},
    {"name_edit_error_text", Text},
    {"friends_search_text", Text},
    {"table_context_popup", Text},
    {"table_context_item_enabled", Text},
};

constexpr qvgui::WindowDeclaration kFriendsWindow{FriendsManager::kName, kFriendsSlots, kFriendsValues};

constexpr uint8_t kAskForList = 0;
constexpr uint8_t kAddName = 1;
constexpr uint8_t kRemoveName = 2;

std::wstring ToWide(const irr::core::stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}

qvgui::QVGUITableCell Cell(const std::wstring& text)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(FriendsManager::kRowColour);
    return cell;
}

} // namespace

std::wstring TrimName(const std::wstring& name)
{
    constexpr const wchar_t* kBlanks = L" \t\n\r";
    const size_t first = name.find_first_not_of(kBlanks);
    // Text made of blanks alone has to leave here, since substr throws when it starts at npos. For
    // "  Bob " the first kept index is 2 and the last 4, so substr(2, 3) gives "Bob".
    if (first == std::wstring::npos)
        return {};
    return name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
}

const qvgui::WindowDeclaration& FriendsManager::Window()
{
    return kFriendsWindow;
}

FriendsManager::FriendsManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kFriendsWindow, this)
{
    registry_.AddSignal({kName, std::string(kTableValue)}, &table_);
    registry_.ConnectByName({"TargetManager", "main_target_info_show"}, {kName, "FriendsDialogTargetChanged"}, true);
    Register();
}

FriendsManager::~FriendsManager()
{
    // The registry was given the address of table_, so that entry has to go before the member
    // does.
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Leaves friends_ alone: the name counts as a friend only once OnMessage has applied the answer,
// so a second call before that sends a second request.
bool FriendsManager::AddFriend(const std::wstring& name)
{
    if (name.empty() || IsFriend(name))
        return false;
    CSMstalkermsg(kAddName, NarrowToLowBytes(name)).Send();
    return true;
}

bool FriendsManager::RemoveFriend(const std::wstring& name)
{
    if (name.empty() || !IsFriend(name))
        return false;
    CSMstalkermsg(kRemoveName, NarrowToLowBytes(name)).Send();
    return true;
}

// Merges the message into friends_ and does not replace the map: names it leaves out stay. A kind
// of 0 removes all the names it carries, any other kind adds or updates them. Other message types
// return false and change nothing.
bool FriendsManager::OnMessage(SCmessage& message, BufIn&)
{
    const auto* list = dynamic_cast<const SCMfriends*>(&message);
    if (list == nullptr)
        return false;
    const bool adding = list->kind != 0;
    for (const FriendEntry& entry : list->friends)
    {
        const std::wstring name = TrimName(WidenBytes(entry.name));
        // A blank name can be neither added nor removed by the player: it is no friend.
        if (name.empty())
            continue;
        if (adding)
        {
            std::wstring status = WidenBytes(entry.status);
            if (status.empty())
                status = entry.online != 0 ? L"Online" : L"Offline";
            // A name already listed keeps its key and only gets the new status.
            friends_[name] = status;
            // Once listed, the typed name is done with. Left in place, it would fill the entry
            // field again and bring up the already-in-list error.
            if (FoldedNameEqual(typedName_, name))
                typedName_.clear();
        }
        else
            friends_.erase(name);
    }
    // A removed friend must not stay selected, or the remove button would remain enabled for a
    // name RemoveFriend refuses.
    if (!adding && !selectedName_.empty() && !IsFriend(selectedName_))
        selectedName_.clear();
    RefreshTable();
    UpdateButtons();
    return true;
}

// Shows what is already known first and asks the server last; the answer comes through OnMessage,
// which draws the page again.
void FriendsManager::FriendsDialogInit()
{
    visible_ = true;
    viewMode_ = 0;
    RefreshTable();
    RefreshTarget();
    UpdateButtons();
    CSMstalkermsg(kAskForList, {}).Send();
}

// Rebuilds the whole row list in the map's order. searchText_ is already upper case, so only the
// name is converted: with "OB", "Bob" becomes "BOB" and matches at index 1. An empty search keeps
// all names.
void FriendsManager::RefreshTable()
{
    qvgui::QVGUITable::RowList rows;
    for (const auto& [name, status] : friends_)
    {
        if (!searchText_.empty() && UpperWide(name).find(searchText_) == std::wstring::npos)
            continue;
        qvgui::QVGUITable::Row row(2);
        row.userData = name.c_str();
        row.addCell(Cell(name));
        row.addCell(Cell(status));
        rows.push_back(std::move(row));
    }
    table_.emit(rows);
}

// Without a name from the host, targetName_ keeps its last value and false tells the caller that
// nothing was read.
bool FriendsManager::RefreshTarget()
{
    const std::optional<std::wstring> target = host_.TargetPlayerName();
    if (!target)
        return false;
    targetName_ = *target;
    return true;
}

void FriendsManager::FriendsDialogTargetChanged()
{
    if (visible_ && RefreshTarget())
        UpdateButtons();
}

void FriendsManager::FriendsSearchChanged(const irr::core::stringw& text)
{
    // Compared after conversion, so changing "bob" to "BOB" does not rebuild the table.
    const std::wstring search = UpperWide(ToWide(text));
    if (search == searchText_)
        return;
    searchText_ = search;
    RefreshTable();
}

// In name entry mode only the confirm button and the error text are sent; the early return leaves
// the main group's values alone until mode 0 is back.
void FriendsManager::UpdateButtons()
{
    if (viewMode_ == 0)
        kit_.EmitEvent("main_group_show");
    else if (viewMode_ == 1)
        kit_.EmitEvent("name_entry_group_show");

    if (viewMode_ == 1)
    {
        // An empty name disables confirm without an error, a listed one disables it with the error
        // text, and any other name enables it.
        std::wstring error;
        bool confirm = false;
        if (!typedName_.empty())
        {
            if (IsFriend(typedName_))
                error = host_.GetString("id_friends_already_in_list");
            else
                confirm = true;
        }
        kit_.EmitFlag("confirm_add_button_enabled", confirm);
        kit_.EmitText("name_edit_error_text", error.c_str());
        return;
    }
    kit_.EmitFlag("add_target_button_enabled", !targetName_.empty());
    kit_.EmitText("target_static_text", targetName_.empty() ? L"<Target a Player>" : targetName_.c_str());
    kit_.EmitFlag("remove_button_enabled", !selectedName_.empty());
}

void FriendsManager::FriendsDialogTableSelectedData(const irr::core::stringw& data)
{
    selectedName_ = ToWide(data);
    UpdateButtons();
}

// Works on selectedName_, not on the data passed in, so the selection has to be set first. Both
// invite entries are sent before the popup, so their state is settled when the menu opens.
void FriendsManager::FriendsDialogTableRightClickedData(const irr::core::stringw&)
{
    const managers::SquadManager* squad = managers::SquadManager::Find();
    // A squad invite needs a squad (id other than 0), the player as its leader and a friend who is
    // not in it yet. The 3 in the text stands for kMenuInviteToSquad and has to change with it;
    // the 4 below pairs with kMenuInviteToTeam.
    const bool squadInvite = squad != nullptr && squad->GetSquadId() != 0 && squad->IsLeader() &&
                             squad->FindMemberByName(selectedName_) == nullptr;
    kit_.EmitText("table_context_item_enabled", squadInvite ? L"3|true" : L"3|false");

    const managers::TeamManager* team = managers::TeamManager::Find();
    const bool teamInvite = team != nullptr && (team->GetRankPermissions() & managers::TeamManager::kInviteToTeam) != 0 &&
                            team->FindMemberByName(selectedName_) == nullptr;
    kit_.EmitText("table_context_item_enabled", teamInvite ? L"4|true" : L"4|false");

    // Sent as "X|Y": a cursor at 640, 360 gives "640|360".
    const irr::core::position2di mouse = host_.MousePosition();
    kit_.EmitText("table_context_popup", (std::to_wstring(mouse.X) + L"|" + std::to_wstring(mouse.Y)).c_str());
}

void FriendsManager::FriendsDialogTableDoubleClickedData(const irr::core::stringw&)
{
    OpenWhisper(selectedName_);
}

void FriendsManager::FriendsDialogNameEditChanged(const irr::core::stringw& text)
{
    typedName_ = TrimName(ToWide(text));
    UpdateButtons();
}

void FriendsManager::FriendsDialogAddTargetClicked()
{
    if (!targetName_.empty())
        AddFriend(targetName_);
}

void FriendsManager::FriendsDialogAddOtherClicked()
{
    if (viewMode_ != 0)
        return;
    viewMode_ = 1;
    // typedName_ survives Cancel, so the field opens with the last typed name until OnMessage
    // finds that name listed.
    kit_.EmitText("name_edit_text", typedName_.c_str());
    UpdateButtons();
}

void FriendsManager::FriendsDialogRemoveClicked()
{
    RemoveFriend(selectedName_);
}

// Returns to the main group whether or not AddFriend sent a request.
void FriendsManager::FriendsDialogConfirmAddClicked()
{
    AddFriend(typedName_);
    viewMode_ = 0;
    UpdateButtons();
}

void FriendsManager::FriendsDialogCancelAddClicked()
{
    viewMode_ = 0;
    UpdateButtons();
}

void FriendsManager::FriendsDialogTableContextItemSelectedIndex(const irr::core::stringw& entry)
{
    // The entry is the menu index as decimal text: "4" leads to the team invite, while 2 and other
    // numbers without a case do nothing.
    switch (static_cast<int32_t>(std::wcstol(entry.c_str(), nullptr, 10)))
    {
    case kMenuWhisper:
        OpenWhisper(selectedName_);
        break;
    case kMenuRemove:
        RemoveFriend(selectedName_);
        break;
    case kMenuInviteToSquad:
        if (const managers::SquadManager* squad = managers::SquadManager::Find())
            squad->InviteByName(selectedName_);
        break;
    case kMenuInviteToTeam:
        // Membership is tested again because the menu's state dates from the right click and the
        // team may have changed since.
        if (const managers::TeamManager* team = managers::TeamManager::Find();
            team != nullptr && team->GetTeamId() != 0 && team->FindMemberByName(selectedName_) == nullptr)
            CSMteam(1, 2, 0, NarrowToLowBytes(selectedName_), 0).Send();
        break;
    default:
        break;
    }
}

void OpenWhisper(const std::wstring& name)
{
    chat::Chat* chat = chat::Chat::Get();
    if (chat == nullptr || name.empty())
        return;
    chat::ChatChannel* channel = chat->FindOrCreatePrivateChannel(name);
    if (channel != nullptr)
        chat->channel_shown.emit(channel);
    // Skipped when the channel already has the focus. The input is activated last, once the
    // channel to type into is in place.
    if (chat->FocusedChannel() != channel)
        chat->FocusChannel(name);
    chat->input_activated.emit();
}
