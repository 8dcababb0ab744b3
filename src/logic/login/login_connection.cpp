// The password login, the connection attempt on its worker and the frame update with the automatic
// reconnection.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/process_values.h"
#include "logic/login/password_form.h"
#include "services/game_state.h"

#include <glog/logging.h>

using namespace login_detail;

// The future stays valid from the start of an attempt until AttemptReconnection takes its result,
// so a finished attempt whose result still waits counts too.
bool ConnectManager::AttemptRunningOrWaiting() const
{
    return connectFuture.valid();
}

bool ConnectManager::IsConnectResultReady() const
{
    // The zero wait polls without holding up the frame; valid() must come first, as waiting on a
    // future without a state is undefined.
    return connectFuture.valid() &&
           connectFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void ConnectManager::Connect()
{
    // The same button also cancels, so a press that stopped a login must not go on to start a new
    // one.
    if (StopLoginUnderWay(true))
        return;
    characterOffset = 0;
    fields.login = Trimmed(fields.login);
    std::wstring problems;
    // Problems are gathered so one message names them all. The length counts after trimming: " a "
    // becomes "a" and is refused.
    if (fields.login.size() < 2)
        problems += host_.GetString("id_longerlogin") + L"\n";
    // The stored form is never short; an erased password is checked in plain text.
    if (!steamLoginMode && UnscramblePassword(fields.password, kInMemoryPasswordKey).empty())
        problems += host_.GetString("id_needpassword") + L"\n";
    if (fields.login.find_first_not_of(kLoginCharacters) != std::wstring::npos)
        problems += host_.GetString("id_invalidlogin") + L"\n";
    if (!problems.empty())
    {
        LogError(problems);
        EmitFlag("set_connect_visible", true);
        EmitFlag("set_connecting_visible", false);
        return;
    }
    StartLoginAttempt(host_.GetString("id_connectingtoserver"));
    SavePrefs();
}

bool ConnectManager::StopLoginUnderWay(bool resetWhenStopping)
{
    // A wait between two reconnection attempts is not busy: no worker runs, so stopping the
    // schedule is enough.
    const bool busy = AttemptRunningOrWaiting() || LoginState.load() >= kLoginStateCharacterList;
    if (!busy && reconnectDelay > 0)
    {
        EmitFlag("set_connect_visible", true);
        EmitFlag("set_connecting_visible", false);
        // AttemptReconnection starts a new attempt only while this is above zero.
        reconnectDelay = -1;
        resetRequested = resetRequested || resetWhenStopping;
        return true;
    }
    if (!busy)
        return false;
    // This must precede ShowConnectState, which brings the connect button back only when no
    // reconnection is scheduled.
    reconnectDelay = -1;
    cancelConnect = true;
    ShowConnectState();
    return true;
}

void ConnectManager::StartLoginAttempt(const std::wstring& logLine)
{
    OpenConnection(NarrowString(fields.login),
                   NarrowString(UnscramblePassword(fields.password, kInMemoryPasswordKey)));
    // Zero switches off AttemptReconnection's closing of an idle Steam connection, since a login
    // has now started.
    lastSteamAuthAttempt = 0;
    // Emitted again after OpenConnection, because closing an older connection there runs
    // ShowConnectState, which may restore the idle look.
    EmitFlag("set_connecting_visible", true);
    EmitFlag("set_connect_visible", false);
    SetLoginFieldsEnabled(false);
    LogError(logLine);
    EmitText("button_connect_text", host_.GetString("id_connectcancel"));
}

void ConnectManager::OpenConnection(const std::string& login, const std::string& password)
{
    EmitFlag("set_connecting_visible", true);
    EmitFlag("set_connect_visible", false);
    // Replacing the future of a running std::async attempt would block the main thread until that
    // attempt ended.
    if (AttemptRunningOrWaiting())
        return;
    const std::string hostName = NarrowHost();
    if (hostName.size() < 2)
    {
        // Nothing to connect to: say so and return the form to idle rather than leave it "connecting".
        LOG(INFO) << "No connection attempt: the host name is shorter than 2 characters";
        LogError(L"Enter a server host name.\r\n");
        resetRequested = true;
        return;
    }
    const int32_t port = PortNumber();
    bool previousJustClosed = false;
    if (LoginState.load() != kLoginStateDisconnected)
    {
        const ConnectionValues current = host_.CurrentConnection();
        // The age counts from the start of the last attempt. With the same four values, an attempt
        // begun 5000 ms ago keeps its connection; at 20000 ms it is closed and opened anew.
        if (GameClock - lastConnectAttempt < kKeepConnectionMs && current.host == hostName &&
            current.port == port && current.login == login && current.password == password)
            return;
        ShowConnectState();
        previousJustClosed = true;
    }
    UpdateSteamStatusText();
    // Cleared before the worker starts, or a cancel left from an earlier attempt would end this
    // one at once.
    cancelConnect = false;
    lastConnectAttempt = GameClock;
    // The worker gets copies of the texts, but the host and the cancel flag by reference, so both
    // must outlive the attempt.
    connectFuture = std::async(std::launch::async, &ConnectManager::ConnectTask, std::ref(host_),
                               std::cref(cancelConnect), NarrowString(host_.GetString("id_connectcanceled")),
                               hostName, port, login, password, previousJustClosed);
}

// Returns an empty text on success and otherwise the reason, which AttemptReconnection reports.
// After a just closed connection, Open is first called after 300 + 500 = 800 ms.
std::string ConnectManager::ConnectTask(LoginHost& host, const std::atomic<bool>& cancel,
                                        std::string canceledText, std::string hostName, int32_t port,
                                        std::string login, std::string password, bool previousJustClosed)
{
    host.Sleep(std::chrono::milliseconds(300));
    if (previousJustClosed)
        host.Sleep(std::chrono::milliseconds(500));
    if (cancel.load())
        return canceledText;
    if (host.Open(hostName, port, true, login, password))
    {
        host.Sleep(std::chrono::milliseconds(100));
        return {};
    }
    host.Sleep(std::chrono::milliseconds(500));
    // The flag is read again because a cancel during Open also makes it fail, and that should read
    // as canceled.
    return cancel.load() ? canceledText : "Failed to open socket";
}

void ConnectManager::Disconnect()
{
    // The reset itself runs in the next AttemptReconnection.
    resetRequested = true;
}

void ConnectManager::Cancel()
{
    host_.ShutdownAndExit();
}

void ConnectManager::ShowConnectState()
{
    resetRequested = false;
    errorBoxPending = false;
    EmitText("button_connect_text", host_.GetString("id_connect"));
    // Closes the connection through Logout, which makes a running attempt's Open give up.
    host_.ResetToLoginScreen(true);
    // While a reconnection is scheduled the form keeps its connecting look; in Steam mode the
    // connect button stays hidden in any case.
    if (steamLoginMode)
        EmitFlag("set_connect_visible", false);
    else if (reconnectDelay <= 0)
        EmitFlag("set_connect_visible", true);
    if (reconnectDelay <= 0)
        EmitFlag("set_connecting_visible", false);
    SetLoginFieldsEnabled(true);
    ToggleShowServer(fields.showServer);
    EmitFlag("space_panel_visible", false);
    SetLoginWidgetsVisible(true);
    // An active automatic reconnection keeps the character list's visibility as it is.
    if (!AutoReconnectActive.load())
        EmitFlag("charselect_visible", false);
}

// Each frame runs a pending reset first, then the Steam step, the finished attempt's result and a
// due reconnection; the display updates at the end run at a slower pace.
void ConnectManager::AttemptReconnection()
{
    const int64_t now = GameClock;
    if (resetRequested)
        ShowConnectState();
    UpdateSteamStatusText();

    bool takeResult = true;
    if (optionsLoaded && steamLoginMode && !steamAccountsReceived)
    {
        SendSteamAuth();
        takeResult = false;
    }
    else if (steamLoginMode)
    {
        if (!steamAccountsReceived)
            takeResult = false;
        else if (!AttemptRunningOrWaiting() && lastSteamAuthAttempt != 0 &&
                 now - lastSteamAuthAttempt > kSteamIdleConnectionMs &&
                 LoginState.load() != kLoginStateDisconnected)
            resetRequested = true;
    }
    if (takeResult && IsConnectResultReady())
    {
        // get() empties the future, which lets the next attempt start.
        const std::string result = connectFuture.get();
        if (result.size() > 1)
        {
            resetRequested = true;
            OnConnectFailed(L"Connection failed. \"" + WidenBytes(result) + L"\"", true);
        }
    }

    // A reset still pending (a failure taken in this call) comes first: it closes the connection, and would
    // close the one a new attempt opens before the next frame.
    if (reconnectDelay > 0 && !resetRequested && !AttemptRunningOrWaiting() &&
        now - lastConnectAttempt > reconnectDelay && (!steamLoginMode || steamAccountsReceived))
    {
        StartLoginAttempt(L"Attempting reconnection\r\n");
        // Each retry lengthens the wait for the next: 1000 becomes 1500, and 29800 is capped at
        // 30000.
        reconnectDelay = std::min(reconnectDelay + kReconnectStepMs, kReconnectMaxMs);
    }

    if (now - lastSlowTick < kSlowTickMs)
        return;
    if (statusRequests.Update(NarrowHost(), PortFromText(NarrowString(fields.port))))
        ShowServerStatus(statusRequests.Current(), host_.WallClock(), statusOutputs_);
    if (newsPending)
    {
        EmitText("news_text", newsText);
        newsPending = false;
    }
    const uint64_t count = characters.size();
    const uint64_t offset = static_cast<uint64_t>(characterOffset);
    if (characterOffset > 0)
        EmitFlag("button_offsetdec_visible", true);
    // With 12 characters, offset 5 gives 12 > 10, so a further page is offered; offset 10 gives 12
    // > 15, which fails, and the new-character entry shows if the slot limit exceeds 12.
    if (count > offset + kCharactersPerPage)
        EmitFlag("button_offsetinc_visible", true);
    else if (static_cast<uint64_t>(static_cast<int64_t>(characterSlotLimit)) > count)
        EmitFlag("entry_newcharacter_visible", true);
    // An empty list offers the new-character entry whatever the slot limit, even at its initial 0.
    if (count == 0)
        EmitFlag("entry_newcharacter_visible", true);
    lastSlowTick = now;
}
