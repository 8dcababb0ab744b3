// The Steam login: the mode switch, the authentication steps, the account drop-down and the status text.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/process_values.h"
#include "net/client_messages/connection_messages.h"
#include "net/server_globals.h"
#include "platform/steam.h"
#include "services/game_state.h"
#include "services/steam_services.h"

using namespace login_detail;

void ConnectManager::ToggleLoginMode()
{
    SetLoginMode(!steamLoginMode);
}

// Switches the visible form and refills its fields. The mode flag changes last, so SendSteamAuth
// and FillServerDropdown run while it still holds the former mode.
void ConnectManager::SetLoginMode(bool steam)
{
    resetRequested = true;
    // This must come before SendSteamAuth, which sets the delay to 1 when it gets past its first
    // checks; set afterwards, -1 would wipe that out.
    reconnectDelay = -1;
    if (steam)
    {
        EmitText("edit_host_text", fields.host);
        EmitText("edit_port_text", fields.port);
        EmitFlag("static_legacyLogin_visible", false);
        EmitFlag("static_steamLogin_visible", true);
        EmitFlag("set_connect_visible", false);
        SendSteamAuth();
    }
    else
    {
        EmitText("edit_login_text", fields.login);
        EmitText("edit_host_text", fields.host);
        EmitText("edit_port_text", fields.port);
        EmitFlag("static_legacyLogin_visible", true);
        EmitFlag("static_steamLogin_visible", false);
        EmitFlag("set_connect_visible", true);
        EmitFlag("set_connecting_visible", false);
    }
    FillServerDropdown();
    steamLoginMode = steam;
}

// Goes through the conditions for a Steam login in order: a ticket, the account list, no login
// under way, a chosen account. The first one not met ends the press, so a login may take more than
// one press.
void ConnectManager::PressedSteamLogin()
{
    // A press takes back the growth of the retry delay. The time of the last attempt stays, so
    // SendSteamAuth still does nothing if that attempt was less than 1000 ms ago.
    steamAuthRetryDelay = 1000;
    SteamAuth_Manager& steam = SteamAuth_Manager::Instance();
    if (steam.IsWaiting())
    {
        LogError(L"Waiting on Steam to provide authentication ticket...\r\n");
        return;
    }
    if (steam.GetTicket().empty())
    {
        LogError(
            steam.RequestCount() > SteamAuth_Manager::kMaxTicketRequests
                ? L"Failed to authenticate steam too often, restart client to try again. Consider trying "
                  L"non-steam login if the problem persists.\r\n"
                : L"Unable to connect to the Steam Authentication server, consider trying non-steam login if "
                  L"the problem persists.\r\n");
        return;
    }
    if (!steamAccountsReceived)
    {
        // With a ticket but no account list yet, the press only moves the authentication on.
        // Logging in takes a later press, once the accounts have arrived.
        SendSteamAuth();
        return;
    }
    // The same rules as the Connect button's, without the reset when a reconnection is stopped.
    if (StopLoginUnderWay(false))
        return;
    if (steamAccountName.empty())
        return;
    // Connect takes no arguments, so the chosen account reaches it through the login field.
    fields.login = WidenBytes(steamAccountName);
    Connect();
}

// Makes one step of the authentication and returns instead of waiting, so it has to be called
// again until the accounts arrive. The steps are: have a ticket, open the connection, take its
// result, send the authentication message.
void ConnectManager::SendSteamAuth()
{
    if (host_.IsExiting() || !optionsLoaded || steamAccountsReceived)
        return;
    reconnectDelay = 1;
    const int64_t now = GameClock;
    // Holds back the whole step, not just the messages: after a failure no connection is opened
    // either until the delay has passed.
    if (now - lastSteamAuthAttempt < steamAuthRetryDelay)
        return;
    SteamAuth_Manager& steam = SteamAuth_Manager::Instance();
    if (steam.IsWaiting())
        return;
    if (steam.GetTicket().empty())
    {
        std::wstring message;
        // From the fifth timeout on the delay jumps straight to its maximum. This case is tested
        // before the request count, so its message wins when both limits are passed.
        if (steam.TimedOutCount() > 4)
        {
            message =
                L"multiple Timeout requesting Auth Ticket from Steam servers, restart client to try again. "
                L"Consider trying non-steam login if the problem persists.";
            steamAuthRetryDelay = kSteamRetryMaxMs;
        }
        else if (steam.RequestCount() > SteamAuth_Manager::kMaxTicketRequests)
        {
            message = L"Failed to authenticate steam too often, restart client to try again. Consider trying "
                      L"non-steam login if the problem persists.\r\n";
            steamAuthRetryDelay = kSteamRetryMaxMs;
        }
        else
        {
            // Each failure below the limits lengthens the delay by one step, and the std::min
            // further down caps it.
            steamAuthRetryDelay += kSteamRetryStepMs;
            message =
                L"Unable to connect to the Steam Authentication server, consider trying non-steam login if "
                L"the problem persists.\r\n";
        }
        lastSteamAuthAttempt = now;
        steamAuthRetryDelay = std::min(steamAuthRetryDelay, kSteamRetryMaxMs);
        LogError(message);
        return;
    }
    OpenConnection({}, {});
    // While the attempt is still running the step ends here without touching the time of the last
    // attempt, so the next call may look again at once.
    if (!IsConnectResultReady())
        return;
    const std::string result = connectFuture.get();
    // A result of two or more characters is an error text. An empty result or a single character
    // counts as connected.
    if (result.size() > 1)
    {
        steamAuthRetryDelay = std::min(steamAuthRetryDelay + kSteamRetryStepMs, kSteamRetryMaxMs);
        lastSteamAuthAttempt = now;
        LogError(L"Steam authentication failed to connect to server. \"" + WidenBytes(result) + L"\"\r\n");
        // Asks for a reset after the failed attempt, in the same way as a change of mode does.
        resetRequested = true;
    }
    else if (ServerGlobalsReceived.load() && (ServerFeaturesHigh.load() & kSteamLoginFeature) == 0)
    {
        LogError(L"This game server does not support steam logins.\r\n");
        steamAuthRetryDelay = kSteamRetryMaxMs;
        // The delay counts from this step: the next one comes a minute later at the earliest.
        lastSteamAuthAttempt = now;
        host_.ResetToLoginScreen(true);
    }
    else
    {
        // Dating the attempt back by 1000 ms shortens the wait for the next step: a delay of 1000
        // allows it at once, a delay of 3000 after 2000 ms.
        lastSteamAuthAttempt = now - 1000;
        CSMSteamAuth().Send();
    }
}

void ConnectManager::RefreshAccountDropdown()
{
    if (!steamLoginMode)
        return;
    // Runs before the list is built because it may fill in an empty first account name, which the
    // drop-down should then show.
    UpdateSteamStatusText();
    if (!steamAccountsReceived)
    {
        EmitFlag("static_accountSelector_visible", false);
        return;
    }
    std::wstring text;
    // The entries are joined with "|", so three accounts give "a|b|c" and an empty list gives an
    // empty text.
    for (std::size_t i = 0; i < steamAccounts.size(); ++i)
        text += (i > 0 ? L"|" : L"") + WidenBytes(steamAccounts[i]);
    EmitText("combo_accountdropdown_text", text);
    if (!steamAccounts.empty())
    {
        // The first account is the default. It is selected before the search, so it stays when the
        // login matches no account.
        EmitText("combo_accountdropdown_selected", L"0");
        SetAccountDropdown(L"0");
        if (fields.login.size() >= 2)
        {
            // The accounts are kept as narrow text, so the login is narrowed before the exact
            // comparison. The position found, counted from 0, is the index the drop-down takes.
            const auto found =
                std::find(steamAccounts.begin(), steamAccounts.end(), NarrowString(fields.login));
            if (found != steamAccounts.end())
            {
                const std::wstring index = Decimal(found - steamAccounts.begin());
                EmitText("combo_accountdropdown_selected", index);
                SetAccountDropdown(ToIrr(index));
            }
        }
    }
    EmitFlag("static_accountSelector_visible", !steamAccounts.empty());
}

void ConnectManager::UpdateSteamStatusText()
{
    if (!steamLoginMode)
        return;
    // Both a disabled Steam and a missing friends interface end as null and show the same error
    // text.
    platform::SteamFriends* friends = IsSteamEnabled() ? platform::ActiveSteam().Friends() : nullptr;
    if (friends == nullptr)
    {
        EmitText("static_SteamName", L"ERROR Steam API disabled");
        return;
    }
    // The waiting dots, shared by every manager of the process.
    static std::wstring dots;
    static std::optional<int64_t> lastDot;
    std::wstring text = WidenBytes(friends->GetPersonaName());
    if (steamAccountsReceived)
    {
        text += L" (OK)";
        dots.clear();
    }
    else
    {
        // Replaces the player's name instead of adding to it; the name shows only once the
        // accounts have arrived.
        text = AttemptRunningOrWaiting() || SteamAuth_Manager::Instance().IsWaiting() ? L"(Connecting)"
                                                                                      : L"(Verifying)";
        if (!lastDot)
            lastDot = GameClock;
        // The test comes before a dot is added, so a fourth dot can appear and the next call
        // starts again from none.
        if (dots.size() > 3)
            dots.clear();
        // One dot is added when more than 500 ms have passed since the last, however often this is
        // called.
        if (GameClock - *lastDot > 500)
        {
            dots += L".";
            lastDot = GameClock;
        }
    }
    EmitText("static_SteamName", text + dots);
    // Fills an empty first name of a longer list with the status text, without the dots.
    // Afterwards the entry is no longer empty, so later status texts do not replace it.
    if (steamAccounts.size() > 1 && steamAccounts.front().empty())
        steamAccounts.front() = NarrowString(text);
}
