// The log area, connection failures, news, the last-login and subscription lines, and the switches of
// the login widgets.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "services/account_information.h"
#include "services/game_state.h"
#include "services/message_box.h"

#include <ctime>

#include <glog/logging.h>

using namespace login_detail;

namespace
{

// A UTC time written with a strftime format in the C locale.
std::wstring UtcText(std::time_t time, const char* format)
{
    std::tm parts{};
    gmtime_r(&time, &parts);
    char buffer[128];
    // strftime returns 0 when the text does not fit and leaves the buffer undefined; building the
    // string from the length gives an empty text then.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return WidenBytes(std::string(buffer, length));
}

} // namespace

// Puts the newest entry on top, stamped with local time such as "[9:05:07] ", the hour without a
// leading zero. No line break is added here, so a text must bring its own to stay apart from the
// entry below it.
void ConnectManager::LogError(const std::wstring& text)
{
    const std::time_t now = host_.WallClock();
    std::tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%d:%02d:%02d] ", parts.tm_hour, parts.tm_min, parts.tm_sec);
    errorLog = WidenBytes(stamp) + text + errorLog;
    // The program's log keeps what the player was told, for whoever looks into a failed login later.
    std::string line = NarrowString(text);
    // The log ends its lines itself; the breaks meant for the dialog would leave blank lines
    // there.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    LOG(INFO) << "Login screen: " << line;
    EmitText("static_log_text", errorLog);
    EmitText("static_mostRecentLog_text", text);
    if (!errorBoxPending)
        return;
    // One request gives one box: the flag is cleared before the screen switches to the character
    // selection and the message is shown.
    errorBoxPending = false;
    EmitFlag("space_panel_visible", false);
    SetLoginWidgetsVisible(false);
    SetCharacterSelectVisible(true);
    ShowMessageBox({.text = text, .caption = L"Quorvane Error"});
}

// A failure during account creation is only reported in a box and leaves login state and
// reconnection alone. Otherwise the form comes back, and a retryable failure starts the countdown
// if none is set; while one is running, a further failure only adds its text to the log.
void ConnectManager::OnConnectFailed(const std::wstring& text, bool retry)
{
    if (accountCreationPending)
    {
        accountCreationPending = false;
        ShowMessageBox({.text = text, .caption = L"Account creation failed"});
        return;
    }
    LoginState = kLoginStateDisconnected;
    EmitFlag("space_panel_visible", false);
    SetLoginWidgetsVisible(true);
    if (!AutoReconnectActive.load())
        EmitFlag("charselect_visible", false);
    if (retry && reconnectDelay == 0)
    {
        LogError(text + L"\r\n");
        LogError(host_.GetString("id_connect_retry"));
        reconnectDelay = kReconnectStepMs;
        EmitFlag("set_connecting_visible", true);
        EmitFlag("set_connect_visible", false);
        SetLoginFieldsEnabled(false);
        LogError(L"Reconnecting...\r\n");
    }
    else if (!retry)
        ShowConnectState();
    LogError(text + L"\r\n");
    // A delay of -1 ends here: back at 0, it lets the next retryable failure start a countdown
    // again.
    if (reconnectDelay == -1)
    {
        reconnectDelay = 0;
        ShowConnectState();
    }
}

// Titles lead: two items give "- T1 -", B1, an empty line, "- T2 -", B2. A title without a body
// stands alone, and surplus bodies do not reach the text. newsPending is set last, once the text
// is complete.
void ConnectManager::SetNewsText(const std::vector<std::string>& titles,
                                 const std::vector<std::string>& bodies)
{
    newsTitles = titles;
    newsBodies = bodies;
    std::string text;
    for (std::size_t i = 0; i < titles.size(); ++i)
    {
        if (i > 0)
            text += "\n\n";
        text += "- " + titles[i] + " -\n";
        if (i < bodies.size())
            text += bodies[i];
    }
    newsText = WidenBytes(text);
    newsPending = true;
}

void ConnectManager::SetLastLoginText()
{
    EmitText("last_login_text",
             Account.lastLogin > 0
                 ? L"Last login: " + UtcText(static_cast<std::time_t>(Account.lastLogin), "%c")
                 : std::wstring());
    std::wstring status;
    const int32_t days = Account.subscriptionDaysLeft;
    // With an end date, 12 days left gives "expires in 12 days", while 31 days or -1 gives the
    // date. 0 days gives the "not subscribed" text. Without an end date the days decide alone: 45
    // still gives a countdown, and -1 leaves the status empty.
    if (Account.subscriptionEnd <= 0 || (days != -1 && days <= 30))
    {
        if (days > 0)
            status = L"Your subscription expires in " + Decimal(days) + L" days.";
        else if (days != -1)
            status = L"You are currently not subscribed. Subscribe today to get premium features.";
    }
    else
        status = L"Your subscription expires on " +
                 UtcText(static_cast<std::time_t>(Account.subscriptionEnd), "%x") + L".";
    // A negative number of points leaves the sentence out; 0 is shown.
    if (Account.spacePoints >= 0)
        status += L" You have " + Decimal(Account.spacePoints) + L" Space Points.";
    EmitText("subscription_status_text", status);
}

void ConnectManager::SetLoginWidgetsVisible(bool visible)
{
    for (const char* name : {"edit_login_visible", "edit_password_visible", "check_save_pw_visible",
                             "static_login_visible", "static_password_visible", "button_new_account_visible"})
        EmitFlag(name, visible);
}

void ConnectManager::SetCharSelectVisible(bool visible)
{
    EmitFlag("charselect_visible", visible);
}

void ConnectManager::SetSpacePanelVisible(bool visible)
{
    EmitFlag("space_panel_visible", visible);
}

// Showing the selection destroys the connection dialog even during an automatic reconnection; only
// the visibility flag is held back then.
void ConnectManager::SetCharacterSelectVisible(bool visible)
{
    if (visible)
        host_.DestroyDialog(L"connectionDialog");
    if (!AutoReconnectActive.load())
        EmitFlag("charselect_visible", visible);
}

// Passes a path alone; the client's host puts scheme and web host in front of it.
void ConnectManager::OpenNews()
{
    host_.OpenUrl("/");
}

void ConnectManager::OpenSurvey()
{
    host_.OpenUrl("/survey");
}
