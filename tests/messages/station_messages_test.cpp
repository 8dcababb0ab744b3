// The station and base messages through the dispatcher: the docked station's ships and status, the readers
// the station windows own (and what is left unread without them), goods records, construction and the
// dominance state.
#include "game/game_status.h"
#include "game/goods_records.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{
// Message types dispatched here by number; the other types used below, such as kDock and kNewSob,
// come from the included headers.
constexpr uint8_t kDockedShipGone = 26;
constexpr uint8_t kBaseStatus = 29;
constexpr uint8_t kBulletinBoard = 30;
constexpr uint8_t kConstruction = 35;
constexpr uint8_t kConstructionStatus = 36;
constexpr uint8_t kBlueprint = 37;
constexpr uint8_t kStationStory = 43;
constexpr uint8_t kSendGoodsRecord = 46;
constexpr uint8_t kGoodsEnd = 56;
constexpr uint8_t kColonyStatus = 59;
constexpr uint8_t kDomState = 71;
constexpr uint8_t kBonusConstructionSpeed = 162;

// Only the base's id varies. The remaining fields are all zero or empty, so docking brings in no
// values a test would have to allow for.
std::vector<uint8_t> DockAt(int32_t id)
{
    return WireBytes().I32(id).I16(0).Str("").U64(0).U64(0).U8(0).U8(0).U8(0);
}

// Cargo, shields, juice, radar and targeting range: the hull's detail record.
WireBytes HullDetail(int32_t id)
{
    // Returns the builder and not finished bytes, so that a caller can append the extra fields of
    // a player base to the same record.
    return WireBytes().I32(id).I32(40).I32(300).I32(200).F64(2.5).F64(3.5);
}

// Every test starts with the player in ship 500, undocked, with station 600 and player base 601 in
// the registry. The station windows are left out at first, because several tests compare behaviour
// with and without them.
class StationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The objects must be in the registry before control of ship 500 is handed over, and
        // before base_ is looked up.
        for (const std::vector<uint8_t>& object :
             {ShipPayload(500, {}), StationPayload(600, {}), UserBasePayload(601, {})})
            harness_.Dispatch(kNewSob, object);
        harness_.Dispatch(kNewControl, WireBytes().I32(500));
        // Borrowed from the registry: base_ stays valid only while object 600 is held there. A
        // failed assertion here makes gtest skip the test body, so no test runs with a null base_.
        base_ = dynamic_cast<SpaceBase*>(sobs.at(600));
        ASSERT_NE(base_, nullptr);
        // Registered after the setup messages, so those leave no calls behind and a test can
        // compare the call list from its first dispatch on.
        harness_.AddManager<RecordingShipsManager>(managers::ShipsManager::kName);
        harness_.AddManager<RecordingTradePropManager>(managers::TradePropManager::kName);
    }

    // The station windows, registered for the rest of the test.
    void AddStationWindows()
    {
        AddStationWindowManagers(harness_);
        harness_.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
    }

    MessageHarness harness_;
    SpaceBase* base_ = nullptr;
};
} // namespace

TEST_F(StationTest, ADockedShipGoneLeavesTheListAndThePlayerWithoutItsShip)
{
    LogCapture log;
    // Not docked yet: the message is answered with a warning and the player keeps ship 500,
    // although the id is the player's own.
    harness_.Dispatch(kDockedShipGone, WireBytes().I32(500));
    EXPECT_EQ(log.Containing("SCMdockedshipgone when not docked.").size(), 1u);
    EXPECT_EQ(playerShipId, 500);

    harness_.Dispatch(kDock, DockAt(600));
    // Docking has put the player's ship 500 on the base's list, and this adds 501, so the list
    // holds both before the first one goes.
    harness_.Dispatch(kNewDockedSob, ShipPayload(501, {}));
    harness_.ClearCalls();
    // Another ship leaving touches only the list and the ships window; the player's ship id must
    // survive it.
    harness_.Dispatch(kDockedShipGone, WireBytes().I32(501));
    EXPECT_EQ(base_->m_dockedShips, std::list<int32_t>{500});
    EXPECT_EQ(playerShipId, 500);
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ShipsManager::MatchBaseShips"});
    EXPECT_EQ(log.Containing("SCMdockedshipgone for 501.").size(), 1u);
    // Now it is the player's own ship: besides emptying the list, this sets playerShipId to 0, the
    // value for having no ship.
    harness_.Dispatch(kDockedShipGone, WireBytes().I32(500));
    EXPECT_TRUE(base_->m_dockedShips.empty());
    EXPECT_EQ(playerShipId, 0);
    // CutsNotRefused tries shortened forms of the payload and lists the lengths that got through,
    // so an empty list means that each cut was refused.
    EXPECT_EQ(harness_.CutsNotRefused(kDockedShipGone, WireBytes().I32(500)), std::vector<size_t>{});
}

TEST_F(StationTest, BaseStatusIsReadByAStationAndLeftUnreadForAnythingElse)
{
    LogCapture log;
    AddStationWindows();
    harness_.Dispatch(kBaseStatus, HullDetail(600));
    // The integers after the id are 40, 300 and 200: the first lands in the cargo capacity and the
    // third in the maximum energy.
    EXPECT_EQ(base_->m_cargoCapacity, 40);
    EXPECT_EQ(base_->m_maxEnergy, 200);
    // Looks for one call instead of comparing the whole list, so further calls made by the same
    // message do not fail the test.
    const std::vector<std::string>& calls = harness_.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ControlManager::SetRefreshPending"), calls.end());
    // A player base's record carries its workforce.
    harness_.Dispatch(kBaseStatus, HullDetail(601).I32(3).I32(9).F64(1).F64(1).F64(1).F64(1).I16(2));
    // The workforce is the second integer after the hull detail: 3 is sent first and 9 is the
    // value expected here.
    EXPECT_EQ(dynamic_cast<UserBase*>(sobs.at(601))->m_workforce, 9);
    // Has to come before the faulty payloads below, since it covers the whole log so far.
    EXPECT_TRUE(log.Containing(" dropped at byte ").empty());

    // A ship is in the registry but does not read this record, so the bytes after the id stay
    // unread and the dispatcher reports the message as too long.
    harness_.Dispatch(kBaseStatus, HullDetail(500));
    EXPECT_EQ(log.Containing("SC_basestatus too long").size(), 1u);
    harness_.Dispatch(kBaseStatus, WireBytes().I32(404));
    EXPECT_EQ(log.Containing("SOB 404 not found in SCMbasestatus.").size(), 1u);
    EXPECT_EQ(harness_.CutsNotRefused(kBaseStatus, HullDetail(600)), std::vector<size_t>{});
}

TEST_F(StationTest, TheStationWindowsReadTheirOwnPayloadsAndWithoutThemNothingIsRead)
{
    // The name is the one the dispatcher logs for the type; the call is what the recording window
    // is expected to note down.
    struct Case
    {
        const char* name;
        uint8_t type;
        std::vector<uint8_t> payload;
        std::string call;
    };
    // The construction messages carry 31, 32 and 33 as their second field, so the recorded number
    // proves that the reader got past the leading -1 and that the right reader was called.
    const Case cases[] = {
        {"SC_colonystatus", kColonyStatus, WireBytes().I32(12), "ColonyManager::ReadColonyStatus 12"},
        {"SC_bboard", kBulletinBoard, WireBytes().I32(600), "BulletinBoardManager::ReadBulletinBoard 600"},
        {"SC_blueprint", kBlueprint, WireBytes().I32(-1).I16(31), "ConstructionManager::ReadBlueprint 31"},
        {"SC_construction", kConstruction, WireBytes().I32(-1).I16(32), "ConstructionManager::ReadConstruction 32"},
        {"SC_constructionstatus", kConstructionStatus, WireBytes().I32(-1).I16(33),
         "ConstructionManager::ReadConstructionStatus 33"},
    };
    {
        // Limited to this block, so the "too long" entries provoked here are not found by the
        // second capture, which expects none.
        LogCapture log;
        for (const Case& c : cases)
        {
            harness_.Dispatch(c.type, c.payload);
            EXPECT_EQ(log.Containing(std::string(c.name) + " too long").size(), 1u) << c.name;
        }
        // The construction messages need their first field even without the tab.
        for (uint8_t type : {kBlueprint, kConstruction, kConstructionStatus})
            EXPECT_EQ(harness_.CutsNotRefused(type, WireBytes().I32(-1)), std::vector<size_t>{});
        // Neither the full payloads nor the cut ones may have reached a window.
        EXPECT_TRUE(harness_.Calls().empty());
    }
    AddStationWindows();
    LogCapture log;
    for (const Case& c : cases)
    {
        // Cleared for each case so that the comparison below sees the calls of one message only.
        harness_.ClearCalls();
        harness_.Dispatch(c.type, c.payload);
        EXPECT_EQ(harness_.Calls(), std::vector<std::string>{c.call}) << c.name;
        EXPECT_EQ(harness_.CutsNotRefused(c.type, c.payload), std::vector<size_t>{}) << c.name;
    }
    // With the windows present the same payloads are read to their last byte.
    EXPECT_TRUE(log.Containing("too long").empty());
}

TEST_F(StationTest, StoriesGoodsRecordsAndConstructionSpeedReachTheirWindows)
{
    AddStationWindows();
    const std::vector<uint8_t> story = WireBytes().Str("Pirates sighted").I32(45);
    harness_.Dispatch(kStationStory, story);
    // Carries no payload, yet reaches two windows: the list end goes to the trade window before
    // the goods table is filled.
    harness_.Dispatch(kGoodsEnd, {});
    harness_.Dispatch(kBonusConstructionSpeed, WireBytes().F64(0.5));
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"ControlManager::ReadStationStory Pirates sighted 45",
                                        "TradePropManager::GoodsListEnd", "GoodsRecordManager::PopulateGoodsTable",
                                        "ConstructionManager::ReadBonusConstructionSpeed 0.500000"}));
    EXPECT_EQ(harness_.CutsNotRefused(kStationStory, story), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kBonusConstructionSpeed, WireBytes().F64(0.5)), std::vector<size_t>{});

    // Two records of one good: one entry with both and the later name.
    harness_.Dispatch(kSendGoodsRecord, WireBytes().I32(1).I16(40).I32(100).Str("Ore").I16(2).I16(3));
    // The leading integer tells the records apart and the 40 after it is the good, so records 1
    // and 2 share one entry. The values -5 and -1 check that the signed fields stay signed.
    const std::vector<uint8_t> second = WireBytes().I32(2).I16(40).I32(-5).Str("Iron ore").I16(-1).I16(4);
    harness_.Dispatch(kSendGoodsRecord, second);
    ASSERT_EQ(GoodsRecordStore.size(), 1u);
    // Refers into the store itself, so it must not be used once the reset below has emptied the
    // store.
    const GoodsRecordEntry& entry = GoodsRecordStore.at(40);
    EXPECT_EQ(entry.name, "Iron ore");
    ASSERT_EQ(entry.records.size(), 2u);
    EXPECT_EQ(entry.records.at(1).value, 100);
    EXPECT_EQ(entry.records.at(2).value, -5);
    EXPECT_EQ(entry.records.at(2).first, -1);
    EXPECT_EQ(entry.records.at(2).second, 4);
    EXPECT_EQ(harness_.CutsNotRefused(kSendGoodsRecord, second), std::vector<size_t>{});
    // The store goes with the game status.
    ResetGameStatus();
    EXPECT_TRUE(GoodsRecordStore.empty());
}

TEST_F(StationTest, TheDominanceStateGoesToTheGeneralTabWhenItIsThere)
{
    const std::vector<uint8_t> state = WireBytes().I8(7).Str("Rex").Str("Alpha").Str("Crowns").I32(-4);
    harness_.Dispatch(kDomState, state);
    // Only the general tab takes this state; without it the message passes with no effect on any
    // recorded window.
    EXPECT_TRUE(harness_.Calls().empty());
    AddStationWindows();
    harness_.Dispatch(kDomState, state);
    // The smallest content: a negative first byte shows that it is read as signed, and three empty
    // strings leave just the two separators in the recorded call.
    harness_.Dispatch(kDomState, WireBytes().I8(-2).Str("").Str("").Str("").I32(0));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"GeneralPropManager::SetDomState 7 Rex|Alpha|Crowns -4",
                                                           "GeneralPropManager::SetDomState -2 || 0"}));
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kDomState, state), std::vector<size_t>{});
    // The window is called only after all the fields have been read, so a cut payload never
    // reaches it half filled.
    EXPECT_TRUE(harness_.Calls().empty());
}
