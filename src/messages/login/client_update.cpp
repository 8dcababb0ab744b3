#include "messages/login/client_update.h"

#include "core/config.h"
#include "core/wide_text_rules.h"
#include "managers/connect_manager.h"
#include "platform/process_start.h"
#include "services/client_folders.h"
#include "services/event_lines.h"
#include "services/game_state.h"
#include "services/message_box.h"
#include "services/steam_services.h"

#include <glog/logging.h>

#include <string>

namespace
{
constexpr const wchar_t* kSteamCaption = L"New client version required.";
constexpr const wchar_t* kSteamText =
    L"This server require a newer client version to connect. \r\n\r\nPlease allow steam to download update "
    L"or "
    L"use the \"run refitter\" option at launch if there is no update.\r\n\r\nThe client will now exit";

// The main loop ends after this turn and the client leaves in order (window layout saved, logout, exit
// code 0): nothing is torn down under the dispatch of this message.
void LeaveClient()
{
    GameState = kGameStateQuit;
}
} // namespace

SCMupdateclient::SCMupdateclient(BufIn& /*in*/)
{
    // Only the program's own folder: never PATH nor the working folder.
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return;
    if (SteamStartFlag)
    {
        ShowMessageBox({.text = kSteamText, .caption = kSteamCaption, .buttons = kMessageBoxOk});
        LeaveClient();
        return;
    }
    for (const char* name : kUpdaterNames)
    {
        const std::string path = folder + "/" + name;
        if (platform::ActiveProgramStarter().Start(path, {"-autostart"}, folder))
        {
            LOG(INFO) << "Started the updater " << path;
            LeaveClient();
            return;
        }
    }
    const std::string text = std::string("There was a problem running the updater. Please visit ") +
                             kProductWebsite + " to download the latest installer.";
    PostEventWarning(L"%hs", text.c_str());
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
        connect->LogError(WidenBytes(text));
}
