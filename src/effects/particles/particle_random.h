// The particle code's own random numbers: two xorshift32 streams (A for unit vectors and birth angles, B
// for unit floats and ranges), both from 2463534242 at start and never reseeded, and the client's shared
// xorshift128 stream (C, seeded with the time at start-up). Floats come from filling a float's mantissa.
// Main thread only.
#pragma once

#include <vector3d.h>

#include <cstdint>

namespace particles
{

inline constexpr uint32_t kXorshift32Start = 2463534242u;

// Stream B: a float in [0, 1).
float NextUnitFloat();
// Stream B: a float between min(a, b) and max(a, b).
float RandomRange(float a, float b);
// Stream A: a vector of length 1.
irr::core::vector3df RandomUnitVector();
// Stream A: a float in [-1, 1).
float RandomSignedUnitFloat();
// Stream C: a float in [0, 1).
float RandomUnitFloat();
// Stream C: an integer between 0 and n (either sign).
int32_t RandomInt(int32_t n);

// Unit float from a drawn value: the mantissa's bits under the exponent of 1.0, minus 1.
float UnitFloatFromBits(uint32_t value);
// Back to the start state of streams A and B (for tests).
void ResetParticleStreams();

} // namespace particles
