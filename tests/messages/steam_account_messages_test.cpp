// The Steam-linked account list, the server's verdict on Steam tickets (on an injected calendar clock) and
// the account information, through the dispatcher.
#include "messages/login/steam_account_messages.h"
#include "recording_managers.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"
#include "services/steam_services.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <tuple>
#include <string>
#include <vector>

namespace
{
// Message types dispatched here by number.
constexpr uint8_t kAccountList = 170;
constexpr uint8_t kSteamAuthResponse = 184;
constexpr uint8_t kAccountInfo = 186;

// The time the injected clock reports, in seconds. It sits outside the fixture because the clock's
// lambda captures nothing.
int64_t calendarNow = 0;

// A running Steam whose ticket requests are counted.
struct CountingTicketSource : SteamTicketSource
{
    bool IsRunning() const override { return true; }
    // Reports success each time, so a request that is not counted was never made, rather than made
    // and failed.
    bool RequestTicket() override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

// The clock, the ticket source, the ticket manager, the login state and the account record are all
// process-wide, so the fixture replaces or resets them for each test and puts them back
// afterwards.
class SteamAccountMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousClock_ = SetCalendarClock([] { return calendarNow; });
        previousSource_ = SetSteamTicketSource(&source_);
        ResetSteamEnabledForTesting();
        SteamAuth_Manager::Instance().Reset();
        // Connected but not yet in the game, the state in which a refusal concerns the login
        // screen. The test of the in-game rules changes it itself.
        LoginState = kLoginStateConnected;
        savedAccount_ = Account;
    }
    void TearDown() override
    {
        // The ticket source is a member of the fixture, so the pointer to it has to be withdrawn
        // before the fixture is destroyed.
        SetCalendarClock(previousClock_);
        SetSteamTicketSource(previousSource_);
        ResetSteamEnabledForTesting();
        SteamAuth_Manager::Instance().Reset();
        LoginState = kLoginStateDisconnected;
        Account = savedAccount_;
    }

    // Sends the one-byte verdict, 1 for accepted and 0 for refused. The clock is set first because
    // the handler reads the time while it runs.
    void Verdict(int64_t now, bool accepted)
    {
        calendarNow = now;
        harness_.Dispatch(kSteamAuthResponse, {static_cast<uint8_t>(accepted ? 1 : 0)});
    }

    MessageHarness harness_;
    CountingTicketSource source_;
    CalendarClock previousClock_ = nullptr;
    SteamTicketSource* previousSource_ = nullptr;
    AccountInformation savedAccount_;
};
} // namespace

TEST_F(SteamAccountMessagesTest, TheAccountListReplacesTheLinkedAccountsInWireOrder)
{
    LogCapture log;
    harness_.Dispatch(kAccountList, WireBytes().I16(1).Str("solo"));
    EXPECT_TRUE(harness_.Calls().empty()) << "nothing without the login manager";
    // Passing the list over without a login manager is not an error, so the payload must not count
    // as too long.
    EXPECT_TRUE(log.Containing("dropped").empty());

    harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    const std::vector<std::string> shown = {"ConnectManager::ShowConnectState"};
    struct Case
    {
        std::vector<uint8_t> payload;
        std::string accounts;
    };
    // A negative count such as -3 is treated like 0: it clears the linked accounts and still
    // reports that a list has arrived.
    const Case cases[] = {
        {WireBytes().I16(2).Str("Ace").Str("Bee"), "ConnectManager::SetSteamAccounts [Ace] [Bee]"},
        {WireBytes().I16(0), "ConnectManager::SetSteamAccounts"},
        {WireBytes().I16(-3), "ConnectManager::SetSteamAccounts"},
    };
    for (const Case& c : cases)
    {
        harness_.ClearCalls();
        harness_.Dispatch(kAccountList, c.payload);
        // The order matters: the accounts are set before the manager is told that the list is
        // here.
        EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"ConnectManager::ShowConnectState", c.accounts,
                                                              "ConnectManager::OnSteamAccountList"}));
    }
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kAccountList, WireBytes().I16(2).Str("Ace").Str("Bee")),
              std::vector<size_t>{});
    // A count far beyond the names sent sizes nothing and fails as a short payload.
    LogCapture longCount;
    harness_.Dispatch(kAccountList, WireBytes().I16(32000).Str("Ace"));
    // All the names are read before the first call to the manager, so a list that breaks off shows
    // and replaces nothing.
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(longCount.Containing(kMessageTooShort).size(), 1u);
}

TEST_F(SteamAccountMessagesTest, VerdictsRenewClearOrCountFailuresOnTheCalendarClock)
{
    SteamAuth_Manager& tickets = SteamAuth_Manager::Instance();
    Verdict(5000, true);
    EXPECT_EQ(tickets.FailureCount(), 0);
    // An accepted ticket is renewed one day, 86400 seconds, after the verdict, so the verdict
    // itself requests nothing.
    EXPECT_EQ(tickets.NextRenewalTime(), 5000 + 86400);
    EXPECT_EQ(source_.requests, 0);

    // Refusals request a new ticket at most once in 10 s (a clock that went back counts as no time).
    struct Step
    {
        int64_t now;
        int failures;
        int requests;
    };
    // More than ten seconds must have passed: 5020 is exactly ten after 5010 and is ignored, while
    // 5021 is eleven after and counts. At 4000 the clock has gone back, so nothing happens. 5032
    // is eleven after 5021 and counts again. A refusal that is ignored does not raise the failure
    // count either.
    const Step steps[] = {{5010, 1, 1}, {5020, 1, 1}, {5021, 2, 2}, {4000, 2, 2}, {5032, 3, 3}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.now);
        Verdict(step.now, false);
        EXPECT_EQ(tickets.FailureCount(), step.failures);
        EXPECT_EQ(source_.requests, step.requests);
    }
    EXPECT_EQ(tickets.LastRequestTime(), 5032);
    EXPECT_EQ(tickets.ScheduledRequestTime(), 0) << "nothing is scheduled before the game";

    // Accepted twice in a row: the failures stay cleared.
    Verdict(6000, true);
    Verdict(6001, true);
    EXPECT_EQ(tickets.FailureCount(), 0);
    // The renewal time follows the latest verdict, not the first of the two.
    EXPECT_EQ(tickets.NextRenewalTime(), 6001 + 86400);

    LogCapture log;
    // The payload must be exactly one byte long: the empty one is dropped as well as the one with
    // a second byte.
    harness_.Dispatch(kSteamAuthResponse, {});
    harness_.Dispatch(kSteamAuthResponse, {1, 0});
    EXPECT_EQ(log.Containing("dropped").size(), 2u);
    EXPECT_EQ(tickets.NextRenewalTime(), 6001 + 86400);
}

TEST_F(SteamAccountMessagesTest, ARefusedSteamLoginIsTriedAgainAndARefusalInTheGameSchedulesARequest)
{
    // The harness keeps the manager; the reference lets each case set the modes that the handler
    // asks about.
    auto& connect = harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    struct Case
    {
        const char* what;
        bool accepted;
        bool steamMode;
        bool accountsReceived;
        bool retried;
    };
    // A retry needs all three conditions: refused, Steam login mode, and no account list so far.
    // Each of the other cases breaks one of them.
    const Case cases[] = {
        {"refused in Steam mode", false, true, false, true},
        {"accepted", true, true, false, false},
        {"password mode", false, false, false, false},
        {"accounts already here", false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        connect.steamLoginMode = c.steamMode;
        connect.steamAccountsReceived = c.accountsReceived;
        harness_.ClearCalls();
        Verdict(100, c.accepted);
        // The error is logged before the reset is requested, and the expected text includes its
        // line ending.
        const std::vector<std::string> retry = {"ConnectManager::LogError Failed to authenticate client, "
                                                "trying again with new authentication ticket...\r\n",
                                                "ConnectManager::RequestReset"};
        EXPECT_EQ(harness_.Calls(), c.retried ? retry : std::vector<std::string>{});
    }

    // In the game: the next request 20 s ahead, while failures stay at 10 or fewer.
    harness_.ClearCalls();
    LoginState = kLoginStateInGame;
    SteamAuth_Manager& tickets = SteamAuth_Manager::Instance();
    // Starts just below the limit. The refusals at 2000 and 3000 lie far enough apart for both to
    // count: the first makes 10 and schedules 2000 + 20, the second makes 11 and leaves 2020 in
    // place.
    tickets.SetFailureCount(9);
    Verdict(2000, false);
    EXPECT_EQ(tickets.FailureCount(), 10);
    EXPECT_EQ(tickets.ScheduledRequestTime(), 2020);
    Verdict(3000, false);
    EXPECT_EQ(tickets.FailureCount(), 11);
    EXPECT_EQ(tickets.ScheduledRequestTime(), 2020) << "too many failures: nothing more is scheduled";
    Verdict(4000, true);
    // An accepted ticket does not withdraw a request that is already scheduled.
    EXPECT_EQ(tickets.ScheduledRequestTime(), 2020);
    EXPECT_TRUE(harness_.Calls().empty()) << "the login screen is left alone in the game";
}

TEST_F(SteamAccountMessagesTest, AccountInformationIsStoredAndAnUnsentExpiryFollowsFromTheDaysLeft)
{
    harness_.AddManager<RecordingStoreManager>(managers::StoreManager::kName);
    // The fields are last login, end of subscription, space points and days left, in this order.
    harness_.Dispatch(kAccountInfo, WireBytes().I64(1700000000).I64(1800000000).I32(250).I32(12));
    EXPECT_EQ(Account.lastLogin, 1700000000);
    EXPECT_EQ(Account.subscriptionEnd, 1800000000);
    EXPECT_EQ(Account.spacePoints, 250);
    EXPECT_EQ(Account.subscriptionDaysLeft, 12);
    // The store shows the same record the kills message updates.
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"StoreManager::FormatTimeRemaining 250 12"});

    calendarNow = 1700000000;
    // An end of -1 means that none was sent, so it is worked out from the 30 days left, counted
    // from the clock. The last login has no such rule and is stored as -1.
    harness_.Dispatch(kAccountInfo, WireBytes().I64(-1).I64(-1).I32(-1).I32(30));
    EXPECT_EQ(Account.subscriptionEnd, AddLocalDays(calendarNow, 30));
    // 30 calendar days later at the same local time of day.
    const std::time_t start = static_cast<std::time_t>(calendarNow);
    const std::time_t end = static_cast<std::time_t>(Account.subscriptionEnd);
    std::tm before{};
    std::tm after{};
    // localtime_r fills a struct of the caller's; plain localtime would overwrite the first result
    // with the second.
    localtime_r(&start, &before);
    localtime_r(&end, &after);
    EXPECT_EQ((std::tie(after.tm_hour, after.tm_min, after.tm_sec)),
              (std::tie(before.tm_hour, before.tm_min, before.tm_sec)));
    // The span may differ from 30 times 86400 seconds by up to an hour, because a change to or
    // from daylight saving time can fall within it.
    EXPECT_NEAR(static_cast<double>(end - start), 30.0 * 86400, 3600.0);
    EXPECT_EQ(Account.lastLogin, -1);

    // Any number of days is safe.
    harness_.Dispatch(kAccountInfo, WireBytes().I64(0).I64(-1).I32(0).I32(INT32_MAX));
    // With the largest possible count the end must still lie in the future; a sum that wrapped
    // round would fall before the present.
    EXPECT_GT(Account.subscriptionEnd, calendarNow);

    EXPECT_EQ(harness_.CutsNotRefused(kAccountInfo, WireBytes().I64(1).I64(2).I32(3).I32(4)),
              std::vector<size_t>{});
}
