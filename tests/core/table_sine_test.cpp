// The table sine: zero at zero, odd, wrapping at a turn, and within the table's step of the true sine.
#include "core/table_sine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TableSine, IsOddWrapsAroundATurnAndStaysWithinOneStepOfTheSine)
{
    EXPECT_EQ(TableSine(0.0), 0.0);
    for (double angle : {0.3, 1.0, 2.5, 4.0, 6.0})
    {
        EXPECT_EQ(TableSine(-angle), -TableSine(angle)) << angle;
        EXPECT_NEAR(TableSine(angle), std::sin(angle), 2e-4) << angle;
        // A turn later the index wraps to the same entry, give or take one step of the table.
        EXPECT_NEAR(TableSine(angle + 6.2831854820251465), TableSine(angle), 2e-4) << angle;
    }
    // The entry of index 8192 is the sine of a quarter turn.
    EXPECT_NEAR(TableSine(8192.5 / 5215.18903010937), 1.0, 1e-12);
    EXPECT_EQ(TableSine(1e30), 0.0);
}
