/*
 * Provides table-based sine and cosine, angle and aiming arithmetic, a line and sphere
 * intersection, and conversion between RGB and HSL colours. The sine functions turn an angle into
 * a table index and fill the shared tables on first use, with a once flag guarding the fill and an
 * atomic flag announcing it. The other functions keep no state and work on their arguments alone.
 */
#include "core/geometry.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kTwoPiFloat = 6.2831855f;

std::array<double, kSineTableSize> g_sineTable{};
std::array<float, kSineTableSize> g_sineTableFloat{};
std::atomic<bool> g_trigTablesReady{false};
// Two threads taking their first sine at once must not both write the tables while the other reads.
std::once_flag g_trigTablesFill;

// Gives one colour channel for hue position t, between the low level p and the high level q. The
// channel rises over the first sixth of the circle, holds q up to one half, falls until two thirds
// and then stays at p. One wrap is enough for t between -1 and 2.
float HueToChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    else if (t > 1.0f)
        t -= 1.0f;

    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}
} // namespace

void InitTrigTables()
{
    std::call_once(g_trigTablesFill,
                   []
                   {
                       for (int32_t i = 0; i < kSineTableSize; ++i)
                       {
                           g_sineTable[i] = std::sin(i * kTwoPi / kSineTableSize);
                           g_sineTableFloat[i] = std::sin(static_cast<float>(i) * kTwoPiFloat /
                                                          static_cast<float>(kSineTableSize));
                       }
                       // Stored last with release order: a thread that sees true through the
                       // acquire load in TrigTablesReady also sees the filled tables.
                       g_trigTablesReady.store(true, std::memory_order_release);
                   });
}

bool TrigTablesReady()
{
    return g_trigTablesReady.load(std::memory_order_acquire);
}

// Does not fill the table itself; before InitTrigTables has run, the entries are all zero.
const std::array<double, kSineTableSize>& SineTable()
{
    return g_sineTable;
}

const std::array<float, kSineTableSize>& SineTableFloat()
{
    return g_sineTableFloat;
}

// For -1.0 radian the step is -162.97, truncated to -162; the remainder is negative, so 1024 is
// added and the index is 862.
int32_t SineTableIndex(double angle)
{
    // Reduce in floating point: converting a huge or non-finite step count to an integer is undefined.
    const double step = std::trunc(angle * (kSineTableSize / kTwoPi));
    if (!std::isfinite(step))
        return 0;
    double index = std::fmod(step, static_cast<double>(kSineTableSize));
    if (index < 0.0)
        index += kSineTableSize;
    return static_cast<int32_t>(index);
}

double FastSin(double angle)
{
    if (!TrigTablesReady())
        InitTrigTables();
    return SineTable()[static_cast<std::size_t>(SineTableIndex(angle))];
}

// Cosine is sine a quarter turn ahead, so one table serves both.
double FastCos(double angle)
{
    return FastSin(angle + 1.5707963267948966);
}

// For a = 3 and b = -3 the raw difference is 6, and one turn less gives about -0.283, the short
// way round.
double AngleDifference(double a, double b)
{
    double difference = std::fmod(a, kTwoPi) - std::fmod(b, kTwoPi);
    // The difference of two remainders can lie almost 4 pi out, so one correction is not always enough.
    while (difference > std::numbers::pi)
        difference -= kTwoPi;
    while (difference < -std::numbers::pi)
        difference += kTwoPi;
    return difference;
}

// The dot product gives the distance along the direction and the cross product the distance from
// the line, so (dx, dy) must have length 1 for these to be true distances. From (0, 0) along (1,
// 0), the point (10, 3) costs 6 + 10 = 16 and (-10, 3) costs 6 + 500 + 10 = 516.
double AimCost(double x, double y, double dx, double dy, double px, double py)
{
    const double along = (px - x) * dx + (py - y) * dy;
    const double across = (py - y) * dx - (px - x) * dy;
    const double sideCost = 2.0 * std::fabs(across);
    if (along > 0.0)
        return sideCost + along;
    return sideCost + 500.0 - along;
}

// Puts p0 + t x (p1 - p0) into the sphere's equation and solves the quadratic in t. For a unit
// sphere at the origin, p0 at x = -2 and p1 at x = 0, t is 1.5 and 0.5, so first lies at x = 1 and
// second at x = -1.
bool IntersectLineSphere(double centreX, double centreY, double centreZ, double radius, const Point3d& p0,
                         const Point3d& p1, Point3d& first, Point3d& second)
{
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double dz = p1.z - p0.z;

    const double a = dx * dx + dy * dy + dz * dz;
    // This is the squared distance between the points and the divisor below, so a near-zero value
    // has to leave here.
    if (std::fabs(a) < 1e-10)
        return false;

    const double b = 2.0 * ((p0.x - centreX) * dx + (p0.y - centreY) * dy + (p0.z - centreZ) * dz);
    const double k = centreX * centreX + centreY * centreY + centreZ * centreZ + p0.x * p0.x + p0.y * p0.y +
                     p0.z * p0.z - 2.0 * (centreX * p0.x + centreY * p0.y + centreZ * p0.z) - radius * radius;

    const double disc = b * b - 4.0 * a * k;
    if (disc < 0.0)
        return false;

    const double root = std::sqrt(disc);
    const double t1 = (root - b) / (2.0 * a);
    const double t2 = (-b - root) / (2.0 * a);
    first = {p0.x + t1 * dx, p0.y + t1 * dy, p0.z + t1 * dz};
    second = {p0.x + t2 * dx, p0.y + t2 * dy, p0.z + t2 * dz};
    return true;
}

HslRecord RgbToHsl(const ColourRecord& colour)
{
    const float r = colour.red;
    const float g = colour.green;
    const float b = colour.blue;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));

    HslRecord hsl;
    hsl.lightness = (max + min) / 2.0f;
    // Grey has no hue; returning here leaves hue and saturation at 0 and avoids dividing by a zero
    // spread.
    if (max == min)
        return hsl;

    const float d = max - min;
    hsl.saturation = hsl.lightness < 0.5f ? d / (max + min) : d / (2.0f - max - min);

    float hue;
    if (max == r)
        hue = (g - b) / d;
    else if (max != g)
        hue = (r - g) / d + 4.0f;
    else
        hue = (b - r) / d + 2.0f;
    hue *= 1.0f / 6.0f;
    // Hue turns negative when red is the largest channel and blue exceeds green; adding 1 brings
    // it back onto the circle.
    if (hue < 0.0f)
        hue += 1.0f;
    else if (hue > 1.0f)
        hue -= 1.0f;
    hsl.hue = hue;
    return hsl;
}

void HslToRgb(const HslRecord& hsl, ColourRecord& colour)
{
    const float l = hsl.lightness;
    const float s = hsl.saturation;
    if (s == 0.0f)
    {
        colour.red = colour.green = colour.blue = l;
        return;
    }

    // q and p are the highest and lowest channel levels, with the lightness midway: lightness 0.5
    // and saturation 1 give q = 1 and p = 0.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    // Red and blue sit a third of the circle either side of green; HueToChannel wraps positions
    // that leave 0 to 1.
    colour.red = HueToChannel(p, q, hsl.hue + 1.0f / 3.0f);
    colour.green = HueToChannel(p, q, hsl.hue);
    colour.blue = HueToChannel(p, q, hsl.hue - 1.0f / 3.0f);
}
