// Runs work in a child process that is killed outright (SIGKILL, as a desktop's hard kill or a power cut
// would end the client) when a file replacement reaches a given step.
#pragma once

#include "core/file_replace.h"

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

inline FileReplaceStep KillStep = FileReplaceStep::HalfWritten;

// True when the child died by the kill at that step.
inline bool RunKilledAtFileStep(FileReplaceStep step, const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        KillStep = step;
        SetFileReplaceObserver(
            [](FileReplaceStep reached)
            {
                if (reached == KillStep)
                    ::raise(SIGKILL);
            });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

inline constexpr FileReplaceStep kFileReplaceSteps[] = {FileReplaceStep::HalfWritten, FileReplaceStep::Written,
                                                        FileReplaceStep::Synced, FileReplaceStep::Renamed};
