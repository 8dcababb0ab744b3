// The motion and position messages through the dispatcher: SC_sobposition (full and compact forms, deltas,
// engine state, stamps), SC_soblocation, SC_nudge, SC_controldata, SC_sobgone and SC_microPosUp.
#include "game/game_status.h"
#include "game/universe/universe_changes.h"
#include "game/universe/universe_info.h"
#include "messages/message_numbers.h"
#include "messages/objects/position_messages.h"
#include "model/objects/explosion.h"
#include "model/objects/solar_body.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/client_message_hooks.h"
#include "net/server_globals.h"
#include "core/process_values.h"
#include "services/game_values.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/scoped_task_manager.h"
#include "messages/sob_payloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint8_t kControlData = 10;
constexpr uint8_t kSobPosition = 11;
constexpr uint8_t kSobGone = 12;
constexpr uint8_t kSobLocation = 53;
constexpr uint8_t kNudge = 97;
constexpr uint8_t kMicroPosition = 187;

constexpr int32_t kShip = 500;
constexpr int32_t kPlanet = 600;
constexpr int32_t kWormhole = 700;
constexpr int32_t kSpark = 800;

// The last position update an object keeps, with the angle it was given.
struct Motion
{
    double x = 0, y = 0, motionA = 0, vx = 0, vy = 0, motionB = 0, angle = 0;
};

template <class Kind> Kind& Place(int32_t id)
{
    auto* object = new Kind();
    object->SetId(id);
    object->SetRegistry(&sobs);
    addSob(object);
    return *object;
}

Motion Previous(const SpaceObject& object)
{
    const SpaceObject::PositionUpdate& p = object.m_previousUpdate;
    return {p.x, p.y, p.motionA, p.vx, p.vy, p.motionB, object.m_targetHeading};
}

void ExpectMotion(const Motion& actual, const Motion& expected, const std::string& label)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << label;
    EXPECT_NEAR(actual.motionA, expected.motionA, 1e-9) << label;
    EXPECT_NEAR(actual.vx, expected.vx, 1e-9) << label;
    EXPECT_NEAR(actual.vy, expected.vy, 1e-9) << label;
    EXPECT_NEAR(actual.motionB, expected.motionB, 1e-9) << label;
    // A heading is never exactly 0 (kept off it by 0.00001).
    EXPECT_NEAR(actual.angle, expected.angle, 1e-4) << label;
}

std::vector<uint8_t> Compact(int32_t id, const WireBytes& afterId)
{
    std::vector<uint8_t> payload = WireBytes().I32(id);
    const std::vector<uint8_t> rest = afterId;
    payload.insert(payload.end(), rest.begin(), rest.end());
    return payload;
}

WireBytes Full(int32_t id, const Motion& m)
{
    WireBytes bytes;
    bytes.I32(id).F64(m.x).F64(m.y).F64(m.vx).F64(m.vy).F64(m.angle).F64(m.motionA).F64(m.motionB);
    return bytes;
}

class PositionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        harness_.Dispatch(kNewSob, ShipPayload(kShip, {}));
        ship_ = dynamic_cast<Spaceship*>(sobs.at(kShip));
        ASSERT_NE(ship_, nullptr);
    }

    MessageHarness harness_;
    Spaceship* ship_ = nullptr;
};
} // namespace

TEST_F(PositionTest, CompactFormsReadTheFieldsTheirBitsAnnounce)
{
    ServerFeaturesHigh = SCMsobposition::kCompactFeature;
    struct Case
    {
        const char* name;
        WireBytes afterId;
        Motion expected;
        bool engine;
        uint8_t thrust, turn;
        bool heading;
        double targetHeading;
    };
    // The ship starts with an engine state that a message without one leaves alone.
    const Case cases[] = {
        {"C 0x00, E 0x00: nothing moves, no engine", WireBytes().U8(0x00).U8(0x00), {}, false, 2, 1, false, 0},
        {"C 0xFF: every field, x and y 32-bit",
         WireBytes().U8(0xFF).I32(-70000).I32(80000).I16(-5).I16(200).I16(-400).I16(1000).U8(0x00),
         {-70000, 80000, -5, 0.01, -0.02, 0.05, 0},
         false, 2, 1, false, 0},
        {"C 0x05: 8-bit x and y", WireBytes().U8(0x05).I8(-3).I8(7).U8(0x00), {-3, 7}, false, 2, 1, false, 0},
        {"C 0x0A: 16-bit x and y", WireBytes().U8(0x0A).I16(-300).I16(700).U8(0x00), {-300, 700}, false, 2, 1,
         false, 0},
        {"E 0x03: the 8-bit angle, not the 16-bit one", WireBytes().U8(0x00).U8(0x03).I8(100), {.angle = 0.02},
         false, 2, 1, false, 0},
        {"E 0x02: the 16-bit angle", WireBytes().U8(0x00).U8(0x02).I16(10000), {.angle = 2.0}, false, 2, 1, false,
         0},
        {"E 0x04: thrust 1, turn -1", WireBytes().U8(0x00).U8(0x04), {}, true, 1, 0xFF, false, 0},
        {"E 0x7C: thrust 3, turn 2, heading goal", WireBytes().U8(0x00).U8(0x7C).I16(5000), {}, true, 3,
         2, true, 1.0},
    };
    for (const Case& c : cases)
    {
        // Absolute values on a zero base: a delta reads as the values themselves.
        ship_->m_previousUpdate = {};
        ship_->m_thrustState = 2;
        ship_->m_turnState = 1;
        ship_->m_markerFlags = Spaceship::kHasMarker;
        ship_->m_goalHeading = 0;
        LogCapture log;
        const std::vector<uint8_t> payload = Compact(kShip, c.afterId);
        harness_.Dispatch(kSobPosition, payload);
        EXPECT_TRUE(log.Warnings().empty()) << c.name;
        ExpectMotion(Previous(*ship_), c.expected, c.name);
        EXPECT_EQ(ship_->m_thrustState, c.thrust) << c.name;
        EXPECT_EQ(ship_->m_turnState, c.turn) << c.name;
        EXPECT_EQ((ship_->m_markerFlags & Spaceship::kHeadingGoal) != 0, c.heading) << c.name;
        EXPECT_NEAR(ship_->m_goalHeading, c.targetHeading, 1e-9) << c.name;
        EXPECT_EQ(harness_.CutsNotRefused(kSobPosition, payload), std::vector<size_t>{}) << c.name;
    }
}

TEST_F(PositionTest, DeltasAddToThePreviousUpdateButTheAngleIsAlwaysAbsolute)
{
    ServerFeaturesHigh = SCMsobposition::kCompactFeature;
    Solarbody& planet = Place<Planet>(kPlanet);
    planet.m_orbiting = 1;
    Explosion& spark = Place<Explosion>(kSpark);
    for (int32_t id : {kShip, kPlanet, kSpark})
    {
        harness_.Dispatch(kSobPosition,
                          Compact(id, WireBytes().U8(0xFF).I32(1000).I32(-2000).I16(10).I16(100).I16(200).I16(300)
                                          .U8(0x02).I16(5000)));
        harness_.Dispatch(kSobPosition,
                          Compact(id, WireBytes().U8(0xF5).I8(5).I8(-5).I16(1).I16(20).I16(-40).I16(60).U8(0x01)
                                          .I8(50)));
    }
    const Motion summed{1005, -2005, 11, 0.006, 0.008, 0.018, 0.01};
    ExpectMotion(Previous(*ship_), summed, "ship");
    ExpectMotion(Previous(spark), summed, "effect");
    // Hulls keep their own motion values; the others take the summed ones.
    EXPECT_EQ(ship_->m_motionA, 0.0);
    EXPECT_NEAR(spark.m_motionA, 11, 1e-9);
    EXPECT_NEAR(spark.m_motionB, 0.018, 1e-9);
    EXPECT_NEAR(spark.m_vx, 0.006, 1e-9);
    // A body on its orbit takes the angle as sent, and stays on its orbit.
    EXPECT_NEAR(planet.m_orbitAngle, 0.01, 1e-9);
    EXPECT_EQ(planet.m_x, 0.0);
    EXPECT_NEAR(planet.m_motionA, 11, 1e-9);
}

TEST_F(PositionTest, TheFullFormHasOptionalEngineStateAndStamp)
{
    const Motion sent{40000, -30000, 2, 0.1, -0.2, 3, 1.5};
    LogCapture log;
    harness_.Dispatch(kSobPosition, Full(kShip, sent));
    ExpectMotion(Previous(*ship_), sent, "seven floats");
    EXPECT_EQ(ship_->m_thrustState, 0);

    // An engine state without target heading and one byte more: refused as too long, nothing applied.
    harness_.Dispatch(kSobPosition, Full(kShip, {}).U8(1).I8(-1).U8(0).U8(9));
    EXPECT_EQ(log.Containing("SC_sobposition too long").size(), 1u);
    EXPECT_EQ(Previous(*ship_).x, 40000.0);

    const std::vector<uint8_t> withEngine = Full(kShip, {}).U8(2).I8(1).U8(1).F64(0.75);
    harness_.Dispatch(kSobPosition, withEngine);
    EXPECT_EQ(ship_->m_thrustState, 2);
    EXPECT_EQ(ship_->m_turnState, 1);
    EXPECT_NE(ship_->m_markerFlags & Spaceship::kHeadingGoal, 0);
    EXPECT_EQ(ship_->m_goalHeading, 0.75);
    // The engine state is optional as a whole; once begun every field of it is needed.
    EXPECT_EQ(harness_.CutsNotRefused(kSobPosition, withEngine), std::vector<size_t>{4 + 7 * 8});

    // An engine state for an object that is not a ship changes nothing of the kind.
    Place<Explosion>(kSpark);
    harness_.Dispatch(kSobPosition, Full(kSpark, {.x = 7}).U8(2).I8(1).U8(0));
    EXPECT_EQ(Previous(*sobs.at(kSpark)).x, 7.0);

    // A crazy angle is reported on standard output and applied all the same; an unknown id is ignored.
    testing::internal::CaptureStdout();
    harness_.Dispatch(kSobPosition, Full(kShip, {.angle = 20000}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SCMsobposition::SCMsobposition Angle was set to some crazy ass value... sobid:500\n");
    EXPECT_TRUE(log.Containing("crazy ass value").empty());
    harness_.Dispatch(kSobPosition, Full(999, {}));
    EXPECT_EQ(log.Containing("too long").size(), 1u);
}

TEST_F(PositionTest, StampsOfThePlayersShipAdvanceAndTheReportEchoesTheLastOne)
{
    playerShipId = kShip;
    const auto echoed = [] { return GetClientMessageHooks().lastPositionStamp(); };
    EXPECT_EQ(echoed().stamp, -1);
    ServerFeaturesHigh = SCMsobposition::kCompactFeature;
    struct Step
    {
        int32_t id;
        int64_t stamp;
        int64_t clock;
        int64_t highest, last, arrivedAt;
    };
    const Step steps[] = {
        {kShip, 0, 10, -1, -1, 0},       // 0 is no stamp
        {kShip, 900, 20, 900, 900, 20},  // above H
        {kShip, 900, 30, 900, 900, 20},  // not above H
        {kShip, 400, 40, 900, 900, 20},  // below H
        {kShip, -5, 50, 900, 900, 20},   // negative
        {kPlanet, 950, 60, 900, 900, 20}, // another object
        {kShip, 1000, 70, 1000, 1000, 70},
    };
    for (const Step& step : steps)
    {
        GameClock = step.clock;
        harness_.Dispatch(kSobPosition, Compact(step.id, WireBytes().U8(0).U8(0).I64(step.stamp)));
        EXPECT_EQ(positionStamps.highest, step.highest) << step.clock;
        EXPECT_EQ(positionStamps.last, step.last) << step.clock;
        EXPECT_EQ(positionStamps.lastArrivedAt, step.arrivedAt) << step.clock;
    }
    EXPECT_EQ(echoed().stamp, 1000);
    EXPECT_EQ(echoed().receivedAt, 70);
    // A stamp in the full form counts the same; a game-status reset forgets the stamps.
    ServerFeaturesHigh = 0;
    harness_.Dispatch(kSobPosition, Full(kShip, {}).U8(0).I8(0).U8(0).I64(1200));
    EXPECT_EQ(positionStamps.last, 1200);
    ResetGameStatus();
    EXPECT_EQ(echoed().stamp, -1);
    EXPECT_EQ(positionStamps.highest, -1);
}

TEST_F(PositionTest, LocationNudgeAndControlData)
{
    Explosion& spark = Place<Explosion>(kSpark);
    spark.m_heading = 1.25;
    const std::vector<uint8_t> location =
        WireBytes().I32(kSpark).F64(300).F64(400).F64(0.5).F64(-0.5).F64(6).F64(7);
    harness_.Dispatch(kSobLocation, location);
    EXPECT_EQ(spark.m_x, 300.0);
    EXPECT_EQ(spark.m_y, 400.0);
    EXPECT_EQ(spark.m_vx, 0.5);
    EXPECT_EQ(spark.m_targetHeading, 1.25);
    EXPECT_EQ(spark.m_motionA, 6.0);
    EXPECT_EQ(spark.m_motionB, 7.0);
    harness_.Dispatch(kSobLocation, WireBytes().I32(kShip).F64(300).F64(400).F64(0).F64(0).F64(6).F64(7));
    EXPECT_EQ(ship_->m_motionA, 0.0) << "a hull keeps its motion values";

    // A nudge pushes a hull; other objects ignore it.
    harness_.Dispatch(kNudge, WireBytes().I32(kShip).F64(0.0001).F64(-0.0002));
    EXPECT_NEAR(ship_->m_vx, 0.0001, 1e-12);
    EXPECT_NEAR(ship_->m_vy, -0.0002, 1e-12);
    harness_.Dispatch(kNudge, WireBytes().I32(kSpark).F64(1).F64(1));
    EXPECT_EQ(spark.m_vx, 0.5);

    // Control data enters a ship that is not controlled yet.
    const std::vector<uint8_t> control = WireBytes().I32(kShip).F64(1).F64(2).F64(3);
    harness_.Dispatch(kControlData, control);
    EXPECT_EQ(controlledShips.at(kShip), (std::array<double, 3>{1, 2, 3}));

    for (const auto& [type, payload] : {std::pair{kSobLocation, location}, std::pair{kControlData, control},
                                        std::pair{kNudge, std::vector<uint8_t>(WireBytes().I32(1).F64(0).F64(0))},
                                        std::pair{kSobGone, std::vector<uint8_t>(WireBytes().I32(kSpark))}})
        EXPECT_EQ(harness_.CutsNotRefused(type, payload), std::vector<size_t>{}) << int{type};
}

TEST_F(PositionTest, AnObjectThatLeavesTheViewIsDestroyedUnlessItIsDockedWithThePlayer)
{
    CurrentGalaxyId = 7;
    galaxies[7].id = 7;
    harness_.Dispatch(kNewSob, StationPayload(900, {}));
    dockedBaseId = 900;
    harness_.Dispatch(25, ShipPayload(501, {}));
    ASSERT_TRUE(detachedSobs.contains(501));
    addSob(detachedSobs.at(501));
    ASSERT_TRUE(sobs.contains(501));

    harness_.Dispatch(kSobGone, WireBytes().I32(501));
    EXPECT_FALSE(sobs.contains(501));
    EXPECT_TRUE(detachedSobs.contains(501)) << "docked with the player: still known";
    harness_.Dispatch(kSobGone, WireBytes().I32(kShip));
    EXPECT_FALSE(sobs.contains(kShip));
    EXPECT_FALSE(detachedSobs.contains(kShip));

    // A base that leaves the view leaves the galaxy's base list; an unknown id changes nothing else.
    EXPECT_TRUE(GetGalaxy(7).bases.contains(900));
    dockedBaseId = 0;
    harness_.Dispatch(kSobGone, WireBytes().I32(900));
    harness_.Dispatch(kSobGone, WireBytes().I32(12345));
    EXPECT_FALSE(GetGalaxy(7).bases.contains(900));
    EXPECT_TRUE(detachedSobs.contains(501));
}

TEST_F(PositionTest, AMicroPositionIsReadByItsObjectAndAnUnknownIdLeavesItUnread)
{
    LogCapture log;
    const std::vector<uint8_t> record = WireBytes().I32(kShip).I32(250).I32(-120).U16(15000);
    harness_.Dispatch(kMicroPosition, record);
    EXPECT_EQ(ship_->m_corrX, 250.0);
    EXPECT_EQ(ship_->m_corrY, -120.0);
    EXPECT_NEAR(ship_->m_heading, 1.5, 1e-9);
    EXPECT_EQ(harness_.CutsNotRefused(kMicroPosition, record), std::vector<size_t>{});

    harness_.Dispatch(kMicroPosition, WireBytes().I32(999).I32(250).I32(-120).U16(15000));
    EXPECT_EQ(log.Containing("SC_microPosUp too long - buffer size: 14 (4 bytes used)").size(), 1u);

    // A body on its orbit reads only its orbit angle; an absurd one still ends on the circle at once.
    Solarbody& planet = Place<Planet>(kPlanet);
    planet.m_orbiting = 1;
    // Large multiples of 2 pi (as f32) are taken off in steps; an absurd angle first loses those of the
    // largest step at once.
    for (const auto& [angle, expected] :
         {std::pair{1.0, 1.0}, std::pair{6e13, 3.0281009674072266}, std::pair{-3.7e46, 2.7941837310791016}})
    {
        harness_.Dispatch(kMicroPosition, WireBytes().I32(kPlanet).F64(angle));
        EXPECT_NEAR(planet.m_orbitAngle, expected, 1e-9) << angle;
    }
}

// While a galaxy map reads the universe on a worker, the messages return at once; their changes land in
// arrival order once the reader lets go: a base seen and then gone is absent.
TEST(SobGoneWhileTheUniverseIsRead, ABaseSeenAndGoneIsAbsentOnceTheReaderLetsGo)
{
    MessageHarness harness;
    GenericTaskManager pool(2);
    ScopedActiveTaskManager active(pool);
    CurrentGalaxyId = 7;
    galaxies[7].id = 7;
    std::promise<void> holding;
    std::promise<void> release;
    std::thread reader(
        [&]
        {
            ReadLockedGalaxies held;
            holding.set_value();
            release.get_future().wait();
        });
    holding.get_future().wait();
    harness.Dispatch(kNewSob, StationPayload(900, {0, 0, "Haven"}));
    harness.Dispatch(kSobGone, WireBytes().I32(900));
    EXPECT_EQ(PendingUniverseChanges(), 2u);
    release.set_value();
    reader.join();
    for (int i = 0; i < 2000 && PendingUniverseChanges() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(PendingUniverseChanges(), 0u);
    ReadLockedGalaxies held;
    EXPECT_FALSE(held.get().at(7).bases.contains(900));
}
