/*
 * Runs ships through Update, one simulated frame at a time, and checks steering, engine signature,
 * banking, docking, target frames and tractor beams. Time comes from the globals GameClock and
 * RenderFrameCounter, which Step advances before it updates the ship. FakeWorld plays both sides:
 * its static members supply the player's ship, the docked base and nearby objects, and they record
 * what the ship reports back. Those records pile up until a test clears them. Service hooks are
 * replaced by lambdas without captures, so they reach test data through static variables.
 */
#include "services/game_values.h"
#include "core/config.h"
#include "core/process_values.h"
#include "core/task_pool.h"
#include "model/world_fixture.h"
#include "support/packet_capture.h"
#include "support/scoped_task_manager.h"
#include "support/wire_bytes.h"

#include <cmath>

namespace
{
using TestShip = Removable<Spaceship>;
using TestBase = Removable<SpaceBase>;

// Wormholes and stations for the player's ship to find around it.
struct Landmark : Removable<Husk>
{
    // The type is chosen per object, so one class can stand for a wormhole or a station wherever
    // the code goes by SobType().
    int32_t type;
    explicit Landmark(int32_t sobType) : type(sobType) {}
    int32_t SobType() const override { return type; }
};

class FlightTest : public WorldTest
{
protected:
    // One frame of the ship after ms of the game clock.
    static void Step(Spaceship& ship, int64_t ms)
    {
        // Clock, frame counter and m_frameDelta have to move together and before Update: movement
        // is scaled by the elapsed time, and some values are worked out again only in a new frame.
        GameClock += ms;
        ++RenderFrameCounter;
        ship.m_frameDelta = static_cast<uint32_t>(ms);
        ship.Update();
    }
};
} // namespace

TEST_F(FlightTest, TurningStopsAtTheHeadingGoalAndStaysOffPi)
{
    // The turn speed of 0.001 over 100 ms gives a step of 0.1. A goal at 1.05 lies inside the step
    // from 1.0 to 1.1 and ends the turn; one at 1.5 does not. Both pi rows reach 3.14, yet one
    // ends at pi + 0.0081 and the other at pi - 0.0081, so the direction of the turn decides the
    // side. A turn state of 255 is -1 in a signed byte.
    struct Case
    {
        const char* name;
        uint8_t turnState;
        double heading;
        bool goal;
        double goalHeading;
        double expected;
        uint8_t turnStateAfter;
    } cases[] = {
        {"turns by speed x time", 1, 1.0, false, 0.0, 1.1, 1},
        {"turns the other way", 255, 1.0, false, 0.0, 0.9, 255},
        {"goal within the step ends the turn there", 1, 1.0, true, 1.05, 1.05, 0},
        {"goal beyond the step turns on", 1, 1.0, true, 1.5, 1.1, 1},
        {"a heading just short of pi is pushed past it", 1, 3.04, false, 0.0, 3.1496927410125735, 1},
        {"turning back it is pushed below it", 255, 3.24, false, 0.0, 3.133492741012573, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestShip ship;
        ship.m_turnSpeed = 0.001;
        ship.m_turnState = c.turnState;
        ship.m_heading = ship.m_targetHeading = c.heading;
        if (c.goal)
            ship.m_markerFlags |= Spaceship::kHeadingGoal;
        ship.m_goalHeading = c.goalHeading;
        Step(ship, 100);
        EXPECT_NEAR(ship.m_heading, c.expected, 1e-9);
        EXPECT_NEAR(ship.m_targetHeading, c.expected, 1e-9);
        EXPECT_EQ(ship.m_turnState, c.turnStateAfter);
        // Reaching the goal clears its flag along with the turn state; a goal still ahead keeps it
        // for the next frame.
        EXPECT_EQ((ship.m_markerFlags & Spaceship::kHeadingGoal) != 0, c.goal && c.turnStateAfter != 0);
    }
}

TEST_F(FlightTest, EngineSignatureBuildsWhileThrustingAndFadesAfter)
{
    TestShip ship;
    // With a ceiling of 2.0 the signature rises by 0.2 in each 100 ms frame. The maximum speed is
    // set far above the 0.1 reached here, so it does not limit the speed check.
    ship.m_thrustSignatureMax = 2.0;
    ship.m_acceleration = 0.0001;
    ship.m_maxSpeed = 10.0;
    ship.m_thrustState = 1;
    for (int frame = 0; frame < 10; ++frame)
        Step(ship, 100);
    EXPECT_NEAR(ship.m_thrustSignature, 2.0, 1e-12) << "one second of thrust reaches the ceiling";
    EXPECT_NEAR(ship.m_speed, 10 * 100 * 0.0001, 1e-12);
    Step(ship, 100);
    EXPECT_EQ(ship.m_thrustSignature, 2.0) << "capped";

    ship.m_thrustState = 0;
    Step(ship, 250);
    // It fades as fast as it built up: 250 ms take 0.5 off.
    EXPECT_NEAR(ship.m_thrustSignature, 1.5, 1e-12);

    ship.m_thrustSignature = 0;
    ship.m_thrustState = 2;
    Step(ship, 500);
    // At the full rate 500 ms would give 1.0; braking gives half of that.
    EXPECT_NEAR(ship.m_thrustSignature, 0.5, 1e-12) << "braking shows half as much";
    EXPECT_LT(ship.m_speed, 10 * 100 * 0.0001) << "and slows the ship";

    ship.m_thrustState = 0;
    // Five seconds would take off far more than the 0.5 left, so this step exercises the lower
    // limit.
    Step(ship, 5000);
    EXPECT_EQ(ship.m_thrustSignature, 0.0) << "never below 0";
}

TEST_F(FlightTest, ThePlayersBuffsOverrideTheSteering)
{
    // Each row sets at most one buff bit, with -1 for none, over the same steering state: thrust
    // forward, turn -1. A difference from the first row therefore comes from the bit, the drift
    // mode or the ship not being the player's.
    struct Case
    {
        const char* name;
        bool player;
        uint8_t driftMode;
        int buffBit;
        bool forward, backward;
        int8_t turn;
    } cases[] = {
        {"steering state", true, 0, -1, true, false, -1},
        {"bit 40", true, 0, 40, true, true, -1},
        {"forced thrust", true, 0, 27, true, false, -1},
        {"forced turn", true, 0, 61, true, false, 1},
        {"forced turn back", true, 0, 60, true, false, -1},
        {"turning stopped", true, 0, 44, true, false, 0},
        {"a drifting hull follows its state", true, 1, 61, true, false, -1},
        {"other ships follow their state", false, 0, 27, true, false, -1},
    };
    int retries = 0;
    static int* retryCount;
    // The hook cannot capture the local counter, so it goes through this static pointer.
    retryCount = &retries;
    GetSobServices().autopilotRetry = [] { ++*retryCount; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestShip ship;
        ship.SetId(5);
        FakeWorld::playerShip = c.player ? &ship : nullptr;
        ship.m_driftMode = c.driftMode;
        ship.m_thrustState = 1;
        ship.m_turnState = 255;
        // The constant has to be 64 bits wide, because shifting an int by 40 or more is undefined.
        if (c.buffBit >= 0)
            ship.m_buffMasks[0] = 1ull << c.buffBit;
        retries = 0;
        EXPECT_EQ(ship.ThrustActive(false), c.forward);
        EXPECT_EQ(ship.ThrustActive(true), c.backward);
        EXPECT_EQ(ship.TurnDirection(), c.turn);
        // The rows with bits 44, 60 and 61, which act on turning, trigger exactly one retry over
        // the three calls above. Bits 27 and 40 trigger none, nor does a drifting hull or another
        // ship.
        EXPECT_EQ(retries, c.player && c.driftMode == 0 && c.buffBit >= 44 ? 1 : 0)
            << "the autopilot retries";
    }
}

TEST_F(FlightTest, BankAngleLeansIntoTurnsAndRolls)
{
    TestShip ship;
    ship.m_turnSpeed = 0.0009; // steepness sqrt(0.1)
    const double steepness = std::sqrt(0.1);
    ship.m_maxSpeed = 1.0;
    ship.m_speed = 1.0;
    ship.m_turnState = 1;
    // The presentation measures its elapsed time from this field, so setting it back 100 ms
    // replaces a clock step.
    ship.m_lastPresentationTime = GameClock - 100;
    ship.UpdatePresentation();
    // The lean lies halfway between 0.2 and 1 times the steepness: 0.6 x 0.3162 = 0.1897. Over 100
    // ms at 0.004 per ms that makes about 0.0759.
    EXPECT_NEAR(ship.m_bankAngle, (0.5 * (steepness - 0.2 * steepness) + 0.2 * steepness) * 100 * 0.004,
                1e-12);

    ship.m_turnState = 255;
    ship.m_bankAngle = 0;
    // The elapsed time is again 100 ms, so UpdatePresentation does not move m_lastPresentationTime
    // itself; its caller has to.
    ship.UpdatePresentation();
    // The mirror image of the first turn: -0.6 times the steepness, or about -0.0759 after 100 ms.
    const double low = -0.2 * steepness - 0.5 * (-0.2 * steepness + steepness);
    EXPECT_NEAR(ship.m_bankAngle, low * 100 * 0.004, 1e-12);

    ship.m_turnState = 0;
    ship.m_bankAngle = 1.0;
    ship.UpdatePresentation();
    EXPECT_NEAR(ship.m_bankAngle, 0.8, 1e-12) << "levels out when the turn ends";
    ship.m_lastPresentationTime = GameClock - 1000;
    ship.UpdatePresentation();
    // Levelling takes 0.002 per ms. A full second would remove 2.0 from the remaining 0.8, so the
    // angle has to stop at 0 and not swing to the other side.
    EXPECT_EQ(ship.m_bankAngle, 0.0);

    ship.m_rollPending = true;
    ship.m_lastRollTime = GameClock - 500;
    ship.UpdatePresentation();
    EXPECT_TRUE(ship.m_rollPending) << "a roll waits a second after the last one";
    ship.m_lastRollTime = GameClock - 1001;
    ship.UpdatePresentation();
    // A roll may go either way, so only its size is checked.
    EXPECT_EQ(std::fabs(ship.m_bankAngle), 4.0);
    EXPECT_FALSE(ship.m_rollPending);
    EXPECT_EQ(ship.m_lastRollTime, GameClock);

    ship.m_turnState = 1;
    // The lean depends on the speed relative to the maximum, so a maximum of 0 must not reach the
    // angle as a division by zero.
    ship.m_maxSpeed = 0;
    ship.m_bankAngle = 0;
    ship.UpdatePresentation();
    EXPECT_FALSE(std::isnan(ship.m_bankAngle)) << "a maximum speed of 0 from the wire";

    Config config;
    Config* previous = GetConfig();
    PublishConfig(&config);
    // Settings() returns a const reference, so the cast is what lets the test switch the camera.
    const_cast<ClientSettings&>(config.Settings()).orthographicCamera = true;
    ship.UpdatePresentation();
    EXPECT_EQ(ship.m_bankAngle, 0.0) << "no banking under the orthographic camera";
    // The published pointer refers to a local object and has to be put back before that object is
    // destroyed. The check above is an EXPECT, so a failure still gets here.
    PublishConfig(previous);
}

TEST_F(FlightTest, PlayersShipFindsWormholesAndDocks)
{
    TestShip ship;
    ship.SetId(1);
    // The tooltip shows thousandths with the fraction cut off: 0.0355 becomes 35.5 and is shown as
    // 35.
    ship.m_dockingSpeedLimit = 0.0355;
    FakeWorld::playerShip = &ship;
    Landmark wormhole(SOB_WORMHOLE), station(SOB_SPACEBASE);
    wormhole.SetId(2);
    station.SetId(3);
    wormhole.SetPosition(99, 0, 0.0);
    station.SetPosition(0, 150, 0.0);
    FakeWorld::targetables = {{2, &wormhole}, {3, &station}};

    Step(ship, 10);
    // The optional has to be filled before it is dereferenced below, hence ASSERT and not EXPECT.
    ASSERT_TRUE(FakeWorld::dockState.has_value());
    // The first of the pair stands for a wormhole in reach, the second for a station. Only the
    // wormhole, at 99, is nearer than 100.
    EXPECT_EQ(*FakeWorld::dockState, std::pair(true, false)) << "the station lies beyond 100";
    EXPECT_EQ(FakeWorld::dockTooltip, "Request docking. Maximum docking speed: 35 (R)");

    station.SetPosition(0, 99, 0.0);
    wormhole.SetPosition(101, 0, 0.0);
    Step(ship, 10);
    EXPECT_EQ(*FakeWorld::dockState, std::pair(false, true));

    // With nothing around, both states have to fall back to false; an earlier find must not stick.
    FakeWorld::targetables.clear();
    Step(ship, 10);
    EXPECT_EQ(*FakeWorld::dockState, std::pair(false, false));

    TestBase base;
    base.SetPosition(5000, -7000, 0.0);
    base.m_heading = 2.0;
    // While docked the ship takes over the base's position, so the base is placed far from where
    // the ship was.
    FakeWorld::dockedBase = &base;
    Step(ship, 10);
    EXPECT_EQ(FakeWorld::dockTooltip, "Undock (R)");
    EXPECT_EQ(ship.m_ix, 5000);
    EXPECT_EQ(ship.m_y, -7000.0);
    EXPECT_TRUE(ship.IsClipped(false)) << "hidden while docked";
}

TEST_F(FlightTest, MissionIndicatorPointsNewPlayersToTheNearestMission)
{
    TestShip ship;
    ship.SetId(1);
    FakeWorld::playerShip = &ship;
    Landmark near(SOB_SPACEBASE), far(SOB_SPACEBASE);
    near.SetId(2);
    far.SetId(3);
    near.m_missionIndicatorShown = far.m_missionIndicatorShown = true;
    FakeWorld::targetables = {{2, &near}, {3, &far}};
    // The ship flies towards positive x, so 400 lies ahead and -600 behind, which is mode 4. At
    // 150 the nearer mission is still the target but the arrow stays hidden. Level 20 is the last
    // that gets one; at 21 the target is null and make is false.
    struct Case
    {
        const char* name;
        int32_t nearX;
        double vx;
        double level;
        const SpaceObject* target;
        int32_t mode;
        bool shown;
        bool make;
    } cases[] = {
        {"close: aimed but hidden", 150, 0.0, 5, &near, 0, false, true},
        {"ahead", 400, 0.1, 5, &near, 0, true, true},
        {"far behind", -600, 0.1, 5, &near, 4, true, true},
        {"level 20 still", -600, 0.1, 20, &near, 4, true, true},
        {"above level 20 hidden", -600, 0.1, 21, nullptr, 0, false, false},
    };
    // Far enough away that the other landmark is the nearest in each row.
    far.SetPosition(0, 5000, 0.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        near.SetPosition(c.nearX, 0, 0.0);
        // Starting from the origin again keeps the distance equal to the row's nearX, whatever an
        // earlier velocity did to the ship.
        ship.SetPosition(0, 0, 0.0);
        ship.m_vx = c.vx;
        FakeWorld::level = c.level;
        Step(ship, 1);
        ASSERT_TRUE(FakeWorld::indicator.has_value());
        EXPECT_EQ(FakeWorld::indicator->target, c.target);
        EXPECT_EQ(FakeWorld::indicator->mode, c.mode);
        EXPECT_EQ(FakeWorld::indicator->shown, c.shown);
        EXPECT_EQ(FakeWorld::indicator->make, c.make);
    }
}

TEST_F(FlightTest, SmallTargetFrames)
{
    TestShip player, other;
    player.SetId(1);
    player.m_ownerId = 10;
    other.SetId(2);
    other.m_ownerId = 20;
    FakeWorld::playerShip = &player;
    FakeWorld::registry = {{2, &other}};

    other.m_visibilityFlags = Spaceship::kAlwaysVisible;
    other.SobOnAdd();
    EXPECT_EQ(FakeWorld::smallTargets, std::vector<int32_t>{2}) << "without a task pool at once";

    FakeWorld::smallTargets.clear();
    {
        // With a pool installed SobOnAdd defers the frame: the first Update must add nothing, and
        // the second, after 1000 ms, adds it. The inner scope removes the pool again before the
        // steps below.
        GenericTaskManager pool(0);
        const ScopedActiveTaskManager installed(pool);
        other.SobOnAdd();
        pool.Update();
        EXPECT_TRUE(FakeWorld::smallTargets.empty()) << "a second after it was added";
        GameClock += 1000;
        pool.Update();
        EXPECT_EQ(FakeWorld::smallTargets, std::vector<int32_t>{2});
    }

    FakeWorld::smallTargets.clear();
    Step(other, 10);
    EXPECT_EQ(FakeWorld::smallTargets, std::vector<int32_t>{2}) << "an always-visible stranger";
    // The owner now matches the player's, so being visible no longer earns a frame; only
    // m_smallTargetMode 1 overrides that.
    other.m_ownerId = 10;
    FakeWorld::smallTargets.clear();
    Step(other, 10);
    EXPECT_TRUE(FakeWorld::smallTargets.empty()) << "not the player's own";
    other.m_smallTargetMode = 1;
    Step(other, 10);
    EXPECT_EQ(FakeWorld::smallTargets, std::vector<int32_t>{2}) << "always in mode 1";
    EXPECT_FALSE(FakeWorld::removedTargets.empty()) << "a stranger out of the squad loses its squad frame";

    // Squad members get a frame unless they sit in the player's base.
    static bool inSquad;
    inSquad = true;
    GetSobServices().isSquadMember = [](int32_t) { return inSquad; };
    TestShip member;
    member.SetId(3);
    // The creation time is set to now so that the one-second wait starts here.
    member.m_creationTime = GameClock;
    Step(member, 10);
    EXPECT_TRUE(FakeWorld::squadTargets.empty()) << "not in its first second";
    GameClock += 1000;
    Step(member, 10);
    EXPECT_EQ(FakeWorld::squadTargets, std::vector<int32_t>{3});
    TestBase base;
    // The player's base lists the member as docked, so the step must not add a second entry to the
    // one recorded before.
    base.m_dockedShips = {3};
    FakeWorld::dockedBase = &base;
    Step(member, 10);
    EXPECT_EQ(FakeWorld::squadTargets.size(), 1u);
    inSquad = false;
    // Cleared first, because the steps above have already recorded removals.
    FakeWorld::removedTargets.clear();
    GameClock += 2001;
    Step(member, 10);
    EXPECT_EQ(FakeWorld::removedTargets, std::vector<int32_t>{3});
}

TEST_F(FlightTest, PushesAreReportedAndTargetDataIsTaken)
{
    PacketCapture capture;
    TestShip ship;
    ship.SetId(8);
    ship.m_maxSpeed = 0.25; // MaxSpeed 0.5
    // The push has length sqrt(0.09 + 0.16) = 0.5, exactly the limit.
    ship.AddVelocity(0.3, 0.4);
    EXPECT_NEAR(ship.m_speed, 0.5, 1e-12) << "clamped";
    EXPECT_EQ(ship.m_baseTime, GameClock);
    // One push sends exactly one message.
    ASSERT_EQ(capture.Payloads().size(), 1u);

    static std::optional<int32_t> value;
    static std::optional<int16_t> shortValue;
    GetSobServices().setTargetData = [](std::optional<int32_t> v, std::optional<int16_t> w)
    {
        value = v;
        shortValue = w;
    };
    // Negative numbers on the wire mean no value and reach the hook as nullopt. Of the last 16
    // bits only the low byte becomes the relation: 0x101 gives 1.
    for (auto [v, w, r] : {std::tuple{7, int16_t{9}, int16_t{0x101}}, {-1, int16_t{-1}, int16_t{0}}})
    {
        const std::vector<uint8_t> payload = WireBytes().I32(v).I16(w).I16(r);
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        ship.m_relation = 0;
        ship.UpdateRelation(in);
        EXPECT_EQ(value, v >= 0 ? std::optional(v) : std::nullopt);
        EXPECT_EQ(shortValue, w >= 0 ? std::optional(w) : std::nullopt);
        EXPECT_EQ(ship.m_relation, r & 0xFF);
    }
}

TEST_F(FlightTest, TowingMakesAShipEasierToSee)
{
    TestShip ship, towed;
    ship.m_signature = 1.0;
    // The ship is the target of one beam and the source of the other, and both are attached to the
    // same sink. Only the source role may count, so the 9.0 of the holding beam would stand out in
    // the result.
    FakeBeam holding, towing;
    holding.source = &towed;
    holding.target = &ship;
    holding.value = 9.0;
    towing.source = &ship;
    towing.target = &towed;
    towing.value = 0.5;
    ObjectLink first, second;
    first.Attach(&ship, ship.m_id, static_cast<TractorPull*>(&holding), ship.m_tractorSink);
    second.Attach(&ship, ship.m_id, static_cast<TractorPull*>(&towing), ship.m_tractorSink);
    // DetectionRange needs a new frame to see a change, so the counter moves before each check.
    ++RenderFrameCounter;
    // Signature 1.0 counts 100, and the beam's 0.5 adds 50.
    EXPECT_DOUBLE_EQ(ship.DetectionRange(), 100.0 + 50.0) << "only the beam it tows by counts";
    // A beam without a target tows nothing, so its value drops out although it is still attached.
    towing.target = nullptr;
    ++RenderFrameCounter;
    GameClock += 100;
    EXPECT_DOUBLE_EQ(ship.DetectionRange(), 100.0);
    first.Unlink();
    second.Unlink();
}

TEST_F(FlightTest, TheTractoredObjectIsTheTargetOfTheFirstBeamTheShipHolds)
{
    TestShip ship, towed, other;
    FakeBeam holding, towing, later;
    holding.source = &towed;
    holding.target = &ship;
    towing.source = &ship;
    towing.target = &towed;
    later.source = &ship;
    later.target = &other;
    ObjectLink first, second, third;
    first.Attach(&ship, ship.m_id, static_cast<TractorPull*>(&holding), ship.m_tractorSink);
    EXPECT_EQ(ship.TractoringObject(), nullptr) << "held, not holding";
    second.Attach(&ship, ship.m_id, static_cast<TractorPull*>(&towing), ship.m_tractorSink);
    third.Attach(&ship, ship.m_id, static_cast<TractorPull*>(&later), ship.m_tractorSink);
    // Two beams now qualify; the one attached earlier wins.
    EXPECT_EQ(ship.TractoringObject(), &towed);
    second.Unlink();
    // Once that beam is unlinked, the next one the ship holds takes its place.
    EXPECT_EQ(ship.TractoringObject(), &other);
    first.Unlink();
    third.Unlink();
    EXPECT_EQ(ship.TractoringObject(), nullptr);
}
