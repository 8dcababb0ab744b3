#include "platform/desktop.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace
{

TEST(DesktopTest, NoDisplayMeansNoWorkArea)
{
    const ScopedEnv display("DISPLAY", ":9999");
    EXPECT_FALSE(platform::SystemDesktop().WorkArea().has_value());
}

} // namespace
