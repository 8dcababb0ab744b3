// The radar's arithmetic: zoom ranges and magnification, the world-to-radar scale, the rings' vertex
// counts, the way back from the radar plane to the world, which objects it shows, and the cycling of left
// clicks through overlapping blips (kept by id and looked up again). Pure.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qvgui
{

inline constexpr int32_t kRadarZoomLevels = 6;
inline constexpr double kRadarMaximumRange = 16000;

// World units up to the edge ring: 500 at level 0, doubling to 16000 at level 5 (levels clamped).
int32_t RadarZoomRange(int32_t level);
// maximum range / zoom range (zoom range held within 500..16000).
double RadarTargetMagnification(int32_t level, double maximumRange);
// Moves the magnification toward the target by max(0.4, 5 x |difference|) per second, without overshooting.
double StepRadarMagnification(double current, double target, double seconds);
// The world-to-radar scale 0.5 x user scale x magnification / maximum range (a user scale outside 0.1..100
// counts as 1, a magnification outside it as 32).
double RadarScale(double userScale, double magnification, double maximumRange);
// Vertices of a fixed ring (multiple of 4, 32 to 360) and of the weapon ring (at least 32) for a render
// target of width x height and the ring's radii as fractions of the half sizes.
int32_t RingVertexCount(int32_t width, int32_t height, double rx, double ry);
int32_t WeaponRingVertexCount(int32_t width, int32_t height, double rx, double ry);
// A point of the radar plane back in whole world units around the reference point.
void RadarToWorld(double referenceX, double referenceY, double radarX, double radarY, double scale, int32_t& x,
                  int32_t& y);
// Whether an object at that 3D distance with its two sizes lies within the radar's range.
bool RadarReaches(double distance, int32_t size, int32_t size2, double maximumRange);

// The left-click pick list shared by every radar: the ids hit by the press that built it, in pick order.
struct RadarPickList
{
    std::vector<int32_t> ids;
    int32_t pressX = 0;
    int32_t pressY = 0;
    int64_t time = 0;
    size_t chosen = 0;
};
// The id a left press at (x, y) at time now picks (0: none): the next of the list while the press lies
// within 10 pixels and 2000 ms of the one that built it, else the first of a new list made by build. The
// player's ship and ids that no longer name an object (exists answers) are passed over.
int32_t NextRadarPick(RadarPickList& list, int32_t x, int32_t y, int64_t now, int32_t playerShipId,
                      const std::function<std::vector<int32_t>()>& build,
                      const std::function<bool(int32_t)>& exists);

} // namespace qvgui
