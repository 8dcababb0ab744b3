#include "platform/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform
{
namespace
{

// Linux keeps a nice value per thread (addressed by its kernel thread id). The steps are taken relative to
// the main thread's value, so that a process started under nice keeps its workers below its main thread;
// a step of 2 is a clear difference to the scheduler without starving the thread.
constexpr int kNiceStep = 2;

int NiceOf(id_t thread)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    return nice == -1 && errno != 0 ? 0 : nice;
}

int NormalNice()
{
    return NiceOf(static_cast<id_t>(getpid()));
}

int NiceFor(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority::BelowNormal:
        return NormalNice() + kNiceStep;
    case ThreadPriority::AboveNormal:
        return NormalNice() - kNiceStep;
    case ThreadPriority::Normal:
        break;
    }
    return NormalNice();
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
    const int relative = NiceOf(CurrentThreadId()) - NormalNice();
    if (relative > 0)
        return ThreadPriority::BelowNormal;
    if (relative < 0)
        return ThreadPriority::AboveNormal;
    return ThreadPriority::Normal;
}

} // namespace platform
