// SC_visualindicatorposition, SC_visualindicatorattached, SC_floatingmsg, SC_rtsfeedback and SC_targetoptions
// through the dispatcher.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/recording_message_seams.h"
#include "messages/sob_payloads.h"
#include "model/objects/spaceship.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint8_t kRtsFeedback = 110;
constexpr uint8_t kFloatingMsg = 111;
constexpr uint8_t kTargetOptions = 113;
constexpr uint8_t kIndicatorAttached = 123;
constexpr uint8_t kIndicatorPosition = 124;
constexpr int32_t kShipId = 500;
constexpr int32_t kPilotId = 502;
constexpr int32_t kStationId = 600;

// The fields both marker messages start with; the position form adds two 32-bit coordinates and
// the attached form one object id. The closing 64-bit value does not show in the recorded marker
// lines, but it has to be sent so that the fields after it are read from the right place.
WireBytes IndicatorBase(int8_t style, int32_t lifetime, const std::string& texture)
{
    return WireBytes().I8(style).I32(lifetime).Str(texture).U32(0xFF00FF00).F64(1.5).U64(0xDEAD);
}

using Options = std::vector<std::pair<std::string, std::string>>;

// Holds the player's ship, a second ship named Zed and a station, with the outgoing calls replaced
// by recorders. The sizes are fixed so that the height of a floating text can be worked out by
// hand.
class FeedbackMessageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Markers, floating texts and order feedback are recorded through these replacements, so
        // they are in place before the first message is sent.
        InstallRecordingMessageSeams();
        harness_.Dispatch(kNewSob, ShipPayload(kShipId, {}));
        harness_.Dispatch(kNewSob, ShipPayload(kPilotId, {0, 0, "Zed"}));
        harness_.Dispatch(kNewSob, StationPayload(kStationId, {}));
        // Label heights: half the diagonal + 16, then 20 over it: 61 for the ship, 36 for the others.
        sobs.at(kShipId)->m_size = 30;
        // Sides of 30 and 40 have a diagonal of 50, so the height is 25 + 16 + 20 = 61. With sides
        // of 0 it is 16 + 20 = 36.
        sobs.at(kShipId)->m_size2 = 40;
        for (int32_t id : {kPilotId, kStationId})
            sobs.at(id)->m_size = sobs.at(id)->m_size2 = 0;
        SetPlayerShipId(kShipId);
    }
    // Looked up on each call. It relies on the object from SetUp still being there: at() throws
    // for a missing id, and the cast result is used without a check.
    Spaceship& Pilot() { return *dynamic_cast<Spaceship*>(sobs.at(kPilotId)); }

    MessageHarness harness_;
};
} // namespace

TEST_F(FeedbackMessageTest, MarkersLieFlatAtAPositionOrFollowAnObject)
{
    LogCapture log;
    const std::vector<uint8_t> placed = IndicatorBase(2, 5000, "UI/Images/Misc/ring.png").I32(100).I32(-50);
    const std::vector<uint8_t> attached = IndicatorBase(4, 0, "UI/Images/Misc/ring.png").I32(kShipId);
    harness_.Dispatch(kIndicatorPosition, placed);
    harness_.Dispatch(kIndicatorAttached, attached);
    // An empty texture is the marker's to hide; one outside the data folder shows no marker.
    harness_.Dispatch(kIndicatorPosition, IndicatorBase(1, -1, "").I32(0).I32(0));
    // One path climbs out of the data folder with ".." and the other starts at the root. Each logs
    // one refusal, which leaves three markers from five messages.
    harness_.Dispatch(kIndicatorPosition, IndicatorBase(1, -1, "../../secret.png").I32(0).I32(0));
    harness_.Dispatch(kIndicatorAttached, IndicatorBase(1, -1, "/etc/x.png").I32(kShipId));
    // A placed marker follows object 0. An attached one is recorded at 0 0 0 with the object's id,
    // so its position comes from the object it follows.
    EXPECT_EQ(
        harness_.Calls(),
        (std::vector<std::string>{
            "marker at 100 -50 0 colour FF00FF00 lifetime 5000 style 2 scale 1.5 size 500 flat texture "
            "UI/Images/Misc/ring.png second '' follows 0",
            "marker at 0 0 0 colour FF00FF00 lifetime 0 style 4 scale 1.5 size 500 flat texture "
            "UI/Images/Misc/ring.png second '' follows 500",
            "marker at 0 0 0 colour FF00FF00 lifetime -1 style 1 scale 1.5 size 500 flat texture  second '' "
            "follows 0",
        }));
    EXPECT_EQ(log.Containing("Refused the marker texture").size(), 2u);

    // The earlier markers are dropped so that the empty list at the end proves that no cut and no
    // overlong message showed one.
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kIndicatorPosition, placed), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kIndicatorAttached, attached), std::vector<size_t>{});
    // The position form is four bytes longer than the attached form: its first coordinate is read
    // as the object id and the second is left over.
    harness_.Dispatch(kIndicatorAttached, placed);
    EXPECT_EQ(log.Containing("SC_visualindicatorattached too long").size(), 1u);
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(FeedbackMessageTest, AFloatingTextRisesOverItsObjectWithTheDefaultsItLacks)
{
    // Id 0 stands for where the player is: the own ship in space, the docked base while docked.
    // The same id therefore gives a text over 500 here and over 600 below.
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(0).Str("undocked"));
    dockedBaseId = kStationId;
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(0).Str("docked").I8(2));
    // Back to undocked, so that the messages after this one run in the ordinary state.
    dockedBaseId = 0;
    // Colour, scale and lifetime are optional from the end backwards. Where they are missing the
    // recorded lines show colour 0, scale 1 and lifetime 2000.
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("full").I8(3).F64(0.5).I32(4000));
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("scaled").I8(9).F64(2.0));
    // A colour the skin does not have is its first.
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("high").I8(10));
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("low").I8(-1));
    // Nothing for an empty text or an object not in view.
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kShipId).Str(""));
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(404).Str("nobody"));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{
                  "float over 500 'undocked' colour 0 lifetime 2000 scale 1 height 61 style 3 rise 200",
                  "float over 600 'docked' colour 2 lifetime 2000 scale 1 height 36 style 3 rise 200",
                  "float over 502 'full' colour 3 lifetime 4000 scale 0.5 height 36 style 3 rise 200",
                  "float over 502 'scaled' colour 9 lifetime 2000 scale 2 height 36 style 3 rise 200",
                  "float over 502 'high' colour 0 lifetime 2000 scale 1 height 36 style 3 rise 200",
                  "float over 502 'low' colour 0 lifetime 2000 scale 1 height 36 style 3 rise 200",
              }));
}

TEST_F(FeedbackMessageTest, APilotOnTheIgnoreListGetsNoFloatingText)
{
    recording_seams::IgnoredNames().insert(L"Zed");
    // Not flown by a player: the ignore list does not count.
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("drone"));
    // The flag is the sole difference between "drone" and "hush": with it set, the ship's name is
    // looked up in the ignore list.
    Pilot().m_shipFlags |= Spaceship::kPlayersShip;
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("hush"));
    // With the name gone the same flagged ship gets its text again, so the list is consulted for
    // each message, not remembered on the ship.
    recording_seams::IgnoredNames().clear();
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kPilotId).Str("heard"));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{
                  "float over 502 'drone' colour 0 lifetime 2000 scale 1 height 36 style 3 rise 200",
                  "float over 502 'heard' colour 0 lifetime 2000 scale 1 height 36 style 3 rise 200",
              }));
}

TEST_F(FeedbackMessageTest, AFloatingTextCutInsideAnOptionalFieldFailsAsTooLong)
{
    LogCapture log;
    // The required part is 6 bytes: 4 for the id and 2 for the one-letter text. The colour ends at
    // 7, the scale at 15 and the lifetime at 19.
    const std::vector<uint8_t> required = WireBytes().I32(kShipId).Str("x");
    const std::vector<uint8_t> full = WireBytes().I32(kShipId).Str("x").I8(1).F64(1.0).I32(100);
    // Cuts inside the id or the text are refused; from the text's end on, each length reads or is too long.
    for (size_t length : harness_.CutsNotRefused(kFloatingMsg, full))
        EXPECT_GE(length, required.size());
    // Lengths 8 to 14 stop inside the scale, seven of them, and 16 to 18 inside the lifetime,
    // three more. Lengths 6, 7 and 15 end on a field and are complete messages.
    EXPECT_EQ(log.Containing("SC_floatingmsg too long").size(), 7u + 3u)
        << "1 to 7 bytes after the colour, 1 to 3 after the scale";
    // Three bytes after the colour index, and two after the scale.
    const size_t before = harness_.Calls().size();
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kShipId).Str("x").I8(1).U8(0).U8(0).U8(0));
    harness_.Dispatch(kFloatingMsg, WireBytes().I32(kShipId).Str("x").I8(1).F64(1.0).U16(7));
    // The ten from the cuts plus the two messages just sent.
    EXPECT_EQ(log.Containing("SC_floatingmsg too long").size(), 12u);
    EXPECT_EQ(harness_.Calls().size(), before) << "a message that fails shows nothing";
}

TEST_F(FeedbackMessageTest, OrderFeedbackReachesEachIdOnceInAscendingOrder)
{
    // Three ids with 7 sent twice, then two small numbers, the two texts, the target and the
    // position. The count byte gives the ids as sent, duplicates included, so it is 3 although two
    // objects get feedback.
    const std::vector<uint8_t> feedback = WireBytes()
                                              .U8(3)
                                              .I32(7)
                                              .I32(3)
                                              .I32(7)
                                              .I8(1)
                                              .I8(4)
                                              .Str("Moving")
                                              .Str("On my way")
                                              .I32(0)
                                              .I32(250)
                                              .I32(-40);
    harness_.Dispatch(kRtsFeedback, feedback);
    // No ids: everything is read, nothing happens.
    harness_.Dispatch(kRtsFeedback, WireBytes().U8(0).I8(1).I8(2).Str("").Str("").I32(9).I32(0).I32(0));
    // Id 3 comes before 7 although 7 was sent first, and the repeated 7 is reported once.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{
                                    "feedback 3 1 kind 4 at 250 -40 target 0 'Moving' 'On my way'",
                                    "feedback 7 1 kind 4 at 250 -40 target 0 'Moving' 'On my way'",
                                }));
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kRtsFeedback, feedback), std::vector<size_t>{});
    // The ids stand at the front, so many cuts contain them complete. Nothing is recorded, which
    // means feedback is handed out after the whole message has been read.
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(FeedbackMessageTest, TargetOptionsReplaceTheObjectsListAndWakeAShownPanel)
{
    LogCapture log;
    auto& manager = harness_.AddManager<RecordingTargetOptionsManager>(
        managers::TargetOptions::TargetOptionsManager::kName);
    const std::vector<uint8_t> options =
        WireBytes().I32(kShipId).Str("dock").Str("Dock").Str("hail").Str("Hail");
    harness_.Dispatch(kTargetOptions, options);
    // The pairs keep the order in which they were sent, identifier first and label second.
    EXPECT_EQ(sobs.at(kShipId)->m_targetOptions, (Options{{"dock", "Dock"}, {"hail", "Hail"}}));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"TargetOptionsManager::SetOptionsReceived",
                                                          "TargetOptionsManager::RebuildButtons"}));

    // A hidden panel is left alone; no pairs empty the list; an object not in view changes nothing.
    harness_.ClearCalls();
    // Hiding the panel affects just the panel calls; the object's list is still replaced, so the
    // next showing has the current options.
    manager.shown = false;
    harness_.Dispatch(kTargetOptions, WireBytes().I32(kShipId).Str("scan").Str("Scan"));
    EXPECT_EQ(sobs.at(kShipId)->m_targetOptions, (Options{{"scan", "Scan"}}));
    harness_.Dispatch(kTargetOptions, WireBytes().I32(kShipId));
    EXPECT_TRUE(sobs.at(kShipId)->m_targetOptions.empty());
    // Shown again, so that the silence after the next message comes from the unknown object and
    // not from a hidden panel.
    manager.shown = true;
    harness_.Dispatch(kTargetOptions, WireBytes().I32(404).Str("dock").Str("Dock"));
    EXPECT_TRUE(harness_.Calls().empty());

    // One byte after the last pair is not read: the message fails and the list stays.
    harness_.Dispatch(kTargetOptions, WireBytes().I32(kShipId).Str("dock").Str("Dock").U8(0));
    EXPECT_EQ(log.Containing("SC_targetoptions too long").size(), 1u);
    EXPECT_TRUE(sobs.at(kShipId)->m_targetOptions.empty());
    // Each four-letter string takes 5 bytes, so the id ends at 4 and the first pair at 14. At 5
    // and 15 a single byte is left over, which is reported as too long and not as a cut; the other
    // lengths break off inside a pair and are refused.
    const std::vector<size_t> accepted = harness_.CutsNotRefused(kTargetOptions, options);
    EXPECT_EQ(accepted, (std::vector<size_t>{4, 5, 14, 15}))
        << "the id alone, whole pairs, and one byte over";
}
