// The friends page ("friendsDialog" inside the contacts dialog): the player's friends list as the server
// keeps it, with a search, adding the targeted player or a typed name, removing, a row menu (whisper,
// remove, invite to squad, invite to team) and a whisper on double click. It asks the server for the list
// when the page is set up and applies every SC_friends it is offered.
#pragma once

#include "core/wide_text_rules.h"
#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

class SocialHost;

class FriendsManager final : public ILogicHandler, public MsgNotifyReq
{
public:
    static constexpr const char* kName = "FriendsManager";
    static constexpr std::string_view kTableValue = "friends_table_all";
    static constexpr uint32_t kRowColour = 0xFFB7F9FF;
    // The row menu's entries.
    static constexpr int32_t kMenuWhisper = 0;
    static constexpr int32_t kMenuRemove = 1;
    static constexpr int32_t kMenuInviteToSquad = 3;
    static constexpr int32_t kMenuInviteToTeam = 4;

    using FriendMap = std::map<std::wstring, std::wstring, FoldedNameOrder>;

    static const qvgui::WindowDeclaration& Window();
    // The manager the logic manager holds, or null.
    static FriendsManager* Find() { return LogicManager::Find<FriendsManager>(kName); }

    FriendsManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~FriendsManager() override;
    FriendsManager(const FriendsManager&) = delete;
    FriendsManager& operator=(const FriendsManager&) = delete;

    // For the other windows: false for an empty name or one already listed (add), not listed (remove);
    // otherwise the request goes to the server, whose answer changes the list.
    bool AddFriend(const std::wstring& name);
    bool RemoveFriend(const std::wstring& name);
    bool IsFriend(const std::wstring& name) const { return friends_.count(name) != 0; }
    // The game-state reset at login and logout.
    void ClearFriends() { friends_.clear(); }

    bool OnMessage(SCmessage& message, BufIn& in) override;

    // Named slots.
    void FriendsDialogInit();
    void FriendsDialogRevealed() { visible_ = true; }
    void FriendsDialogHidden() { visible_ = false; }
    void FriendsDialogTargetChanged();
    void FriendsSearchChanged(const irr::core::stringw& text);
    void FriendsDialogTableSelectedData(const irr::core::stringw& data);
    void FriendsDialogTableRightClickedData(const irr::core::stringw& data);
    void FriendsDialogTableDoubleClickedData(const irr::core::stringw& data);
    void FriendsDialogNameEditChanged(const irr::core::stringw& text);
    void FriendsDialogAddTargetClicked();
    void FriendsDialogAddOtherClicked();
    void FriendsDialogRemoveClicked();
    void FriendsDialogConfirmAddClicked();
    void FriendsDialogCancelAddClicked();
    void FriendsDialogTableContextItemSelectedIndex(const irr::core::stringw& entry);

    const FriendMap& friends() const { return friends_; }
    int32_t viewMode() const { return viewMode_; }
    const std::wstring& selectedName() const { return selectedName_; }
    const std::wstring& typedName() const { return typedName_; }

private:
    void RefreshTable();
    bool RefreshTarget();
    void UpdateButtons();

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    int32_t viewMode_ = 0;
    FriendMap friends_;
    std::wstring selectedName_;
    std::wstring typedName_;
    std::wstring targetName_;
    std::wstring searchText_;
    bool visible_ = false;
};

// A name from the server or the name field without the blanks, tabs, line feeds and carriage returns at
// either end.
std::wstring TrimName(const std::wstring& name);

// Opens (or makes) the chat's private channel with that player, shows and focuses it and opens the input.
void OpenWhisper(const std::wstring& name);
