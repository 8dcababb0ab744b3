// The particle kit's one random source: every draw of the kit and of its engine binding (birth values,
// emitter directions, the birth drop at low frame rates, sort biases, update thinning) comes from here.
// The client seeds it from the clock at start-up; tests fix the seed. Main thread only.
#pragma once

#include <cstdint>

namespace SPK
{

void SetRandomSeed(uint32_t seed);

// The next raw 32-bit value.
uint32_t RandomBits();

// An integer from lo to hi, both included (lo when hi < lo).
int32_t RandomInt(int32_t lo, int32_t hi);

// A float from lo up to (not including) hi; lo when both are equal.
float Random(float lo, float hi);

} // namespace SPK
