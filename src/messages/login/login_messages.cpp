/*
 * Moves the client from the login screen into the game and reports refusals from the server. The
 * greeting sets the login and game states, swaps the visible panels, refreshes the managers that
 * exist and finally sends a skill checksum. A failed action is shown as a connect failure or as an
 * event warning, depending on how far the login has come.
 */
#include "messages/login/login_messages.h"

#include "core/config.h"
#include "core/wide_text_rules.h"
#include "managers/bottom_bar_manager.h"
#include "managers/char_manager.h"
#include "managers/connect_manager.h"
#include "managers/inventory_manager.h"
#include "managers/lag_killer_manager.h"
#include "managers/moderator_manager.h"
#include "managers/my_property_manager.h"
#include "messages/message_hooks.h"
#include "model/items/skill_sets.h"
#include "net/client_messages/connection_messages.h"
#include "net/protocol.h"
#include "services/calendar_clock.h"
#include "services/event_lines.h"
#include "services/game_state.h"
#include "services/logic_manager.h"
#include "services/message_box.h"

void ShowConnectFailure(const std::string& text)
{
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
        connect->OnConnectFailed(WidenBytes(text), false);
}

SCMhello::SCMhello(BufIn& in)
{
    // The leading value is not used, but it must be consumed to reach the flags byte behind it.
    in.ReadInt32();
    flags = in.ReadUInt8();
}

void SCMhello::Action()
{
    const bool mayBan = (flags & kMayBan) != 0;
    // The right to ban includes moderating: kMayBan alone shows both buttons, kModerator alone
    // only the moderator button.
    const bool moderates = (flags & (kMayBan | kModerator)) != 0;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
    {
        if (hooks.playMusicTrack != nullptr)
            hooks.playMusicTrack(kGameMusic);
        // Set before the managers below are called, so code there that reads the login state
        // already finds the client in game.
        LoginState = kLoginStateInGame;
        // The dialog keys and the map's route planning act only in game; a client on its way out stays so.
        if (GameState != kGameStateQuit)
            GameState = kGameStateInGame;
        connect->SetLoginWidgetsVisible(false);
        // During an automatic reconnect the character selection's visibility is left as it is.
        if (!AutoReconnectActive.load())
            connect->SetCharSelectVisible(false);
        connect->SetSpacePanelVisible(true);
        connect->LeaveLoginScene();
        if (LogicManager* logic = LogicManager::GetLogicManager())
            logic->BroadcastEvent(kLogicEventServerGreeting);
        if (managers::LagKillerManager* lagKiller = managers::LagKillerManager::Find())
            lagKiller->LoadConfig();
        if (managers::CharManager* sheet = managers::CharManager::Find())
            sheet->RefreshAll();
        if (managers::ModeratorManager* moderator = managers::ModeratorManager::Find())
        {
            moderator->SetBanButtonVisible(mayBan);
            moderator->SetModButtonVisible(moderates);
        }
        if (managers::BottomBarManager* bottomBar = managers::BottomBarManager::Find())
            bottomBar->OnHello();
    }
    // From here on nothing depends on the login manager: the channel is switched and the checksum
    // sent without it too. The channel call also passes false, so a player without moderator
    // rights has it turned off.
    if (hooks.showChatChannel != nullptr)
        hooks.showChatChannel(kModeratorChannel, moderates);
    const Config* config = GetConfig();
    // A missing config gives an empty host, and the message is still sent.
    const std::string host = config != nullptr ? config->Settings().host : std::string();
    CSMdoINeedSkillInfos(GetSkillSetChecksum(host)).Send();
}

void SCMalert::Action()
{
    ShowMessageBox(
        {.text = WidenBytes(text), .caption = kCaption, .buttons = kMessageBoxOk, .style = kStyle});
}

void SCMactionfailed::Action()
{
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    // The match is on the exact text. This part runs whatever the login state is, and the text is
    // still reported below.
    if (text == kInvalidShip && property != nullptr)
    {
        for (managers::InventoryManager* window : property->OpenInventoryWindows())
        {
            // Cleared before the matching, so that the window is no longer matched under its
            // former ship id.
            window->SetShownShipId(0);
            window->MatchShipItems();
            window->SetLastRequestTime(CalendarSeconds());
            window->MatchShipItems();
        }
        property->RefreshAllInventories();
    }
    // Before the character list is reached, a refusal means the login itself failed, so it goes to
    // the login screen and posts no event warning.
    if (LoginState.load() < kLoginStateCharacterList)
    {
        ShowConnectFailure(text);
        return;
    }
    if (property != nullptr)
        property->RefreshWindow();
    PostEventWarning(L"%hs", text.c_str());
}
