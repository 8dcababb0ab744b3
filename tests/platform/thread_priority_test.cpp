/*
 * Checks that a thread lowering its own priority reads the new value back, while the thread that
 * started it keeps the old one.
 */
#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <thread>

using platform::ThreadPriority;

TEST(ThreadPriority, LoweringAppliesToTheCallingThreadOnly)
{
    const ThreadPriority before = platform::GetCurrentThreadPriority();
    ThreadPriority seen = ThreadPriority::Normal;
    bool lowered = false;
    std::thread worker(
        [&]
        {
            lowered = platform::SetCurrentThreadPriority(ThreadPriority::BelowNormal);
            seen = platform::GetCurrentThreadPriority();
        });
    // The join orders the worker's writes to lowered and seen before the reads below.
    worker.join();

    EXPECT_TRUE(lowered);
    EXPECT_EQ(seen, ThreadPriority::BelowNormal);
    EXPECT_EQ(platform::GetCurrentThreadPriority(), before);
}
