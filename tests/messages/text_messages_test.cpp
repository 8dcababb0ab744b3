// SC_textmessage through the dispatcher: where each kind goes, the word filter, the black box window and the
// system notices.
#include "core/config.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/recording_message_seams.h"
#include "messages/sob_payloads.h"
#include "services/game_values.h"
#include "support/event_line_capture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kTextMessage = 16;
// The same id turns up as "float over 500" in the expected calls.
constexpr int32_t kOwnShipId = 500;

// Builds a message that ends after the channel, without a speaker. An empty channel leaves the
// choice to the kind.
std::vector<uint8_t> Text(uint8_t kind, const std::string& text, const std::string& channel = "")
{
    return WireBytes().U8(kind).Str(text).Str(channel);
}

class TextMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The recording seams go in before the first dispatch, which already needs a working set.
        InstallRecordingMessageSeams();
        // The ship is created by a message, as in the game, and the lines below look it up in sobs
        // by its id.
        harness_.Dispatch(kNewSob, ShipPayload(kOwnShipId, {}));
        // Sides of 30 and 40 have a diagonal of 50, so half of it is the 25 in the float's height:
        // 25 + 16 + 20 = 61.
        sobs.at(kOwnShipId)->m_size = 30;
        sobs.at(kOwnShipId)->m_size2 = 40;
        SetPlayerShipId(kOwnShipId);
        // These three are globals that the messages change, so they are reset before and after
        // each test to keep the tests independent of their order.
        PendingHelpText.clear();
        DockReplyState = DOCK_NONE;
        JumpAnswered = false;
    }
    void TearDown() override
    {
        PendingHelpText.clear();
        DockReplyState = DOCK_NONE;
        JumpAnswered = false;
    }

    MessageHarness harness_;
    // Event lines are collected here and not in the harness's calls, so a test has to look at
    // both.
    EventLineCapture events_;
};

// One kind with all it may cause; an empty list is a check too, that nothing happened on that
// side.
struct KindCase
{
    uint8_t kind;
    std::vector<std::string> calls;
    // Red lines of the "Event" channel.
    std::vector<std::string> warnings;
};
} // namespace

TEST_F(TextMessageTest, EachKindGoesWhereItsTableSays)
{
    // Kinds 9, 16 and 19 show their text in this window, so it must be there for the table to
    // hold.
    harness_.AddManager<RecordingBlackBoxManager>(managers::BlackBoxManager::kName);
    const std::string grey = "chat Event FFC0C0C0 hi";
    // The float rises half the ship's diagonal (25) + 16 + 20 over it.
    const std::vector<KindCase> cases = {
        {0, {grey}, {}},
        {1, {}, {"hi"}},
        {2, {grey}, {}},
        {3, {"channel All <> standard hi"}, {}},
        {4, {"channel Galaxy <> standard hi"}, {}},
        {5, {"channel Team <> standard hi"}, {}},
        {6, {grey}, {}},
        {7, {"flash", grey}, {}},
        {8, {grey}, {}},
        {9, {"BlackBoxManager::ShowText hi"}, {}},
        {10, {"channel Trade <> standard hi"}, {}},
        {11, {"channel Squad <> standard hi"}, {}},
        {12, {"channel Moderator <> standard hi"}, {}},
        {13, {"chat Event FFCBFF70 Login message: hi"}, {}},
        {14, {"channel Help <> standard hi"}, {}},
        {15, {grey}, {}},
        {16, {"BlackBoxManager::ShowText hi"}, {}},
        {17, {"channel LFG <> standard hi"}, {}},
        {18,
         {"float over 500 'hi' colour 7 lifetime 2000 scale 1 height 61 style 3 rise 200",
          "sound ScoopError.wav -1"},
         {"hi"}},
        {19, {"BlackBoxManager::ShowText hi", grey}, {}},
        {20, {grey}, {}},
        {255, {grey}, {}},
    };
    // Kinds 20 and 255 end as the same grey line as kind 0, so a number past the named ones still
    // shows its text. Kind 18 is the one that fills both lists.
    for (const KindCase& test : cases)
    {
        // Both recorders keep adding up, and the capture holds lines and kinds separately, so all
        // three are emptied before each kind.
        harness_.ClearCalls();
        events_.lines.clear();
        events_.kinds.clear();
        harness_.Dispatch(kTextMessage, Text(test.kind, "hi"));
        EXPECT_EQ(harness_.Calls(), test.calls) << "kind " << int{test.kind};
        EXPECT_EQ(events_.Narrow(), test.warnings) << "kind " << int{test.kind};
        for (EventLineKind kind : events_.kinds)
            EXPECT_EQ(kind, EventLineKind::Warning) << "kind " << int{test.kind};
    }
}

TEST_F(TextMessageTest, AChannelAndASpeakerThatArriveAreUsed)
{
    // The channel sent wins over the kind's own; a notice with a channel is a red line there and nowhere
    // else.
    harness_.Dispatch(kTextMessage, WireBytes().U8(3).Str("hi").Str("Galaxy").Str("Zed"));
    // Kind 2 alone would be a grey event line; with a channel it becomes a standard line there,
    // under the speaker's name.
    harness_.Dispatch(kTextMessage, WireBytes().U8(2).Str("psst").Str("Zed").Str("Zed"));
    // Kind 1 normally writes a red event line. With a channel the red line goes there, which is
    // why no event line is left at the end.
    harness_.Dispatch(kTextMessage, WireBytes().U8(1).Str("down soon").Str("Team").Str(""));
    // The channel moves only the text of kind 18; its float and its sound stay.
    harness_.Dispatch(kTextMessage, Text(18, "full", "Trade"));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{
                  "channel Galaxy <Zed> standard hi",
                  "channel Zed <Zed> standard psst",
                  "channel Team <> FFFF0000 down soon",
                  "channel Trade <> FFFF0000 full",
                  "float over 500 'full' colour 7 lifetime 2000 scale 1 height 61 style 3 rise 200",
                  "sound ScoopError.wav -1",
              }));
    EXPECT_TRUE(events_.lines.empty());
}

TEST_F(TextMessageTest, SystemNoticesAnswerTheDockAndTheJumpAndReachTheFocusedChannel)
{
    // A dock request is waiting for its answer, so the notice can turn it into a refusal; the jump
    // is marked as answered as well.
    DockReplyState = DOCK_SENT;
    harness_.Dispatch(kTextMessage, Text(1, "You are too far from the wormhole"));
    EXPECT_EQ(DockReplyState, DOCK_REFUSED);
    EXPECT_TRUE(JumpAnswered);
    // This notice is an event line and nothing else, while "Offline." below also reaches the
    // focused channel.
    EXPECT_TRUE(harness_.Calls().empty());

    // Undocked and without a ship the scoop notice has nothing to rise over.
    DockReplyState = DOCK_DONE;
    JumpAnswered = false;
    // Id 0 means no ship: the float is left out, but the sound still plays.
    SetPlayerShipId(0);
    harness_.Dispatch(kTextMessage, Text(18, "Offline."));
    EXPECT_EQ(DockReplyState, DOCK_DONE);
    EXPECT_FALSE(JumpAnswered);
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"focused FFFF0000 Offline.", "sound ScoopError.wav -1"}));
    // The capture was not emptied in between, so it holds the notices of both messages in order.
    EXPECT_EQ(events_.Narrow(), (std::vector<std::string>{"You are too far from the wormhole", "Offline."}));

    // The server's text is never a format.
    events_.lines.clear();
    // Read as a format, this text would lose its percent signs or pull in arguments that do not
    // exist; it must arrive unchanged.
    harness_.Dispatch(kTextMessage, Text(1, "100% %s%n %hs"));
    EXPECT_EQ(events_.Narrow(), std::vector<std::string>{"100% %s%n %hs"});
}

TEST_F(TextMessageTest, TheHelpAnswerFollowsTheLocalCommandListOnce)
{
    harness_.AddManager<RecordingBlackBoxManager>(managers::BlackBoxManager::kName);
    // The local list waits here until the server's answer comes; both are then shown as one text,
    // the local part first, and the wait is over. That is why "Again" stands alone.
    PendingHelpText = "Chat Command List:\n/who\n";
    harness_.Dispatch(kTextMessage, Text(16, "Server commands"));
    harness_.Dispatch(kTextMessage, Text(16, "Again"));
    // A single character is not a list: it stays and is not shown.
    PendingHelpText = "x";
    harness_.Dispatch(kTextMessage, Text(16, "Once more"));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{
                                    "BlackBoxManager::ShowText Chat Command List:\n/who\nServer commands",
                                    "BlackBoxManager::ShowText Again",
                                    "BlackBoxManager::ShowText Once more",
                                }));
    EXPECT_EQ(PendingHelpText, "x");
}

TEST_F(TextMessageTest, WithoutTheBlackBoxOrTheChatOnlyTheirStepsAreSkipped)
{
    // The fixture adds no black box, so kinds 9 and 16 have nowhere to go and the waiting list
    // must not be used up.
    PendingHelpText = "Chat Command List:\n";
    for (uint8_t kind : {9, 16})
        harness_.Dispatch(kTextMessage, Text(kind, "boxed"));
    EXPECT_EQ(PendingHelpText, "Chat Command List:\n") << "kept for the box";
    // Kind 19 has two steps, the box and the grey line; losing the first must not stop the second.
    harness_.Dispatch(kTextMessage, Text(19, "both"));
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"chat Event FFC0C0C0 both"});

    // Empties all hooks at once, so what is left has to come from the event lines.
    GetServerMessageHooks() = {};
    // Of these five kinds only 18 writes an event line, so "lost" appears once.
    for (uint8_t kind : {0, 3, 7, 13, 18})
        harness_.Dispatch(kTextMessage, Text(kind, "lost"));
    harness_.Dispatch(kTextMessage, Text(1, "Offline."));
    EXPECT_EQ(events_.Narrow(), (std::vector<std::string>{"lost", "Offline."}));
}

TEST_F(TextMessageTest, TheWordFilterCleansChatTextsUnlessTheSettingIsOff)
{
    // Without settings the filter is on; the login notice never passes it.
    harness_.Dispatch(kTextMessage, Text(3, "you plonker"));
    harness_.Dispatch(kTextMessage, Text(13, "plonker"));
    Config config;
    // Publishes a pointer to a local object, so it has to be withdrawn before the test ends, as is
    // done below.
    PublishConfig(&config);
    // Settings() gives a const reference; the cast is allowed because config itself is not const.
    const_cast<ClientSettings&>(config.Settings()).oralSoap = false;
    harness_.Dispatch(kTextMessage, Text(3, "you plonker"));
    const_cast<ClientSettings&>(config.Settings()).oralSoap = true;
    // Goes to the event lines and not to the calls, and shows that a notice is filtered too once
    // the setting is on again.
    harness_.Dispatch(kTextMessage, Text(1, "plonker"));
    PublishConfig(nullptr);

    // An assert and not an expect, because the lines below index into these calls.
    ASSERT_EQ(harness_.Calls().size(), 3u);
    const std::string filtered = harness_.Calls()[0];
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(filtered.rfind("channel All <> standard you ", 0), 0u) << filtered;
    // The word is replaced character for character: the seven letters of the filtered word leave
    // seven others.
    EXPECT_EQ(filtered.size(), std::string("channel All <> standard you plonker").size());
    EXPECT_EQ(filtered.find("plonker"), std::string::npos) << filtered;
    EXPECT_EQ(harness_.Calls()[1], "chat Event FFCBFF70 Login message: plonker");
    EXPECT_EQ(harness_.Calls()[2], "channel All <> standard you plonker");
    ASSERT_EQ(events_.Narrow().size(), 1u);
    EXPECT_NE(events_.Narrow()[0], "plonker");
}

TEST_F(TextMessageTest, EveryCutIsRefusedAndTheSpeakerIsOptional)
{
    const std::vector<uint8_t> full = WireBytes().U8(3).Str("hi").Str("All").Str("Zed");
    // The length of a message that ends right after the channel, the one cut that is a complete
    // message in itself.
    const size_t withoutSpeaker = std::vector<uint8_t>(Text(3, "hi", "All")).size();
    EXPECT_EQ(harness_.CutsNotRefused(kTextMessage, full), std::vector<size_t>{withoutSpeaker});

    LogCapture log;
    // The accepted cut is handled like a full message, so whatever it recorded is dropped before
    // the next check.
    harness_.ClearCalls();
    // One byte after the speaker makes the message too long, and it is then not shown at all.
    harness_.Dispatch(kTextMessage, WireBytes().U8(3).Str("hi").Str("All").Str("Zed").U8(7));
    EXPECT_EQ(log.Containing("SC_textmessage too long").size(), 1u);
    EXPECT_TRUE(harness_.Calls().empty());
}
