// SC_updateclient through the dispatcher with a recording program starter: the updater names tried in order
// from the program's folder, the client leaving (its main loop ends) after a start or after the Steam box,
// and the texts when no updater starts.
#include "core/config.h"
#include "managers/connect_manager.h"
#include "messages/login/client_update.h"
#include "platform/process_start.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/steam_services.h"
#include "support/event_line_capture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/scoped_active.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Dispatches the update message while program starts and message boxes are replaced by recorders.
// The outcome shows in the recorded start attempts, in the texts given to the player, and in
// GameState, where kGameStateQuit means the client is leaving. SteamStartFlag selects the path:
// set, a box is shown and no updater is tried; clear, the updater names are tried until one
// starts. Both are globals, so the fixture puts them back after each test.
constexpr uint8_t kUpdateClient = 68;

// Starts nothing: records "start <path> <arguments...> in <folder>", with "(leaving)" when the client was
// already leaving, and answers true for the file names it is told exist.
class RecordingStarter final : public platform::ProgramStarter
{
public:
    bool Start(const std::string& path, const std::vector<std::string>& arguments,
               const std::string& workingFolder) override
    {
        std::string call = "start " + path;
        for (const std::string& argument : arguments)
            call += " " + argument;
        // GameState is read at the moment of the attempt. The expected texts carry no "(leaving)",
        // which pins the order: the client may quit only after a start has succeeded.
        MessageHarness::RecordCall(call + " in " + workingFolder +
                                   (GameState == kGameStateQuit ? " (leaving)" : ""));
        // Only the file name is looked up, so "bin/refitter.exe" matches "refitter.exe". A path
        // without a slash is used whole, since npos + 1 wraps to 0.
        return startable.count(path.substr(path.rfind('/') + 1)) != 0;
    }
    // Empty unless a test fills it, and then every start fails.
    std::set<std::string> startable;
};
using ScopedStarter = ScopedActive<platform::ProgramStarter, platform::SetActiveProgramStarter>;

// The login screen's log; nothing else of the login manager is used here.
struct LogOnlyConnectManager : managers::ConnectManager
{
    // The one override that keeps anything: texts are stored in the order they arrive. The others
    // do nothing or return an empty, false or zero value.
    void LogError(const std::wstring& text) override { logged.push_back(text); }
    void OnConnectFailed(const std::wstring&, bool) override {}
    void SetNewsText(const std::vector<std::string>&, const std::vector<std::string>&) override {}
    void SetLastLoginText() override {}
    void SetLoginWidgetsVisible(bool) override {}
    void SetCharSelectVisible(bool) override {}
    void SetSpacePanelVisible(bool) override {}
    void Connect() override {}
    void ShowConnectState() override {}
    void RequestReset() override {}
    void OnLoginDone() override {}
    void OpenCharacterList() override {}
    int32_t AddCharacter(int32_t, const std::wstring&, int32_t, int64_t, const std::wstring&,
                         const std::wstring&, int32_t, VisageSkin*) override
    {
        return 0;
    }
    void SelectDefaultCharacter() override {}
    void SetCharacterSlotLimit(int16_t) override {}
    void CheckBetaCompatibility() override {}
    void LeaveLoginScene() override {}
    void BuildLoginScene() override {}
    void PrepareLoginScene() override {}
    void PressedSteamLogin() override {}
    bool IsSteamLoginMode() const override { return false; }
    bool SteamAccountsReceived() const override { return false; }
    void SetSteamAccounts(std::vector<std::string>) override {}
    void OnSteamAccountList() override {}
    void AddLinkedAccount(const std::string&) override {}
    void ShowSteamId(const std::string&) override {}
    std::wstring NewAccountLogin() const override { return {}; }
    void SetLogin(const std::wstring&) override {}

    std::vector<std::wstring> logged;
};

class ClientUpdateTest : public testing::Test
{
protected:
    // Starting from the running state makes a later kGameStateQuit attributable to the dispatched
    // message.
    ClientUpdateTest() { GameState = kGameStateRunning; }
    ~ClientUpdateTest() override
    {
        SteamStartFlag = false;
        GameState = kGameStateStartup;
    }

    // "start <program folder>/<name> -autostart in <program folder>"
    static std::string StartOf(const std::string& name)
    {
        // Builds the exact text RecordingStarter records for a start made while the client is not
        // leaving, with the program's folder as the working folder.
        return "start " + folder_ + "/" + name + " -autostart in " + folder_;
    }

    MessageHarness harness_;
    RecordingStarter starter_;
    // Declared after starter_, so it is built from a live starter and destroyed before that
    // starter goes away.
    ScopedStarter installed_{starter_};
    ScriptedMessageBoxes shownBoxes_;
    EventLineCapture events_;
    LogCapture log_;
    // Static because StartOf is static and needs it; the folder is looked up once for all tests.
    static inline const std::string folder_ = ProgramFolder();
};
} // namespace

TEST_F(ClientUpdateTest, TheFirstUpdaterThatStartsEndsTheClientInOrder)
{
    // With an empty folder the expected paths would start at the root and the comparison would say
    // nothing about the program's folder.
    ASSERT_FALSE(folder_.empty());
    // Only the third name can start, so the two before it must be recorded as failed attempts.
    starter_.startable = {"tidemarch.exe"};
    harness_.Dispatch(kUpdateClient, {});
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{StartOf("refitter.exe"), StartOf("refitter_dev_edition.exe"),
                                        StartOf("tidemarch.exe")}));
    EXPECT_EQ(GameState, kGameStateQuit) << "the main loop ends and the client leaves in order";
    // The first dispatch left the state at quit. Without this reset the next start would be
    // recorded as "(leaving)" and the last state check would pass whatever the message did.
    GameState = kGameStateRunning;
    harness_.ClearCalls();
    // Two names could start here; the single recorded call shows that the search ends at the first
    // success.
    starter_.startable = {"refitter.exe", "tidemarch.exe"};
    harness_.Dispatch(kUpdateClient, {});
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{StartOf("refitter.exe")});
    EXPECT_EQ(GameState, kGameStateQuit);
    EXPECT_TRUE(events_.lines.empty());
}

TEST_F(ClientUpdateTest, StartedThroughSteamTheClientAsksForSteamsUpdateAndLeavesAfterTheBox)
{
    SteamStartFlag = true;
    // This updater would start if tried, so the empty call list comes from the Steam path and not
    // from a failed attempt.
    starter_.startable = {"refitter.exe"};
    harness_.Dispatch(kUpdateClient, {});
    EXPECT_TRUE(harness_.Calls().empty()) << "no updater is tried";
    EXPECT_EQ(GameState, kGameStateQuit);
    ASSERT_EQ(shownBoxes_.shown.size(), 1u);
    EXPECT_EQ(shownBoxes_.shown[0].first, L"New client version required.");
    EXPECT_EQ(
        shownBoxes_.shown[0].second,
        L"This server require a newer client version to connect. \r\n\r\nPlease allow steam to download "
        L"update or use the \"run refitter\" option at launch if there is no update.\r\n\r\nThe client "
        L"will now exit");
}

TEST_F(ClientUpdateTest, WithoutAnUpdaterThePlayerIsToldWhereToGetAnInstallerAndTheClientStays)
{
    // startable stays empty in this test, so all three attempts fail and the text is due. No login
    // manager is registered yet, and the text arrives as a warning event line.
    const std::string text = std::string("There was a problem running the updater. Please visit ") +
                             kProductWebsite + " to download the latest installer.";
    harness_.Dispatch(kUpdateClient, {});
    EXPECT_EQ(harness_.Calls().size(), 3u);
    EXPECT_EQ(events_.Narrow(), std::vector<std::string>{text});
    EXPECT_EQ(events_.kinds, std::vector<EventLineKind>{EventLineKind::Warning});

    // From here on a login manager is registered, and the same text has to reach its log.
    auto& login = harness_.AddManager<LogOnlyConnectManager>(managers::ConnectManager::kName);
    // Removes the three attempts of the first dispatch, so the comparison below covers the second
    // alone.
    harness_.ClearCalls();
    harness_.Dispatch(kUpdateClient, {});
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{StartOf("refitter.exe"), StartOf("refitter_dev_edition.exe"),
                                        StartOf("tidemarch.exe")}))
        << "the client does not leave";
    EXPECT_EQ(GameState, kGameStateRunning);
    // Widening character by character is enough for this text; the single element also shows that
    // the text was logged once.
    EXPECT_EQ(login.logged, std::vector<std::wstring>(1, std::wstring(text.begin(), text.end())));

    // Bytes after the type are not read: a client that stayed reports the message as too long.
    harness_.Dispatch(kUpdateClient, {0});
    EXPECT_EQ(log_.Containing("SC_updateclient too long").size(), 1u);
}
