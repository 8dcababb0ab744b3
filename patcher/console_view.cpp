#include "console_view.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace refitter
{
namespace
{

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGINT and SIGTERM become bytes on a pipe for as long as the object lives.
class StopSignals
{
public:
    StopSignals()
    {
        if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        close(g_signalPipe[0]);
        close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    int descriptor() const { return g_signalPipe[0]; }

private:
    struct sigaction previousInt_ = {};
    struct sigaction previousTerm_ = {};
};

// Reads what is waiting; the number of bytes of the given kind, or -1 at the end of the input.
int Drain(int descriptor, char counted)
{
    char buffer[256];
    const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
    if (read == 0)
        return -1;
    int count = 0;
    for (ssize_t i = 0; i < read; ++i)
        count += buffer[i] == counted;
    return count;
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
    StopSignals signals;
    window.create(*this, autostart, true);
    bool inputOpen = input >= 0;
    while (!closed_)
    {
        pollfd watched[4] = {
            {window.sinkDescriptor(), POLLIN, 0},
            {window.threadDescriptor(), POLLIN, 0},
            {signals.descriptor(), POLLIN, 0},
            {inputOpen ? input : -1, POLLIN, 0},
        };
        if (poll(watched, 4, 200) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            window.onSinkEvent();
        if (watched[1].revents != 0)
            window.onThreadFinished();
        if (watched[2].revents != 0)
            for (int stops = Drain(signals.descriptor(), 1); stops > 0 && !closed_; --stops)
                window.onButton(WindowButton::Cancel);
        if (watched[3].revents != 0 && !closed_)
        {
            const int presses = Drain(input, '\n');
            if (presses < 0)
                inputOpen = false;
            for (int i = 0; i < presses && !closed_; ++i)
                window.onButton(WindowButton::Main);
        }
        if (!closed_)
            window.onTick();
    }
}

} // namespace refitter
