/*
 * Advances a random generator's state and holds the shared instance.
 */
#include "core/xorshift128.h"

uint32_t Xorshift128Next(Xorshift128State& state)
{
    const uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

Xorshift128State& SharedXorshift128()
{
    static Xorshift128State state;
    return state;
}

void SeedSharedXorshift128(uint32_t timeSeconds)
{
    // The nonzero constants rule out the all-zero state, which would yield only zeros, even for
    // time 0.
    SharedXorshift128() = Xorshift128State{timeSeconds, 362436069, 521288629, 88675123};
}
