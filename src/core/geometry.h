// Small geometry, colour and trigonometry functions shared by the game model and the view.
#pragma once

#include <array>
#include <cstdint>

// Sine tables: entry i is the sine of i x 2 pi / 1024, one table in double and one in float precision.
inline constexpr int32_t kSineTableSize = 1024;

// Fills both sine tables once and marks them ready; later calls (from any thread) wait for that fill.
void InitTrigTables();
bool TrigTablesReady();
const std::array<double, kSineTableSize>& SineTable();
const std::array<float, kSineTableSize>& SineTableFloat();

// The table entry for an angle in radians: angle x 1024 / (2 pi), truncated, taken modulo 1024 so that
// negative angles land on the matching entry near the end of the table. Not-a-number and infinities give 0.
int32_t SineTableIndex(double angle);

// The table's sine and cosine of an angle in radians; the tables are filled on first use. A negative angle
// gives the negated sine of its magnitude.
double FastSin(double angle);
double FastCos(double angle);

// The signed difference a - b of two angles in radians, always within [-pi, pi].
double AngleDifference(double a, double b);

// Cost by which target selection ranks a point (px, py) seen from (x, y) looking along (dx, dy): points
// ahead cost their distance along the direction plus twice their distance from the line; points level with
// or behind the origin cost at least 500 more.
double AimCost(double x, double y, double dx, double dy, double px, double py);

struct Point3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Where the infinite line through p0 and p1 meets the sphere: first the point toward p1, then the other one
// (equal for a tangent line). Returns false and leaves both outputs untouched when p0 and p1 (nearly)
// coincide or the line misses the sphere.
bool IntersectLineSphere(double centreX, double centreY, double centreZ, double radius, const Point3d& p0,
                         const Point3d& p1, Point3d& first, Point3d& second);

// A 32-bit ARGB colour's bytes divided by 255.
struct ColourRecord
{
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// Hue as a fraction of the colour circle; all three from 0 to 1.
struct HslRecord
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

// Alpha is neither read nor written by the two conversions.
HslRecord RgbToHsl(const ColourRecord& colour);
void HslToRgb(const HslRecord& hsl, ColourRecord& colour);
