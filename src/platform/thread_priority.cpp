#include "platform/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform
{
namespace
{

// Linux keeps a nice value per thread (addressed by its kernel thread id); a step of 2 is a clear
// difference to the scheduler without starving the thread.
constexpr int kNiceStep = 2;

int NiceFor(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority::BelowNormal:
        return kNiceStep;
    case ThreadPriority::AboveNormal:
        return -kNiceStep;
    case ThreadPriority::Normal:
        break;
    }
    return 0;
}

id_t CurrentThreadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

} // namespace

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    return setpriority(PRIO_PROCESS, CurrentThreadId(), NiceFor(priority)) == 0;
}

ThreadPriority GetCurrentThreadPriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, CurrentThreadId());
    if (nice == -1 && errno != 0)
        return ThreadPriority::Normal;
    if (nice > 0)
        return ThreadPriority::BelowNormal;
    if (nice < 0)
        return ThreadPriority::AboveNormal;
    return ThreadPriority::Normal;
}

} // namespace platform
