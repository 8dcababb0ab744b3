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

// The primary screen is the X screen; without a window manager no frame has a title bar.
TEST(DesktopWorkAreaTest, TheScreenSizeIsTheXScreensAndNoCaptionWithoutAWindowManager)
{
    const auto area = platform::SystemDesktop().WorkArea();
    const auto screen = platform::SystemDesktop().PrimaryScreenSize();
    ASSERT_TRUE(area.has_value());
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->first, area->right);
    EXPECT_EQ(screen->second, area->bottom);
    EXPECT_EQ(platform::SystemDesktop().CaptionHeight(), 0);
}

} // namespace
