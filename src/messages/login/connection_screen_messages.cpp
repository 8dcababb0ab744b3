/*
 * Carries out the messages that surround the login screen. Some act while being read, such as
 * opening a page or logging a line, and the others keep their payload for Action. Lines for the
 * login log share one helper, which drops them when there is no login manager.
 */
#include "messages/login/connection_screen_messages.h"

#include "core/wide_text_rules.h"
#include "managers/connect_manager.h"
#include "messages/message_hooks.h"
#include "net/http/open_url.h"
#include "services/event_lines.h"

namespace
{
constexpr const wchar_t* kLineEnd = L"\r\n";

// Adds no line end of its own; callers append one where they want it.
void LogToLoginScreen(const std::wstring& line)
{
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
        connect->LogError(line);
}
} // namespace

SCMopenurl::SCMopenurl(BufIn& in)
{
    const std::string address = in.ReadString();
    if (!address.empty())
        OpenUrl(address);
}

SCMconnecttxtmsg::SCMconnecttxtmsg(BufIn& in)
{
    LogToLoginScreen(WidenBytes(in.ReadString()) + kLineEnd);
}

SCMdisconnect::SCMdisconnect(BufIn& in)
{
    const std::string reason = in.ReadString();
    // The reason is passed as an argument and not as the format, so percent signs in it are
    // printed as they are.
    PostEventWarning(L"%hs", reason.c_str());
    if (const auto reset = GetServerMessageHooks().resetToLoginScreen)
        reset(true);
    // Logged after the reset, so the line is added once the return to the login screen has been
    // requested.
    LogToLoginScreen(kLogPrefix + WidenBytes(reason) + kLineEnd);
}

SCMopenbrowser::SCMopenbrowser(BufIn& in)
{
    OpenUrl(in.ReadString());
}

void SCMguestcreated::Action()
{
    LogToLoginScreen(kDisabled);
}

void SCMaccountcreated::Action()
{
    managers::ConnectManager* connect = managers::ConnectManager::Find();
    if (connect == nullptr)
        return;
    if (!connect->IsSteamLoginMode())
    {
        connect->Connect();
        return;
    }
    // Narrowed once and used for both the login and the linked account, so the two hold the same
    // name.
    const std::string name = NarrowToLowBytes(connect->NewAccountLogin());
    connect->SetLogin(WidenBytes(name));
    connect->PressedSteamLogin();
    connect->AddLinkedAccount(name);
}

void SCMrefer::Action()
{
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
        connect->ShowSteamId(referral.empty() ? "None" : referral);
}

SCMsendnews::SCMsendnews(BufIn& in)
{
    // Each pass adds one text to both lists, so equal indexes belong together: four strings give
    // two news items.
    while (in.Remaining() > 0)
    {
        headlines.push_back(in.ReadString());
        bodies.push_back(in.ReadString());
    }
}

void SCMsendnews::Action()
{
    if (managers::ConnectManager* connect = managers::ConnectManager::Find())
        connect->SetNewsText(headlines, bodies);
}
