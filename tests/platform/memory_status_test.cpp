#include "platform/memory_status.h"

#include <gtest/gtest.h>

namespace
{

TEST(MemoryStatusTest, ReadsTheFiguresFromProcTexts)
{
    const std::string meminfo = "MemTotal:       16318480 kB\nMemFree:         1000000 kB\n"
                                "MemAvailable:    8159240 kB\nBuffers:          200000 kB\n";
    const std::string status =
        "Name:\tquorvane\nVmRSS:\t  300000 kB\nRssAnon:\t  250000 kB\nVmSwap:\t    1000 kB\n";
    const auto figures = platform::MemoryFiguresFromProc(meminfo, status);
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->totalPhysical, 16318480ull * 1024);
    EXPECT_EQ(figures->availablePhysical, 8159240ull * 1024);
    EXPECT_EQ(figures->processPrivate, 251000ull * 1024);

    // Without swap accounting the resident figure stands alone; a missing figure is no answer.
    EXPECT_EQ(platform::MemoryFiguresFromProc(meminfo, "RssAnon: 10 kB\n")->processPrivate, 10240u);
    EXPECT_FALSE(platform::MemoryFiguresFromProc("MemTotal: 1 kB\n", status).has_value());
    EXPECT_FALSE(platform::MemoryFiguresFromProc(meminfo, "RssAnon: lots\n").has_value());
    EXPECT_FALSE(platform::MemoryFiguresFromProc("", "").has_value());
}

TEST(MemoryStatusTest, TheSystemAnswers)
{
    const auto figures = platform::SystemMemoryStatus().Query();
    ASSERT_TRUE(figures.has_value());
    EXPECT_GT(figures->totalPhysical, 0u);
    EXPECT_LE(figures->availablePhysical, figures->totalPhysical);
    EXPECT_GT(figures->processPrivate, 0u);
}

} // namespace
