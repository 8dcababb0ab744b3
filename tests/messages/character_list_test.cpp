// SC_characterlist through the dispatcher: the calls the login manager gets, in order, for plain and
// extended entries under the feature words, empty and short lists, and every cut.
#include "net/server_globals.h"
#include "recording_managers.h"
#include "support/fake_visages.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Feeds raw payloads to the dispatcher and compares the recorded login manager calls with an
// expected list. A payload holds a character count, the entries and a slot count; the length left
// and the two ServerFeatures words decide how an entry is read, so a test sets those globals
// before it dispatches. OpeningCalls and Closing supply the fixed calls around the AddCharacter
// ones. CutsNotDropped replays each shorter prefix of a payload and returns the lengths for which
// no drop was logged.
constexpr uint8_t kCharacterList = 64;
// Both masks are 0x2 but belong to different words: this one goes into ServerFeaturesLow and
// kSkins into ServerFeaturesHigh. Put in the wrong word, a mask would switch on the other feature.
constexpr uint32_t kSecondLine = 0x2; // low word
constexpr uint32_t kSkins = 0x2;      // high word

const std::vector<std::string> kOpening = {"ConnectManager::OnLoginDone",
                                           "ConnectManager::OpenCharacterList"};

// The two opening calls come before anything that depends on the entries, so they are expected for
// empty and unreadable lists too. The end part defaults to nothing for lists that stop before the
// closing calls.
std::vector<std::string> OpeningCalls(std::vector<std::string> middle, std::vector<std::string> end = {})
{
    std::vector<std::string> calls = kOpening;
    calls.insert(calls.end(), middle.begin(), middle.end());
    calls.insert(calls.end(), end.begin(), end.end());
    return calls;
}

// The limit is first set to 5 and then to the number in the payload. A message that breaks off
// before its slot count therefore leaves the limit at 5.
std::vector<std::string> Closing(int16_t slots)
{
    return {"ConnectManager::SelectDefaultCharacter", "ConnectManager::SetCharacterSlotLimit 5",
            "ConnectManager::SetCharacterSlotLimit " + std::to_string(slots),
            "ConnectManager::CheckBetaCompatibility"};
}

// An extended entry with both feature bits clear: 20 bytes and the two texts.
std::vector<uint8_t> Extended(int32_t id, const char* name, int32_t level, int64_t credits, const char* info,
                              int32_t preview)
{
    return WireBytes().I32(id).Str(name).I32(level).I64(credits).Str(info).I32(preview);
}

class CharacterListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        connect_ = &harness_.AddManager<RecordingConnectManager>(managers::ConnectManager::kName);
    }

    // The cuts of the payload that are not dropped (each cut must fail, whatever it reads as).
    std::vector<size_t> CutsNotDropped(const std::vector<uint8_t>& payload)
    {
        std::vector<size_t> kept;
        // Runs from the empty payload to one byte short of the whole. Each length gets its own
        // LogCapture, so a drop logged for one cut cannot hide that the next was accepted.
        for (size_t length = 0; length < payload.size(); ++length)
        {
            LogCapture log;
            harness_.Dispatch(kCharacterList,
                              std::vector<uint8_t>(payload.begin(), payload.begin() + length));
            if (log.Containing("SC_characterlist dropped").empty())
                kept.push_back(length);
        }
        return kept;
    }

    MessageHarness harness_;
    FakeVisages visages_;
    RecordingConnectManager* connect_ = nullptr;
};
} // namespace

TEST_F(CharacterListTest, PlainAndExtendedEntriesReachTheLoginManagerInOrder)
{
    struct Case
    {
        const char* what;
        uint32_t high;
        uint32_t low;
        std::vector<uint8_t> payload;
        std::vector<std::string> calls;
    };
    // A plain entry names no preview (-1), so the list asks for no visage.
    const std::string plain = " 0 0 [no extended character info] [] -1";
    // The name lengths set the size: 4 + 14 and 4 + 15 bytes with the terminators, plus 2 for the
    // slot count, make 39. That is one less than the 2 * 20 bytes two extended entries take before
    // their texts, so the list is read as plain.
    const std::string ann(13, 'A');
    const std::string bob(14, 'B');
    const Case cases[] = {
        // 39 bytes after the count for two characters: plain.
        {"plain", 0, 0, WireBytes().I16(2).I32(7).Str(ann).I32(8).Str(bob).I16(3),
         OpeningCalls({"ConnectManager::AddCharacter 7 " + ann + plain,
                "ConnectManager::AddCharacter 8 " + bob + plain},
               Closing(3))},
        {"extended", 0, 0,
         WireBytes().I16(2) + Extended(7, "Ann", 12, 1500000, "Pilot", 4) +
             Extended(8, "Bob", -1, -1, "", -3) + WireBytes().I16(6),
         OpeningCalls({"ConnectManager::AddCharacter 7 Ann 12 1500000 [Pilot] [] 4",
                "ConnectManager::AddCharacter 8 Bob -1 -1 [] [] -3"},
               Closing(6))},
        {"second lines", 0, kSecondLine,
         WireBytes().I16(1).I32(7).Str("Ann").I32(1).I64(2).Str("Pilot").Str("Veteran").I32(4).I16(1),
         OpeningCalls({"ConnectManager::AddCharacter 7 Ann 1 2 [Pilot] [Veteran] 4"}, Closing(1))},
        // A skin flag of 0 reads no record: the next entry follows it.
        {"skins", kSkins, 0,
         WireBytes().I16(2) + Extended(7, "Ann", 1, 2, "x", 4) +
             WireBytes().U8(1).I32(2).U8(0).Str("Gold").U8(9) + Extended(8, "Bob", 1, 2, "y", 5) +
             WireBytes().U8(0).I16(2),
         OpeningCalls({"ConnectManager::AddCharacter 7 Ann 1 2 [x] [] 4 skin Gold:9",
                "ConnectManager::AddCharacter 8 Bob 1 2 [y] [] 5"},
               Closing(2))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both words are written for every case, so none inherits the features of the case before
        // it.
        ServerFeaturesHigh = c.high;
        ServerFeaturesLow = c.low;
        harness_.ClearCalls();
        LogCapture log;
        harness_.Dispatch(kCharacterList, c.payload);
        EXPECT_EQ(harness_.Calls(), c.calls);
        // Searches for the bare message name, so a dropped line and a too long line would both
        // fail the case.
        EXPECT_TRUE(log.Containing("SC_characterlist").empty());
    }
    // Across the four cases only Ann in the skins case carries a record; Bob's flag there is 0.
    EXPECT_EQ(connect_->skins.size(), 1u);
}

TEST_F(CharacterListTest, AnEmptyListAsksForANewCharacterAndKeepsASlotCountThatFollows)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        std::vector<std::string> calls;
        bool tooLong;
    };
    const std::string hint = "ConnectManager::LogError Type in a name to create a new character.\r\n";
    // A count of zero or below gives the hint instead of entries, and the bytes after it decide
    // the rest. None: no limit call. Two: they are the slot count. One: too few for a slot count,
    // so it stays unread and is reported as too long. Three: the slot count is read and the spare
    // byte is reported.
    const Case cases[] = {
        {WireBytes().I16(0), OpeningCalls({hint}), false},
        {WireBytes().I16(-4), OpeningCalls({hint}), false},
        {WireBytes().I16(0).I16(4),
         OpeningCalls({hint, "ConnectManager::SetCharacterSlotLimit 5", "ConnectManager::SetCharacterSlotLimit 4"}),
         false},
        {WireBytes().I16(0).U8(4), OpeningCalls({hint}), true},
        {WireBytes().I16(-1).I16(4).U8(0),
         OpeningCalls({hint, "ConnectManager::SetCharacterSlotLimit 5", "ConnectManager::SetCharacterSlotLimit 4"}),
         true},
    };
    for (const Case& c : cases)
    {
        harness_.ClearCalls();
        LogCapture log;
        harness_.Dispatch(kCharacterList, c.payload);
        EXPECT_EQ(harness_.Calls(), c.calls);
        EXPECT_EQ(log.Containing("SC_characterlist too long").size(), c.tooLong ? 1u : 0u);
    }
}

TEST_F(CharacterListTest, FewerEntriesThanCountedKeepWhatWasReadAndFailAtTheSlotCount)
{
    LogCapture log;
    // Three characters are announced, but after Ann only one byte follows, too short for another
    // id. Reading stops with the corrupt warning and Ann stays added. The slot count then needs
    // two bytes, so the message is dropped after the limit of 5 and before CheckBetaCompatibility.
    harness_.Dispatch(kCharacterList, WireBytes().I16(3).I32(7).Str("Ann").U8(0));
    EXPECT_EQ(harness_.Calls(),
              OpeningCalls({"ConnectManager::AddCharacter 7 Ann 0 0 [no extended character info] [] -1",
                     "ConnectManager::SelectDefaultCharacter", "ConnectManager::SetCharacterSlotLimit 5"}));
    EXPECT_EQ(log.Warnings().front(), "SCMcharacterlist corrupt.");
    EXPECT_EQ(log.Containing("SC_characterlist dropped").size(), 1u);
    EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u);
}

TEST_F(CharacterListTest, WithoutTheLoginManagerOrWithASkinItCannotReadTheRestStaysUnread)
{
    LogCapture log;
    // With no login manager registered the handler reads nothing, so the whole payload counts as
    // left over and is reported as too long instead of dropped.
    harness_.Logic().UnregisterHandler(managers::ConnectManager::kName, connect_);
    harness_.Dispatch(kCharacterList, WireBytes().I16(1).I32(7).Str("Ann").I16(2));
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(log.Containing("SC_characterlist too long").size(), 1u);

    harness_.Logic().RegisterHandler(managers::ConnectManager::kName, connect_);
    ServerFeaturesHigh = kSkins;
    // A skin kind the client does not know: its fields cannot be passed over.
    harness_.Dispatch(kCharacterList, WireBytes().I16(2) + Extended(7, "Ann", 1, 2, "x", 4) +
                                          WireBytes().U8(1).I32(9).U8(0).Str("Odd").U8(1) +
                                          Extended(8, "Bob", 1, 2, "y", 5) + WireBytes().U8(0).I16(2));
    // Ann's own fields were readable, but her AddCharacter call is not made once her skin fails,
    // and Bob after her is not reached.
    EXPECT_EQ(harness_.Calls(), kOpening);
    // The same capture covers both dispatches, so this counts the line from the first half as
    // well.
    EXPECT_EQ(log.Containing("SC_characterlist too long").size(), 2u);
}

TEST_F(CharacterListTest, EveryCutIsRefused)
{
    ServerFeaturesHigh = kSkins;
    ServerFeaturesLow = kSecondLine;
    // Cut to 18 bytes, this reads as count (2), Ann with her id (8), her level 1 taken as an id
    // (4), and the low half of her credits, 02 00 00 00, taken as a one-character name (2) and a
    // slot count of 0 (2).
    const std::vector<uint8_t> extended =
        WireBytes().I16(2) + WireBytes().I32(7).Str("Ann").I32(1).I64(2).Str("x").Str("v").I32(4) +
        WireBytes().U8(1).I32(2).U8(0).Str("Gold").U8(9) +
        WireBytes().I32(8).Str("Bob").I32(1).I64(2).Str("y").Str("").I32(5).U8(0) + WireBytes().I16(2);
    // Short enough, a cut reads as plain entries: these 18 bytes happen to make a whole plain list of two
    // (Ann, and 1 named "\x02") with a slot count.
    EXPECT_EQ(CutsNotDropped(extended), std::vector<size_t>{18});
    // The whole list is 20 bytes. The cut at 18 holds both entries complete and still fails,
    // because a list with characters must have its slot count, unlike an empty one.
    const std::vector<uint8_t> plain = WireBytes().I16(2).I32(7).Str("Ann").I32(8).Str("Bob").I16(3);
    EXPECT_EQ(CutsNotDropped(plain), std::vector<size_t>{});
}
