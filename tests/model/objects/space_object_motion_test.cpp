/*
 * Tests how space objects move: positions extrapolated from velocity and clock, server corrections
 * that are eased or jumped, headings, thrust, drag and tractor pull, along with geometric and
 * detection range checks. Step advances GameClock, works out the frame delta and runs Update, so a
 * test that uses it first sets m_lastUpdate to the current clock. Velocities are in units per
 * millisecond.
 */
#include "services/game_values.h"
#include "model/sob_fixture.h"
#include "net/bufio.h"
#include "support/wire_bytes.h"

#include <cmath>

namespace
{
using MotionTest = SobTest;

// Runs one update as the per-frame loop does: the frame delta, Update, the last-update time.
void Step(SpaceObject& object, int64_t ms)
{
    GameClock += ms;
    // The delta has to be worked out before m_lastUpdate moves, and that happens after Update, so
    // the next Step measures from this frame.
    object.m_frameDelta = static_cast<uint32_t>(GameClock - object.m_lastUpdate);
    object.Update();
    object.m_lastUpdate = GameClock;
}
} // namespace

TEST_F(MotionTest, DeadReckoningFromTheMotionBase)
{
    TestSob object;
    object.SetPosition(100, 200, 0.0);
    object.m_vx = 0.5;
    object.m_vy = -0.25;
    object.m_lastUpdate = GameClock;
    // In 40 ms the object moves 0.5 x 40 = 20 and -0.25 x 40 = -10; after 60 ms more, x stands at
    // 100 + 0.5 x 100 = 150.
    Step(object, 40);
    EXPECT_EQ(object.m_x, 120.0);
    EXPECT_EQ(object.m_y, 190.0);
    EXPECT_EQ(object.m_ix, 120);
    EXPECT_EQ(object.m_iy, 190);
    EXPECT_DOUBLE_EQ(object.m_speed, std::hypot(0.5, 0.25));
    Step(object, 60);
    EXPECT_EQ(object.m_x, 150.0);
}

TEST_F(MotionTest, CorrectionsAreEasedAndLargeOnesJumped)
{
    TestSob object;
    object.m_lastUpdate = GameClock;
    double x = 50.0, y = 0.5, heading = 1.0;
    object.ApplyPositionCorrection(x, y, heading);
    EXPECT_EQ(object.m_corrX, 50.0);
    EXPECT_EQ(object.m_corrY, 0.5);
    EXPECT_EQ(object.m_heading, 1.0);
    Step(object, 16);
    // 4% of 50 is 2; a correction below 1 is applied whole.
    EXPECT_DOUBLE_EQ(object.m_x, 2.0);
    EXPECT_DOUBLE_EQ(object.m_corrX, 48.0);
    EXPECT_DOUBLE_EQ(object.m_y, 0.5);
    EXPECT_EQ(object.m_corrY, 0.0);

    // Above 100 the whole correction applies, and the y correction of the same frame too.
    x = object.m_x + 150.0;
    y = object.m_y + 30.0;
    // Drops the 48 still pending. If it were eased at 4%, the y correction of 30 would move by
    // just 1.2 in this frame.
    object.m_corrX = 0;
    object.ApplyPositionCorrection(x, y, heading);
    Step(object, 16);
    EXPECT_DOUBLE_EQ(object.m_x, x);
    EXPECT_DOUBLE_EQ(object.m_y, y);
}

TEST_F(MotionTest, ServerMotionOfAHusk)
{
    GalaxyEnteredTime = GameClock - 5000;
    TestHusk husk;
    husk.SetPosition(0, 0, 0.0);
    EXPECT_TRUE(husk.ApplyServerMotion(30.0, 0.0, 0.1, 0.0, 2.0));
    // A small difference is eased: the correction is pending and the heading is only the target.
    EXPECT_EQ(husk.m_corrX, 30.0);
    EXPECT_EQ(husk.m_x, 0.0);
    EXPECT_EQ(husk.m_targetHeading, 2.0);
    EXPECT_EQ(husk.m_vx, 0.1);
    // A large one is jumped.
    husk.ApplyServerMotion(500.0, 0.0, 0.0, 0.0, 2.5);
    EXPECT_EQ(husk.m_x, 500.0);
    EXPECT_EQ(husk.m_corrX, 0.0);
    EXPECT_EQ(husk.m_heading, 2.5);

    // Other kinds jump whenever the integer position changes.
    TestSob object;
    // Integer positions are cut toward zero: -3.2 becomes -3, not -4.
    object.ApplyServerMotion(10.7, -3.2, 0.0, 0.0, 1.0);
    EXPECT_EQ(object.m_ix, 10);
    EXPECT_EQ(object.m_iy, -3);
    EXPECT_EQ(object.m_heading, 1.0);
}

TEST_F(MotionTest, ThrustBrakeAndRotate)
{
    TestSob object;
    object.m_targetHeading = 0.0;
    object.Thrust(0.2);
    EXPECT_NEAR(object.m_vx, 0.2, 1e-12);
    EXPECT_NEAR(object.m_vy, 0.0, 1e-12);
    object.Brake(0.05);
    EXPECT_NEAR(object.m_vx, 0.15, 1e-12);
    // Braking never reverses the motion.
    object.Brake(1.0);
    EXPECT_EQ(object.m_vx, 0.0);
    EXPECT_EQ(object.m_speed, 0.0);
    object.m_vy = 0.00005;
    object.Brake(1.0);
    EXPECT_EQ(object.m_vy, 0.0);

    object.m_heading = 1.0;
    object.m_targetHeading = 1.5;
    // Rotate turns both headings by the same angle, so the gap of 0.5 between them stays.
    object.Rotate(0.25);
    EXPECT_EQ(object.m_heading, 1.25);
    EXPECT_EQ(object.m_targetHeading, 1.75);
}

TEST_F(MotionTest, HuskHeadingFollowsTheTarget)
{
    TestHusk husk;
    husk.m_lastUpdate = GameClock;
    husk.m_heading = 1.0;
    husk.m_targetHeading = 2.0;
    Step(husk, 100);
    // step = 100 x 1.0 x 0.002
    EXPECT_NEAR(husk.m_heading, 1.2, 1e-9);
    // Only 0.01 is left, less than the step of 0.2, so the heading lands on the target instead of
    // passing it.
    husk.m_targetHeading = 1.21;
    Step(husk, 100);
    EXPECT_EQ(husk.m_heading, 1.21);
}

TEST_F(MotionTest, TimeOverrideHoldsForOneFrame)
{
    TestSob object;
    object.SetTimeBase(5);
    EXPECT_EQ(object.TimeBase(), 5);
    // The override is tied to the frame it was set in. In the next frame both getters give
    // GameClock, and after TimeBase the stored value is 0.
    ++RenderFrameCounter;
    EXPECT_EQ(object.PeekTimeBase(), GameClock);
    EXPECT_EQ(object.TimeBase(), GameClock);
    EXPECT_EQ(object.m_timeOverride, 0);
}

TEST_F(MotionTest, NormalizeAngle)
{
    // A turn here is 2 pi rounded to float; the exact double would miss the 1e-9 tolerance. -7
    // needs two turns to become positive: -0.717 after one, 5.566 after two. 700 loses 100 turns,
    // leaving 71.68, then 11 more, leaving 2.566. Zero becomes a small positive number, and 70000
    // is replaced by pi.
    const std::pair<double, double> cases[] = {{0.0, 0.00001},
                                               {-7.0, -7.0 + 2 * 6.2831854820251465},
                                               {70000.0, 3.1415927410125732},
                                               {700.0, 700.0 - 628.3185482025146 - 11 * 6.2831854820251465}};
    for (auto [angle, expected] : cases)
    {
        double value = angle;
        SpaceObject::NormalizeAngle(value);
        EXPECT_NEAR(value, expected, 1e-9) << angle;
    }
}

TEST_F(MotionTest, PositionRecordsRoundTrip)
{
    TestSob object;
    object.SetPosition(-12, 34, 0.0);
    object.m_heading = 3.0;
    BufOut out;
    // The heading travels as a 16-bit integer in units of 1/10000, so 3.0 is written as 30000.
    object.SerializePosition(out);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()),
              std::vector<uint8_t>(WireBytes().I32(-12).I32(34).U16(30000)));
    TestSob reader;
    BufIn in(out.Data(), out.Length());
    reader.UnserializePosition(in);
    // The reader stands at the origin, so the received position appears in full as a pending
    // correction.
    EXPECT_EQ(reader.m_corrX, -12.0);
    EXPECT_EQ(reader.m_corrY, 34.0);
    EXPECT_DOUBLE_EQ(reader.m_heading, 3.0);
}

TEST_F(MotionTest, MassRules)
{
    TestSob object;
    const std::pair<int32_t, double> cases[] = {{0, 1.0}, {-1, 2000000000.0}, {250, 250.0}};
    for (auto [mass, expected] : cases)
    {
        object.m_mass = mass;
        EXPECT_EQ(object.GetMass(), expected);
    }
}

namespace
{
struct ReportingHusk : TestHusk
{
    bool CanReportPosition() const override { return true; }
};

} // namespace

TEST_F(MotionTest, TractorBeamFalloff)
{
    ServerFeaturesLow = 0x40000;
    struct Case
    {
        int32_t distance;
        double share;
    };
    // The pull is full at 200 and down to 0.15 at 1000. At 600 the remaining part is (1000 - 600)
    // / 800 = 0.5, squared to 0.25, which gives a share of 0.3625. The mass of 200 cancels the
    // factor 200, so the velocity is 0.001 x 0.3625 x 10 = 0.003625.
    for (const Case& c : {Case{150, 1.0}, Case{200, 1.0}, Case{1000, 0.15}, Case{600, 0.25 * 0.85 + 0.15}})
    {
        ReportingHusk pulled;
        pulled.m_mass = 200;
        TestSob source;
        source.SetPosition(c.distance, 0, 0.0);
        FakeBeam beam;
        beam.source = &source;
        beam.target = &pulled;
        ObjectLink faucet;
        faucet.Attach(&pulled, pulled.m_id, static_cast<TractorPull*>(&beam), pulled.m_tractorSink);
        pulled.m_lastUpdate = GameClock;
        GameClock += 10;
        pulled.Update();
        // strength x 200 x falloff / mass x dt
        EXPECT_NEAR(pulled.m_vx, 0.001 * 200 * c.share / 200 * 10, 1e-12) << c.distance;
        EXPECT_TRUE(pulled.m_wasPulled);
        faucet.Unlink();
    }
}

TEST_F(MotionTest, DragStopsWithoutReversing)
{
    struct Dragged : TestSob
    {
        double Drag() const override { return 0.001; }
    };
    Dragged object;
    object.m_vx = 0.005;
    object.m_speed = 0.005;
    object.MarkMotionBase();
    GameClock += 10;
    // A drag of 0.001 over 10 ms would take away 0.01, twice the speed that is left, so the result
    // is held at 0.
    object.ApplyDrag();
    EXPECT_EQ(object.m_vx, 0.0);
    EXPECT_EQ(object.m_speed, 0.0);
}

TEST_F(MotionTest, SpatialTests)
{
    TestSob object;
    object.SetPosition(100, 100, 0.0);
    // The half sizes are 20 along x and 10 along y. IsWithin and ContainsPoint leave out their
    // limit: a distance of 10 is not within 10, and a y offset of 10 is outside. IsNear includes
    // it, as 100 + 20 + 5 reaches exactly 125.
    object.m_size = 40;
    object.m_size2 = 20;
    EXPECT_TRUE(object.IsWithin(110, 100, 11));
    EXPECT_FALSE(object.IsWithin(110, 100, 10));
    EXPECT_TRUE(object.ContainsPoint(119, 105));
    EXPECT_FALSE(object.ContainsPoint(100, 110));
    EXPECT_TRUE(object.IsNear(5.0, 125.0, 100.0));
    EXPECT_FALSE(object.IsNear(5.0, 126.0, 100.0));

    Vec2d out;
    EXPECT_TRUE(object.IntersectSegment({0, 100}, {200, 100}, out));
    EXPECT_NEAR(out.x, 80.0, 1e-9);
    EXPECT_FALSE(object.IntersectSegment({0, 130}, {200, 130}, out));
    // Starting inside: 20 units along the path.
    EXPECT_TRUE(object.IntersectSegment({100, 100}, {300, 100}, out));
    EXPECT_NEAR(out.x, 120.0, 1e-9);

    Point3d hit;
    EXPECT_TRUE(object.IntersectSegment3D({0, 100, 0}, {200, 100, 0}, hit));
    EXPECT_NEAR(hit.x, 80.0, 1e-9);
    // This segment ends 30 short of the surface: a hit must lie on the segment, not on its
    // extension.
    EXPECT_FALSE(object.IntersectSegment3D({0, 100, 0}, {50, 100, 0}, hit));
    EXPECT_TRUE(object.ContainsPoint3D({100, 100, 20}));
    EXPECT_FALSE(object.ContainsPoint3D({100, 100, 21}));
}

TEST_F(MotionTest, SignatureFieldsBendTheDetectionRange)
{
    static std::map<int32_t, SpaceObject*> fields;
    TestSob field;
    field.m_signatureField = std::make_unique<SignatureField>(SignatureField{4.0, 1000.0});
    fields = {{1, &field}};
    GetSobServices().signatureFieldIndex = []
    { return static_cast<const std::map<int32_t, SpaceObject*>*>(&fields); };
    TestSob object;
    object.SetPosition(500, 0, 0.0);
    ++RenderFrameCounter;
    // 2 x 100 + sqrt(4) x 1 x 300 x 0.5^3
    EXPECT_NEAR(object.DetectionRange(), 200.0 + 2.0 * 300.0 * 0.125, 1e-9);

    field.m_signatureField->strength = 0.5; // weak fields hide: -0.05 / 0.5
    TestSob hidden;
    hidden.SetPosition(0, 0, 0.0);
    ++RenderFrameCounter;
    // At its centre the weak field counts in full and takes off sqrt(0.1) x 0.33333 x 300, about
    // 31.6, leaving about 168.4.
    EXPECT_NEAR(hidden.DetectionRange(), 200.0 - std::sqrt(0.1) * 1.0 * 0.33333 * 300.0, 1e-9);
}
