#include "core/table_sine.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{

constexpr int kEntries = 32768;
constexpr double kTurn = 6.2831854820251465; // 2 pi as a 32-bit float
constexpr double kEntriesPerRadian = 5215.18903010937;

const std::array<double, kEntries>& Table()
{
    static const auto* const table = []
    {
        auto* entries = new std::array<double, kEntries>();
        for (int i = 0; i < kEntries; ++i)
            (*entries)[i] = std::sin(i * kTurn / kEntries);
        return entries;
    }();
    return *table;
}

} // namespace

double TableSine(double angle)
{
    if (angle < 0.0)
        return -TableSine(-angle);
    const double scaled = angle * kEntriesPerRadian;
    // Beyond a 64-bit integer (or not a number) there is no angle left to read.
    if (!(scaled < 9.0e18))
        return 0.0;
    return Table()[static_cast<std::size_t>(static_cast<int64_t>(scaled) & (kEntries - 1))];
}
