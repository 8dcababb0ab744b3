/*
 * Checks drones that hold a place around a master ship: how they are read and written, how fast
 * they may go and where each formation sends them. The fixture registers one master and one drone,
 * and the drone finds its master by id through that registry. A formation is a shared object
 * chosen by type number; TargetOffset gives the way from the drone to its place, and Apply turns
 * that into speed, turn rate and formation state. Drone::Update is driven where the state change
 * matters, Apply directly where a single step is measured. Results depend on GameClock, which the
 * tests move by hand.
 */
#include "model/kind_wire.h"
#include "model/objects/pillbox.h"
#include "model/world_fixture.h"
#include "net/bufio.h"

#include <cmath>
#include <numbers>

namespace
{
// A pillbox with a master ship in the registry, on a clock the test sets.
class PillboxTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        master.m_id = 50;
        master.m_x = 1000.0;
        master.m_y = 2000.0;
        // The orbit and chase distances come from this size: 1.1 x 100 = 110.
        master.m_size2 = 100;
        drone.m_id = 60;
        drone.m_ownerId = 7;
        drone.m_masterId = 50;
        drone.m_droneSpeed = 1.0;
        drone.m_formationSize = 4;
        drone.m_registry = &FakeWorld::registry;
        FakeWorld::registry[50] = &master;
        FakeWorld::registry[60] = &drone;
    }

    // The formation place of the drone: its position plus its offset.
    Vec2d Place(const DroneFormation& formation)
    {
        // TargetOffset is relative to the drone, so adding the drone's position gives a place that
        // can be compared wherever the drone stands.
        const Vec2d d = formation.TargetOffset(drone, &master);
        return {drone.m_x + d.x, drone.m_y + d.y};
    }

    Removable<Spaceship> master;
    Removable<Pillbox> drone;
};

void ExpectPlace(const Vec2d& place, double x, double y)
{
    // Angles go through 2 pi at float precision.
    EXPECT_NEAR(place.x, x, 1e-4);
    EXPECT_NEAR(place.y, y, 1e-4);
}
} // namespace

TEST_F(PillboxTest, ReaderAndWriter)
{
    struct Case
    {
        const char* name;
        uint32_t feature2;
        std::vector<uint8_t> tail;
        // 0xFF marks a case without a formation and is turned into a null pointer in the check
        // below.
        uint8_t formationType;
        double orbitRadius;
    };
    const Case cases[] = {
        {"plain", 0, {}, 0xFF, 0.0},
        {"formation", Pillbox::kFeature2Formation, WireBytes().U8(3).U8(5).U8(2), 3, 0.0},
        {"orbit", Pillbox::kFeature2Orbit, WireBytes().F64(40.0).I64(1500).F64(2.0), 0xFF, 40.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must be set before the hull is built and the payload read, because the feature bits
        // decide which optional fields are on the wire.
        ServerFeaturesLow = c.feature2;
        // The hull carries its age with the same feature bit as the orbit.
        std::vector<uint8_t> hull = HullBlock<Pillbox>();
        if ((c.feature2 & Pillbox::kFeature2Orbit) != 0)
            hull = Concat(hull, WireBytes().U64(0));
        const std::vector<uint8_t> user =
            WireBytes().U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).I8(0).I16(0).U8(0).U8(1);
        const std::vector<uint8_t> own = WireBytes().F64(0.5).I32(50).U8(3).U8(1);
        const std::vector<uint8_t> payload = Concat(Concat(Concat(hull, user), own), c.tail);

        Removable<Pillbox> read;
        ReadWhole(read, payload);
        EXPECT_EQ(read.m_droneSpeed, 0.5);
        EXPECT_EQ(read.m_masterId, 50);
        EXPECT_EQ(read.m_droneFlags, Pillbox::kDroneFlagA | Pillbox::kDroneFlagB);
        // Comparing pointers is enough, since Create returns the same object each time for a given
        // type.
        EXPECT_EQ(read.m_formation,
                  c.formationType == 0xFF ? nullptr : DroneFormation::Create(c.formationType));
        EXPECT_EQ(read.m_orbitRadius, c.orbitRadius);
        EXPECT_EQ(read.m_formationState, Pillbox::kNotInFormation) << "the state is not on the wire";
        if (c.orbitRadius != 0.0)
        {
            EXPECT_EQ(read.GetMaster(), &master);
            // The orbit tail carries elapsed time, not a clock value. Reading 1500 moves the start
            // time stored in the master, which is shared by whatever circles it.
            EXPECT_EQ(master.m_sinceTime, GameClock - 1500);
            EXPECT_EQ(read.m_orbitRate, 2.0);
        }
        // The range starts where the hull ends, so the cuts concern the user fields, the drone's
        // own fields and the optional tail.
        ExpectCutsFail<Pillbox>(payload, hull.size(), payload.size());

        // The writer appends the drone's own fields to the user base's, bit 0x10 written as 1.
        BufOut base, out;
        read.UserBase::Serialize(base);
        read.Serialize(out);
        // The flag byte read as 3 goes out as 1, and the formation or orbit tail is not written
        // even when its feature bit is set. Reading and writing are therefore not mirror images.
        EXPECT_EQ(Written(out), Concat(Written(base), WireBytes().F64(0.5).I32(50).U8(1).U8(1)));
    }
}

TEST_F(PillboxTest, KindsAndConstantAnswers)
{
    Removable<Nest> nest;
    Removable<Beachhead> beachhead;
    EXPECT_EQ(drone.SobType(), SOB_PILLBOX);
    EXPECT_EQ(nest.SobType(), SOB_NEST);
    EXPECT_EQ(nest.ClassName(), "Nest");
    EXPECT_EQ(beachhead.SobType(), SOB_BEACHHEAD);
    EXPECT_EQ(beachhead.ClassName(), "Beachhead");
    EXPECT_EQ(nest.m_size, 16);
    std::string reason;
    // With a null ship passed in, the refusal has to come without looking at who asks.
    EXPECT_FALSE(drone.AllowsDocking(nullptr, reason));
    EXPECT_EQ(drone.Workforce(0), 5000);
    EXPECT_EQ(drone.TargetPanelImage(), "UI/Images/Target/bgdrone.png");
}

TEST_F(PillboxTest, DragFollowsSpeedAndMaster)
{
    const struct
    {
        double speed;
        int32_t masterId;
        // A drone with no speed or no master id gets 0.00001, one whose master is registered gets
        // no drag, and id 99, which is set but unknown to the registry, gets 0.0001.
        double drag;
    } cases[] = {{0.0, 50, 0.00001}, {1.0, -1, 0.00001}, {1.0, 50, 0.0}, {1.0, 99, 0.0001}};
    for (const auto& c : cases)
    {
        drone.m_droneSpeed = c.speed;
        drone.m_masterId = c.masterId;
        EXPECT_EQ(drone.Drag(), c.drag) << c.speed << " " << c.masterId;
    }
}

TEST_F(PillboxTest, SpeedsInAndOutOfFormation)
{
    drone.m_userMaxSpeed = 0.01;
    drone.m_droneSpeed = 0.4;
    EXPECT_EQ(drone.EffectiveSpeed(), 0.4);
    // MaxSpeed is 0.2 x the effective speed: 0.2 x 0.4 = 0.08 here, and 0.2 x 0.3 = 0.06 in
    // formation.
    EXPECT_DOUBLE_EQ(drone.MaxSpeed(), 0.08);
    drone.m_formationState = Pillbox::kInPlace;
    // Half the drone speed would be 0.2, yet 0.3 is expected, and a drone speed of 0 gives the
    // same 0.3 below. Faster drones do show the half: 2.0 gives 1.0 in OrbitSteering and 1.0 gives
    // 0.5 in PreserveMovesTheGroupAsOne.
    EXPECT_EQ(drone.EffectiveSpeed(), 0.3);
    drone.m_droneSpeed = 0.0;
    EXPECT_DOUBLE_EQ(drone.MaxSpeed(), 0.06);
    drone.m_formationState = Pillbox::kNotInFormation;
    // Out of formation with no drone speed, the limit falls back to m_userMaxSpeed.
    EXPECT_EQ(drone.MaxSpeed(), 0.01);
}

TEST_F(PillboxTest, FormationsAreSharedPerType)
{
    for (uint8_t type = 0; type <= 5; ++type)
    {
        const DroneFormation* formation = DroneFormation::Create(type);
        ASSERT_NE(formation, nullptr);
        EXPECT_EQ(formation->Type(), type);
        // One instance serves all drones of a type, so a formation must keep nothing about a
        // particular drone, and m_formation does not own what it points to.
        EXPECT_EQ(DroneFormation::Create(type), formation);
    }
    EXPECT_EQ(DroneFormation::Create(9), nullptr);
    // Asked twice so that a first failed lookup cannot change the answer to the next.
    EXPECT_EQ(DroneFormation::Create(9), nullptr);
}

TEST_F(PillboxTest, OrbitPlaces)
{
    const DroneFormation& orbit = *DroneFormation::Create(2);
    master.m_sinceTime = GameClock;
    const double r = 110.0; // no extra radius: 1.1 x the master's second size
    struct Case
    {
        const char* name;
        uint8_t size, index;
        double rate;
        int64_t after;
        double x, y;
    };
    // The angle in turns is index / size plus elapsed ms x rate / 10000. Index 1 of 4 starts a
    // quarter turn on, and 2500 ms at rate 1 adds the same quarter. Positive angles run toward -y,
    // hence 2000 - r.
    const Case cases[] = {
        {"index 0", 4, 0, 1.0, 0, 1000 + r, 2000},
        {"index 1 a quarter on", 4, 1, 1.0, 0, 1000, 2000 - r},
        {"a quarter turn later", 4, 0, 1.0, 2500, 1000, 2000 - r},
        {"rate 2 turns every 5000 ms", 4, 0, 2.0, 5000, 1000 + r, 2000},
        {"rate 2 half way", 4, 0, 2.0, 2500, 1000 - r, 2000},
        // A rate of 0 holds the places still, however long.
        {"rate 0", 4, 1, 0.0, 123456, 1000, 2000 - r},
        // A period below 1 ms counts as 1 ms: every whole millisecond is a full turn.
        {"rate beyond 10000", 4, 0, 50000.0, 7, 1000 + r, 2000},
        {"negative rate turns back", 4, 0, -1.0, 2500, 1000, 2000 + r},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        drone.m_formationSize = c.size;
        drone.m_formationIndex = c.index;
        drone.m_orbitRate = c.rate;
        // Elapsed time is measured from the master's m_sinceTime, so only the difference matters,
        // not the clock itself.
        GameClock = master.m_sinceTime + c.after;
        ExpectPlace(Place(orbit), c.x, c.y);
    }
}

TEST_F(PillboxTest, OrbitSteering)
{
    const DroneFormation& orbit = *DroneFormation::Create(2);
    master.m_sinceTime = GameClock;
    drone.m_formation = &orbit;
    drone.m_formationIndex = 0;
    // In formation this gives a formation speed of 1.0, half of 2.0.
    drone.m_droneSpeed = 2.0;

    // Far from its place: state 1, speed capped at 0.1 x the formation speed (1.0) x 1.3.
    drone.Update();
    EXPECT_EQ(drone.m_formationState, Pillbox::kMovingToPlace);
    EXPECT_NEAR(drone.m_speed, 0.13, 1e-12);
    EXPECT_NEAR(drone.m_turnRate, 0.004, 1e-12);

    // On its place it arrives and eases in.
    drone.SetPosition(1110, 2000, 0);
    drone.m_orbitRate = 0.0;
    drone.Update();
    EXPECT_EQ(drone.m_formationState, Pillbox::kInPlace);
    EXPECT_EQ(drone.m_speed, 0.0);

    // Without places to share the drone waits on its master.
    drone.m_formationSize = 0;
    // Dividing the circle by a size of 0 has no usable result. The drone must end on the master's
    // position, and the NaN check guards the floating coordinate that the integer ones could hide.
    drone.Update();
    EXPECT_EQ(drone.m_ix, 1000);
    EXPECT_EQ(drone.m_iy, 2000);
    EXPECT_FALSE(std::isnan(drone.m_x));
}

TEST_F(PillboxTest, ChasePlaces)
{
    const DroneFormation& chase = *DroneFormation::Create(3);
    // Heading pi/2 points along -y: behind the master is +y, its left side -x.
    master.m_heading = 1.5707963705062866;
    const double t = 110.0;
    struct Case
    {
        uint8_t size, index;
        double x, y;
    };
    // Drones stand two to a row, 50 to either side, with rows 100 apart. Index 2 of 4 has a
    // partner and stays at +50, but index 2 of 3 is alone in its row and is centred at x 1000.
    const Case cases[] = {
        {3, 0, 1000 + 50, 2000 + t},       {3, 1, 1000 - 50, 2000 + t},       {3, 2, 1000, 2000 + t + 100},
        {4, 3, 1000 - 50, 2000 + t + 100}, {4, 2, 1000 + 50, 2000 + t + 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.size) << "/" << int(c.index));
        drone.m_formationSize = c.size;
        drone.m_formationIndex = c.index;
        const Vec2d place = Place(chase);
        EXPECT_NEAR(place.x, c.x, 0.5);
        EXPECT_NEAR(place.y, c.y, 0.5);
    }

    // Steering: even indices turn the other way; without a master the turn slows.
    drone.m_formation = &chase;
    drone.m_formationSize = 3;
    drone.m_formationIndex = 0;
    drone.Update();
    EXPECT_EQ(drone.m_formationState, Pillbox::kMovingToPlace);
    EXPECT_LT(drone.m_turnRate, 0.0);
    // EffectiveSpeed is read after Update, so it already reflects the formation state that Update
    // has set.
    EXPECT_NEAR(drone.m_speed, 0.1 * drone.EffectiveSpeed(), 1e-12);
}

TEST_F(PillboxTest, FreeFormationPullsAsIfNoFurtherThan300)
{
    const DroneFormation& free = *DroneFormation::Create(1);
    drone.m_formation = &free;
    drone.m_x = 0.0;
    drone.m_y = 2000.0;
    // A high drone speed keeps the speed cap out of the way, so the raw pull can be measured. The
    // master is 1000 away, but the expected 0.501 counts only 300 of it.
    drone.m_droneSpeed = 100.0;
    drone.m_baseTime = GameClock - 10;
    free.Apply(drone, &master);
    // 300 x 10 ms x 1.67e-6 x 100 along +x.
    EXPECT_NEAR(drone.m_vx, 300 * 10 * 1.67e-6 * 100, 1e-12);
    EXPECT_EQ(drone.m_vy, 0.0);

    // The cap is now 0.1 x 0.1 = 0.01, while the drone still moves at about 0.501 from the first
    // step. Repeated steps must bring it down, not merely stop it from gaining.
    drone.m_droneSpeed = 0.1;
    for (int frame = 0; frame < 50; ++frame)
        free.Apply(drone, &master);
    EXPECT_LE(drone.m_speed, 0.01 + 1e-15);

    // A free formation keeps the drone out of formation.
    drone.Update();
    EXPECT_EQ(drone.m_formationState, Pillbox::kNotInFormation);
}

TEST_F(PillboxTest, MasterlessStepsCoastAndDecayTheTurn)
{
    // Set once for all three types: each pass expects the same 100 ms of decay, about 0.9512, so
    // Apply must leave m_baseTime as it is.
    drone.m_baseTime = GameClock - 100;
    for (uint8_t type : {1, 2, 3})
    {
        drone.m_turnRate = 1.0;
        DroneFormation::Create(type)->Apply(drone, nullptr);
        EXPECT_NEAR(drone.m_turnRate, std::pow(0.9995, 100), 1e-12) << int(type);
    }
    drone.m_vx = 0.5;
    DroneFormation::Create(5)->Apply(drone, nullptr);
    // Type 5 is the exception among those tried: without a master it stops the drone at once.
    EXPECT_EQ(drone.m_vx, 0.0);
}

TEST_F(PillboxTest, PreserveMovesTheGroupAsOne)
{
    const DroneFormation& preserve = *DroneFormation::Create(5);
    Removable<Pillbox> other;
    other.m_ownerId = 7;
    other.m_ix = 200;
    other.m_iy = 100;
    // It starts with the same owner as the drones but is a nest, so it must not count. Including
    // its x of -5000 would move the centre from 100 to -1600.
    Removable<Nest> foreignNest;
    foreignNest.m_ownerId = 7;
    foreignNest.m_ix = -5000;
    FakeWorld::registry[61] = &other;
    FakeWorld::registry[62] = &foreignNest;
    drone.m_ix = 0;
    drone.m_iy = 0;
    drone.m_formationState = Pillbox::kMovingToPlace;

    // The centre of the plain pillboxes (100, 50) is pulled toward the master, capped at 0.1 x the
    // formation speed.
    const Vec2d offset = preserve.TargetOffset(drone, &master);
    // From the centre (100, 50) to the master at (1000, 2000) is (900, 1950). The drone's own
    // position at (0, 0) would give (1000, 2000) instead.
    EXPECT_EQ(offset.x, 900.0);
    EXPECT_EQ(offset.y, 1950.0);
    preserve.Apply(drone, &master);
    EXPECT_NEAR(drone.m_speed, 0.05, 1e-12);

    // Centred on the master: every drone takes the master's velocity.
    master.m_x = 100;
    master.m_y = 50;
    master.m_vx = 0.02;
    preserve.Apply(drone, &master);
    EXPECT_EQ(drone.m_formationState, Pillbox::kInPlace);
    EXPECT_EQ(drone.m_vx, 0.02);

    // A nest with no pillboxes of its owner measures from (0, 0).
    FakeWorld::registry.erase(60);
    FakeWorld::registry.erase(61);
    // TargetOffset gathers the group through the registry of the drone it is given, so the nest
    // needs one now. Its own x of -5000 plays no part in the result.
    foreignNest.m_registry = &FakeWorld::registry;
    foreignNest.m_ownerId = 8;
    master.m_x = 30;
    master.m_y = 40;
    const Vec2d fromOrigin = preserve.TargetOffset(foreignNest, &master);
    EXPECT_EQ(fromOrigin.x, 30.0);
    EXPECT_EQ(fromOrigin.y, 40.0);
}

TEST_F(PillboxTest, HeldPillboxesDoNotMove)
{
    drone.m_formation = DroneFormation::Create(2);
    drone.m_vx = 0.5;
    for (int held = 0; held < 2; ++held)
    {
        // Each pass sets just one of the two holds, so either must be enough by itself. The
        // formation and master are in place, so without a hold the drone would enter formation and
        // its velocity would change.
        drone.m_userFlags = held == 0 ? UserBase::kInert : 0;
        drone.m_pillboxFlags = held == 1 ? 0x1 : 0;
        drone.Update();
        EXPECT_EQ(drone.m_formationState, Pillbox::kNotInFormation);
        EXPECT_EQ(drone.m_vx, 0.5);
    }
}

TEST_F(PillboxTest, MasterLinkFollowsTheIdLazily)
{
    EXPECT_EQ(drone.GetMaster(), &master);
    Removable<Spaceship> second;
    second.m_id = 51;
    drone.m_masterId = 51;
    // Not yet known: the previous master answers.
    EXPECT_EQ(drone.GetMaster(), &master);
    FakeWorld::registry[51] = &second;
    EXPECT_EQ(drone.GetMaster(), &second);
    // Switching to the new master must also take the drone out of the old one's sink, or the old
    // master would go on tracking a link that has moved.
    EXPECT_EQ(master.m_objectSink.Faucets().size(), 0u);
}
