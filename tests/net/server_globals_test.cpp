/*
 * Dispatches hand-built globals (type 127) and options (type 125) packets and checks what their
 * readers store and trigger. Globals start with an eight-byte stamp, followed by up to three
 * feature words that may be absent. A changed stamp drops cached data through hooks, which the
 * fixture replaces with counters. The feature words are then compared with the tables of required
 * features.
 */
#include "net/server_globals.h"

#include "net/dispatcher.h"
#include "net/listener_registry.h"
#include "services/game_state.h"
#include "services/logic_manager.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{
int resets = 0;
int visageClears = 0;
int loginSceneBuilds = 0;

class ServerGlobalsTest : public testing::Test
{
protected:
    ServerGlobalsTest()
    {
        ServerCacheStamp = kNoCacheStamp;
        // A value no test sends, so a word that was never written can be told from one that was
        // read as zero.
        ServerFeaturesHigh = ServerFeaturesLow = ServerFeaturesExtra = 0xDEAD;
        ServerGlobalsReceived = false;
        resets = visageClears = loginSceneBuilds = 0;
        previous_ = GetServerGlobalsHooks();
        // The hooks are set by position: the first counts resets, the second visage clears and the
        // fourth login scene builds.
        GetServerGlobalsHooks() = {[] { ++resets; }, [] { ++visageClears; }, nullptr, [] { ++loginSceneBuilds; },
                                   nullptr};
    }
    ~ServerGlobalsTest() override
    {
        // The hooks and the feature tables are global, so both are put back for the tests that
        // follow.
        GetServerGlobalsHooks() = previous_;
        for (auto& table : RequiredServerFeatures)
            table.clear();
    }

    static std::vector<uint8_t> Globals(uint64_t stamp, std::vector<uint8_t> rest = {})
    {
        std::vector<uint8_t> payload;
        // Lowest byte first: a stamp of 5 becomes 5 and seven zeros.
        for (int shift = 0; shift < 64; shift += 8)
            payload.push_back(static_cast<uint8_t>(stamp >> shift));
        payload.insert(payload.end(), rest.begin(), rest.end());
        return payload;
    }

private:
    ServerGlobalsHooks previous_;
};
} // namespace

TEST_F(ServerGlobalsTest, MissingWordsReadAsZeroAndTrailingBytesAreIgnored)
{
    struct Case
    {
        std::vector<uint8_t> rest;
        uint32_t high, low, extra;
    };
    // In the second case the first four bytes make 0x04030201, and the remaining two are too few
    // for a word, so the low word reads as 0. In the third, twelve bytes fill the three words and
    // the three nines are left over.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{1, 2, 3, 4, 5, 6}, 0x04030201, 0, 0},
        {{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9, 9, 9}, 1, 2, 3},
    };
    for (const Case& c : cases)
    {
        ServerGlobalsReceived = false;
        DispatchPacket(127, Globals(5, c.rest));
        EXPECT_TRUE(ServerGlobalsReceived);
        EXPECT_EQ(ServerFeaturesHigh, c.high);
        EXPECT_EQ(ServerFeaturesLow, c.low);
        EXPECT_EQ(ServerFeaturesExtra, c.extra);
    }
}

TEST_F(ServerGlobalsTest, OnlyAChangedStampDropsTheCachedWorld)
{
    DispatchPacket(127, Globals(5));
    EXPECT_EQ(resets, 0) << "the first stamp of the run";
    DispatchPacket(127, Globals(5));
    EXPECT_EQ(resets, 0);
    // Only the step from 5 to 6 counts as a change; going from no stamp to 5 does not, as nothing
    // from another stamp can be cached yet.
    DispatchPacket(127, Globals(6));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(visageClears, 1);
    EXPECT_EQ(ServerCacheStamp, 6u);
}

TEST_F(ServerGlobalsTest, TheLoginSceneIsRebuiltOnlyOutsideTheGame)
{
    LogicManager logic;
    LogicManager* const previousLogic = LogicManager::SetLogicManager(&logic);
    ILogicHandler loginScreen;
    // The test supplies its own logic manager with a handler under this name to stand for the
    // login screen, and removes both at the end because the handler is a local object.
    logic.RegisterHandler("ConnectManager", &loginScreen);
    const int previousState = LoginState.load();
    for (const int state : {kLoginStateDisconnected, kLoginStateConnected, kLoginStateCharacterList, kLoginStateInGame})
    {
        LoginState = state;
        loginSceneBuilds = 0;
        DispatchPacket(127, Globals(5));
        EXPECT_EQ(loginSceneBuilds, state == kLoginStateInGame ? 0 : 1) << "login state " << state;
    }
    LoginState = previousState;
    logic.UnregisterHandler("ConnectManager", &loginScreen);
    LogicManager::SetLogicManager(previousLogic);
}

TEST_F(ServerGlobalsTest, ShortStampStoresNothing)
{
    // Seven bytes are one short of a stamp, so the read fails before anything is stored and the
    // marker values from the fixture remain.
    DispatchPacket(127, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(ServerGlobalsReceived);
    EXPECT_EQ(ServerCacheStamp, kNoCacheStamp);
    EXPECT_EQ(ServerFeaturesHigh, 0xDEADu);
}

TEST_F(ServerGlobalsTest, MissingRequiredFeaturesAreReportedInOneBox)
{
    RequiredServerFeatures[0] = {{0x10, "quick keys"}, {0x20, "positions"}};
    RequiredServerFeatures[2] = {{0x1, "items"}};
    LogCapture log;
    // The high word 0x20 covers "positions" but not 0x10, "quick keys". The third word is absent
    // and reads as 0, so "items" is missing too. The names are joined in table order into one
    // message.
    DispatchPacket(127, Globals(5, {0x20, 0, 0, 0}));
    const std::vector<std::string> box = log.Containing("Server/Client version mismatch");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NE(
        box[0].find(" The server is lacking a feature this client expect : quick keys, items The game will "
                    "connect, but expect problems"),
        std::string::npos);
    EXPECT_TRUE(ServerGlobalsReceived) << "connecting goes on";
}

TEST(SCMoptions, LaterValueOfARepeatedKeyWinsAndListenersSeeTheMap)
{
    struct Reader : MsgNotifyReq
    {
        std::map<std::string, std::string> seen;
        bool OnMessage(SCmessage& message, BufIn&) override
        {
            if (auto* options = dynamic_cast<SCMoptions*>(&message))
                seen = options->Options();
            return false;
        }
    } reader;
    reader.Register();
    // The pairs are a=1, b with an empty value, and a=2; the second value of "a" replaces the
    // first.
    DispatchPacket(125, std::vector<uint8_t>{'a', 0, '1', 0, 'b', 0, 0, 'a', 0, '2', 0});
    const std::map<std::string, std::string> expected = {{"a", "2"}, {"b", ""}};
    EXPECT_EQ(reader.seen, expected);
    // Filled with a value no packet sends, so an empty map afterwards proves that the listener was
    // called for the empty payload.
    reader.seen = {{"x", "y"}};
    DispatchPacket(125, {});
    EXPECT_TRUE(reader.seen.empty());
}
