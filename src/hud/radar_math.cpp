/*
 * Arithmetic behind the radar: zoom level to range to magnification to drawing scale, plus ring
 * vertex counts, radar-to-world conversion and click picking. The functions keep no state of their
 * own. The caller holds the current magnification and the pick list, and passes them in again on
 * the next call.
 */
#include "hud/radar_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qvgui
{

namespace
{

constexpr int32_t kCycleReach = 10;
constexpr int64_t kCycleTime = 2000;
// The weapon ring's vertex count is held here: a far weapon range must not ask for millions.
constexpr int32_t kMaximumRingVertices = 360;

} // namespace

int32_t RadarZoomRange(int32_t level)
{
    return 500 << std::clamp(level, 0, kRadarZoomLevels - 1);
}

double RadarTargetMagnification(int32_t level, double maximumRange)
{
    // With a maximum range of 3000, level 0 (range 500) gives 6 and level 2 (range 2000) gives
    // 1.5.
    return maximumRange / std::clamp(RadarZoomRange(level), 500, 16000);
}

double StepRadarMagnification(double current, double target, double seconds)
{
    const double difference = target - current;
    // Speed is five times the remaining difference per second, but at least 0.4, so the approach
    // ends instead of creeping. From 1 towards 2, 0.1 s moves it to 1.5.
    const double step = std::max(0.4, 5.0 * std::fabs(difference)) * std::max(seconds, 0.0);
    if (step >= std::fabs(difference))
        return target;
    return current + (difference > 0 ? step : -step);
}

double RadarScale(double userScale, double magnification, double maximumRange)
{
    if (userScale < 0.1 || userScale > 100)
        userScale = 1;
    if (magnification < 0.1 || magnification > 100)
        magnification = 32;
    return 0.5 * userScale * magnification / maximumRange;
}

int32_t RingVertexCount(int32_t width, int32_t height, double rx, double ry)
{
    const double base = height > width ? 2.0 * (height / 2.0) * ry / 3.0 : 2.0 * (width / 2.0) * rx / 3.0;
    // The cap comes before the cast so a huge radius still fits an int; the division rounds down
    // to a multiple of four.
    const auto count = static_cast<int32_t>(std::min(base, 1e6)) / 4 * 4;
    return std::clamp(count, 32, kMaximumRingVertices);
}

int32_t WeaponRingVertexCount(int32_t width, int32_t height, double rx, double ry)
{
    const double base = height > width ? (height / 2.0) * ry / 3.0 : (width / 2.0) * rx / 3.0;
    return std::clamp(static_cast<int32_t>(std::min(base, 1e6)), 32, kMaximumRingVertices);
}

void RadarToWorld(double referenceX, double referenceY, double radarX, double radarY, double scale, int32_t& x,
                  int32_t& y)
{
    x = static_cast<int32_t>(referenceX + radarX / scale);
    // World y runs opposite to radar y, hence the minus. The scale must not be zero.
    y = static_cast<int32_t>(referenceY - radarY / scale);
}

bool RadarReaches(double distance, int32_t size, int32_t size2, double maximumRange)
{
    return distance - std::max({size, size2, 2}) <= maximumRange;
}

int32_t NextRadarPick(RadarPickList& list, int32_t x, int32_t y, int64_t now, int32_t playerShipId,
                      const std::function<std::vector<int32_t>()>& build,
                      const std::function<bool(int32_t)>& exists)
{
    // The time is that of the click that built the list; cycling doesn't renew it.
    const bool cycling = !list.ids.empty() && std::abs(x - list.pressX) <= kCycleReach &&
                         std::abs(y - list.pressY) <= kCycleReach && now - list.time <= kCycleTime;
    size_t start = 0;
    if (cycling)
        start = list.chosen + 1;
    else
    {
        list.ids = build();
        list.pressX = x;
        list.pressY = y;
        list.time = now;
    }
    const size_t count = list.ids.size();
    for (size_t step = 0; step < count; ++step)
    {
        // Wrapping tries the previous choice last, so a lone blip is picked again.
        const size_t index = (start + step) % count;
        const int32_t id = list.ids[index];
        if (id != playerShipId && exists(id))
        {
            list.chosen = index;
            return id;
        }
    }
    return 0;
}

} // namespace qvgui
