/*
 * Drives single space objects through frames and server corrections and compares position,
 * velocity, heading and pending corrections with fixed numbers. Time comes from GameClock, which
 * Step advances, so the results do not depend on real time. A plain TestSob and a TestHusk are
 * used side by side because they take server motion differently. Most values are exact; a
 * tolerance is used where trigonometry or rounding enters.
 */
#include "app/services/game_values.h"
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
    // The clock moves first, because the delta is the clock minus m_lastUpdate. A test sets
    // m_lastUpdate to the current clock beforehand; from then on each delta equals ms.
    GameClock += ms;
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
    // Velocities are per millisecond: 0.5 x 40 = 20 and -0.25 x 40 = -10, added to (100, 200).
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
    // This call records the distance still to go and takes the heading at once; the position
    // itself moves in the updates that follow.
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
    // The object stands at (2, 0.5), so the target is (152, 30.5). On its own the 30 would be
    // eased by 1.2 per frame; the 150 in x makes it jump as well.
    y = object.m_y + 30.0;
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
    // True is returned although the object has not moved yet. The velocity is taken at once, while
    // the 30 units wait for later updates.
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
    // The integer position drops the fraction toward zero: -3.2 becomes -3, where rounding down
    // would give -4.
    object.ApplyServerMotion(10.7, -3.2, 0.0, 0.0, 1.0);
    EXPECT_EQ(object.m_ix, 10);
    EXPECT_EQ(object.m_iy, -3);
    EXPECT_EQ(object.m_heading, 1.0);
}

TEST_F(MotionTest, ThrustBrakeAndRotate)
{
    TestSob object;
    // With the target heading at 0 the whole thrust goes into m_vx.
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
    // Set directly rather than by Thrust, so m_speed still reads 0 while a trace of motion
    // remains. Brake has to clear that too.
    object.m_vy = 0.00005;
    object.Brake(1.0);
    EXPECT_EQ(object.m_vy, 0.0);

    object.m_heading = 1.0;
    object.m_targetHeading = 1.5;
    // Both headings turn by the same amount, so the 0.5 still to be turned is kept.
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
    // Only 0.01 is left, less than a step of 0.2, so the heading lands exactly on the target
    // instead of passing it.
    husk.m_targetHeading = 1.21;
    Step(husk, 100);
    EXPECT_EQ(husk.m_heading, 1.21);
}

TEST_F(MotionTest, TimeOverrideHoldsForOneFrame)
{
    TestSob object;
    object.SetTimeBase(5);
    EXPECT_EQ(object.TimeBase(), 5);
    // The override is tied to the frame in which it was set. Once the counter moves on, both
    // getters fall back to GameClock.
    ++RenderFrameCounter;
    EXPECT_EQ(object.PeekTimeBase(), GameClock);
    EXPECT_EQ(object.TimeBase(), GameClock);
    EXPECT_EQ(object.m_timeOverride, 0);
}

TEST_F(MotionTest, NormalizeAngle)
{
    // Zero becomes a tiny positive angle, -7 gains two turns (about 5.566), 70000 is replaced by
    // half a turn, and 700 loses 100 turns at once and then 11 single ones (about 2.566). The
    // constants are single-precision pi values widened to double; exact ones would miss by about
    // 0.00002 after 111 turns, far over the tolerance.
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
    object.SerializePosition(out);
    // The heading travels as a 16-bit number of ten-thousandths: 3.0 becomes 30000. The largest
    // value, 6.5535, still covers a full turn.
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()),
              std::vector<uint8_t>(WireBytes().I32(-12).I32(34).U16(30000)));
    TestSob reader;
    BufIn in(out.Data(), out.Length());
    // Reading does not place the object: the position arrives as a pending correction, while the
    // heading is set directly.
    reader.UnserializePosition(in);
    EXPECT_EQ(reader.m_corrX, -12.0);
    EXPECT_EQ(reader.m_corrY, 34.0);
    EXPECT_DOUBLE_EQ(reader.m_heading, 3.0);
}

TEST_F(MotionTest, MassRules)
{
    TestSob object;
    // Two stored values are special: 0 reads as 1, and -1 as 2000000000. An ordinary mass is
    // returned unchanged.
    const std::pair<int32_t, double> cases[] = {{0, 1.0}, {-1, 2000000000.0}, {250, 250.0}};
    for (auto [mass, expected] : cases)
    {
        object.m_mass = mass;
        EXPECT_EQ(object.GetMass(), expected);
    }
}
