// Crash handling: a process-wide handler for the signals that end a process on a fault or an abort.
//
// The handlers run on an alternate stack (so a stack overflow is handled too), each signal's disposition
// is reset to the default on entry (a crash inside the handler ends the process instead of looping),
// a watchdog alarm ends the process if the handler hangs, and the signal is raised again at the end so
// the process dies with its original cause. glog's own failure handler must not be installed as well.
#pragma once

#include <string_view>

namespace platform
{

// Called with the signal number, on the thread that received it. Keep to what is safe in a signal
// handler as far as possible.
using FatalSignalHandler = void (*)(int signalNumber);

// The crash handler takes the fault signals (segmentation fault, bus error, illegal instruction,
// arithmetic error, bad system call); the abort handler takes SIGABRT, which abort(), failed checks,
// pure virtual calls and uncaught exceptions end in. Either may be null: the process then just dies with
// the signal. The alternate stack is set up for the calling thread. Returns false when the handlers could
// not be installed.
bool InstallFatalSignalHandlers(FatalSignalHandler crashHandler, FatalSignalHandler abortHandler,
                                unsigned watchdogSeconds);

// Gives the fault and abort signals their default actions again: the process dies of them unhandled.
void RestoreDefaultSignalHandling();

// Writes the text to the file descriptor, stopping at the first failed write; safe in a signal handler.
void WriteSignalSafe(int fd, std::string_view text);

} // namespace platform
