/*
 * Tests the trigonometry, aiming, line and sphere, and colour helpers, mostly with tables of
 * worked cases, backed by sweeps that check a general property over many inputs. Exact comparison
 * is used where a result has to be exact, such as the sine at a quarter turn, and a small
 * tolerance where rounding is expected. Tests that read sine table entries directly call
 * InitTrigTables first, while the threaded test leaves that call out to exercise the filling on
 * first use.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
} // namespace

TEST(SineTables, HoldTheSineAtEachStepAndRefillIdentically)
{
    InitTrigTables();
    ASSERT_TRUE(TrigTablesReady());

    const std::array<double, kSineTableSize>& table = SineTable();
    // The table has 1024 steps to a turn, so entry 256 is a quarter turn, 768 three quarters and
    // 128 an eighth. The peaks must be exactly 1 and -1, not merely close.
    EXPECT_EQ(table[0], 0.0);
    EXPECT_EQ(table[256], 1.0);
    EXPECT_EQ(table[768], -1.0);
    EXPECT_NEAR(table[128], std::sqrt(0.5), 1e-15);

    const std::array<float, kSineTableSize>& floats = SineTableFloat();
    EXPECT_EQ(floats[0], 0.0f);
    EXPECT_EQ(floats[256], 1.0f);
    EXPECT_EQ(floats[768], -1.0f);
    for (int i = 0; i < kSineTableSize; ++i)
        ASSERT_NEAR(floats[i], table[i], 1e-6) << "entry " << i;

    // These are copies because `table` and `floats` are references, which could show the refilled
    // contents and then be compared with themselves.
    const std::array<double, kSineTableSize> doublesBefore = table;
    const std::array<float, kSineTableSize> floatsBefore = floats;
    InitTrigTables();
    EXPECT_EQ(SineTable(), doublesBefore);
    EXPECT_EQ(SineTableFloat(), floatsBefore);
}

TEST(SineTablesDeathTest, TwoThreadsTakingTheirFirstSineAtOnceFillTheTablesOnce)
{
    // A fresh process; the thread sanitizer's run reports two fills racing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // InitTrigTables is deliberately not called: the first FastSin has to get the tables filled. A
    // thread that read a zero from an unfilled table would miss the 0.01 margin around 1 and turn
    // the exit code into 1.
    EXPECT_EXIT(
        {
            double sines[4] = {};
            std::vector<std::thread> threads;
            for (double& sine : sines)
                threads.emplace_back([&sine] { sine = FastSin(kPi / 2); });
            for (std::thread& thread : threads)
                thread.join();
            std::exit(std::all_of(std::begin(sines), std::end(sines), [](double s) { return std::abs(s - 1.0) < 0.01; }) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SineTables, IndexTruncatesAndWrapsToANonNegativeEntry)
{
    // The angle covered by one table entry, used to place the cases between two entries.
    const double step = 2.0 * kPi / kSineTableSize;
    struct Case
    {
        double angle;
        int32_t index;
    };
    // The angle is cut to a whole number of steps before wrapping: -1.5 steps become -1 and then
    // 1023, where rounding down would give 1022. For -2.5 pi, -1280 steps wrap to 768. NaN and the
    // infinities have no position in a turn and give entry 0.
    const Case cases[] = {
        {0.0, 0},
        {kPi / 2.0, 256},
        {1.5 * step, 1}, // truncated, not rounded
        {2.0 * kPi, 0},  // a full turn wraps to the start
        {2.0 * kPi + kPi, 512},
        {-0.5 * step, 0},    // truncation toward zero
        {-1.5 * step, 1023}, // negative angles wrap from the end
        {-kPi / 2.0, 768},
        {-2.0 * kPi - kPi / 2.0, 768},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SineTableIndex(c.angle), c.index) << "angle " << c.angle;

    // Far beyond the int range: still a valid entry.
    for (const double angle : {1e300, -1e300, 3e9, -3e9})
    {
        const int32_t index = SineTableIndex(angle);
        EXPECT_GE(index, 0) << angle;
        EXPECT_LT(index, kSineTableSize) << angle;
    }

    // A negative angle reads the sine of the mirrored positive one, negated.
    InitTrigTables();
    // This symmetry depends on cutting toward zero: if an angle lands on entry n, its negative
    // lands on 1024 - n. Rounding down would shift the negative side by one entry.
    for (const double angle : {0.3, 1.0, 2.9, 4.4, 6.0, 20.0})
        EXPECT_NEAR(SineTable()[SineTableIndex(-angle)], -SineTable()[SineTableIndex(angle)], 1e-12) << angle;
}

TEST(AngleDifference, WrapsIntoMinusPiToPi)
{
    struct Case
    {
        double a;
        double b;
        double expected;
    };
    // One added turn is not always enough: -6 - 6 = -12 becomes -5.717, still below -pi, and only
    // the second turn brings it to 0.566.
    const Case cases[] = {
        {0.1, 6.2, 0.1 - 6.2 + 2.0 * kPi},
        {3.0, -3.0, 6.0 - 2.0 * kPi},
        {-6.0, 6.0, -12.0 + 4.0 * kPi}, // needs two corrections
        {6.0, -6.0, 12.0 - 4.0 * kPi},
        {1.0, 0.5, 0.5}, // already in range: unchanged
        {-0.25, 0.5, -0.75},
        {0.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleDifference(c.a, c.b), c.expected, 1e-12) << c.a << " - " << c.b;
    // The first case again as a plain number: -6.1 + 6.2832 = 0.1832.
    EXPECT_NEAR(AngleDifference(0.1, 6.2), 0.1832, 1e-4);

    // Any pair lands in range and differs from a - b by whole turns.
    for (double a = -20.0; a <= 20.0; a += 0.37)
    {
        for (double b = -20.0; b <= 20.0; b += 0.41)
        {
            const double d = AngleDifference(a, b);
            ASSERT_GE(d, -kPi) << a << " - " << b;
            ASSERT_LE(d, kPi) << a << " - " << b;
            // The number of turns removed must be whole, otherwise the result would be in range
            // but point elsewhere. For -20 and 20 the difference -40 becomes about -2.301, which
            // is -6 turns away.
            const double turns = (a - b - d) / (2.0 * kPi);
            ASSERT_NEAR(turns, std::round(turns), 1e-9) << a << " - " << b;
        }
    }
}

TEST(AimCost, PrefersPointsAheadAndNearTheLine)
{
    struct Case
    {
        // The origin, the direction of the heading and the point to be rated.
        double x, y, dx, dy, px, py;
        double expected;
    };
    // The expected costs are the distance along the heading plus twice the distance across it,
    // with 500 more unless the point is truly ahead. So (10, 3) costs 10 + 2 * 3 = 16, while (0,
    // 10), which is level with the origin, costs 500 + 0 + 20 = 520.
    const Case cases[] = {
        {0, 0, 1, 0, 10, 0, 10},                            // straight ahead
        {0, 0, 1, 0, -10, 0, 510},                          // straight behind
        {0, 0, 1, 0, 0, 10, 520},                           // level with the origin, beside it
        {0, 0, 1, 0, 0, -10, 520}, {0, 0, 1, 0, 10, 3, 16}, // ahead, off the line: along plus twice across
        {5, 5, 0, -1, 5, -5, 10},                           // heading pi/2 looks along (0, -1)
        {5, 5, 0, -1, 5, 15, 510},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AimCost(c.x, c.y, c.dx, c.dy, c.px, c.py), c.expected)
            << "point " << c.px << ", " << c.py;
}

TEST(IntersectLineSphere, FindsBothCrossingsTowardP1First)
{
    Point3d first;
    Point3d second;

    // Through the centre (1, 2, 3) along x; the sphere lies beyond both points.
    ASSERT_TRUE(IntersectLineSphere(1, 2, 3, 1, {-5, 2, 3}, {-4, 2, 3}, first, second));
    // The line runs toward positive x, so the crossing at 1 + 1 = 2 comes first and the one at 1 -
    // 1 = 0 second. Both lie outside the segment from -5 to -4, which shows that the line is
    // treated as endless.
    EXPECT_NEAR(first.x, 2.0, 1e-12);
    EXPECT_NEAR(second.x, 0.0, 1e-12);
    EXPECT_NEAR(first.y, 2.0, 1e-12);
    EXPECT_NEAR(first.z, 3.0, 1e-12);
    EXPECT_NEAR(second.y, 2.0, 1e-12);
    EXPECT_NEAR(second.z, 3.0, 1e-12);

    // The same line run the other way swaps the order.
    ASSERT_TRUE(IntersectLineSphere(1, 2, 3, 1, {-4, 2, 3}, {-5, 2, 3}, first, second));
    EXPECT_NEAR(first.x, 0.0, 1e-12);
    EXPECT_NEAR(second.x, 2.0, 1e-12);

    // A diagonal line through the centre: both points at distance 2 from it.
    ASSERT_TRUE(IntersectLineSphere(0, 0, 0, 2, {0, 0, 0}, {1, 1, 1}, first, second));
    EXPECT_NEAR(std::hypot(first.x, first.y, first.z), 2.0, 1e-12);
    EXPECT_GT(first.x, 0.0);
    EXPECT_NEAR(std::hypot(second.x, second.y, second.z), 2.0, 1e-12);
    EXPECT_LT(second.x, 0.0);

    // Tangent: two equal points.
    ASSERT_TRUE(IntersectLineSphere(0, 0, 0, 1, {-3, 1, 0}, {3, 1, 0}, first, second));
    // The line y = 1 touches the unit sphere at (0, 1, 0). A single touching point counts as a hit
    // and fills both outputs.
    EXPECT_NEAR(first.x, 0.0, 1e-12);
    EXPECT_NEAR(first.y, 1.0, 1e-12);
    EXPECT_NEAR(second.x, first.x, 1e-12);
}

TEST(IntersectLineSphere, FailsWithoutTouchingTheOutputs)
{
    // Neither output may change on failure, so both start from values that no point on the unit
    // sphere can have.
    const Point3d marker{7, 8, 9};
    struct Case
    {
        const char* name;
        Point3d p0;
        Point3d p1;
    };
    // The first two cases start inside the sphere, where any real line would cross it. They fail
    // because points this close together give no usable direction. In the third, the line passes
    // at distance 2 from the centre of a sphere of radius 1.
    const Case cases[] = {
        {"coinciding points", {0.5, 0, 0}, {0.5, 0, 0}},
        {"nearly coinciding points", {0.5, 0, 0}, {0.5, 1e-6, 0}},
        {"line misses", {-3, 2, 0}, {3, 2, 0}},
    };
    for (const Case& c : cases)
    {
        Point3d first = marker;
        Point3d second = marker;
        EXPECT_FALSE(IntersectLineSphere(0, 0, 0, 1, c.p0, c.p1, first, second)) << c.name;
        EXPECT_EQ(first.x, marker.x) << c.name;
        EXPECT_EQ(first.z, marker.z) << c.name;
        EXPECT_EQ(second.y, marker.y) << c.name;
    }
}

TEST(ColourConversion, RgbToHslOfKnownColours)
{
    struct Case
    {
        ColourRecord colour;
        HslRecord expected;
    };
    // Colours are written as alpha, red, green, blue, and hue is a fraction of a full turn. For
    // (0.5, 0.25, 0.25) the lightness is 0.75 / 2 = 0.375 and the saturation 0.25 / 0.75 = 1/3.
    // For (0.9, 0.8, 1) the hue is (4 + 0.1 / 0.2) / 6 = 0.75 and the saturation 0.2 / (2 - 1.8) =
    // 1.
    const Case cases[] = {
        {{1, 1, 0, 0}, {0.0f, 1.0f, 0.5f}},        // red
        {{1, 0, 1, 0}, {1.0f / 3.0f, 1.0f, 0.5f}}, // green
        {{1, 0, 0, 1}, {2.0f / 3.0f, 1.0f, 0.5f}}, // blue
        {{1, 1, 0, 1}, {5.0f / 6.0f, 1.0f, 0.5f}}, // magenta: negative hue wrapped
        {{1, 0.5f, 0.25f, 0.25f}, {0.0f, 1.0f / 3.0f, 0.375f}},
        {{1, 0.6f, 0.6f, 0.6f}, {0.0f, 0.0f, 0.6f}},  // grey
        {{1, 1, 1, 1}, {0.0f, 0.0f, 1.0f}},           // white
        {{1, 0.9f, 0.8f, 1.0f}, {0.75f, 1.0f, 0.9f}}, // light: saturation over 2 - max - min
    };
    for (const Case& c : cases)
    {
        const HslRecord hsl = RgbToHsl(c.colour);
        EXPECT_NEAR(hsl.hue, c.expected.hue, 1e-6)
            << c.colour.red << " " << c.colour.green << " " << c.colour.blue;
        EXPECT_NEAR(hsl.saturation, c.expected.saturation, 1e-6) << c.colour.red;
        EXPECT_NEAR(hsl.lightness, c.expected.lightness, 1e-6) << c.colour.red;
    }
}

TEST(ColourConversion, HslToRgbKeepsAlphaAndRoundTrips)
{
    // The channels start at 0.9, which matches none of the expected results, so a channel left
    // unwritten would show.
    ColourRecord colour{0.25f, 0.9f, 0.9f, 0.9f};
    HslToRgb({2.0f / 3.0f, 1.0f, 0.5f}, colour);
    EXPECT_NEAR(colour.red, 0.0f, 1e-6);
    EXPECT_NEAR(colour.green, 0.0f, 1e-6);
    EXPECT_NEAR(colour.blue, 1.0f, 1e-6);
    EXPECT_EQ(colour.alpha, 0.25f);

    // Without saturation the hue has no effect, and each channel must equal the lightness exactly.
    HslToRgb({0.4f, 0.0f, 0.3f}, colour);
    EXPECT_EQ(colour.red, 0.3f);
    EXPECT_EQ(colour.green, 0.3f);
    EXPECT_EQ(colour.blue, 0.3f);
    EXPECT_EQ(colour.alpha, 0.25f);

    // Every colour of a coarse grid survives the trip to HSL and back.
    for (int r = 0; r <= 10; ++r)
    {
        for (int g = 0; g <= 10; ++g)
        {
            for (int b = 0; b <= 10; ++b)
            {
                // The grid includes black, white and the greys. There the largest and smallest
                // channel are equal, so the usual divisions for hue, and for black and white also
                // for saturation, would be by zero.
                const ColourRecord original{0.5f, r / 10.0f, g / 10.0f, b / 10.0f};
                // The -1 lies outside the colour range, so a channel that HslToRgb did not write
                // cannot pass.
                ColourRecord back{0.5f, -1, -1, -1};
                HslToRgb(RgbToHsl(original), back);
                ASSERT_NEAR(back.red, original.red, 1e-5) << r << " " << g << " " << b;
                ASSERT_NEAR(back.green, original.green, 1e-5) << r << " " << g << " " << b;
                ASSERT_NEAR(back.blue, original.blue, 1e-5) << r << " " << g << " " << b;
            }
        }
    }
}
