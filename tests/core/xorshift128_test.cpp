/*
 * Checks one step of the generator against known numbers, then that seeding the shared state
 * replaces only its first word.
 */
#include "core/xorshift128.h"

#include <gtest/gtest.h>

TEST(Xorshift128Test, StepsAsTheShiftRecipeSaysAndTheSharedStateIsSeeded)
{
    // The recipe's well-known first output from its standard start words.
    Xorshift128State state;
    EXPECT_EQ(Xorshift128Next(state), 3701687786u);
    // A step moves the words down one place, so x now holds what y started with.
    EXPECT_EQ(state.x, 362436069u);
    EXPECT_EQ(state.y, 521288629u);
    EXPECT_EQ(state.z, 88675123u);

    SeedSharedXorshift128(1000);
    Xorshift128State expected{1000, 362436069, 521288629, 88675123};
    const uint32_t first = Xorshift128Next(expected);
    EXPECT_EQ(Xorshift128Next(SharedXorshift128()), first);
    EXPECT_EQ(SharedXorshift128().w, first);
}
