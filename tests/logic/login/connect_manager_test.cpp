/*
 * Drives the login dialog's manager through its named slots and checks the values it emits, the
 * connections it opens and the packets it sends. Connect starts an attempt whose result arrives in
 * a future; AttemptReconnection, the frame update, later takes that result, carries out a
 * requested reset and starts retries. Time is GameClock, which the tests move by hand, and the
 * login state, server features and account are globals that the fixture resets. Derived fixtures
 * add settings with a keyring, a received character list or a Steam double.
 */
#include "logic/login/connect_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "logic/login/password_form.h"
#include "net/server_globals.h"
#include "services/account_information.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/steam_services.h"
#include "support/fake_login_host.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/scoped_env.h"
#include "support/steam_double.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <IGUIElement.h>

#include <algorithm>
#include <thread>

using testing::ElementsAre;

namespace
{

std::vector<std::string> AllValueNames()
{
    return ConnectManager::Window().ValueNames();
}

// Declaration order matters here: the registry, host, packet capture and message boxes exist
// before the manager that uses them, and the recorder and driver follow because they work on names
// the manager registers. Destruction runs the other way round.
class ConnectManagerTest : public testing::Test
{
protected:
    ConnectManagerTest()
    {
        // These values are shared by the whole process, so they are set before the manager is
        // constructed; a state left by an earlier test would otherwise change what the manager
        // does from its first call.
        GameClock = 100000;
        LoginState = kLoginStateDisconnected;
        AutoReconnectActive = false;
        ServerFeaturesLow = 1u << 24;
        ServerFeaturesHigh = 0;
        ServerGlobalsReceived = false;
        Account = {};
        // Log stamps and login dates are compared as exact texts, so the local time zone has to be
        // fixed. tzset makes the C library read the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~ConnectManagerTest() override
    {
        LoginState = kLoginStateDisconnected;
        GameClock = 0;
    }

    // Waits for the running attempt's result (the fake Open answers at once).
    void WaitForAttempt()
    {
        // Only waits and does not take the result, which stays in the future for the next
        // AttemptReconnection or Connect to find. The check is needed because waiting on a future
        // without a state is undefined.
        if (manager.connectFuture.valid())
            manager.connectFuture.wait();
    }
    // Types a login and password as a player would and presses Connect.
    void TypeAndConnect(const std::wstring& login, const std::wstring& password)
    {
        driver.Text("LoginChanged", login);
        driver.Text("PasswordChanged", password);
        driver.Fire("Connect");
    }
    std::vector<std::wstring> LogLines() const { return values.Values("static_mostRecentLog_text"); }

    qvgui::BindingRegistry registry;
    FakeLoginHost host;
    PacketCapture packets;
    ScriptedMessageBoxes boxes;
    ConnectManager manager{registry, host};
    RecordingHolder values{registry, ConnectManager::kName, AllValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(ConnectManagerTest, RegistersEveryValueAndSlotUnderItsName)
{
    EXPECT_TRUE(values.Unbound().empty());
    // The counts go with the layouts' names: adding or removing a value or slot in the window's
    // table must be matched here.
    EXPECT_EQ(ConnectManager::Window().values.size(), 78u);
    EXPECT_EQ(ConnectManager::Window().slots.size(), 50u);
    for (const qvgui::NamedSlot& slot : ConnectManager::Window().slots)
        EXPECT_TRUE(registry.HasSlot(slot.name)) << slot.name;
    // The connector checks the signal's kind: Connect takes no value, ShowServerChanged a flag.
    EXPECT_FALSE(driver.Flag("Connect", true));
    EXPECT_FALSE(driver.Text("ShowServerChanged", L"true"));
    EXPECT_TRUE(driver.Flag("ShowServerChanged", true));
    EXPECT_TRUE(manager.fields.showServer);
    // And the holder's class: another holder cannot be bound to the manager's connectors.
    qvgui::SlotHolder stranger;
    // The slot name and the signal's kind both fit, so the refusal can only come from the holder's
    // type.
    sigslot::signal0 signal;
    EXPECT_FALSE(registry.ConnectToHolder(&signal, &stranger, "Connect"));
}

TEST_F(ConnectManagerTest, LayoutBindingsMadeBeforeTheManagerConnectWhenItRegisters)
{
    qvgui::BindingRegistry early;
    sigslot::signal0 button;
    early.AddSignal({"connectionDialog", "button_clicked"}, &button);
    // The target slot does not exist yet, and the call still succeeds because the registry keeps
    // the wish. Constructing the manager registers the slot and completes the connection, so the
    // button then reaches it.
    EXPECT_TRUE(
        early.ConnectByName({"connectionDialog", "button_clicked"}, {"ConnectManager", "Disconnect"}, true));
    ConnectManager late{early, host};
    button.emit();
    // Disconnect only marks a reset; the frame update carries it out.
    EXPECT_TRUE(late.resetRequested);
}

TEST_F(ConnectManagerTest, FormHandlersStoreWhatWasTyped)
{
    // The flag arrives as text. Its case does not matter, and a word such as yes counts as false.
    driver.Text("SavePWChanged", L"TRUE");
    EXPECT_TRUE(manager.fields.savePassword);
    driver.Text("SavePWChanged", L"yes");
    EXPECT_FALSE(manager.fields.savePassword);
    // Leading digits are used and the rest is dropped, so 12abc gives 12. A text without digits,
    // or a number too large to hold, gives 0.
    driver.Text("CharacterSelectionChanged", L"12abc");
    EXPECT_EQ(manager.fields.selectedCharacter, 12);
    driver.Text("CharacterSelectionChanged", L"abc");
    EXPECT_EQ(manager.fields.selectedCharacter, 0);
    driver.Text("CharacterSelectionChanged", L"99999999999999999999");
    EXPECT_EQ(manager.fields.selectedCharacter, 0);
    // The same host again marks the status for fetching but keeps the Steam-linked accounts.
    driver.Text("HostChanged", L"example.test");
    manager.SetSteamAccounts({"one"});
    manager.statusRequests.StartServerStatusFetch("example.test", 3030); // clears the mark
    driver.Text("HostChanged", L"example.test");
    EXPECT_TRUE(manager.statusRequests.Dirty());
    EXPECT_TRUE(manager.steamAccountsReceived);
    // A port that differs makes the linked accounts stale, since they belong to one server.
    // Setting the same host again, just above, kept them.
    driver.Text("PortChanged", L"3031");
    EXPECT_FALSE(manager.steamAccountsReceived);
    // Disconnect and the misspelt button reach one handler.
    manager.resetRequested = false;
    driver.Fire("DisconectButton");
    EXPECT_TRUE(manager.resetRequested);
    driver.Fire("Cancel");
    EXPECT_THAT(host.calls, testing::Contains(L"exit"));
    values.Clear();
    // Buttons are numbered from 1 to 5, so 6 and 0 lie just outside on either side and must emit
    // no value.
    manager.SetCharacterButtonText(6, L"x");
    manager.SetCharacterButtonVisible(0, true);
    EXPECT_TRUE(values.Log().empty());
}

TEST_F(ConnectManagerTest, TheStatusIsAskedAtStartAndOnEachAddressChangeAndShownByTheSlowStep)
{
    const std::string document = R"({"server_status": {"live": {"address": "game.example:3030", "up": true,
        "start_time_interval_string": "3 hours", "shutdown_time": 0}}})";
    LoopbackHttpServer web({{kServerStatusPath, CannedResponse::Page(document)}});
    // The address of the web server has to be set before the manager is constructed, because the
    // manager asks for the status at its start. The fixture's own manager was built too early for
    // that, hence a second one with its own registry.
    host.webHost = web.Host();
    qvgui::BindingRegistry ownRegistry;
    ConnectManager login{ownRegistry, host};
    RecordingHolder shown{ownRegistry, ConnectManager::kName,
                          {"static_server_status_icon", "static_server_status_text",
                           "static_server_status_text_visible", "static_server_status_text_long_visible"}};
    SlotDriver form{ownRegistry, login};
    // Steps the frame update 250 ms at a time until the status text was shown `count` times (5 s at most).
    const auto stepUntilShown = [&](std::size_t count)
    {
        for (int i = 0; i < 500 && shown.Values("static_server_status_text").size() < count; ++i)
        {
            // Two kinds of time pass here: GameClock makes the slow step due, and the short sleep
            // gives the request to the local web server real time to finish.
            GameClock += 250;
            login.AttemptReconnection();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Compares for equality, so a status shown more often than expected fails as well as one
        // that never comes.
        return shown.Values("static_server_status_text").size() == count;
    };

    // At start: asked for the empty address, which the document does not hold.
    ASSERT_TRUE(stepUntilShown(1));
    EXPECT_EQ(shown.Last("static_server_status_text"), L"Server status unknown");
    EXPECT_EQ(shown.Last("static_server_status_icon"), L"UI/Images/Dialogs/bot_status_grey.png");

    // Host and port are two changes, but both happen before the next step, so one further status
    // is shown for the complete address.
    form.Text("HostChanged", L"game.example");
    form.Text("PortChanged", L"3030");
    EXPECT_TRUE(login.statusRequests.Dirty());
    ASSERT_TRUE(stepUntilShown(2));
    EXPECT_EQ(shown.Last("static_server_status_text"), L"Live Server Online\r\nUptime: 3 hours");
    EXPECT_EQ(shown.Last("static_server_status_icon"), L"UI/Images/Dialogs/bot_status_green.png");
    EXPECT_EQ(shown.Last("static_server_status_text_visible"), L"true");
    EXPECT_EQ(shown.Last("static_server_status_text_long_visible"), L"false");
    // Nothing changed: no further request, the status stays as shown.
    for (int i = 0; i < 8; ++i)
    {
        GameClock += 250;
        login.AttemptReconnection();
    }
    // Eight steps of 250 ms cover several slow steps. With the address unchanged they must not
    // start a request.
    EXPECT_FALSE(login.statusRequests.Busy());
    EXPECT_EQ(shown.Values("static_server_status_text").size(), 2u);
}

TEST_F(ConnectManagerTest, TheSceneIsBuiltOnceAllowedAndLeftOnEnteringTheGame)
{
    // Without permission a finished login builds no scene. PrepareLoginScene gives the permission
    // and builds at once; the permission outlasts LeaveLoginScene, so both OnLoginDone and
    // BuildLoginScene can build the scene again later.
    manager.OnLoginDone();
    EXPECT_FALSE(manager.loginScene.loginSceneBuilt());
    managers::ConnectManager& login = manager;
    login.PrepareLoginScene();
    EXPECT_TRUE(manager.loginScene.loginSceneAllowed());
    EXPECT_TRUE(manager.loginScene.loginSceneBuilt());
    login.LeaveLoginScene();
    EXPECT_FALSE(manager.loginScene.loginSceneBuilt());
    manager.OnLoginDone();
    EXPECT_TRUE(manager.loginScene.loginSceneBuilt());
    login.LeaveLoginScene();
    login.BuildLoginScene();
    EXPECT_TRUE(manager.loginScene.loginSceneBuilt());
}

TEST_F(ConnectManagerTest, PasswordFormRoundTripsAndNeverHoldsThePlainText)
{
    for (const std::wstring& text :
         {std::wstring(L"abc"), std::wstring(L""), std::wstring(L"p\u00e4ss w\u20ac")})
    {
        const std::wstring stored = ScramblePassword(text, kInMemoryPasswordKey);
        // The stored form is a list of numbers, each followed by a comma, and even an empty
        // password gives a text ending in one. An empty password therefore cannot be told by an
        // empty stored text.
        EXPECT_EQ(stored.back(), L',');
        EXPECT_EQ(UnscramblePassword(stored, kInMemoryPasswordKey), text);
        // The search below would find an empty text at position 0 of any string, so the empty case
        // has to be left out.
        if (!text.empty())
        {
            EXPECT_EQ(stored.find(text), std::wstring::npos);
        }
    }
    // Ten numbers yield no character and eleven yield one. In the second text the x does not stop
    // the reading, and the tail without a closing comma adds no character.
    EXPECT_EQ(UnscramblePassword(L"1,2,3,4,5,6,7,8,9,10,", kInMemoryPasswordKey), L"");
    EXPECT_EQ(UnscramblePassword(L"1,2,3,4,5,x,7,8,9,10,11,junk", kInMemoryPasswordKey).size(), 1u);
    driver.Text("PasswordChanged", L"secret");
    EXPECT_EQ(manager.fields.password.find(L"secret"), std::wstring::npos);
}

// One filled-in form with the messages it must produce, in the order they are logged. An empty
// list means that the attempt starts.
struct FormCase
{
    const wchar_t* login;
    const wchar_t* password;
    bool steam;
    std::vector<std::wstring> problems;
};

TEST_F(ConnectManagerTest, ConnectChecksTheFormBeforeAnyAttempt)
{
    // The spaces around ab are cut before the length is checked, so two letters pass while one
    // does not. Problems are collected instead of stopping at the first: the last refused row
    // yields length, password and character messages in that order. Steam mode drops only the need
    // for a password.
    const std::vector<FormCase> cases = {
        {L" ab ", L"pw", false, {}},
        {L"a", L"pw", false, {L"<id_longerlogin>"}},
        {L"pilot#1", L"pw", false, {L"<id_invalidlogin>"}},
        {L"pil\u00f6t", L"pw", false, {L"<id_invalidlogin>"}},
        {L"x", L"", false, {L"<id_longerlogin>", L"<id_needpassword>"}},
        {L"\u00e9", L"", false, {L"<id_longerlogin>", L"<id_needpassword>", L"<id_invalidlogin>"}},
        {L"pilot", L"", true, {}},
    };
    // A host has to be present, since a host that is too short sends the form back to idle without
    // an attempt.
    manager.fields.host = L"localhost";
    for (const FormCase& form : cases)
    {
        SCOPED_TRACE(testing::Message() << "login " << testing::PrintToString(std::wstring(form.login)));
        manager.steamLoginMode = form.steam;
        values.Clear();
        TypeAndConnect(form.login, form.password);
        WaitForAttempt();
        if (form.problems.empty())
        {
            ASSERT_TRUE(manager.connectFuture.valid());
            EXPECT_EQ(values.Last("button_connect_text"), L"<id_connectcancel>");
            // Taking the result empties the future. If it stayed, the next row's press would count
            // as a cancel of a running attempt and its form would not be checked.
            manager.connectFuture.get();
            continue;
        }
        std::wstring expected;
        // All problems go out as a single log line, each ending in a newline, so exactly one
        // emitted value is expected.
        for (const std::wstring& problem : form.problems)
            expected += problem + L"\n";
        EXPECT_THAT(LogLines(), ElementsAre(expected));
        EXPECT_FALSE(manager.connectFuture.valid());
        EXPECT_EQ(values.Last("set_connect_visible"), L"true");
    }
    // The trimmed login went to the attempt, with the plain password.
    const auto opens = host.Opens();
    // The first recorded opening belongs to the first row, whose login was typed with spaces.
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.front().login, "ab");
    EXPECT_EQ(opens.front().password, "pw");
    EXPECT_EQ(manager.fields.login, L"pilot");
}

TEST_F(ConnectManagerTest, AnErasedPasswordIsRefused)
{
    // The field first holds a password and is then emptied, so the earlier one must not remain in
    // use.
    driver.Text("PasswordChanged", L"typed");
    TypeAndConnect(L"pilot", L"");
    EXPECT_THAT(LogLines(), ElementsAre(L"<id_needpassword>\n"));
}

TEST_F(ConnectManagerTest, ConnectTableWhileBusyOrReconnecting)
{
    // A reconnection is scheduled: Connect stops it without starting anything.
    manager.reconnectDelay = 1500;
    driver.Fire("Connect");
    // A positive delay is the wait in ms before the next retry. The value -1 switches retrying
    // off, and this press does no more than that and the reset.
    EXPECT_EQ(manager.reconnectDelay, -1);
    EXPECT_TRUE(manager.resetRequested);
    EXPECT_TRUE(host.Opens().empty());

    // An attempt's result waits: Connect cancels it and resets the form (closing the connection).
    manager.reconnectDelay = 0;
    manager.fields.host = L"localhost";
    TypeAndConnect(L"pilot", L"pw");
    // The attempt has finished here, but no frame update has taken its result. A result still
    // waiting makes the manager busy, so the second press cancels instead of connecting.
    WaitForAttempt();
    const int logoutsBefore = host.logouts;
    driver.Fire("Connect");
    EXPECT_TRUE(manager.cancelConnect.load());
    EXPECT_EQ(manager.reconnectDelay, -1);
    EXPECT_GT(host.logouts, logoutsBefore);
    EXPECT_EQ(values.Last("button_connect_text"), L"<id_connect>");

    // In the character list: the same.
    manager.connectFuture = {};
    LoginState = kLoginStateCharacterList;
    manager.cancelConnect = false;
    driver.Fire("Connect");
    EXPECT_TRUE(manager.cancelConnect.load());
}

TEST_F(ConnectManagerTest, AFailedAttemptLogsAndReconnectsWithGrowingDelays)
{
    // Each opening fails from here on, so each retry leads to the next and the growth of the delay
    // can be measured.
    host.defaultOpenAnswer = false;
    manager.fields.host = L"localhost";
    manager.fields.port = L"3030";
    TypeAndConnect(L"pilot", L"pw");
    WaitForAttempt();
    // The attempt's own start time is the base for the waiting time, not the moment at which the
    // failure is noticed.
    const int64_t started = manager.lastConnectAttempt;
    manager.AttemptReconnection();
    EXPECT_THAT(LogLines(), testing::Contains(L"Connection failed. \"Failed to open socket\"\r\n"));
    EXPECT_EQ(LogLines().back(), L"Connection failed. \"Failed to open socket\"\r\n");
    EXPECT_THAT(LogLines(), testing::Contains(L"Reconnecting...\r\n"));
    // The first failure only schedules: the delay goes from 0 to 500 ms and a reset is requested,
    // but no second opening happens in this call.
    EXPECT_EQ(manager.reconnectDelay, 500);
    EXPECT_TRUE(manager.resetRequested);

    // The reset comes on the next frame; the next attempt only after more than 500 ms.
    std::vector<int64_t> attemptsAt;
    // Time moves in frames of 100 ms. A retry needs strictly more than its delay, so a delay of
    // 500 fires at 600, 1000 at 1100 after that, then 1500 at 1600 and 2000 at 2100. Twelve
    // seconds leave room for the four attempts checked.
    for (int64_t now = started; now <= started + 12000; now += 100)
    {
        GameClock = now;
        // The count is taken before the step, so an increase tells that this frame opened a
        // connection.
        const std::size_t before = host.Opens().size();
        manager.AttemptReconnection();
        WaitForAttempt();
        if (host.Opens().size() > before)
            attemptsAt.push_back(now - started);
        manager.AttemptReconnection(); // takes the failed result in the same frame time
    }
    ASSERT_GE(attemptsAt.size(), 4u);
    EXPECT_EQ(attemptsAt[0], 600);
    // Each wait is 500 ms longer than the one before (measured from the previous attempt's start).
    EXPECT_EQ(attemptsAt[1] - attemptsAt[0], 1100);
    EXPECT_EQ(attemptsAt[2] - attemptsAt[1], 1600);
    EXPECT_EQ(attemptsAt[3] - attemptsAt[2], 2100);
    EXPECT_THAT(LogLines(), testing::Contains(L"Attempting reconnection\r\n"));
    // A failure while the reconnection runs logs only the text itself.
    const auto lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Reconnecting...\r\n"), 1);

    // The delay stops growing at 30 s.
    manager.reconnectDelay = 29800;
    manager.connectFuture = {};
    GameClock = manager.lastConnectAttempt + 29801;
    manager.AttemptReconnection();
    EXPECT_EQ(manager.reconnectDelay, 30000);
    WaitForAttempt();
}

TEST_F(ConnectManagerTest, AFailureTakenLateResetsTheFormBeforeTheNextAttemptStarts)
{
    // A slow frame takes the failure after the first retry's delay has passed: the retry waits for the reset,
    // which would otherwise close the connection the retry opens.
    host.openAnswers = {false};
    manager.fields.host = L"localhost";
    manager.fields.port = L"3030";
    TypeAndConnect(L"pilot", L"pw");
    WaitForAttempt();
    // Already 2000 ms after the start, well past the 500 ms the failure is about to schedule, so
    // the retry is due as soon as the failure is taken.
    GameClock = manager.lastConnectAttempt + 2000;
    manager.AttemptReconnection();
    ASSERT_TRUE(manager.resetRequested);
    // The call that took the failure must stop there: the reset is still pending and the count
    // stays at the first opening.
    EXPECT_EQ(host.Opens().size(), 1u);

    // This single call first carries out the reset and then starts the retry. The order counts,
    // because the reset logs out and would end a connection opened before it.
    manager.AttemptReconnection();
    WaitForAttempt();
    EXPECT_EQ(host.Opens().size(), 2u);
    const int logoutsBeforeTheResult = host.logouts;
    manager.AttemptReconnection(); // the retry's connection opened
    EXPECT_FALSE(manager.resetRequested);
    // Taking the successful result must not log out again, or the new connection would be lost.
    EXPECT_EQ(host.logouts, logoutsBeforeTheResult);
}

TEST_F(ConnectManagerTest, AnAttemptCancelledWhileItSleepsEndsAsCancelled)
{
    manager.fields.host = L"localhost";
    // A second press while the attempt sleeps sets the flag.
    host.onSleep = [this] { manager.cancelConnect = true; };
    TypeAndConnect(L"pilot", L"pw");
    WaitForAttempt();
    // The flag is looked at again after the sleep and before the opening, so a cancelled attempt
    // never reaches the host. It still ends with a result, which the next frame reports as
    // cancelled.
    EXPECT_TRUE(host.Opens().empty());
    manager.AttemptReconnection();
    EXPECT_THAT(LogLines(), testing::Contains(L"Connection failed. \"<id_connectcanceled>\"\r\n"));
}

TEST_F(ConnectManagerTest, ShortHostReturnsToIdle)
{
    // One character is too short for a host. The form check passes, yet no future is created, and
    // the next frame resets the buttons.
    manager.fields.host = L"x";
    TypeAndConnect(L"pilot", L"pw");
    EXPECT_FALSE(manager.connectFuture.valid());
    EXPECT_TRUE(manager.resetRequested);
    manager.AttemptReconnection();
    EXPECT_EQ(values.Last("set_connecting_visible"), L"false");
    EXPECT_EQ(values.Last("set_connect_visible"), L"true");
}

TEST_F(ConnectManagerTest, AYoungConnectionToTheSameAccountIsKept)
{
    manager.fields.host = L"localhost";
    manager.fields.port = L"3030";
    TypeAndConnect(L"pilot", L"pw");
    WaitForAttempt();
    // Takes the successful result, so that the later presses are not held for the cancel of a
    // waiting attempt.
    manager.AttemptReconnection();
    LoginState = kLoginStateConnected;
    // Only 1000 ms after the attempt the press keeps the connection. After 25000 more, 26 seconds
    // in all, the same press opens a new one.
    GameClock += 1000;
    driver.Fire("Connect"); // busy? no: the result was taken and the state is 1
    EXPECT_EQ(host.Opens().size(), 1u);
    GameClock += 25000;
    driver.Fire("Connect");
    WaitForAttempt();
    EXPECT_EQ(host.Opens().size(), 2u);
}

TEST_F(ConnectManagerTest, LogLinesAreStampedAndNewestFirst)
{
    // Nine hours, five minutes and seven seconds after midnight UTC. The stamp shows the hour
    // without a leading zero but pads minutes and seconds: 9:05:07.
    host.wallClock = 9 * 3600 + 5 * 60 + 7;
    manager.LogError(L"first\r\n");
    host.wallClock = 10 * 3600 + 15 * 60;
    manager.LogError(L"second\r\n");
    EXPECT_EQ(manager.errorLog, L"[10:15:00] second\r\n[9:05:07] first\r\n");
    EXPECT_EQ(values.Last("static_log_text"), manager.errorLog);
    // The full log carries the stamps and puts new lines on top; the value for the most recent
    // line gets the bare text.
    EXPECT_EQ(values.Last("static_mostRecentLog_text"), L"second\r\n");
    EXPECT_TRUE(boxes.shown.empty());
    // This mark sends the next error into a message box and closes the connection dialog. It holds
    // for one error only and is cleared by it.
    manager.errorBoxPending = true;
    manager.LogError(L"Name taken");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], std::make_pair(std::wstring(L"Quorvane Error"), std::wstring(L"Name taken")));
    EXPECT_FALSE(manager.errorBoxPending);
    EXPECT_THAT(host.calls, testing::Contains(L"destroy connectionDialog"));
}

TEST_F(ConnectManagerTest, AccountCreationFailureOpensABoxOnly)
{
    // While an account is being created, a failure is shown in a box alone. No value is emitted
    // and no retry is scheduled, even though the connection failed.
    manager.accountCreationPending = true;
    manager.OnConnectFailed(L"Name in use", true);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, L"Account creation failed");
    EXPECT_TRUE(values.Log().empty());
    EXPECT_EQ(manager.reconnectDelay, 0);
}

// One account state and the text it must give. A value of -1 in days or points means unknown and
// leaves that sentence out.
struct SubscriptionCase
{
    int64_t end;
    int32_t days;
    int32_t points;
    std::wstring text;
};

TEST_F(ConnectManagerTest, LastLoginAndSubscriptionTexts)
{
    // Up to 30 days the text counts the days; from 31 it names the end date instead. 400 days
    // after 1 January 1970 is 5 February 1971, shown as month, day and year. The points sentence
    // brings its own leading space, which therefore also appears when it stands alone.
    const std::vector<SubscriptionCase> cases = {
        {0, 30, -1, L"Your subscription expires in 30 days."},
        {86400 * 400, 30, -1, L"Your subscription expires in 30 days."},
        {86400 * 400, 31, -1, L"Your subscription expires on 02/05/71."},
        {0, 0, 0,
         L"You are currently not subscribed. Subscribe today to get premium features. You have 0 Space "
         L"Points."},
        {0, -1, 12, L" You have 12 Space Points."},
        {0, -1, -1, L""},
    };
    for (const SubscriptionCase& c : cases)
    {
        Account = {.lastLogin = 0,
                   .subscriptionEnd = c.end,
                   .spacePoints = c.points,
                   .subscriptionDaysLeft = c.days};
        manager.SetLastLoginText();
        EXPECT_EQ(values.Last("subscription_status_text"), c.text);
        // A last login of 0 means there was none, so the text is empty instead of showing 1970.
        EXPECT_EQ(values.Last("last_login_text"), L"");
    }
    Account.lastLogin = 86400;
    manager.SetLastLoginText();
    EXPECT_EQ(values.Last("last_login_text"), L"Last login: Fri Jan  2 00:00:00 1970");
}

TEST_F(ConnectManagerTest, NewsWaitsForTheSlowTick)
{
    // Titles and bodies are paired by position. The second title has no body, so only its heading
    // line is written.
    manager.SetNewsText({"One", "Two"}, {"body"});
    EXPECT_EQ(manager.newsText, L"- One -\nbody\n\n- Two -\n");
    // Sets the last slow tick 100 ms back, which is too recent for another. After 200 more the gap
    // is 300 and the news goes out; until then the recorder reports that no value came.
    manager.lastSlowTick = GameClock - 100;
    manager.AttemptReconnection();
    EXPECT_EQ(values.Last("news_text"), L"<none>");
    GameClock += 200;
    manager.AttemptReconnection();
    EXPECT_EQ(values.Last("news_text"), manager.newsText);
    EXPECT_FALSE(manager.newsPending);
}

// Adds real settings in a temporary folder and a keyring held in memory. The base fixture has
// already built the manager by then, so it gets its settings through the host, and the tests call
// LoadOptions themselves.
class SettingsTest : public ConnectManagerTest
{
protected:
    SettingsTest()
    {
        config =
            std::make_unique<Config>(ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)});
        config->OpenDocument(path);
        config->Load();
        host.config = config.get();
    }

    TempFolder folder;
    std::string path = folder.File("UserConfig.xml");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    // Declared last, so it is destroyed before the desktop and the credential store it points to.
    std::unique_ptr<Config> config;
};

TEST_F(SettingsTest, SavedPasswordGoesToTheKeyringInItsSettingsForm)
{
    manager.fields.login = L"pilot";
    driver.Text("PasswordChanged", L"hunter22");
    driver.Text("SavePWChanged", L"true");
    manager.fields.host = L"localhost";
    // The port is typed text. Its leading digits are used, so 3030x is stored as 3030.
    manager.fields.port = L"3030x";
    manager.SavePrefs();
    const std::string stored = credentials.SecretOf("localhost", "pilot");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("hunter22"), std::string::npos);
    // The keyring's form uses another key than the password kept in memory, so the two stored
    // texts are not interchangeable and saving has to convert.
    EXPECT_EQ(UnscramblePassword(std::wstring(stored.begin(), stored.end()), kSettingsPasswordKey),
              L"hunter22");
    EXPECT_EQ(config->Settings().port, 3030);

    // Loading puts the plain text into the field and keeps the in-memory form.
    values.Clear();
    // The password passes through three forms here: the settings form from the keyring, the plain
    // text for the edit field, and the in-memory form in the manager.
    manager.LoadOptions();
    EXPECT_EQ(values.Last("edit_password_text"), L"hunter22");
    EXPECT_EQ(values.Last("check_save_pw_checked"), L"true");
    EXPECT_EQ(UnscramblePassword(manager.fields.password, kInMemoryPasswordKey), L"hunter22");
    EXPECT_TRUE(manager.optionsLoaded);

    // Without save_password the keyring's password is cleared.
    driver.Text("SavePWChanged", L"false");
    manager.SavePrefs();
    // The entry is overwritten with an empty password, so turning the option off also removes what
    // an earlier save left behind.
    EXPECT_EQ(credentials.SecretOf("localhost", "pilot"), "");
}

TEST_F(SettingsTest, ServerDropDownSelectsTheMatchingServerOrCustom)
{
    config->SetHost("localhost");
    config->SetPort(3030);
    manager.LoadOptions();
    // Several servers match localhost:3030 in this build: the last of them.
    EXPECT_EQ(values.Last("combo_serverdropdown_selected"), L"5");
    EXPECT_THAT(values.Last("combo_serverdropdown_text"),
                testing::EndsWith(L"|Local Server (Dev Use Only)|Custom"));
    EXPECT_EQ(values.Last("edit_host_enabled"), L"false");

    config->SetHost("my.server.test");
    config->SetPort(4040);
    manager.LoadOptions();
    // Custom is the last entry, at index 6, and is chosen when neither host nor port matches a
    // listed server. Only then can the host be edited.
    EXPECT_EQ(values.Last("combo_serverdropdown_selected"), L"6");
    EXPECT_EQ(manager.fields.host, L"my.server.test");
    EXPECT_EQ(manager.fields.port, L"4040");
    EXPECT_EQ(values.Last("edit_host_enabled"), L"true");

    // A bad index does nothing; a server while connected logs out first.
    values.Clear();
    // Neither text names an entry, and not a single value may be emitted. Note that junk must not
    // be read as 0, which would select the first server.
    driver.Text("SetServerDropdown", L"-1");
    driver.Text("SetServerDropdown", L"junk");
    EXPECT_TRUE(values.Log().empty());
    LoginState = kLoginStateConnected;
    driver.Text("SetServerDropdown", L"0");
    EXPECT_EQ(host.logouts, 1);
    // Converts the narrow constant to a wide string character by character, which is enough for a
    // host name in ASCII.
    EXPECT_EQ(manager.fields.host,
              std::wstring(kDefaultGameHost, kDefaultGameHost + std::strlen(kDefaultGameHost)));
}

TEST_F(SettingsTest, TheDialogBuiltAgainKeepsAScheduledReconnection)
{
    manager.LoadOptions();
    EXPECT_EQ(manager.reconnectDelay, -1) << "the first load switches the mode, which stops reconnecting";
    // Turns reconnecting on again after the load switched it off with -1, so that the failure
    // below can schedule its 500 ms.
    manager.reconnectDelay = 0;
    manager.OnConnectFailed(L"Connection failed. \"Failed to open socket\"", true);
    ASSERT_EQ(manager.reconnectDelay, 500);
    manager.LoadOptions();
    EXPECT_EQ(manager.reconnectDelay, 500);
}

TEST_F(SettingsTest, AdvTogglesTheServerFieldsAndStoresTheChoice)
{
    manager.fields.showServer = true;
    driver.Fire("Adv");
    EXPECT_EQ(values.Last("edit_host_visible"), L"false");
    EXPECT_EQ(values.Last("button_adv_text"), L"<id_more>");
    EXPECT_FALSE(config->Settings().showServer);
    // The idle form keeps the player's choice.
    manager.ShowConnectState();
    EXPECT_EQ(values.Last("edit_host_visible"), L"false");
}

// Plays the arrival of a character list. The characters get the ids 100, 101 and so on with the
// names Pilot0, Pilot1, so a test can tell from an id or a label which entry was used.
class CharacterTest : public ConnectManagerTest
{
protected:
    void ReceiveCharacters(int count, int16_t slotLimit = 8)
    {
        // The order is that of a login: the list is opened before characters are added, and the
        // default choice, the slot limit and the beta check follow once all have arrived.
        manager.OnLoginDone();
        manager.OpenCharacterList();
        for (int i = 0; i < count; ++i)
            manager.AddCharacter(100 + i, L"Pilot" + std::to_wstring(i), 3, -1, L"info", L"", -1, nullptr);
        manager.SelectDefaultCharacter();
        manager.SetCharacterSlotLimit(slotLimit);
        manager.CheckBetaCompatibility();
    }
    std::vector<std::wstring> ButtonTexts() const
    {
        std::vector<std::wstring> texts;
        for (int n = 1; n <= 5; ++n)
            texts.push_back(values.Last("button_character" + std::to_string(n) + "_text"));
        return texts;
    }
};

TEST_F(CharacterTest, PagesOfFive)
{
    // Twelve characters fill the offsets 0, 5 and 10, the last page holding only two. With a limit
    // of 13 one slot is free, so the entry for a new character stays visible.
    ReceiveCharacters(12, 13);
    EXPECT_EQ(LoginState.load(), kLoginStateCharacterList);
    EXPECT_EQ(values.Last("button_offsetinc_visible"), L"true");
    EXPECT_EQ(values.Last("button_offsetdec_visible"), L"false");
    EXPECT_EQ(ButtonTexts()[0].substr(0, 7), L"Pilot0\n");
    driver.Fire("IncCharOffset");
    EXPECT_EQ(ButtonTexts()[0].substr(0, 7), L"Pilot5\n");
    EXPECT_EQ(values.Last("button_offsetdec_visible"), L"true");
    driver.Fire("IncCharOffset");
    EXPECT_EQ(ButtonTexts()[1].substr(0, 8), L"Pilot11\n");
    // A button without a character is emptied as well as hidden, so the label from the page before
    // does not remain.
    EXPECT_EQ(ButtonTexts()[2], L"");
    EXPECT_EQ(values.Last("button_character3_visible"), L"false");
    EXPECT_EQ(values.Last("button_offsetinc_visible"), L"false");
    EXPECT_EQ(values.Last("entry_newcharacter_visible"), L"true");
    driver.Fire("IncCharOffset");
    // The offset stops at the last page, and further down three steps back from 10 end at 0
    // instead of going negative.
    EXPECT_EQ(manager.characterOffset, 10);
    driver.Fire("DecCharOffset");
    driver.Fire("DecCharOffset");
    driver.Fire("DecCharOffset");
    EXPECT_EQ(manager.characterOffset, 0);
}

TEST_F(CharacterTest, ALayoutWithoutThePreviewsIsReportedOnceAsAWarning)
{
    // An element without children stands in for the layout, so looking up the character dialog in
    // it fails.
    irr::gui::IGUIElement root(irr::gui::EGUIET_ELEMENT, nullptr, nullptr, -1, irr::core::recti(0, 0, 800, 600));
    host.guiRoot = &root;
    LogCapture log;
    ReceiveCharacters(3);
    // The second list repeats the failed lookup. One logged line in total shows that the report is
    // not made again.
    ReceiveCharacters(4);
    // The root is a local variable while the host belongs to the fixture and lives longer, so the
    // pointer is taken back before the test ends.
    host.guiRoot = nullptr;
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    const auto lines = log.Containing("Failed to get characterSelectDialog.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(log.Warnings(), lines);
    EXPECT_EQ(values.Last("button_character4_visible"), L"true") << "the characters are listed all the same";
}

TEST_F(CharacterTest, EntryTextAndEmptyList)
{
    // A level or credits of -1 are left out, and so is an empty location. The second character has
    // all of them: 1234 is shown with a thousands separator and 1500000 shortened to 1.50m.
    manager.AddCharacter(1, L"Ace", -1, -1, L"Volcom", L"", -1, nullptr);
    manager.AddCharacter(2, L"Bo", 1234, 1500000, L"Cadet", L"Docked", -1, nullptr);
    EXPECT_EQ(manager.characters[0].displayText, L"Ace\nVolcom");
    EXPECT_EQ(manager.characters[1].displayText, L"Bo\nCadet\nDocked\nLevel: 1,234\nCredits: 1.50m\n");
    // Opening the list again drops the two characters added above, so the first button is hidden.
    ReceiveCharacters(0);
    EXPECT_EQ(values.Last("entry_newcharacter_visible"), L"true");
    EXPECT_EQ(values.Last("button_character1_visible"), L"false");
    EXPECT_THAT(host.calls, testing::Contains(L"destroy connectionDialog"));
}

TEST_F(CharacterTest, SelectingSendsTheIdAndRemembersTheCharacter)
{
    ReceiveCharacters(3);
    driver.Fire("SelectCharacter2");
    ASSERT_EQ(packets.Payloads().size(), 1u);
    // The payload is the character's id in four bytes, lowest first. The second button stands for
    // index 1 and so for id 101.
    EXPECT_EQ(packets.Payloads()[0], (std::vector<uint8_t>{101, 0, 0, 0}));
    EXPECT_EQ(PlayerCharacterId, 101);
    EXPECT_EQ(PlayerCharacterName, "Pilot1");
    EXPECT_EQ(PlayerCharacterLevel, 3.0);
    EXPECT_THAT(host.calls, testing::Contains(L"hide characterSelectDialog|1"));
    // A button without a character does nothing; Choose with a bad index logs.
    driver.Fire("SelectCharacter5");
    driver.Text("CharacterSelectionChanged", L"7");
    driver.Fire("Choose");
    EXPECT_EQ(packets.Payloads().size(), 1u);
    EXPECT_EQ(LogLines().back(), L"<id_connect_selectchar>");
}

TEST_F(CharacterTest, AfterAReconnectionThePreviousCharacterIsChosen)
{
    // No received character has this id, since they run from 100 to 102, so the choice falls back
    // to the last, 102. The packet goes out without a button being pressed.
    PlayerCharacterId = 4242;
    AutoReconnectActive = true;
    ReceiveCharacters(3);
    // No match: the last one.
    ASSERT_EQ(packets.Payloads().size(), 1u);
    EXPECT_EQ(packets.Payloads()[0][0], 102);
    // The mark is used up by the choice; if it stayed set, the next character list would be
    // answered automatically too.
    EXPECT_FALSE(AutoReconnectActive.load());
    // The fixture does not reset this global, so the test does it itself.
    PlayerCharacterId = 0;
}

TEST_F(CharacterTest, ABetaClientTheServerRefusesShowsNothing)
{
    // Clears the feature bit 24 that the fixture sets for the other tests; without it the server
    // counts as not supporting this client.
    ServerFeaturesLow = 0;
    ReceiveCharacters(2);
    EXPECT_THAT(LogLines(),
                testing::Contains(L"The current beta client is not compatible with live server."));
    EXPECT_EQ(values.Last("button_character1_visible"), L"<none>");
}

// A slot to fire, the exact bytes it must send and the dialog it must hide.
struct CreateCase
{
    const char* slot;
    std::vector<uint8_t> payload;
    const char* hidden;
};

TEST_F(CharacterTest, CreationStepsSendNameFactionAndShip)
{
    PlayerCharacterName = "Old";
    driver.Fire("CharCreate"); // no name typed: nothing
    EXPECT_TRUE(packets.Payloads().empty());
    // The payload is the name with its closing zero, then one byte for the faction and one for the
    // ship. The first row sends the name Old, while the Cadet rows send an empty name, which is
    // the closing zero alone.
    const std::vector<CreateCase> cases = {
        {"CharCreateVolcomSF", {'O', 'l', 'd', 0, 2, 3}, "shipselectvolcom_dialog_visible"},
        {"CharCreateCadet", {0, 1, 0}, "factionselect_dialog_visible"},
        {"CharCreateCadetFF", {0, 1, 4}, "shipselectcadet_dialog_visible"},
    };
    for (const CreateCase& c : cases)
    {
        driver.Fire(c.slot);
        EXPECT_EQ(packets.Payloads().back(), c.payload) << c.slot;
        EXPECT_EQ(values.Last(c.hidden), L"false") << c.slot;
    }
    driver.Text("CharNameChanged", L"Neo");
    driver.Fire("CharCreate");
    EXPECT_EQ(packets.Payloads().back(), (std::vector<uint8_t>{'N', 'e', 'o', 0, 1, 1}));
    // The server may still refuse the name, and with this mark set its answer opens a message box.
    EXPECT_TRUE(manager.errorBoxPending);
}

// An address, its repetition and the two results. The match is compared only for a valid address.
struct EmailCase
{
    const wchar_t* email;
    const wchar_t* repeat;
    bool valid;
    bool match;
};

TEST_F(ConnectManagerTest, NewAccountChecks)
{
    // A valid address needs an @ and after it a dot that is not the last character: a.b@c has its
    // dot too early and a@b. has it at the end. An empty address passes too, since the e-mail may
    // be left out.
    const std::vector<EmailCase> cases = {
        {L"a@b.c", L"a@b.c", true, true},  {L"a.b@c", L"a.b@c", false, true}, {L"a@b.", L"a@b.", false, true},
        {L"ab.c", L"ab.c", false, true},   {L"a@bc", L"a@bc", false, true},   {L"", L"", true, true},
        {L"a@b.c", L"a@b.d", true, false},
    };
    for (const EmailCase& c : cases)
    {
        driver.Text("NEmailChanged", c.email);
        driver.Text("NEmailVerifyChanged", c.repeat);
        EXPECT_EQ(manager.emailValid, c.valid) << testing::PrintToString(std::wstring(c.email));
        if (c.valid)
        {
            EXPECT_EQ(manager.emailsMatch, c.match);
        }
    }
    // Both entries are equal, so the colour and the box come from the length: five characters are
    // too few.
    driver.Text("NPasswordChanged", L"12345");
    driver.Text("NPasswordVerifyChanged", L"12345");
    EXPECT_EQ(values.Last("NPassword_verify_color"), L"FFf91111");
    driver.Fire("CreateAccount");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, L"Password verification failed");
}

TEST_F(ConnectManagerTest, CreateAccountSendsTheDataOrReportsAFailedConnection)
{
    manager.fields.host = L"localhost";
    manager.fields.port = L"3030";
    driver.Text("NLoginChanged", L"newbie");
    driver.Text("NPasswordChanged", L"longpass");
    driver.Text("NPasswordVerifyChanged", L"longpass");
    driver.Text("NEmailChanged", L"n@x.io");
    driver.Text("NEmailVerifyChanged", L"n@x.io");
    // Fails the first opening only, so that the same form can be sent again below without
    // retyping.
    host.openAnswers = {false};
    driver.Fire("CreateAccount");
    EXPECT_TRUE(packets.Payloads().empty());
    // Without a connection no answer from the server can follow, so the pending mark must not stay
    // set; it would turn a later connection failure into an account error.
    EXPECT_FALSE(manager.accountCreationPending);
    EXPECT_THAT(LogLines(), testing::Contains(L"Failed to open socket\r\n"));

    driver.Fire("CreateAccount");
    ASSERT_EQ(packets.Payloads().size(), 1u);
    std::vector<uint8_t> expected;
    // The three texts come first, each closed by a zero byte, followed by the eight bytes of the
    // Steam id and the ticket text. Without Steam that makes 23 + 8 + 1 = 32 bytes.
    for (const char* text : {"newbie", "longpass", "n@x.io"})
    {
        expected.insert(expected.end(), text, text + std::strlen(text));
        expected.push_back(0);
    }
    expected.insert(expected.end(), 8, 0); // Steam id 0
    expected.push_back(0);                 // empty ticket
    EXPECT_EQ(packets.Payloads()[0], expected);
    EXPECT_TRUE(manager.accountCreationPending);
    EXPECT_EQ(manager.fields.login, L"newbie");
    // The new password is the login password too.
    EXPECT_EQ(UnscramblePassword(manager.fields.password, kInMemoryPasswordKey), L"longpass");
}

TEST_F(ConnectManagerTest, SteamLinkedAccountsFillTheDropDown)
{
    manager.steamLoginMode = true;
    // The current login is the second linked account, so the list starts at index 1 and not at its
    // top.
    manager.fields.login = L"second";
    manager.SetSteamAccounts({"first", "second"});
    manager.OnSteamAccountList();
    EXPECT_EQ(values.Last("combo_accountdropdown_text"), L"first|second");
    EXPECT_EQ(values.Last("combo_accountdropdown_selected"), L"1");
    EXPECT_EQ(manager.steamAccountName, "second");
    EXPECT_EQ(LogLines().back(), L"Found 2 steam linked accounts.\r\n");
    EXPECT_EQ(manager.reconnectDelay, 0);
    // Names have to match in full: s is only the beginning of second, so the selection falls back
    // to index 0. The index 9 further down is out of range and leaves that choice alone.
    manager.fields.login = L"s";
    manager.RefreshAccountDropdown();
    EXPECT_EQ(values.Last("combo_accountdropdown_selected"), L"0");
    driver.Text("SetAccountDropdown", L"9");
    EXPECT_EQ(manager.steamAccountName, "first");
}

TEST_F(ConnectManagerTest, SlowTickSwitchesPageButtonsOn)
{
    for (int i = 0; i < 8; ++i)
        manager.AddCharacter(i, L"P", 1, 1, L"", L"", -1, nullptr);
    // Clears what adding the characters emitted, so that the values checked below come from the
    // tick.
    values.Clear();
    manager.AttemptReconnection();
    EXPECT_EQ(values.Last("button_offsetinc_visible"), L"true");
    // Sets the offset directly instead of through the page button, so only the slow tick can have
    // shown the back button.
    manager.characterOffset = 5;
    manager.characterSlotLimit = -1; // unsigned: no limit
    GameClock += 300;
    manager.AttemptReconnection();
    EXPECT_EQ(values.Last("button_offsetdec_visible"), L"true");
    EXPECT_EQ(values.Last("entry_newcharacter_visible"), L"true");
}

} // namespace

namespace
{

// Claims that Steam runs and accepts each request for a ticket, but delivers none. A test that
// needs a ticket hands it over with OnTicket.
class RunningTicketSource final : public SteamTicketSource
{
public:
    bool IsRunning() const override { return true; }
    bool RequestTicket() override { return true; }
};

// Puts a Steam double and a ticket source in place of the process-wide ones. The cached state is
// reset both before and after, since it would otherwise carry a ticket or the enabled flag into
// another test.
class SteamLoginTest : public ConnectManagerTest
{
protected:
    SteamLoginTest() : previousSource_(SetSteamTicketSource(&source_))
    {
        ResetSteamEnabledForTesting();
        SteamAuth_Manager::Instance().Reset();
        steam_.Init();
        manager.fields.host = L"localhost";
        // The options count as loaded although no settings exist, so the steps under test do not
        // have to wait for LoadOptions.
        manager.optionsLoaded = true;
    }
    ~SteamLoginTest() override
    {
        // Runs before the members are destroyed, so the global pointer no longer refers to source_
        // when that goes away.
        SetSteamTicketSource(previousSource_);
        SteamAuth_Manager::Instance().Reset();
        ResetSteamEnabledForTesting();
        ServerGlobalsReceived = false;
    }

    RunningTicketSource source_;
    // Has to follow source_, whose address is handed over in this member's initialiser.
    SteamTicketSource* previousSource_;
    FakeSteam steam_;
    ScopedActiveSteam activeSteam_{steam_};
};

TEST_F(SteamLoginTest, StepsWithoutATicketWaitLongerEachTime)
{
    manager.steamLoginMode = true;
    driver.Fire("PressedSteamLogin");
    EXPECT_EQ(LogLines().back(),
              L"Unable to connect to the Steam Authentication server, consider trying non-steam "
              L"login if the problem persists.\r\n");
    // Sets the start of the wait to now, so that the steps below can be placed exactly on either
    // side of the delay.
    manager.lastSteamAuthAttempt = GameClock;
    std::vector<int64_t> delays;
    for (int step = 0; step < 3; ++step)
    {
        // One ms short of the delay must do nothing, and the next ms must act. The wait is over
        // when the delay is reached exactly, unlike the reconnection delay, which has to be
        // exceeded. Each step then adds 1500 ms: 2500, 4000, 5500.
        GameClock += manager.steamAuthRetryDelay - 1;
        const std::size_t before = LogLines().size();
        manager.SendSteamAuth();
        EXPECT_EQ(LogLines().size(), before) << "a step before the delay ran out";
        GameClock += 1;
        manager.SendSteamAuth();
        delays.push_back(manager.steamAuthRetryDelay);
    }
    EXPECT_THAT(delays, ElementsAre(2500, 4000, 5500));
    EXPECT_EQ(manager.reconnectDelay, 1);
    // Without a ticket there is nothing to log in with, so the retries must not open a connection.
    EXPECT_TRUE(host.Opens().empty());
}

TEST_F(SteamLoginTest, AServerWithoutSteamLoginsWaitsAMinute)
{
    manager.steamLoginMode = true;
    SteamAuth_Manager::Instance().OnTicket({0x0A, 0xFF});
    ServerGlobalsReceived = true;
    // No feature bit is set, so the server does not offer Steam logins. The connection is opened
    // before this is known, then reset without sending the ticket.
    ServerFeaturesHigh = 0;
    // The attempt's result is taken by the step that finds it ready: the first or the next.
    manager.SendSteamAuth();
    WaitForAttempt();
    manager.SendSteamAuth();
    EXPECT_EQ(LogLines().back(), L"This game server does not support steam logins.\r\n");
    EXPECT_EQ(manager.steamAuthRetryDelay, 60000);
    EXPECT_THAT(host.calls, testing::Contains(L"reset+login"));
    EXPECT_TRUE(packets.Payloads().empty());
    // No further step within the minute.
    GameClock += 59999;
    manager.SendSteamAuth();
    // One opening, and it carried no credentials.
    ASSERT_EQ(host.Opens().size(), 1u);
    EXPECT_EQ(host.Opens()[0].login, "");
}

TEST_F(SteamLoginTest, AServerWithSteamLoginsGetsTheTicket)
{
    manager.steamLoginMode = true;
    SteamAuth_Manager::Instance().OnTicket({0x0A, 0xFF});
    ServerGlobalsReceived = true;
    // This bit in the high feature word announces Steam logins; it is the one setting that differs
    // from the refused case.
    ServerFeaturesHigh = 0x100;
    // The attempt's result is taken by the step that finds it ready: the first or the next. A step after the
    // one that sent would start another attempt here, so the test takes the next only while nothing was sent.
    manager.SendSteamAuth();
    WaitForAttempt();
    if (packets.Payloads().empty())
        manager.SendSteamAuth();
    ASSERT_EQ(packets.Payloads().size(), 1u);
    // The ticket travels as text: each byte becomes two hexadecimal digits in capitals, and a zero
    // byte ends it. 0x0A 0xFF gives the characters 0AFF.
    EXPECT_EQ(packets.Payloads()[0], (std::vector<uint8_t>{'0', 'A', 'F', 'F', 0}));
    // The clock has not moved in this test, so the stored time is set back by 1000 ms on purpose,
    // which brings the next step closer.
    EXPECT_EQ(manager.lastSteamAuthAttempt, GameClock - 1000);
}

TEST_F(SteamLoginTest, StatusTextShowsThePersonaAndTheWaitingDots)
{
    manager.steamLoginMode = true;
    std::vector<std::wstring> texts;
    for (int i = 0; i < 6; ++i)
    {
        // Just over half a second per round, so each call may add a dot. Six rounds are enough to
        // pass the four dots, wherever the cycle began.
        GameClock += 501;
        manager.UpdateSteamStatusText();
        texts.push_back(values.Last("static_SteamName"));
    }
    // The dots are process-wide: the first text may already carry some; the cycle is what counts.
    EXPECT_THAT(texts, testing::Contains(L"(Verifying)...."));
    EXPECT_THAT(texts, testing::Each(testing::StartsWith(L"(Verifying)")));
    // Receiving the accounts is what ends the waiting text; from then on the persona name is
    // shown.
    manager.SetSteamAccounts({"a"});
    manager.UpdateSteamStatusText();
    EXPECT_EQ(values.Last("static_SteamName"), L"Pilot (OK)");
}

TEST_F(SteamLoginTest, TheLoginButtonLogsInWithTheChosenLinkedAccount)
{
    manager.steamLoginMode = true;
    SteamAuth_Manager::Instance().OnTicket({0x01});
    manager.SetSteamAccounts({"alpha", "beta"});
    manager.OnSteamAccountList();
    // Index 1 is beta. The login further down has to use this choice and not the first account.
    driver.Text("SetAccountDropdown", L"1");
    LoginState = kLoginStateConnected;
    manager.lastSteamAuthAttempt = GameClock;
    // A connection that brought the accounts is closed when no login starts within 10 s.
    GameClock += 10001;
    manager.AttemptReconnection();
    EXPECT_TRUE(manager.resetRequested);
    manager.AttemptReconnection();
    LoginState = kLoginStateDisconnected;
    driver.Fire("PressedSteamLogin");
    WaitForAttempt();
    // The connection that brought the accounts was only set as a state here, so the single opening
    // is the login itself.
    ASSERT_EQ(host.Opens().size(), 1u);
    EXPECT_EQ(host.Opens()[0].login, "beta");
    EXPECT_EQ(host.Opens()[0].password, "") << "Steam mode needs no password";
}

TEST_F(SteamLoginTest, ASteamLinkedAccountCarriesTheSteamIdAndTicket)
{
    manager.steamLoginMode = true;
    manager.fields.port = L"3030";
    SteamAuth_Manager::Instance().OnTicket({0x0A, 0xFF});
    driver.Text("NLoginChanged", L"nova");
    driver.Text("NPasswordChanged", L"secret1");
    driver.Text("NPasswordVerifyChanged", L"secret1");
    // No e-mail was typed. That is allowed, and the packet carries an empty text in its place, the
    // second of the two zeros after the password.
    driver.Fire("CreateAccount");
    ASSERT_EQ(packets.Payloads().size(), 1u);
    std::vector<uint8_t> expected = {'n', 'o', 'v', 'a', 0, 's', 'e', 'c', 'r', 'e', 't', '1', 0, 0};
    for (int i = 0; i < 8; ++i)
        expected.push_back(static_cast<uint8_t>(steam_.steamId >> (8 * i)));
    expected.insert(expected.end(), {'0', 'A', 'F', 'F', 0});
    EXPECT_EQ(packets.Payloads()[0], expected);
    EXPECT_TRUE(manager.accountCreationPending);
}

TEST_F(ConnectManagerTest, WithoutSteamTheStatusTextSaysSo)
{
    // Steam mode is on but this fixture sets up no Steam double, so the text must report the
    // missing interface instead of waiting for a ticket.
    manager.steamLoginMode = true;
    manager.UpdateSteamStatusText();
    EXPECT_EQ(values.Last("static_SteamName"), L"ERROR Steam API disabled");
}

} // namespace
