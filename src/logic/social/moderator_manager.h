// The moderation window ("moderatorDialog"): the players the server lists for moderation with their mute
// state, a reason and a duration in minutes, muting the selected player, refreshing the list and the ban
// button (which only explains that banning is not available here). The server's greeting decides which
// buttons show; the list arrives as SC_moderatorplayerlist, which this manager reads itself.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/moderator_manager.h"
#include "net/listener_registry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A listed player's mute as the last list gave it.
struct ModeratorPlayerRecord
{
    std::string muteReason;
    // "Muted" or "Normal".
    std::string state;
    int32_t minutes = 0;
};

class ModeratorManager final : public managers::ModeratorManager, public MsgNotifyReq
{
public:
    static constexpr const char* kDialog = "moderatorDialog";
    static constexpr int32_t kMaxMinutes = 129600;

    static const qvgui::WindowDeclaration& Window();
    static ModeratorManager* Find() { return LogicManager::Find<ModeratorManager>(kName); }

    explicit ModeratorManager(qvgui::BindingRegistry& registry);
    ~ModeratorManager() override;
    ModeratorManager(const ModeratorManager&) = delete;
    ModeratorManager& operator=(const ModeratorManager&) = delete;

    void SetBanButtonVisible(bool visible) override;
    void SetModButtonVisible(bool visible) override;
    // Claims SC_moderatorplayerlist and reads its payload; declines every other message.
    bool OnMessage(SCmessage& message, BufIn& in) override;

    // Named slots.
    void PlayerSelectedChange(const irr::core::stringw& row);
    void ChangeReason(const irr::core::stringw& text);
    void ChangeTime(const irr::core::stringw& text);
    void Ban();
    void Mute();
    void RefreshModerator();

    int32_t selectedIndex() const { return selectedIndex_; }
    const std::vector<std::string>& playerNames() const { return playerNames_; }
    const std::map<std::string, ModeratorPlayerRecord>& players() const { return players_; }

private:
    void ReadPlayerList(BufIn& in);

    qvgui::WindowKit kit_;
    int32_t selectedIndex_ = 0;
    // The player the selection stands for, so that a new list keeps it on that player's row.
    std::string selectedName_;
    std::string reason_;
    std::string minutesText_;
    std::vector<std::string> playerNames_;
    // Every player listed since the start, by name (byte order).
    std::map<std::string, ModeratorPlayerRecord> players_;
};
