#include "platform/desktop.h"

#include <gtest/gtest.h>

namespace
{

// Xvfb runs without a window manager: the whole screen is the work area.
TEST(DesktopWorkAreaTest, TheScreenIsTheWorkAreaWithoutAWindowManager)
{
    const auto area = platform::SystemDesktop().WorkArea();
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->left, 0);
    EXPECT_EQ(area->top, 0);
    EXPECT_GT(area->right, 0);
    EXPECT_GT(area->bottom, 0);
}

} // namespace
