// Cheap random numbers for per-frame code: one large table of 15-bit values filled once at start-up and
// handed out in order, wrapping at the end.
#pragma once

#include <cstdint>

inline constexpr int32_t kFastRandomTableSize = 2621440;
inline constexpr int32_t kFastRandomMax = 32767;

// Fills the table from a freshly seeded Mersenne Twister and restarts the position at the first entry.
// Also seeds rand() with the current time. Call it before other threads take values.
void FastRandomInit();

// Fills the table from a Mersenne Twister of the seed and restarts at the first entry: the same values on
// every run (pictures and tests that need repeatable effects).
void FastRandomSeed(uint32_t seed);

// The next entry, 0 to 32767. Fills the table first when it has not been filled yet (once, however many
// threads ask at the same time). Any thread may call it; concurrent callers may receive the same entry.
int32_t FastRandomNext();

// a + entry / 32767 x (b - a), with the entry taken as FastRandomNext does; both a and b can be returned.
double FastRandomRange(double a, double b);

// The next entry as a float from 0 to 1 (entry / 32767).
float RandomFloat();
