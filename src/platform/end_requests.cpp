#include "platform/end_requests.h"

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace platform
{
namespace
{

volatile std::sig_atomic_t terminationRequested = 0;
std::atomic<void (*)()> displayLostHandler{nullptr};

void OnTermination(int)
{
    terminationRequested = 1;
}

int OnDisplayLost(Display*)
{
    // Once only: what the handler saves must not run again if it ends up in the X library itself.
    if (void (*handler)() = displayLostHandler.exchange(nullptr))
        handler();
    // At once: nothing that tears the window down may run without its display.
    std::_Exit(1);
}

} // namespace

void CatchTerminationRequests()
{
    struct sigaction action = {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

bool TerminationRequested()
{
    return terminationRequested != 0;
}

void ReleaseTerminationRequests()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    terminationRequested = 0;
}

void SetDisplayLostHandler(void (*handler)())
{
    displayLostHandler.store(handler);
    XSetIOErrorHandler(handler != nullptr ? &OnDisplayLost : nullptr);
}

} // namespace platform
