// SC_hello, SC_alert, SC_loginfail and SC_actionfailed through the dispatcher, against recording managers.
#include "core/config.h"
#include "logic/lag_killer/lag_killer_manager.h"
#include "messages/message_hooks.h"
#include "model/items/skill_sets.h"
#include "net/protocol.h"
#include "recording_managers.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/message_box.h"
#include "support/event_line_capture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/temp_folder.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kHello = 2;
constexpr uint8_t kAlert = 7;
constexpr uint8_t kLoginFail = 58;
constexpr uint8_t kActionFailed = 101;
constexpr uint8_t kDoINeedSkillInfos = 163;

// A complete hello is 5 bytes, a 4-byte number and then the flags. The tests here vary only the
// flags.
std::vector<uint8_t> HelloPayload(uint8_t flags)
{
    return WireBytes().I32(99).U8(flags);
}

// Records the boxes shown, with their buttons and style.
struct RecordingBoxes : MessageBoxPresenter
{
    // Puts itself in place of the current presenter for as long as it lives and restores that one
    // on destruction, so a test only has to keep it in scope.
    RecordingBoxes() : previous(SetMessageBoxPresenter(this)) {}
    ~RecordingBoxes() override { SetMessageBoxPresenter(previous); }
    // Answers at once, so no real box opens and the test does not wait for a click.
    int32_t Show(const MessageBoxRequest& request) override
    {
        shown.push_back(request);
        return kMessageBoxAnsweredOk;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override
    {
        return kMessageBoxAnsweredCancel;
    }

    MessageBoxPresenter* previous;
    std::vector<MessageBoxRequest> shown;
};

// Records the logic events every registered manager receives.
struct EventRecorder : ILogicHandler
{
    void OnLogicEvent(int32_t event) override
    {
        MessageHarness::RecordCall("event " + std::to_string(event));
    }
};

class LoginMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The published configuration is a plain pointer into this fixture. The previous one is
        // kept so that TearDown can put it back before config_ is destroyed.
        previousConfig_ = GetConfig();
        PublishConfig(&config_);
        // Tests start at the character list with the game running, the point from which a hello
        // moves the player into the game.
        LoginState = kLoginStateCharacterList;
        GameState = kGameStateRunning;
        AutoReconnectActive = false;
        hooks().playMusicTrack = [](const std::string& track)
        { MessageHarness::RecordCall("music " + track); };
        hooks().showChatChannel = [](const std::string& name, bool shown)
        { MessageHarness::RecordCall("chat " + name + (shown ? " shown" : " hidden")); };
    }
    void TearDown() override
    {
        PublishConfig(previousConfig_);
        LoginState = kLoginStateDisconnected;
        GameState = kGameStateStartup;
        AutoReconnectActive = false;
        // One test adds this host to the process-wide skill sets. Erasing it is harmless when the
        // entry is absent.
        SkillSets.erase("alpha.example");
    }

    static ServerMessageHooks& hooks() { return GetServerMessageHooks(); }
    // Not part of SetUp, because several tests check what happens while some of these managers are
    // missing.
    void AddLoginWindows()
    {
        harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
        harness_.AddManager<RecordingCharManager>(managers::CharManager::kName);
        harness_.AddManager<RecordingModeratorManager>(managers::ModeratorManager::kName);
        harness_.AddManager<RecordingBottomBarManager>(managers::BottomBarManager::kName);
        harness_.AddManager<EventRecorder>("EventRecorder");
    }

    MessageHarness harness_;
    Config config_;
    Config* previousConfig_ = nullptr;
};

// Builds the message expected in answer to a hello: the type byte, then the 8-byte stamp.
std::vector<uint8_t> SkillInfosRequest(uint64_t stamp)
{
    return WireBytes().U8(kDoINeedSkillInfos).U64(stamp);
}
} // namespace

TEST_F(LoginMessagesTest, HelloEntersTheGameAndShowsWhatTheFlagsAllow)
{
    struct Case
    {
        uint8_t flags;
        bool autoReconnect;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> entering = {"music QuorvaneThemev2",
                                               "ConnectManager::SetLoginWidgetsVisible false"};
    const std::vector<std::string> leaving = {"ConnectManager::SetSpacePanelVisible true",
                                              "ConnectManager::LeaveLoginScene", "event 3",
                                              "CharManager::RefreshAll"};
    // Puts the expected calls together in the order they must happen. Hiding the character
    // selection falls between the two fixed groups and is left out on an automatic reconnect; the
    // flags only change the button and chat values at the end.
    const auto calls = [&](bool charSelect, const char* ban, const char* mod, const char* chat)
    {
        std::vector<std::string> all = entering;
        if (charSelect)
            all.push_back("ConnectManager::SetCharSelectVisible false");
        all.insert(all.end(), leaving.begin(), leaving.end());
        all.push_back(std::string("ModeratorManager::button_ban_visible ") + ban);
        all.push_back(std::string("ModeratorManager::button_mod_visible ") + mod);
        all.push_back("BottomBarManager::OnHello");
        all.push_back(std::string("chat Moderator ") + chat);
        return all;
    };
    // Bit 0x1 shows the ban button, and either 0x1 or 0x2 shows the moderator button and the chat
    // channel. For example, 0x2 alone gives the moderator button and the channel but no ban
    // button.
    const Case cases[] = {
        {0x3, false, calls(true, "true", "true", "shown")},
        {0x2, false, calls(true, "false", "true", "shown")},
        {0x1, false, calls(true, "true", "true", "shown")},
        {0x0, false, calls(true, "false", "false", "hidden")},
        // Re-entering by itself: the character selection is left as it is.
        {0x4, true, calls(false, "false", "false", "hidden")},
    };
    AddLoginWindows();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int{c.flags});
        // The hello before this one moved both states on into the game, so each case has to set
        // them back.
        LoginState = kLoginStateCharacterList;
        GameState = kGameStateRunning;
        AutoReconnectActive = c.autoReconnect;
        harness_.ClearCalls();
        harness_.Dispatch(kHello, HelloPayload(c.flags));
        EXPECT_EQ(harness_.Calls(), c.calls);
        EXPECT_EQ(LoginState.load(), kLoginStateInGame);
        EXPECT_EQ(GameState, kGameStateInGame) << "the dialog keys and route planning act from here on";
    }
    // Clearing the calls leaves the sent messages alone, so they add up over the loop: one answer
    // for each hello.
    EXPECT_EQ(harness_.Sent().size(), std::size(cases));
}

TEST_F(LoginMessagesTest, HelloLoadsTheLagKillersSettings)
{
    TempFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the hello makes the manager read it.
    std::ofstream(folder.File("lagkiller.xml")) << R"(<Lagkiller lkgl="7"/>)";
    // The settings are global, so the old value is kept and put back at the end of the test.
    const int32_t fpsMin = LagKiller.fpsMin;
    harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    harness_.AddManager<LagKillerManager>(LagKillerManager::kName, folder.File(""));
    harness_.Dispatch(kHello, HelloPayload(0));
    EXPECT_EQ(LagKiller.fpsMin, 7);
    LagKiller.fpsMin = fpsMin;
}

TEST_F(LoginMessagesTest, HelloWithoutTheLoginManagerStillSetsTheChannelAndAsksForTheSkillSet)
{
    harness_.AddManager<RecordingModeratorManager>(managers::ModeratorManager::kName);
    harness_.Dispatch(kHello, HelloPayload(0x2));
    // The moderator manager is registered, yet no button call is recorded: the buttons, the music
    // and the change of login state all depend on the login manager, while the chat channel does
    // not.
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"chat Moderator shown"});
    EXPECT_EQ(LoginState.load(), kLoginStateCharacterList);
    EXPECT_EQ(harness_.Sent(),
              std::vector<std::vector<uint8_t>>{SkillInfosRequest(GetSkillSetChecksum("Default"))});
}

TEST_F(LoginMessagesTest, HelloSendsTheStampOfTheSkillSetHeldForTheConfiguredHost)
{
    // The default set is shared by the whole process, so its stamp is saved here and restored once
    // the messages have been sent.
    const int64_t defaultStamp = SkillSets[kDefaultSkillSetName].checksum;
    SkillSets[kDefaultSkillSetName].checksum = 42;
    // Every byte is different, so the expected message shows the byte order: the lowest byte,
    // 0x88, goes first.
    SkillSets["alpha.example"].checksum = 0x1122334455667788;
    config_.SetHost("alpha.example");
    harness_.Dispatch(kHello, HelloPayload(0));
    // A host without a set of its own reports "Default"'s stamp; a set never filled has stamp 0.
    config_.SetHost("beta.example");
    harness_.Dispatch(kHello, HelloPayload(0));
    // The host has an entry again, but an empty one. Its own stamp of 0 is sent and not the
    // default's 42, so it is the presence of the entry that decides, not whether it was filled.
    SkillSets["alpha.example"] = SkillSet{};
    config_.SetHost("alpha.example");
    harness_.Dispatch(kHello, HelloPayload(0));
    SkillSets[kDefaultSkillSetName].checksum = defaultStamp;
    EXPECT_EQ(harness_.Sent(), (std::vector<std::vector<uint8_t>>{
                                   {kDoINeedSkillInfos, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11},
                                   SkillInfosRequest(42),
                                   SkillInfosRequest(0)}));
}

TEST_F(LoginMessagesTest, TheTextMessagesAreRefusedWhenCutAndHelloWhenLonger)
{
    // The managers and the box recorder are set up so that a cut message that got through would
    // leave a call, a box or an answer for the checks below to find.
    AddLoginWindows();
    RecordingBoxes boxes;
    LogCapture log;
    EXPECT_EQ(harness_.CutsNotRefused(kHello, HelloPayload(1)), std::vector<size_t>{});
    for (uint8_t type : {kAlert, kLoginFail, kActionFailed})
        EXPECT_EQ(harness_.CutsNotRefused(type, WireBytes().Str("No")), std::vector<size_t>{}) << int{type};
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(harness_.Sent().empty());
    // Six bytes where a hello has five. Unlike a message that is too short, this one is complete
    // but has a byte left over, and it is refused as well.
    harness_.Dispatch(kHello, WireBytes().I32(0).U8(1).U8(0));
    EXPECT_EQ(log.Containing("SC_hello too long").size(), 1u);
    EXPECT_EQ(LoginState.load(), kLoginStateCharacterList) << "a refused hello enters nothing";
}

TEST_F(LoginMessagesTest, AnAlertShowsTheWidenedTextInAnOkBox)
{
    RecordingBoxes boxes;
    // The byte E9 must become the single character U+00E9, and the percent signs must come through
    // as plain text without being treated as a format.
    harness_.Dispatch(kAlert, WireBytes().Str("Hull \xE9 %s %n breach"));
    // Stops the test here on failure, since the lines below index the first box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, L"Quorvane Error");
    EXPECT_EQ(boxes.shown[0].text, L"Hull \u00E9 %s %n breach");
    EXPECT_EQ(boxes.shown[0].buttons, kMessageBoxOk);
    EXPECT_EQ(boxes.shown[0].style, 2);
    EXPECT_TRUE(boxes.shown[0].imageFile.empty());
}

TEST_F(LoginMessagesTest, ALoginFailureGoesToTheLoginScreenWithoutARetry)
{
    harness_.Dispatch(kLoginFail, WireBytes().Str("Bad password"));
    EXPECT_TRUE(harness_.Calls().empty()) << "nothing without the login manager";
    harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    harness_.Dispatch(kLoginFail, WireBytes().Str("Bad password"));
    // The recorded "no-retry" shows that the failure is passed on as final, so the login screen
    // does not try again by itself.
    EXPECT_EQ(harness_.Calls(),
              std::vector<std::string>{"ConnectManager::OnConnectFailed Bad password no-retry"});
}

TEST_F(LoginMessagesTest, AFailedActionGoesToTheLoginScreenOrTheEventChannelAfterTheInventoriesReset)
{
    harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    auto& property = harness_.AddManager<RecordingMyPropertyManager>(managers::MyPropertyManager::kName);
    // Each window records under its own name, so the expected list can tell them apart and fix the
    // order in which they are handled.
    auto& first = harness_.AddManager<RecordingInventoryManager>("inventory1", "inventory1");
    auto& second = harness_.AddManager<RecordingInventoryManager>("inventory2", "inventory2");
    property.openWindows = {&first, &second};
    // A fixed clock makes the request time written into the inventories predictable.
    const CalendarClock previousClock = SetCalendarClock([] { return int64_t{1700000000}; });
    EventLineCapture events;

    struct Case
    {
        int32_t loginState;
        const char* text;
        std::vector<std::string> calls;
        std::vector<std::string> events;
    };
    // Each open window is matched twice, once after its shown ship is set to 0 and again after its
    // request time is set. The general refresh comes once, after both windows are done.
    const std::vector<std::string> reset = {"inventory1::SetShownShipId 0",
                                            "inventory1::MatchShipItems",
                                            "inventory1::SetLastRequestTime 1700000000",
                                            "inventory1::MatchShipItems",
                                            "inventory2::SetShownShipId 0",
                                            "inventory2::MatchShipItems",
                                            "inventory2::SetLastRequestTime 1700000000",
                                            "inventory2::MatchShipItems",
                                            "MyPropertyManager::RefreshAllInventories"};
    // Takes the list by value, so the shared reset sequence stays unchanged for the other case
    // that uses it.
    const auto with = [](std::vector<std::string> calls, const std::string& last)
    {
        calls.push_back(last);
        return calls;
    };
    // The text decides whether the inventories are reset first, and the login state decides where
    // the text goes. "Too far" resets nothing, while the invalid ship id does so in both states.
    // In the game the text becomes an event line, and before that it goes to the login screen with
    // no event line at all.
    const Case cases[] = {
        {kLoginStateInGame, "Too far %s", {"MyPropertyManager::RefreshWindow"}, {"Too far %s"}},
        {kLoginStateInGame,
         "Invalid Ship id (errno:8)",
         with(reset, "MyPropertyManager::RefreshWindow"),
         {"Invalid Ship id (errno:8)"}},
        {kLoginStateConnected, "Too far", {"ConnectManager::OnConnectFailed Too far no-retry"}, {}},
        {kLoginStateConnected,
         "Invalid Ship id (errno:8)",
         with(reset, "ConnectManager::OnConnectFailed Invalid Ship id (errno:8) no-retry"),
         {}},
        // The character list handled counts as in the game.
        {kLoginStateCharacterList, "Busy", {"MyPropertyManager::RefreshWindow"}, {"Busy"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LoginState = c.loginState;
        harness_.ClearCalls();
        // Lines and kinds are separate lists that the recorder keeps adding to, so both are
        // emptied for each case.
        events.lines.clear();
        events.kinds.clear();
        harness_.Dispatch(kActionFailed, WireBytes().Str(c.text));
        EXPECT_EQ(harness_.Calls(), c.calls);
        EXPECT_EQ(events.Narrow(), c.events);
        // Expects one warning for each expected line, and so an empty list where the text went to
        // the login screen.
        EXPECT_EQ(events.kinds, std::vector<EventLineKind>(c.events.size(), EventLineKind::Warning));
    }
    // The clock is process-wide and would otherwise stay fixed for later tests.
    SetCalendarClock(previousClock);
}
