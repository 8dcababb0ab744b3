/*
 * Turns xorshift words into floats and vectors by placing their low 23 bits in a float's mantissa.
 * Two private states start equal but advance separately, so drawing unit vectors does not shift
 * the sequence of ranges; RandomUnitFloat and RandomInt draw from the shared generator instead.
 */
#include "effects/particles/particle_random.h"

#include "core/xorshift128.h"

#include <bit>
#include <cmath>

namespace particles
{
namespace
{
uint32_t streamA = kXorshift32Start;
uint32_t streamB = kXorshift32Start;

uint32_t Xorshift32(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// [2, 4) from the mantissa, moved to [-1, 1).
float SignedUnitFloatFromBits(uint32_t value)
{
    return std::bit_cast<float>((value & 0x7FFFFFu) | 0x40000000u) - 2.0f - 1.0f;
}
} // namespace

float UnitFloatFromBits(uint32_t value)
{
    return std::bit_cast<float>((value & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
}

void ResetParticleStreams()
{
    streamA = kXorshift32Start;
    streamB = kXorshift32Start;
}

float NextUnitFloat()
{
    return UnitFloatFromBits(Xorshift32(streamB));
}

float RandomRange(float a, float b)
{
    const float lo = std::fmin(a, b);
    const float hi = std::fmax(a, b);
    return lo + (hi - lo) * NextUnitFloat();
}

float RandomSignedUnitFloat()
{
    return SignedUnitFloatFromBits(Xorshift32(streamA));
}

irr::core::vector3df RandomUnitVector()
{
    for (;;)
    {
        const float x = RandomSignedUnitFloat();
        const float y = RandomSignedUnitFloat();
        const float z = RandomSignedUnitFloat();
        const float lengthSq = x * x + y * y + z * z;
        // Points outside the unit sphere are drawn again, since scaling them would favour the
        // cube's corners, and zero cannot be normalised.
        if (lengthSq != 0.f && lengthSq <= 1.f)
        {
            const float length = std::sqrt(lengthSq);
            return {x / length, y / length, z / length};
        }
    }
}

float RandomUnitFloat()
{
    return UnitFloatFromBits(Xorshift128Next(SharedXorshift128()));
}

int32_t RandomInt(int32_t n)
{
    if (n == 0)
        return 0;
    const float u = RandomUnitFloat();
    // For n = 3 the product lies in [0, 4) and truncates to 0 to 3; for n = -3 the same range is
    // added to -3. The 64-bit sum keeps n + 1 from overflowing.
    if (n > 0)
        return static_cast<int32_t>(static_cast<float>(static_cast<int64_t>(n) + 1) * u);
    return n + static_cast<int32_t>(static_cast<float>(1 - static_cast<int64_t>(n)) * u);
}

} // namespace particles
