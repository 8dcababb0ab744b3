/*
 * Runs the patcher window in a terminal from a single poll loop. A pass waits at most 200 ms for
 * the window's two descriptors, the signal pipe or the input, hands what arrived to the window as
 * events or button presses, then gives it a tick. The window answers through the PatcherView
 * calls, and close() sets the flag that ends the loop. The signal handler only puts a byte on a
 * pipe, so window code runs in the loop and not inside a handler.
 */
#include "console_view.h"

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace refitter
{
namespace
{

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, and write can change it.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals become their numbers as bytes on a pipe for as long as the object lives.
class StopSignals
{
public:
    StopSignals()
    {
        // Non-blocking, so a full pipe cannot stall the handler; close-on-exec keeps the pipe out
        // of programs started from here.
        if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &action, &previous_[i]);
    }
    ~StopSignals()
    {
        // The old handlers come back before the pipe is closed; otherwise a signal in between
        // would write to a closed or reused descriptor.
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &previous_[i], nullptr);
        close(g_signalPipe[0]);
        close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    int descriptor() const { return g_signalPipe[0]; }

private:
    struct sigaction previous_[std::size(kStopSignals)] = {};
};

// Reads what is waiting into bytes; false at the end of the input or when it cannot be read.
bool Drain(int descriptor, std::string& bytes)
{
    char buffer[256];
    bytes.clear();
    const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
    // Nothing to read yet is not the end: the result is true and bytes stays empty.
    if (read < 0)
        return errno == EAGAIN || errno == EINTR;
    bytes.assign(buffer, size_t(read));
    return read > 0;
}

} // namespace

void ConsoleView::render(const ViewState& state)
{
    if (state.status == status_)
        return;
    status_ = state.status;
    out_ << "Status: " << status_ << '\n';
    out_.flush();
}

void ConsoleView::appendLog(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        out_ << StripColourCodes(line) << '\n';
    out_.flush();
}

void ConsoleView::run(PatcherWindow& window, bool autostart, int input)
{
    // Installed before create, so a stop signal that arrives during it waits in the pipe for the
    // loop.
    StopSignals signals;
    window.create(*this, autostart, true);
    bool inputOpen = input >= 0;
    while (!closed_)
    {
        // poll skips a negative descriptor. That takes out an input that has ended, which would
        // otherwise wake every pass at once.
        pollfd watched[4] = {
            {window.sinkDescriptor(), POLLIN, 0},
            {window.threadDescriptor(), POLLIN, 0},
            {signals.descriptor(), POLLIN, 0},
            {inputOpen ? input : -1, POLLIN, 0},
        };
        // A signal interrupts poll even with SA_RESTART. The revents fields are then still 0, and
        // the next pass finds the byte in the pipe.
        if (poll(watched, 4, 200) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            window.onSinkEvent();
        if (watched[1].revents != 0)
            window.onThreadFinished();
        std::string bytes;
        if (watched[2].revents != 0 && Drain(signals.descriptor(), bytes))
            for (char stop : bytes)
            {
                if (closed_)
                    break;
                if (stop == SIGINT)
                    window.onButton(WindowButton::Cancel);
                else
                    window.onTerminate();
            }
        if (watched[3].revents != 0 && !closed_)
        {
            inputOpen = Drain(input, bytes);
            // One read can hold several lines: two newlines press the button twice, unless the
            // first press closes the window.
            for (char c : bytes)
                if (c == '\n' && !closed_)
                    window.onButton(WindowButton::Main);
        }
        if (!closed_)
            window.onTick();
        if (!closed_ && !inputOpen && window.waitsForInput())
        {
            out_ << "The input has ended: nothing is left to wait for.\n";
            out_.flush();
            window.onClose();
        }
    }
}

} // namespace refitter
