// The connection-screen messages through the dispatcher: login log lines, the server's disconnect, the
// account answers, the referral, the news and the web pages, against a recording login manager and opener.
#include "messages/message_hooks.h"
#include "recording_managers.h"
#include "support/event_line_capture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/platform_doubles.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sends connection-screen messages as raw bytes and checks their effects: recorded login manager
// calls, event lines, log lines and opened addresses. The fixture starts without a login manager,
// so a test that expects calls on one runs AddLoginManager first. Recorded calls pile up in the
// harness, and a test clears them before checking a new step. CutsNotRefused sends shortened forms
// of a payload and returns the lengths that were accepted; an empty result means that each cut was
// refused.
constexpr uint8_t kOpenUrl = 63;
constexpr uint8_t kConnectText = 65;
constexpr uint8_t kDisconnect = 67;
constexpr uint8_t kOpenBrowser = 74;
constexpr uint8_t kGuestCreated = 98;
constexpr uint8_t kAccountCreated = 100;
constexpr uint8_t kRefer = 102;
constexpr uint8_t kSendNews = 122;

class ConnectionScreenTest : public testing::Test
{
protected:
    void AddLoginManager()
    {
        connect_ = &harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    }

    MessageHarness harness_;
    // Null until AddLoginManager runs; a test that skips that call must not use it.
    RecordingConnectManager* connect_ = nullptr;
};
} // namespace

TEST_F(ConnectionScreenTest, TextsReachTheLoginLogWidenedAndNeverAsFormats)
{
    AddLoginManager();
    // The percent signs come out as they went in, because the text is passed on as data; a line
    // end is added to it.
    harness_.Dispatch(kConnectText, WireBytes().Str("Queue position %d %s"));
    // Both texts are read, but neither shows up in the log line, which is a fixed text without a
    // line end.
    harness_.Dispatch(kGuestCreated, WireBytes().Str("guest").Str("secret"));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"ConnectManager::LogError Queue position %d %s\r\n",
                                        "ConnectManager::LogError Guest support is disabled"}));
    EXPECT_EQ(harness_.CutsNotRefused(kGuestCreated, WireBytes().Str("a").Str("b")), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kConnectText, WireBytes().Str("a")), std::vector<size_t>{});
}

TEST_F(ConnectionScreenTest, WithoutTheLoginManagerTheMessagesAreReadAndChangeNothing)
{
    LogCapture log;
    EventLineCapture events;
    // One well-formed payload for each type, so a "dropped" line could only come from the absent
    // login manager.
    for (const auto& [type, payload] :
         std::vector<std::pair<uint8_t, std::vector<uint8_t>>>{{kConnectText, WireBytes().Str("x")},
                                                               {kDisconnect, WireBytes().Str("Bye")},
                                                               {kGuestCreated, WireBytes().Str("a").Str("b")},
                                                               {kAccountCreated, {}},
                                                               {kRefer, WireBytes().Str("")},
                                                               {kSendNews, WireBytes().Str("t").Str("b")}})
        harness_.Dispatch(type, payload);
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_TRUE(log.Containing("dropped").empty());
    // Only the disconnect leaves a trace, because its event line does not pass through the login
    // manager.
    EXPECT_EQ(events.Narrow(), std::vector<std::string>{"Bye"});
}

TEST_F(ConnectionScreenTest, ADisconnectPostsTheReasonReturnsToTheLoginScreenAndLogsIt)
{
    AddLoginManager();
    // The hook records into the same list as the login manager, so the comparison below also fixes
    // the order: the screen is reset first, and the reason is logged on it afterwards.
    GetServerMessageHooks().resetToLoginScreen = [](bool showLogin)
    { MessageHarness::RecordCall(std::string("resetToLoginScreen ") + (showLogin ? "true" : "false")); };
    EventLineCapture events;
    // The byte 0xE9 widens to U+00E9 in the event line, while the recorded LogError call shows
    // that character as "?"; the two expected texts differ for this reason.
    harness_.Dispatch(kDisconnect, WireBytes().Str("Server \xE9 restart %s"));
    EXPECT_EQ(events.lines, std::vector<std::wstring>{L"Server \u00E9 restart %s"});
    EXPECT_EQ(events.kinds, std::vector<EventLineKind>{EventLineKind::Warning});
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{
                  "resetToLoginScreen true",
                  "ConnectManager::LogError Server disconnected client. Server ? restart %s\r\n"}));
    // Cleared so that the last check covers the cuts alone: a refused disconnect must neither
    // reset the screen nor log a reason.
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kDisconnect, WireBytes().Str("Bye")), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(ConnectionScreenTest, ACreatedAccountLogsInByPasswordOrThroughSteamWithTheNewName)
{
    AddLoginManager();
    harness_.Dispatch(kAccountCreated, {});
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ConnectManager::Connect"});
    harness_.ClearCalls();
    connect_->steamLoginMode = true;
    // Each character of the new name becomes its low byte.
    connect_->newAccountLogin = std::wstring(L"Ace") + wchar_t(0x141);
    // The last character, 0x141, keeps only its low byte 0x41, which is "A", so the name becomes
    // "AceA". The login is set before the Steam login is pressed, and the account is added to the
    // linked ones last.
    harness_.Dispatch(kAccountCreated, {});
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"ConnectManager::SetLogin AceA", "ConnectManager::PressedSteamLogin",
                                        "ConnectManager::AddLinkedAccount AceA"}));
    LogCapture log;
    // The message has no fields, so a single extra byte is reported as too long.
    harness_.Dispatch(kAccountCreated, {0});
    EXPECT_EQ(log.Containing("SC_accountcreated too long").size(), 1u);
}

TEST_F(ConnectionScreenTest, TheReferralOpensTheAccountFormWithNoneForAnEmptyId)
{
    AddLoginManager();
    harness_.Dispatch(kRefer, WireBytes().Str("R-17"));
    // An empty id is a valid message and is shown as the word "None".
    harness_.Dispatch(kRefer, WireBytes().Str(""));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"ConnectManager::ShowSteamId R-17",
                                                          "ConnectManager::ShowSteamId None"}));
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kRefer, WireBytes().Str("R")), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(ConnectionScreenTest, NewsArePairsUntilThePayloadEndsAndACutPairKeepsTheOldNews)
{
    AddLoginManager();
    // Texts alternate between the two lists: "Patch" and "Event" go to the first, "Notes" and the
    // empty text to the second. The empty text keeps its place, so the lists stay equally long.
    harness_.Dispatch(kSendNews, WireBytes().Str("Patch").Str("Notes").Str("Event").Str(""));
    // No pairs at all is still valid news and replaces the earlier ones with two empty lists.
    harness_.Dispatch(kSendNews, {});
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"ConnectManager::SetNewsText [Patch] [Event] / [Notes] []",
                                        "ConnectManager::SetNewsText /"}));
    harness_.ClearCalls();
    // Twelve bytes in all. The cut after 6 holds "Patch" complete and is refused as well, since
    // its partner is missing; a refused cut makes no SetNewsText call.
    const std::vector<uint8_t> news = WireBytes().Str("Patch").Str("Notes");
    // Every cut inside the pair fails; only the empty payload is news (none).
    EXPECT_EQ(harness_.CutsNotRefused(kSendNews, news), std::vector<size_t>{0});
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ConnectManager::SetNewsText /"});
}

TEST_F(ConnectionScreenTest, WebPagesOpenOnlyForWebAddressesAndOpenUrlSkipsAnEmptyOne)
{
    // The launcher must outlive the scope object below that makes it the active one, so it is
    // declared first.
    RecordingLauncher launcher;
    ScopedActiveLauncher active(launcher);
    LogCapture log;
    // Of the five dispatches two open a page. The file address is refused with a log line, the
    // empty address in kOpenUrl is skipped without one, and the empty address in kOpenBrowser
    // reaches the opener and is refused there with a line.
    harness_.Dispatch(kOpenUrl, WireBytes().Str("https://example.test/news"));
    harness_.Dispatch(kOpenUrl, WireBytes().Str("file:///etc/passwd"));
    harness_.Dispatch(kOpenUrl, WireBytes().Str(""));
    harness_.Dispatch(kOpenBrowser, WireBytes().Str("http://example.test/"));
    harness_.Dispatch(kOpenBrowser, WireBytes().Str(""));
    EXPECT_EQ(launcher.opened,
              (std::vector<std::string>{"https://example.test/news", "http://example.test/"}));
    // The refused file address and the empty one handed to the opener, each with its line.
    EXPECT_EQ(log.Containing("only http and https addresses are opened").size(), 2u);
    EXPECT_EQ(harness_.CutsNotRefused(kOpenUrl, WireBytes().Str("http://x")), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kOpenBrowser, WireBytes().Str("http://x")), std::vector<size_t>{});
    // Still the two pages from above: a cut address is refused before it reaches the opener.
    EXPECT_EQ(launcher.opened.size(), 2u);
}
