/*
 * Maps a FastRandomNext value onto an inclusive range by remainder, using 64 bits so the span
 * cannot overflow.
 */
#include "model/math/random_int_range.h"

#include "core/fast_random.h"

#include <algorithm>

int32_t RandomIntRange(int32_t a, int32_t b)
{
    if (a == b)
        return a;
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b);
    return static_cast<int32_t>(low + FastRandomNext() % (high - low + 1));
}
