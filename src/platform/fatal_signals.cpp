#include "platform/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace platform
{

namespace
{

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS};

std::atomic<FatalSignalHandler> g_crashHandler{nullptr};
std::atomic<FatalSignalHandler> g_abortHandler{nullptr};
std::atomic<unsigned> g_watchdogSeconds{0};

void OnFatalSignal(int signalNumber, siginfo_t*, void*)
{
    // SA_RESETHAND did this already; done again because some runtimes (ThreadSanitizer's) emulate signal
    // delivery without it. A crash inside the handler now ends the process.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signalNumber, &defaultAction, nullptr);
    // The watchdog: SIGALRM's default action ends the process should the handler hang.
    sigaction(SIGALRM, &defaultAction, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(g_watchdogSeconds.load());

    const FatalSignalHandler handler =
        signalNumber == SIGABRT ? g_abortHandler.load() : g_crashHandler.load();
    if (handler != nullptr)
        handler(signalNumber);

    // The disposition is the default again since entry, and the signal is not blocked (SA_NODEFER).
    raise(signalNumber);
}

bool SetUpAlternateStack()
{
    const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    // Kept for the life of the thread; a handler may run on it at any time.
    static char* memory = new char[size];
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    return sigaltstack(&stack, nullptr) == 0;
}

bool Install(int signalNumber)
{
    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(signalNumber, &action, nullptr) == 0;
}

} // namespace

bool InstallFatalSignalHandlers(FatalSignalHandler crashHandler, FatalSignalHandler abortHandler,
                                unsigned watchdogSeconds)
{
    g_crashHandler = crashHandler;
    g_abortHandler = abortHandler;
    g_watchdogSeconds = watchdogSeconds;
    bool installed = SetUpAlternateStack();
    for (int signalNumber : kFaultSignals)
        installed = Install(signalNumber) && installed;
    return Install(SIGABRT) && installed;
}

void RestoreDefaultSignalHandling()
{
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signalNumber : kFaultSignals)
        sigaction(signalNumber, &defaultAction, nullptr);
    sigaction(SIGABRT, &defaultAction, nullptr);
}

void WriteSignalSafe(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace platform
