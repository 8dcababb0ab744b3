// SC_visage, SC_multinewsob and the visage-skin messages through the dispatcher, with fake visages and skins
// in the visages' seams.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/multi_sob.h"
#include "model/objects/projectile.h"
#include "net/bufio.h"
#include "support/fake_visages.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tests send visage, volley and skin payloads through the dispatcher and then look at what the
// fakes recorded: share counts, cached ids and released skins. Ownership runs through them: a
// visage or skin that was read ends with an object, the cache or a window, or is given back when
// the message fails. Where a handler leaves part of a message unread, the tests find it by the
// "too long" line in the log.
constexpr uint8_t kMultiNewSob = 96;
constexpr uint8_t kVisageSkin = 154;
constexpr uint8_t kVisageSkinList = 158;

// This is the whole record as the fake visages read it, so one byte more already makes the message
// too long.
std::vector<uint8_t> VisagePayload(int32_t objectId, uint8_t type, int32_t visageId)
{
    return WireBytes().I32(objectId).U8(type).I32(visageId);
}

class VisageMessagesTest : public testing::Test
{
protected:
    // The registry is a parameter so that a departed object can be looked up in detachedSobs. An
    // unknown id makes at() throw, where operator[] would add an empty entry.
    FakeVisage& VisageOf(int32_t id, SobMap& registry = sobs) { return FakeVisages::Of(registry.at(id)->GetVisage()); }

    MessageHarness harness_;
    FakeVisages visages_;
};

// Counts the skins made and not yet released, whoever holds them; 0 means that each one was given
// back.
size_t SkinsHeld(const FakeVisages& visages)
{
    size_t held = 0;
    for (const FakeSkin& skin : visages.skins)
        held += skin.released ? 0 : 1;
    return held;
}
} // namespace

TEST_F(VisageMessagesTest, AVisageIsCachedOnceAndGoesToTheObjectInViewOrDeparted)
{
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    harness_.Dispatch(kNewSob, ShipPayload(501, {}));
    // The second ship leaves the view but can still be found among the detached objects, where its
    // later visage is checked.
    RemoveSob(501, false);
    FakeVisage& first = VisageOf(500);
    ASSERT_EQ(first.type, 0) << "a ship without a visage of its own gets the plain one";

    harness_.Dispatch(kVisage, VisagePayload(500, 3, 77));
    FakeVisage& cached = VisageOf(500);
    EXPECT_EQ(cached.type, 3);
    EXPECT_EQ(cached.id, 77);
    EXPECT_EQ(visages_.cache.at(77), &cached);
    EXPECT_EQ(cached.shares, 2) << "the cache's and the object's";
    // The ship gave up its share of the plain visage when it took the new one, and that was the
    // last share.
    EXPECT_EQ(first.shares, 0);
    EXPECT_TRUE(sobs[500]->m_visageRefreshPending);

    // The same id again: the cached visage stays, the one just read goes back.
    harness_.Dispatch(kVisage, VisagePayload(500, 5, 77));
    EXPECT_EQ(&VisageOf(500), &cached);
    EXPECT_EQ(cached.shares, 2);
    // The newest fake is the one of type 5 made for this message; no share of it may remain.
    EXPECT_EQ(visages_.visages.back().shares, 0);
    // A departed object takes it too; id 0 and an unknown object only teach the cache.
    harness_.Dispatch(kVisage, VisagePayload(501, 4, 78));
    EXPECT_EQ(VisageOf(501, detachedSobs).id, 78);
    harness_.Dispatch(kVisage, VisagePayload(0, 1, 88));
    harness_.Dispatch(kVisage, VisagePayload(404, 1, 89));
    // The one share is the cache's own, as no object took the visage.
    EXPECT_EQ(visages_.cache.at(88)->shares, 1);
    EXPECT_EQ(visages_.cache.at(89)->shares, 1);
    EXPECT_EQ(&VisageOf(500), &cached);
}

TEST_F(VisageMessagesTest, AVisageMessageThatFailsGivesItsVisageBack)
{
    LogCapture log;
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    FakeVisage& plain = VisageOf(500);
    const std::vector<uint8_t> payload = VisagePayload(500, 3, 77);
    EXPECT_EQ(harness_.CutsNotRefused(kVisage, payload), std::vector<size_t>{});
    std::vector<uint8_t> tooLong = payload;
    // The record itself is complete here, so the failure comes with a visage already read. It must
    // still reach neither the ship nor the cache.
    tooLong.push_back(0);
    harness_.Dispatch(kVisage, tooLong);
    EXPECT_EQ(log.Containing("SC_visage too long").size(), 1u);
    EXPECT_EQ(&VisageOf(500), &plain);
    EXPECT_TRUE(visages_.cache.empty());
    // Index 0 is the ship's own plain visage, which keeps its share; the later ones were made for
    // messages that failed.
    for (size_t i = 1; i < visages_.visages.size(); ++i)
        EXPECT_EQ(visages_.visages[i].shares, 0) << "visage " << i;

    // Without the visages the record cannot be read: too long, nothing changes.
    GetSobServices().createVisage = nullptr;
    harness_.Dispatch(kVisage, payload);
    // The log spans the whole test, so this counts the earlier refusal and the new one.
    EXPECT_EQ(log.Containing("SC_visage too long").size(), 2u);
    EXPECT_EQ(&VisageOf(500), &plain);
}

TEST_F(VisageMessagesTest, AVolleyPutsEveryProjectileInTheWorld)
{
    // Builds the payload with the game's own writer. The master stands at (1000, 2000), and each
    // entry gives a projectile's id, its offset from the master and its heading.
    const auto volley = [](SpaceObject& master, MultiSob& multi, bool torpedo)
    {
        master.SetId(torpedo ? 80 : 90);
        master.SetPosition(1000, 2000, 0.0);
        multi.AddEntry({.id = master.m_id + 1, .dx = 10, .dy = -5, .heading = 1.0});
        multi.AddEntry({.id = master.m_id + 2, .dx = -30, .dy = 0, .heading = 2.0});
        BufOut out;
        multi.Serialize(out);
        // The masters are locals that never enter a registry; the flag lets them be destroyed
        // without being removed from one.
        master.m_properlyRemoved = true;
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
    };
    Plasma plasma;
    MultiPlasma plasmas(&plasma);
    TorpedoPod torpedo;
    MultiTorpedo torpedoes(&torpedo);
    for (const std::vector<uint8_t>& payload : {volley(plasma, plasmas, false), volley(torpedo, torpedoes, true)})
    {
        SCOPED_TRACE(payload[0]);
        // The payload's first byte is the object type, which tells which of the two master ids the
        // volley was built with.
        const int32_t master = payload[0] == SOB_PLASMA ? 90 : 80;
        harness_.Dispatch(kMultiNewSob, payload);
        ASSERT_EQ(sobs.size(), 3u);
        for (int32_t id : {master, master + 1, master + 2})
        {
            // Checked before the lookups below, because operator[] would quietly add a missing id.
            ASSERT_TRUE(sobs.contains(id)) << id;
            EXPECT_EQ(sobs[id]->SobType(), payload[0]);
            EXPECT_EQ(sobs[id]->m_registry, &sobs);
        }
        // An entry's offset is added to the master's position: 1000 - 30 = 970.
        EXPECT_EQ(sobs[master + 2]->m_ix, 970);
        // The callback resets the game state in the course of the cuts. The world must be empty
        // afterwards, or the next volley's count of 3 would be wrong.
        EXPECT_EQ(harness_.CutsNotRefused(kMultiNewSob, payload, [] { ResetGameStatus(); }), std::vector<size_t>{});
        EXPECT_TRUE(sobs.empty());
    }

    // Another kind: the console line, nothing made, too long when bytes follow.
    LogCapture log;
    testing::internal::CaptureStdout();
    harness_.Dispatch(kMultiNewSob, {4});
    harness_.Dispatch(kMultiNewSob, {4, 0});
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string line = "SCMmultinewsob doesn't recognize this SOB type.\n";
    size_t lines = 0;
    for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(log.Containing("SC_multinewsob too long").size(), 1u);
    EXPECT_TRUE(sobs.empty());
}

TEST_F(VisageMessagesTest, AShipSkinGoesToTheShipOrLeavesTheRestUnread)
{
    LogCapture log;
    harness_.Dispatch(kNewSob, ShipPayload(500, {}));
    // An object in view that is no ship, to show that finding the id is not enough for a skin to
    // be read.
    harness_.Dispatch(kNewSob, WormholePayload(700, {}));
    harness_.ClearCalls();
    // Ship id, skin kind, then the skin's own name and byte, which the fake reports together as
    // "Rust:7".
    const std::vector<uint8_t> golden = WireBytes().I32(500).I32(2).Str("Rust").U8(7);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> payload;
        std::vector<std::string> calls;
        bool tooLong;
    };
    // Kind 0 has no skin record after it, so the message is read whole even when no ship is found.
    // The other kinds do have one, and it stays unread if there is no ship to take it or the kind
    // is unknown, which makes four of these cases too long.
    const Case cases[] = {
        {"a skin", golden, {"skin 500 Rust:7"}, false},
        {"kind 0 removes it", WireBytes().I32(500).I32(0), {"skin 500 none"}, false},
        {"kind 0 for no ship", WireBytes().I32(404).I32(0), {}, false},
        {"kind 0 for id 0", WireBytes().I32(0).I32(0), {}, false},
        {"a skin for no ship", WireBytes().I32(404).I32(2).Str("Rust").U8(7), {}, true},
        {"a skin for a negative id", WireBytes().I32(-1).I32(2).Str("Rust").U8(7), {}, true},
        {"a skin for an object that is no ship", WireBytes().I32(700).I32(2).Str("Rust").U8(7), {}, true},
        {"a kind the skins do not know", WireBytes().I32(500).I32(9).Str("Odd").U8(7), {}, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        harness_.ClearCalls();
        // The log keeps growing over the cases, so each is judged by the difference it makes.
        const size_t tooLongBefore = log.Containing("SC_visageskin too long").size();
        harness_.Dispatch(kVisageSkin, test.payload);
        EXPECT_EQ(harness_.Calls(), test.calls);
        EXPECT_EQ(log.Containing("SC_visageskin too long").size() - tooLongBefore, test.tooLong ? 1u : 0u);
    }
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kVisageSkin, golden), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(SkinsHeld(visages_), 1u) << "only the skin the ship took";
    // Without the skins a skin record is not read: too long.
    GetServerMessageHooks().createVisageSkin = nullptr;
    harness_.Dispatch(kVisageSkin, golden);
    // Four from the table and one from this message; the cuts add none.
    EXPECT_EQ(log.Containing("SC_visageskin too long").size(), 5u);
}

TEST_F(VisageMessagesTest, TheOwnedSkinsGoToTheShipsWindowOnceAllAreRead)
{
    // A count, then for each entry a kind, a byte and, unless the kind is 0, a skin record. The
    // fakes do not know kind 9, so "Rust" is the one skin made, and its byte 1 comes back at the
    // end of "own Rust:7 1".
    const std::vector<uint8_t> list = WireBytes()
                                          .I32(3)
                                          .I32(2).U8(1).Str("Rust").U8(7)
                                          .I32(0).U8(5)
                                          .I32(9).U8(2).Str("Odd");
    // Without the window every skin goes back.
    harness_.Dispatch(kVisageSkinList, list);
    EXPECT_EQ(visages_.skins.size(), 1u);
    EXPECT_EQ(SkinsHeld(visages_), 0u);

    harness_.AddManager<RecordingShipsManager>(managers::ShipsManager::kName);
    // The window is present now, so a handler that passed on each skin as it was read would leave
    // calls behind for a cut list.
    EXPECT_EQ(harness_.CutsNotRefused(kVisageSkinList, list), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty()) << "a cut list hands over nothing";
    EXPECT_EQ(SkinsHeld(visages_), 0u);
    // A count beyond the payload ends with it.
    {
        LogCapture bigCount;
        // One entry follows a count of 0x7fffffff, so reading fails at the second entry and the
        // skin already read has to be given back.
        harness_.Dispatch(kVisageSkinList, WireBytes().I32(0x7fffffff).I32(2).U8(1).Str("Rust").U8(7));
        EXPECT_EQ(bigCount.Containing(kMessageTooShort).size(), 1u);
    }
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(SkinsHeld(visages_), 0u);

    harness_.Dispatch(kVisageSkinList, list);
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"own Rust:7 1", "rebuild"}));
    harness_.ClearCalls();
    harness_.Dispatch(kVisageSkinList, WireBytes().I32(0));
    // A count of 0 still rebuilds the window, with no skin handed over before it.
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"rebuild"});
}
