// SC_shields, SC_credits and SC_kills through the dispatcher.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kShields = 13;
constexpr uint8_t kCredits = 14;
constexpr uint8_t kKills = 15;

// The payload is 20 bytes: the object's id and the two shield values as doubles.
std::vector<uint8_t> Shields(int32_t id, double a, double b)
{
    return WireBytes().I32(id).F64(a).F64(b);
}

// The 64-bit amount comes before the id. An id of 0 means the player's own credits, any other id
// names an object.
std::vector<uint8_t> Credits(int64_t credits, int32_t id)
{
    return WireBytes().I64(credits).I32(id);
}

// The world holds one ship (501), two stations (600 and 601) and a planet (700), which lets a test
// address a hull, a docked or foreign station, and an object that has no shields. The control and
// trade managers are recorders, so what a message does to the windows shows in the harness's call
// list.
class ShieldsAndCreditsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::vector<uint8_t>& object :
             {ShipPayload(501, {}), StationPayload(600, {}), StationPayload(601, {}), PlanetPayload(700, {})})
            harness_.Dispatch(kNewSob, object);
        harness_.AddManager<RecordingControlManager>(managers::ControlManager::kName);
        // The pointer is kept because a test has to switch the trade manager's listComplete
        // between two messages.
        trade_ = &harness_.AddManager<RecordingTradePropManager>(managers::TradePropManager::kName);
    }

    // Objects in space are looked up first, then the detached ones, where the docked player's ship
    // is found. The cast is to a reference, so an object that is not a Husk throws std::bad_cast
    // instead of yielding a null pointer.
    static Husk& Hull(int32_t id)
    {
        SpaceObject* object = sobs.contains(id) ? sobs.at(id) : detachedSobs.at(id);
        return dynamic_cast<Husk&>(*object);
    }

    MessageHarness harness_;
    RecordingTradePropManager* trade_ = nullptr;
};
} // namespace

TEST_F(ShieldsAndCreditsTest, ShieldsReachHullsAndTheDockedStationsControlTab)
{
    LogCapture log;
    // Both values are exact in binary, so they can be compared for equality after the trip through
    // the payload.
    harness_.Dispatch(kShields, Shields(501, 40.5, 12.25));
    EXPECT_EQ(Hull(501).m_shield, 40.5);
    EXPECT_EQ(Hull(501).m_secondShield, 12.25);
    harness_.Dispatch(kShields, Shields(700, 1, 1));
    harness_.Dispatch(kShields, Shields(404, 1, 1));
    // The two failures are told apart: 700 exists but is not a hull, while 404 is not known at
    // all.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Subject of SCMshields 700 not a ship.",
                                                        "Subject of SCMshields 404 not found."}));
    EXPECT_TRUE(harness_.Calls().empty());

    // Docked at 600: its shields set the control tab's refresh; another station's do not. The player's own
    // ship, docked out of space, takes its shields without a warning.
    dockedBaseId = 600;
    harness_.Dispatch(kNewDockedSob, ShipPayload(500, {}));
    // The docked object must have become the player's ship before the checks on 500 below mean
    // anything, so the test stops here if it has not.
    ASSERT_EQ(playerShipId, 500);
    harness_.ClearCalls();
    harness_.Dispatch(kShields, Shields(601, 3, 4));
    EXPECT_TRUE(harness_.Calls().empty());
    harness_.Dispatch(kShields, Shields(600, 5, 6));
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ControlManager::SetRefreshPending"});
    harness_.Dispatch(kShields, Shields(500, 7, 8));
    EXPECT_EQ(Hull(500).m_shield, 7.0);
    EXPECT_EQ(Hull(500).m_secondShield, 8.0);
    // The capture has run since the start of the test, so the two warnings are still those for 700
    // and 404.
    EXPECT_EQ(log.Warnings().size(), 2u);

    // The result lists the cut lengths that were accepted, so an empty list means that each
    // shortened payload was refused.
    EXPECT_EQ(harness_.CutsNotRefused(kShields, Shields(501, 1, 2)), std::vector<size_t>{});
}

TEST_F(ShieldsAndCreditsTest, CreditsOfThePlayerAndOfStations)
{
    LogCapture log;
    // The player's, not docked: no window.
    harness_.Dispatch(kCredits, Credits(1234567890123, 0));
    // The amount does not fit in 32 bits, so this fails if any part of the path narrows it.
    EXPECT_EQ(PlayerCredits, 1234567890123);
    EXPECT_TRUE(harness_.Calls().empty());

    // Unlike shields, a station's credits set the control tab's refresh even while the player is
    // not docked there.
    harness_.Dispatch(kCredits, Credits(900, 600));
    EXPECT_EQ(dynamic_cast<SpaceBase&>(Hull(600)).m_credits, 900);
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"ControlManager::SetRefreshPending"});
    harness_.ClearCalls();
    harness_.Dispatch(kCredits, Credits(5, 404));
    // The ship is found, so it brings no warning, but it has nowhere to keep credits and the
    // message has no effect.
    harness_.Dispatch(kCredits, Credits(5, 501));
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Subject of SCMcredits 404 not found."});
    EXPECT_TRUE(harness_.Calls().empty()) << "a ship has no credits of its own";

    // Docked: the trade tab shows them, and rebuilds its table once the goods list is complete.
    dockedBaseId = 600;
    harness_.Dispatch(kCredits, Credits(10, 0));
    trade_->listComplete = true;
    harness_.Dispatch(kCredits, Credits(11, 0));
    EXPECT_EQ(PlayerCredits, 11);
    // The amount of 10 arrives with the goods list incomplete and gives the first update alone.
    // The amount of 11 gives the second update and the rebuild.
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"TradePropManager::UpdateCredits", "TradePropManager::UpdateCredits",
                                        "TradePropManager::RebuildTable"}));

    EXPECT_EQ(harness_.CutsNotRefused(kCredits, Credits(1, 0)), std::vector<size_t>{});
}

TEST_F(ShieldsAndCreditsTest, KillsNeedAllFiveValues)
{
    harness_.AddManager<RecordingCharManager>(managers::CharManager::kName);
    harness_.AddManager<RecordingStoreManager>(managers::StoreManager::kName);
    // The value -1 is what the account holds before a kills message has arrived.
    EXPECT_EQ(Account.spacePoints, -1);
    // The full payload is 4 + 8 + 8 + 4 + 4 = 28 bytes: kills, level, death debt, space points and
    // subscription days.
    const std::vector<uint8_t> kills = WireBytes().I32(42).F64(7.5).F64(1.25).I32(300).I32(30);
    harness_.Dispatch(kKills, kills);
    EXPECT_EQ(PlayerKillCount, 42);
    EXPECT_EQ(PlayerCharacterLevel, 7.5);
    EXPECT_EQ(PlayerDeathDebt, 1.25);
    EXPECT_EQ(Account.spacePoints, 300);
    EXPECT_EQ(Account.subscriptionDaysLeft, 30);
    // The store window is told before the character window, and the comparison fixes that order.
    // The doubles appear with six decimals, so 7.5 reads 7.500000.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"StoreManager::FormatTimeRemaining 300 30",
                                                          "CharManager::SetKills 42 7.500000 1.250000 300"}));

    // 24 bytes lack the subscription days: refused, and nothing changes.
    harness_.ClearCalls();
    LogCapture log;
    harness_.Dispatch(kKills, WireBytes().I32(1).F64(1).F64(1).I32(1));
    EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u);
    EXPECT_EQ(PlayerKillCount, 42);
    EXPECT_EQ(Account.spacePoints, 300);
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kKills, kills), std::vector<size_t>{});
    // These are globals that outlive the fixture. They are put back by hand so that the check for
    // -1 at the top of this test also holds when tests run again in the same process.
    PlayerDeathDebt = 0.0;
    Account.spacePoints = -1;
    Account.subscriptionDaysLeft = -1;
}
