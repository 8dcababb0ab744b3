#include "effects/spk/random.h"

namespace SPK
{
namespace
{
// A non-zero state: xorshift32 never leaves 0 once there.
uint32_t state = 0x9E3779B9u;
} // namespace

void SetRandomSeed(uint32_t seed)
{
    state = seed != 0 ? seed : 0x9E3779B9u;
}

uint32_t RandomBits()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int32_t RandomInt(int32_t lo, int32_t hi)
{
    if (hi <= lo)
        return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int32_t>(lo + static_cast<int64_t>(RandomBits() % span));
}

float Random(float lo, float hi)
{
    // 24 random bits give a uniform float in [0, 1).
    const float unit = static_cast<float>(RandomBits() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * unit;
}

} // namespace SPK
