// Converting a real to an integer with a plain cast is undefined when the value does not fit; values from
// the wire and from arithmetic on them go through this instead.
#pragma once

#include <cmath>
#include <limits>

// The value truncated toward zero, clamped to T's range; not-a-number gives 0.
template <typename T> T SaturatingCast(double value)
{
    static_assert(std::numeric_limits<T>::is_integer);
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}
