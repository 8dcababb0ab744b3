// Shield, juice and illumination readouts through the dispatcher, in both layouts the feature words choose.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "core/process_values.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Type bytes for Dispatch. kNewSob, which the fixture uses to create its objects, is not declared
// here and comes from an included header.
constexpr uint8_t kShieldReadout = 72;
constexpr uint8_t kFireIlluminate = 75;
constexpr uint8_t kShieldsDetails = 112;
constexpr uint8_t kJuiceDetails = 117;

class ReadoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Objects are made by dispatching creation messages, so sobs is filled as it is in play:
        // ship 501, stations 600 and 601, and planet 650 as the object that is not a ship.
        for (const std::vector<uint8_t>& object :
             {ShipPayload(501, {}), StationPayload(600, {}), StationPayload(601, {}), PlanetPayload(650, {})})
            harness_.Dispatch(kNewSob, object);
        // at() throws if a creation message made no object, and the cast gives null if the object
        // is not a Husk. The ASSERTs stop a test before it uses such a pointer.
        ship_ = dynamic_cast<Husk*>(sobs.at(501));
        station_ = dynamic_cast<Husk*>(sobs.at(600));
        ASSERT_NE(ship_, nullptr);
        ASSERT_NE(station_, nullptr);
        harness_.AddManager<RecordingControlManager>(managers::ControlManager::kName);
    }

    MessageHarness harness_;
    Husk* ship_ = nullptr;
    Husk* station_ = nullptr;
};
} // namespace

TEST_F(ReadoutTest, AShieldReadoutSetsTheShieldsOnlyAboveAMaximumOfOne)
{
    LogCapture log;
    GameClock = 9000;
    // A maximum of exactly 1 is the boundary: the fraction and the time of the readout are stored,
    // while m_shield keeps its 0.25.
    ship_->m_maxShield = 1.0;
    ship_->m_shield = 0.25;
    harness_.Dispatch(kShieldReadout, WireBytes().I32(501).F64(0.5));
    EXPECT_EQ(ship_->m_shieldFraction, 0.5);
    EXPECT_EQ(ship_->m_shieldReadoutTime, 9000);
    EXPECT_EQ(ship_->m_shield, 0.25);
    ship_->m_maxShield = 300.0;
    harness_.Dispatch(kShieldReadout, WireBytes().I32(501).F64(0.5));
    // Above the boundary the shield is the fraction of the maximum, 0.5 * 300 = 150.
    EXPECT_EQ(ship_->m_shield, 150.0);

    // The planet 650 is in view but is no ship, which logs one warning. No object has the id 404,
    // and that is passed over silently, so the total stays at one.
    harness_.Dispatch(kShieldReadout, WireBytes().I32(650).F64(0.5));
    harness_.Dispatch(kShieldReadout, WireBytes().I32(404).F64(0.5));
    EXPECT_EQ(log.Containing("Subject of SCMshieldreadout id = 650 not a ship.").size(), 1u);
    EXPECT_EQ(log.Warnings().size(), 1u) << "an object not in view is no warning";
    EXPECT_EQ(harness_.CutsNotRefused(kShieldReadout, WireBytes().I32(501).F64(0.5)), std::vector<size_t>{});
}

TEST_F(ReadoutTest, ShieldAndJuiceDetailsInBothLayoutsRefreshOnlyTheDockedStationsTab)
{
    struct Case
    {
        const char* name;
        uint32_t low;
        std::vector<uint8_t> payload;
    };
    // Bit 0x400000 of ServerFeaturesLow chooses the layout. Without it the maximum and the current
    // shield are 32-bit integers, 20 bytes in all; with it they are doubles, 28 bytes in all. The
    // last value is a double in both.
    const Case cases[] = {
        {"whole numbers", 0, WireBytes().I32(501).I32(300).I32(120).F64(2.5)},
        {"reals", 0x400000, WireBytes().I32(501).F64(300.0).F64(120.0).F64(2.5)},
    };
    for (const Case& c : cases)
    {
        ServerFeaturesLow = c.low;
        // Cleared so that the second layout cannot pass on the maximum the first one left behind.
        ship_->m_maxShield = 0;
        harness_.Dispatch(kShieldsDetails, c.payload);
        EXPECT_EQ(ship_->m_maxShield, 300.0) << c.name;
        EXPECT_EQ(ship_->m_shield, 120.0) << c.name;
        EXPECT_EQ(ship_->m_shieldRegen, 2.5) << c.name;
        EXPECT_EQ(harness_.CutsNotRefused(kShieldsDetails, c.payload), std::vector<size_t>{}) << c.name;
    }
    // The loop leaves bit 0x400000 set, yet this payload carries whole numbers and must be read
    // correctly: the bit that widens the shield values has no effect on the juice message.
    const std::vector<uint8_t> juice = WireBytes().I32(501).I32(80).I32(60).F64(1.5);
    harness_.Dispatch(kJuiceDetails, juice);
    EXPECT_EQ(ship_->m_maxEnergy, 80);
    EXPECT_EQ(ship_->m_energy, 60.0);
    EXPECT_EQ(ship_->m_energyRegen, 1.5);
    EXPECT_EQ(harness_.CutsNotRefused(kJuiceDetails, juice), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());

    // Docked at 600: its values reach the control tab, another station's do not.
    dockedBaseId = 600;
    ServerFeaturesLow = 0;
    // Both stations get both messages. The values are stored, but just one line per message is
    // expected, the one for station 600.
    for (int32_t id : {600, 601})
    {
        harness_.Dispatch(kShieldsDetails, WireBytes().I32(id).I32(500).I32(400).F64(3.0));
        harness_.Dispatch(kJuiceDetails, WireBytes().I32(id).I32(90).I32(70).F64(2.0));
    }
    EXPECT_EQ(station_->m_maxShield, 500.0);
    EXPECT_EQ(station_->m_maxEnergy, 90);
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"ControlManager::RefreshShields", "ControlManager::RefreshJuice"}));
}

TEST_F(ReadoutTest, FireIlluminationInBothLayouts)
{
    LogCapture log;
    GameClock = 7000;
    // The compact layout is chosen by bit 0x4000000. An amount of 0.5 has an exact float form, so
    // comparing it with the double 0.5 holds without a tolerance.
    const std::vector<uint8_t> compact = WireBytes().I32(501).F32(0.5f).I32(-3).I32(77);
    ServerFeaturesLow = 0x4000000;
    harness_.Dispatch(kFireIlluminate, compact);
    EXPECT_EQ(ship_->m_illuminationAmount, 0.5);
    EXPECT_EQ(ship_->m_illuminationDuration, -3) << "widened with its sign";
    EXPECT_EQ(ship_->m_illuminatedFor, 77);
    EXPECT_EQ(ship_->m_illuminationStart, 7000);
    EXPECT_EQ(harness_.CutsNotRefused(kFireIlluminate, compact), std::vector<size_t>{});

    ServerFeaturesLow = 0;
    // 1ll << 33 is 8589934592, too large for 32 bits, so a duration read or stored in 32 bits
    // would fail here. This layout has no third number, and m_illuminatedFor must go from 77 back
    // to 0.
    const std::vector<uint8_t> full = WireBytes().I32(501).F64(1.25).I64(1ll << 33);
    harness_.Dispatch(kFireIlluminate, full);
    EXPECT_EQ(ship_->m_illuminationAmount, 1.25);
    EXPECT_EQ(ship_->m_illuminationDuration, 1ll << 33);
    EXPECT_EQ(ship_->m_illuminatedFor, 0);
    EXPECT_EQ(harness_.CutsNotRefused(kFireIlluminate, full), std::vector<size_t>{});

    // Unlike a shield readout, an illumination for an object not in view does log a warning.
    harness_.Dispatch(kFireIlluminate, WireBytes().I32(404).F64(1.0).I64(1));
    harness_.Dispatch(kFireIlluminate, WireBytes().I32(650).F64(1.0).I64(1));
    EXPECT_EQ(log.Containing("Subject of SCMfireilluminate id = 404 not found.").size(), 1u);
    EXPECT_EQ(log.Containing("Subject of SCMfireilluminate id = 650 not a ship.").size(), 1u);
}
