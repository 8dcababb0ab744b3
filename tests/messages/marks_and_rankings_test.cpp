// SC_rangerMarks (a hull in space or the player's docked ship; the current target is chosen again) and
// SC_influence (both layouts, to the station's general tab when it is registered).
#include "core/process_values.h"
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "messages/station/influence_rankings.h"
#include "model/objects/spaceship.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sends server messages 188 and 190 through a MessageHarness and checks what they leave behind:
// marks on ships in sobs or detachedSobs, packets sent back, calls recorded on the general tab,
// and log lines. The marks tests build their world first, because the message only acts on a ship
// the client already holds. One rankings test also switches ServerFeaturesLow, which decides how
// the same message type is read, so it has to match each payload sent.
constexpr uint8_t kInfluence = 188;
constexpr uint8_t kRangerMarks = 190;
constexpr uint8_t kTargetMessage = 23;

std::vector<uint8_t> Marks(int32_t id, int32_t marks)
{
    return WireBytes().I32(id).I32(marks);
}

// Throws, and so fails the test, when the id is not in sobs or is no Husk; the docked ship is held
// in detachedSobs and has to be read there instead.
int32_t MarksOf(int32_t id)
{
    return dynamic_cast<Husk&>(*sobs.at(id)).m_rangerMarks;
}

// Counts from the harness's creation, so the expected numbers are running totals: 0 after the
// marks for 502, 1 after those for 501.
size_t TargetReports(const MessageHarness& harness)
{
    size_t count = 0;
    for (const std::vector<uint8_t>& sent : harness.Sent())
        count += sent[0] == kTargetMessage ? 1 : 0;
    return count;
}
} // namespace

TEST(RangerMarks, AHullTakesItsMarksAndTheCurrentTargetIsChosenAgain)
{
    MessageHarness harness;
    GameClock = 10000;
    // Ships in their default state see each other at this distance.
    for (const auto& [id, x] : {std::pair{500, 0}, std::pair{501, 100}, std::pair{502, 200}})
    {
        auto* ship = new Spaceship();
        ship->SetId(id);
        ship->SetPosition(x, 0, 0.0);
        addSob(ship);
    }
    SetPlayerShipId(500);
    // A wormhole is in view but is not a Husk, which gives the second warning below its subject.
    harness.Dispatch(kNewSob, WormholePayload(700, {}));
    // Set directly rather than by a selection, so no target packet has gone out before the counts
    // are checked.
    TargetId = 501;
    ASSERT_EQ(GetTargetSob(), sobs.at(501));

    // Not the target: only the marks change.
    LogCapture log;
    harness.Dispatch(kRangerMarks, Marks(502, 3));
    EXPECT_EQ(MarksOf(502), 3);
    EXPECT_EQ(TargetReports(harness), 0u);
    EXPECT_EQ(TargetId, 501);
    // The target: selected again (and reported) so the panel shows the marks.
    harness.Dispatch(kRangerMarks, Marks(501, 7));
    EXPECT_EQ(MarksOf(501), 7);
    EXPECT_EQ(TargetReports(harness), 1u);
    EXPECT_EQ(TargetId, 501);

    harness.Dispatch(kRangerMarks, Marks(999, 1));
    harness.Dispatch(kRangerMarks, Marks(700, 1));
    // The list is exact, so it also shows that the two accepted messages logged no warning.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Subject of SCMrangerMarks 999 not found.",
                                                        "Subject of SCMrangerMarks 700 not a husk."}));
    EXPECT_EQ(harness.CutsNotRefused(kRangerMarks, Marks(502, 3)), std::vector<size_t>{});
}

TEST(RangerMarks, ThePlayersShipDockedInTheBaseTakesItsMarks)
{
    MessageHarness harness;
    harness.Dispatch(kNewSob, StationPayload(900, {}));
    // Must be set before the docked ship arrives: otherwise the ship enters sobs like any new
    // object and the docked lookup is not tested.
    dockedBaseId = 900;
    harness.Dispatch(kNewDockedSob, ShipPayload(500, {}));
    ASSERT_EQ(playerShipId, 500);
    ASSERT_FALSE(sobs.contains(500));
    harness.Dispatch(kRangerMarks, Marks(500, 4));
    EXPECT_EQ(dynamic_cast<Husk&>(*detachedSobs.at(500)).m_rangerMarks, 4);

    // Another ship docked there is not the player's: not found.
    harness.Dispatch(kNewDockedSob, ShipPayload(501, {}));
    LogCapture log;
    harness.Dispatch(kRangerMarks, Marks(501, 4));
    EXPECT_EQ(log.Containing("Subject of SCMrangerMarks 501 not found.").size(), 1u);
}

TEST(InfluenceRankings, BothLayoutsReachTheGeneralTab)
{
    MessageHarness harness;
    harness.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
    // Title, a byte, a 64-bit count, then a name and two numbers per entry. The byte 2 is recorded
    // as 1, while the by-kind layout below keeps its 3 as it is.
    const std::vector<uint8_t> titled =
        WireBytes().Str("Palace").U8(2).U64(2).Str("Vega").I32(10).I32(-1).Str("").I32(0).I32(5);
    harness.Dispatch(kInfluence, titled);
    ServerFeaturesLow = SCMInfluenceRankings::kByKindFeature;
    const std::vector<uint8_t> byKind = WireBytes().U8(3).Str("Court").U64(1).Str("Orion").I32(1).I32(2);
    harness.Dispatch(kInfluence, byKind);
    const std::vector<uint8_t> empty = WireBytes().U8(0).Str("").U64(0);
    harness.Dispatch(kInfluence, empty);
    EXPECT_EQ(harness.Calls(), (std::vector<std::string>{
                                   "GeneralPropManager::SetInfluenceRankings Palace 1 Vega:10:-1 :0:5",
                                   "GeneralPropManager::SetInfluenceRankingsText Court 3 Orion:1:2",
                                   "GeneralPropManager::SetInfluenceRankingsText  0",
                               }));

    // Every cut fails and reaches nothing; so does a count far beyond the payload.
    harness.ClearCalls();
    EXPECT_EQ(harness.CutsNotRefused(kInfluence, byKind), std::vector<size_t>{});
    // Back to the titled layout, since the cuts are read under whichever feature word is set at
    // the time.
    ServerFeaturesLow = 0;
    EXPECT_EQ(harness.CutsNotRefused(kInfluence, titled), std::vector<size_t>{});
    LogCapture log;
    harness.Dispatch(kInfluence, WireBytes().Str("Palace").U8(2).U64(0xFFFFFFFFFFFFFFFFull).Str("Vega").I32(1).I32(2));
    EXPECT_EQ(log.Containing("Message too short!").size(), 1u);
    EXPECT_TRUE(harness.Calls().empty());
}

TEST(InfluenceRankings, WithoutTheGeneralTabTheMessageIsReadAndDropped)
{
    MessageHarness harness;
    LogCapture log;
    harness.Dispatch(kInfluence, WireBytes().Str("Palace").U8(2).U64(1).Str("Vega").I32(10).I32(-1));
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(harness.Calls().empty());
}
