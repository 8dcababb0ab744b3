#include "platform/processors.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

// A process limited to some processors counts only those; the limit is put back afterwards.
TEST(UsableProcessors, FollowTheAffinityMask)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int all = platform::UsableProcessorCount();
    EXPECT_EQ(all, CPU_COUNT(&original));
    EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));

    // Keep only the first allowed processor (the mask applies to the calling thread, which is what the
    // count reads).
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
        {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(platform::UsableProcessorCount(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(platform::UsableProcessorCount(), all);
}
