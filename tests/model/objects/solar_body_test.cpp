/*
 * Tests bodies that rest or orbit: their wire formats, circular and Keplerian positions, spin,
 * position messages, and the asteroid and wormhole details. Two builders produce the orbit block
 * of either kind, and the tests place it between the leading motion fields and the centre flag.
 * Reading depends on the global feature word, which is set beforehand, and orbit times are
 * measured from GameClock. The motion tests fill fields by hand and then call Update, or
 * ComputeOrbitPosition to get a place from a given angle.
 */
#include "model/kind_wire.h"
#include "model/objects/solar_body.h"
#include "model/world_fixture.h"
#include "net/bufio.h"

#include <cmath>
#include <numbers>

namespace
{
using SolarTest = WorldTest;

WireBytes Circular(double angle, int32_t rx, int32_t ry, double speed, double cx, double cy, double growth)
{
    WireBytes bytes;
    bytes.F64(angle).I32(rx).I32(ry).F64(speed).F64(cx).F64(cy).F64(growth);
    return bytes;
}

// Seven doubles, 56 bytes. The speed comes right after the angle here; in the circular block the
// two radii, sent as 32-bit integers, lie between them.
WireBytes Kepler(double angle, double speed, double cx, double cy, double axis, double e, double periapsis)
{
    WireBytes bytes;
    bytes.F64(angle).F64(speed).F64(cx).F64(cy).F64(axis).F64(e).F64(periapsis);
    return bytes;
}
} // namespace

TEST_F(SolarTest, ReadersAndWritersOfTheBodies)
{
    ServerFeaturesHigh = Solarbody::kFeature1Elliptic;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> fields;
        bool elliptic;
    };
    const Case cases[] = {
        {"at rest", WireBytes().F64(0.001).F64(1.5).U8(0).U8(0), false},
        {"circular",
         Concat(Concat(WireBytes().F64(0).F64(1.0).U8(1).U8(0), Circular(0.5, 100, 50, 0.001, 10, 20, 0)),
                WireBytes().U8(0)),
         false},
        {"keplerian",
         Concat(Concat(WireBytes().F64(0).F64(1.0).U8(1).U8(1), Kepler(0.5, 0.001, 10, 20, 300, 0.5, 1.0)),
                WireBytes().U8(0)),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> planetFields = Concat(c.fields, WireBytes().I32(1).I32(-2).I32(3).U8(1));
        Removable<Planet> planet;
        ReadWhole(planet, Concat(BaseBlock<Planet>(), planetFields));
        EXPECT_EQ(planet.m_elliptic != 0, c.elliptic);
        EXPECT_EQ(planet.m_planetValue2, -2);
        EXPECT_EQ(planet.m_planetFlag, 1);
        EXPECT_EQ(OwnFields(planet), planetFields);
        const std::vector<uint8_t> full = Concat(BaseBlock<Planet>(), planetFields);
        ExpectCutsFail<Planet>(full, BaseBlock<Planet>().size(), full.size());
    }
}

TEST_F(SolarTest, ReadingFollowsTheFeatureWordAndTheCentreObject)
{
    // Without the elliptic feature the orbit is circular and the byte is not read.
    Removable<Moon> moon;
    Removable<Sun> centre;
    centre.m_id = 77;
    centre.m_x = 500;
    centre.m_y = -400;
    FakeWorld::registry[77] = &centre;
    ReadWhole(moon, Concat(BaseBlock<Moon>(), Concat(Concat(WireBytes().F64(0).F64(20000.0).U8(1),
                                                            Circular(0, 10, 10, 0, 0, 0, 0)),
                                                     WireBytes().U8(1).I32(77))));
    EXPECT_EQ(moon.m_elliptic, 0);
    EXPECT_EQ(moon.OrbitCentre(), &centre);
    // The constant is 2 pi rounded to a float. Over the 3183 whole turns in 20000 it drifts about
    // 0.00056 from the exact value, so the exact 2 pi would miss this comparison.
    EXPECT_DOUBLE_EQ(moon.m_heading, std::fmod(20000.0, 6.2831854820251465));
    EXPECT_EQ(moon.m_orbitTimeBase, GameClock);
    moon.Update();
    // The centre sent in the orbit block is (0, 0), but the linked object's place counts: 500 + 10
    // at angle 0.
    EXPECT_EQ(moon.m_ix, 510);
    EXPECT_EQ(moon.m_iy, -400);

    // An unknown centre leaves the link as it was.
    Removable<Moon> lonely;
    ReadWhole(lonely, Concat(BaseBlock<Moon>(),
                             Concat(Concat(WireBytes().F64(0).F64(0).U8(1), Circular(0, 10, 10, 0, 3, 4, 0)),
                                    WireBytes().U8(1).I32(99))));
    EXPECT_EQ(lonely.OrbitCentre(), nullptr);
    // With no object to follow, the centre sent in the block stays in force.
    EXPECT_EQ(lonely.m_centerX, 3);
}

TEST_F(SolarTest, EccentricityFromTheWireStaysBelowOne)
{
    ServerFeaturesHigh = Solarbody::kFeature1Elliptic;
    const struct
    {
        double sent;
        // Kept values lie between 0 and 0.999, since an ellipse degenerates at 1. NaN fails
        // ordinary comparisons, so it gets a row of its own and becomes 0.
        double kept;
    } cases[] = {{0.5, 0.5}, {-0.2, 0.0}, {1.0, 0.999}, {7.0, 0.999}, {std::nan(""), 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sent);
        Removable<Comet> comet;
        ReadWhole(comet, Concat(BaseBlock<Comet>(), Concat(Concat(WireBytes().F64(0).F64(0).U8(1).U8(1),
                                                                  Kepler(1, 0, 0, 0, 100, c.sent, 0)),
                                                           WireBytes().U8(0))));
        EXPECT_EQ(comet.m_eccentricity, c.kept);
        comet.Update();
        EXPECT_TRUE(std::isfinite(comet.m_x) && std::isfinite(comet.m_y));
    }
}

TEST_F(SolarTest, OrbitPositions)
{
    struct Case
    {
        const char* name;
        bool elliptic;
        double angle, rx, ry, axis, e;
        // NAN in x marks a case where just the distance from the centre is checked.
        double x, y;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"circular at a quarter turn", false, pi / 2, 100, 50, 0, 0, 0, -50},
        {"circular at the start", false, 0, 100, 50, 0, 0, 100, 0},
        // With e = 0 the body keeps its distance from the centre whatever the angle.
        {"kepler circle", true, 1.0, 0, 0, 250, 0, NAN, NAN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Removable<Planet> body;
        body.m_orbiting = 1;
        body.m_elliptic = c.elliptic;
        body.m_orbitAngle = c.angle;
        body.m_radiusX = c.rx;
        body.m_radiusY = c.ry;
        body.m_semiAxis = c.axis;
        body.m_eccentricity = c.e;
        // No time has passed since the base, so the angle stays as set. y grows downward: a
        // quarter turn with a vertical radius of 50 ends at y = -50.
        body.m_orbitTimeBase = GameClock;
        body.ComputeOrbitPosition();
        if (std::isnan(c.x))
        {
            EXPECT_NEAR(std::hypot(body.m_x, body.m_y), c.axis, 1e-9);
            continue;
        }
        EXPECT_NEAR(body.m_x, c.x, 1e-9);
        EXPECT_NEAR(body.m_y, c.y, 1e-9);
    }
}

TEST_F(SolarTest, KeplerSolutionOfAnEccentricOrbit)
{
    // At mean anomaly 0 and pi the body lies a(1 - e) and a(1 + e) from the centre.
    for (const double e : {0.5, 0.9})
    {
        SCOPED_TRACE(e);
        Removable<Planet> body;
        body.m_orbiting = 1;
        body.m_elliptic = 1;
        body.m_semiAxis = 1000;
        body.m_eccentricity = e;
        body.m_orbitTimeBase = GameClock;
        body.m_orbitAngle = 0.0;
        body.ComputeOrbitPosition();
        // Six Newton steps to 0.01 radians (from pi for e = 0.9) come close, not exact.
        EXPECT_NEAR(std::hypot(body.m_x, body.m_y), 1000 * (1 - e), 0.05);
        // The far end of the orbit: for e = 0.9 it lies 1900 units out against 100 at the near
        // end, and the tolerance is wider.
        body.m_orbitAngle = 3.14159265;
        body.ComputeOrbitPosition();
        EXPECT_NEAR(std::hypot(body.m_x, body.m_y), 1000 * (1 + e), 1.0);
    }
}

TEST_F(SolarTest, OrbitAndSpinMoveWithTheClockAndRebase)
{
    Removable<Planet> body;
    body.m_orbiting = 1;
    body.m_radiusX = body.m_baseRadiusX = 100;
    body.m_radiusY = body.m_baseRadiusY = 100;
    body.m_angularSpeed = 0.0001;
    body.m_radiusGrowth = 0.001;
    body.m_turnRate = 0.0002;
    body.m_heading = 1.0;
    body.m_orbitTimeBase = GameClock;
    body.Update();
    // The first update sets the spin base to now, so the heading starts turning from 1.0 without a
    // jump.
    EXPECT_EQ(body.m_spinTimeBase, GameClock);
    EXPECT_NEAR(body.m_x, 100, 1e-9);

    GameClock += 1000;
    body.Update();
    // 1000 ms at 0.0001 rad, 0.0002 rad and 0.001 units per ms add 0.1 to the angle, 0.2 to the
    // heading and 1 to the radius.
    EXPECT_NEAR(body.m_orbitAngle, 0.1, 1e-12);
    EXPECT_NEAR(body.m_heading, 1.2, 1e-12);
    EXPECT_NEAR(body.m_radiusX, 101, 1e-9);

    // After 60001 ms the bases move on: same place and same radius as without the re-base.
    GameClock += 59001;
    body.Update();
    const double angle = 0.0001 * 60001;
    const double expectedAngle = std::fmod(angle, 6.2831854820251465);
    // The two bases move differently: the orbit base jumps to now and the base angle takes over
    // the 6.0001 reached, while the spin base moves by 60000 ms and leaves 1 ms over.
    EXPECT_EQ(body.m_orbitTimeBase, GameClock);
    EXPECT_NEAR(body.m_orbitAngle0, expectedAngle, 1e-9);
    EXPECT_NEAR(body.m_radiusX, 100 + 60.001, 1e-9);
    // The place uses the radius of the frame before; the radius then grows on from the new base.
    EXPECT_NEAR(body.m_x, 101 * std::cos(expectedAngle), 1e-9);
    EXPECT_EQ(body.m_spinTimeBase, GameClock - 60001 + 60000);
    // Both sides are reduced, so the check holds whether or not the heading was wrapped at the
    // re-base.
    EXPECT_NEAR(std::fmod(body.m_heading, 6.2831854820251465),
                std::fmod(1.0 + 0.0002 * 60001, 6.2831854820251465), 1e-9);
    GameClock += 10;
    body.Update();
    // 10 ms on, the radius has grown by 0.01 from 160.001. Had the base radius stayed at 100, it
    // would have dropped back to 100.01.
    EXPECT_NEAR(body.m_radiusX, 100 + 60.011, 1e-9);
}

TEST_F(SolarTest, NormalizeOrbitAngle)
{
    const double twoPi = 6.2831854820251465;
    // A negative angle gains a turn, three turns too many are taken off, and huge values become 0:
    // near 1e101 neighbouring doubles lie many turns apart, so a remainder would mean nothing.
    const struct
    {
        double in, out;
    } cases[] = {{1.0, 1.0},   {-1.0, twoPi - 1.0}, {twoPi * 3 + 0.5, 0.5},
                 {1e101, 0.0}, {-1e200, 0.0},       {1e12 + 0.25, std::fmod(1e12 + 0.25, twoPi)}};
    for (const auto& c : cases)
    {
        double angle = c.in;
        Solarbody::NormalizeOrbitAngle(angle);
        EXPECT_NEAR(angle, c.out, 1e-3) << c.in;
        EXPECT_GE(angle, 0.0);
        EXPECT_LE(angle, twoPi);
    }
}

TEST_F(SolarTest, PositionMessagesOfOrbitingAndRestingBodies)
{
    Removable<Moon> orbiting;
    orbiting.m_orbiting = 1;
    orbiting.m_orbitAngle = -1.0;
    BufOut out;
    orbiting.SerializePosition(out);
    // An orbiting body sends its angle alone, brought into one turn: -1 becomes about 5.283.
    EXPECT_EQ(Written(out), std::vector<uint8_t>(WireBytes().F64(6.2831854820251465 - 1.0)));

    GameClock = 5000;
    const std::vector<uint8_t> angle = WireBytes().F64(2.0);
    BufIn in(angle.data(), static_cast<uint32_t>(angle.size()));
    orbiting.UnserializePosition(in);
    EXPECT_EQ(orbiting.m_orbitAngle0, 2.0);
    // The received angle holds for the moment of arrival, so the orbit goes on from it at the
    // current clock.
    EXPECT_EQ(orbiting.m_orbitTimeBase, 5000);

    // More than an angle in the payload: the body reads nothing.
    const std::vector<uint8_t> longer = WireBytes().F64(3.0).U16(0);
    BufIn longerIn(longer.data(), static_cast<uint32_t>(longer.size()));
    orbiting.UnserializePosition(longerIn);
    EXPECT_EQ(orbiting.m_orbitAngle0, 2.0);
    // Ten bytes are also the length of a resting body's message, two 32-bit coordinates and a
    // 16-bit heading. The orbiting body leaves them unread and keeps the angle 2.
    EXPECT_EQ(longerIn.Remaining(), 10u);

    const std::vector<uint8_t> shortAngle = WireBytes().U32(0);
    BufIn shortIn(shortAngle.data(), 4);
    EXPECT_EQ(ThrownText([&] { orbiting.UnserializePosition(shortIn); }), "Message too short!");

    Removable<Moon> resting;
    resting.m_ix = 7;
    resting.m_iy = -8;
    resting.m_heading = 1.0;
    BufOut restOut;
    resting.SerializePosition(restOut);
    // The heading is sent in ten-thousandths of a radian, so 1.0 becomes 10000.
    EXPECT_EQ(Written(restOut), std::vector<uint8_t>(WireBytes().I32(7).I32(-8).I16(10000)));
}

TEST_F(SolarTest, AsteroidNamesAndWreckage)
{
    Removable<Asteroid> rock;
    // A name of its own wins over the wreckage label, and that label over the class name.
    EXPECT_EQ(rock.ClassName(), "Asteroid");
    rock.m_wreckage = 1;
    EXPECT_EQ(rock.ClassName(), "Wreckage");
    rock.m_name = "Ceres";
    EXPECT_EQ(rock.ClassName(), "Ceres");
    EXPECT_FALSE(rock.InBodyIndex());

    // An expiry period removes it once it has passed.
    rock.m_expiry.period = 1000;
    rock.Update();
    EXPECT_TRUE(rock.m_removed);
}

TEST_F(SolarTest, WormholeReadsItsFlagsAndEasesItsSize)
{
    ServerFeaturesHigh = Wormhole::kFeature1SizeFlags;
    Removable<Wormhole> hole;
    const std::vector<uint8_t> fields = WireBytes().F64(0).F64(2.0).I32(9).U8(1).U8(3).U8(0).U8(1).U8(0);
    ReadWhole(hole, Concat(BaseBlock<Wormhole>(), fields));
    EXPECT_EQ(hole.m_targetSize, 96);
    EXPECT_EQ(hole.m_shownSize, 96.0);
    EXPECT_EQ(hole.m_wormholeFlags, Wormhole::kWireFlagA | Wormhole::kHalve);
    EXPECT_EQ(hole.m_wormholeByte, 1);
    ExpectCutsFail<Wormhole>(Concat(BaseBlock<Wormhole>(), fields), BaseBlock<Wormhole>().size(),
                             BaseBlock<Wormhole>().size() + fields.size());

    float scale = 0.0f;
    // The hook's lambda captures nothing, so it reaches the local through a static pointer that is
    // set anew in each run.
    static float* seen = nullptr;
    seen = &scale;
    GetSobServices().scaleGraph = [](int32_t, float value) { *seen = value; };
    hole.m_visagePending = false;
    hole.m_sceneObjectId = 4;
    hole.m_frameDelta = 100;
    hole.Update();
    // A 100 ms frame goes part of the way: 76.8 is 0.8 of 96, the factor handed to the scene
    // graph, and the whole-number size drops the fraction.
    EXPECT_DOUBLE_EQ(hole.m_shownSize, 76.8);
    EXPECT_EQ(hole.m_size, 76);
    EXPECT_FLOAT_EQ(scale, 0.8f);

    // The writer carries the wanted size, and the shown one comes back afterwards.
    BufOut out;
    hole.Serialize(out);
    EXPECT_EQ(out.Bytes()[13], 96);
    EXPECT_EQ(hole.m_size, 76);
    EXPECT_EQ(OwnFields(hole), std::vector<uint8_t>(WireBytes().F64(0).F64(2.0).I32(9).U8(1).U8(1).U8(0)));

    // A long frame jumps to the wanted size; the enlarge flag clears once the size arrived.
    hole.m_wormholeFlags = Wormhole::kEnlarge;
    hole.m_frameDelta = 300;
    hole.Update();
    // Enlarged means one and a half times 96.
    EXPECT_EQ(hole.m_shownSize, 144.0);
    EXPECT_EQ(hole.m_wormholeFlags & Wormhole::kEnlarge, 0);
    // Object 4 was made up for this test, so the id is cleared before the destructor runs.
    hole.m_sceneObjectId = -1;
}
