// The client's shared xorshift128 stream: four 32-bit words seeded once at start-up, drawn by the
// particle effects and the typing-text animator on the main thread.
#pragma once

#include <cstdint>

struct Xorshift128State
{
    uint32_t x = 123456789;
    uint32_t y = 362436069;
    uint32_t z = 521288629;
    uint32_t w = 88675123;
};

// One step: t = x ^ (x << 11); x, y, z take y, z, w; w = w ^ (w >> 19) ^ t ^ (t >> 8). Answers the new w.
uint32_t Xorshift128Next(Xorshift128State& state);

// The process-wide state.
Xorshift128State& SharedXorshift128();

// x = the time in seconds, y, z and w their fixed start values.
void SeedSharedXorshift128(uint32_t timeSeconds);
