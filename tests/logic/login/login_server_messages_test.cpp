// The login manager driven by the server messages that call it, through the real dispatcher: the character
// list fills its buttons, the greeting leaves the login screen, a created Steam-linked account logs in with
// its name, and a refused Steam ticket resets the form for another try.
#include "logic/login/connect_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "net/protocol.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "services/steam_services.h"
#include "support/fake_login_host.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kHello = 2;
constexpr uint8_t kCharacterList = 64;
constexpr uint8_t kAccountCreated = 100;
constexpr uint8_t kSteamAuthResponse = 184;

std::vector<std::string> Names(std::initializer_list<const char*> names)
{
    return {names.begin(), names.end()};
}

class LoginServerMessagesTest : public testing::Test
{
protected:
    // The login state and the feature bits are process-wide globals, so each test starts by giving
    // them known values, and the destructor puts the login state back to disconnected.
    LoginServerMessagesTest()
    {
        ServerFeaturesLow = 1u << 24;
        LoginState = kLoginStateConnected;
        AutoReconnectActive = false;
        harness.Logic().RegisterHandler(ConnectManager::kName, &manager);
    }
    ~LoginServerMessagesTest() override
    {
        // This body runs before the members are destroyed, so the harness lets go of the manager
        // while both still exist.
        harness.Logic().UnregisterHandler(ConnectManager::kName, &manager);
        LoginState = kLoginStateDisconnected;
    }

    // The order of these members matters: the manager takes the registry and the host in its
    // constructor, and the recording holder comes after it. Destruction goes the other way round.
    MessageHarness harness;
    qvgui::BindingRegistry registry;
    FakeLoginHost host;
    ScriptedMessageBoxes boxes;
    ConnectManager manager{registry, host};
    RecordingHolder values{registry, ConnectManager::kName,
                           Names({"button_character1_text", "button_character2_text",
                                  "button_character3_visible", "entry_newcharacter_visible",
                                  "charselect_visible", "space_panel_visible", "edit_login_visible"})};
};
} // namespace

TEST_F(LoginServerMessagesTest, TheCharacterListFillsTheButtonsAndTheGreetingLeavesTheLoginScreen)
{
    // The list opens with the number of characters. Ann's record carries her level 12 and her
    // credits 1500, the latter in 64 bits. Bob has -1 in both places, so his button drops those
    // two lines. The closing 16-bit 3 is the slot limit.
    std::vector<uint8_t> list = WireBytes().I16(2).I32(7).Str("Ann").I32(12).I64(1500).Str("Pilot").I32(-1);
    const std::vector<uint8_t> bob =
        WireBytes().I32(8).Str("Bob").I32(-1).I64(-1).Str("Trader").I32(-1).I16(3);
    list.insert(list.end(), bob.begin(), bob.end());
    harness.Dispatch(kCharacterList, list);
    ASSERT_EQ(manager.characters.size(), 2u);
    EXPECT_EQ(manager.characterSlotLimit, 3);
    EXPECT_EQ(LoginState.load(), kLoginStateCharacterList);
    EXPECT_EQ(values.Last("button_character1_text"),
              L"Ann\nPilot\nLevel: 12\nCredits: " + WidenBytes(FormatShortNumber(1500)) + L"\n");
    EXPECT_EQ(values.Last("button_character2_text"), L"Bob\nTrader");
    EXPECT_EQ(values.Last("button_character3_visible"), L"false");
    // Three slots and two characters: room for another.
    EXPECT_EQ(values.Last("entry_newcharacter_visible"), L"true");
    EXPECT_EQ(values.Last("charselect_visible"), L"true");

    // The greeting arrives while the character list is up, so the list just shown must go as well
    // as the login field.
    harness.Dispatch(kHello, WireBytes().I32(0).U8(0));
    EXPECT_EQ(LoginState.load(), kLoginStateInGame);
    EXPECT_EQ(values.Last("charselect_visible"), L"false");
    EXPECT_EQ(values.Last("space_panel_visible"), L"true");
    EXPECT_EQ(values.Last("edit_login_visible"), L"false");
    EXPECT_EQ(harness.Sent().size(), 1u) << "the skill set request";
}

TEST_F(LoginServerMessagesTest, ACreatedSteamAccountLogsInWithItsNameAndJoinsTheLinkedAccounts)
{
    manager.steamLoginMode = true;
    manager.steamAccounts = {"older"};
    manager.fields.newLogin = L"newcomer";
    // The message has no payload, so the name comes from the new-login field: it moves into the
    // login field and to the end of the linked accounts.
    harness.Dispatch(kAccountCreated, {});
    EXPECT_EQ(manager.fields.login, L"newcomer");
    EXPECT_EQ(manager.steamAccounts, Names({"older", "newcomer"}));
}

TEST_F(LoginServerMessagesTest, ARefusedSteamTicketBeforeTheAccountListResetsTheFormForAnotherTry)
{
    // One Steam manager serves the whole process, so it is reset before the test and again at its
    // end, and no ticket state passes between tests.
    SteamAuth_Manager::Instance().Reset();
    manager.steamLoginMode = true;
    // A single zero byte is the refusal. The handler logs it and raises resetRequested, which
    // stays set until AttemptReconnection takes it up.
    harness.Dispatch(kSteamAuthResponse, {0});
    EXPECT_TRUE(manager.resetRequested);
    EXPECT_NE(manager.errorLog.find(
                  L"Failed to authenticate client, trying again with new authentication ticket..."),
              std::wstring::npos);
    // The next frame returns the form to idle (closing the connection), so the Steam login starts afresh.
    manager.AttemptReconnection();
    EXPECT_FALSE(manager.resetRequested);
    SteamAuth_Manager::Instance().Reset();
}
