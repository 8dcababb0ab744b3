// Whether another thread of this process is blocked, as the kernel sees it: a test that must release a lock
// or a worker only once a thread waits for it waits until that thread sleeps, instead of giving it a fixed
// head start.
#pragma once

#include "support/wait_until.h"

#include <chrono>
#include <fstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

// The calling thread's id, for a thread that another one watches.
inline pid_t CurrentThreadId()
{
    return gettid();
}

// Whether the thread sleeps (blocked on a lock, a condition or another wait): its state in /proc is "S".
inline bool ThreadSleeps(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the command name, which ends with the line's last ')'.
    const size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// Waits until the thread sleeps; false when it did not within the bound.
inline bool WaitUntilThreadSleeps(pid_t thread, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    return WaitUntil([thread] { return ThreadSleeps(thread); }, bound, std::chrono::milliseconds(1));
}
