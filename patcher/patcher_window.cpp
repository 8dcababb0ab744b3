/*
 * Carries work between the patcher thread, the output sink and the presenter. The view's loop
 * calls PatcherWindow on presses, ticks and descriptor events; it asks the presenter what follows,
 * hands the answer to perform and redraws. The thread reports its end through an eventfd, and the
 * loop must then call onThreadFinished, because a thread counts as running until it is joined.
 */
#include "patcher_window.h"

#include "settings.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace refitter
{

PatcherThread::PatcherThread() : finished_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (finished_ < 0)
        internalErrorBox("Patcher thread failed to start.");
}

PatcherThread::~PatcherThread()
{
    // A run still going ends with the process; one that ended is joined here.
    if (thread_.joinable())
        thread_.detach();
    close(finished_);
}

// The old thread must have been joined: assigning over a joinable std::thread ends the process.
// startRun checks running() for this.
void PatcherThread::start(std::function<void()> body)
{
    try
    {
        thread_ = std::thread(
            [this, body = std::move(body)]
            {
                body();
                const uint64_t one = 1;
                [[maybe_unused]] ssize_t ignored = write(finished_, &one, sizeof one);
            });
    }
    catch (const std::system_error&)
    {
        internalErrorBox("Patcher thread failed to start.");
    }
}

void PatcherThread::join()
{
    if (thread_.joinable())
        thread_.join();
    uint64_t count = 0;
    // The descriptor is non-blocking, so this returns at once even when nothing was written.
    [[maybe_unused]] ssize_t ignored = read(finished_, &count, sizeof count);
}

PatcherWindow::PatcherWindow(PatcherOutput& output, PatcherPresenter& presenter, std::function<void()> run)
    : output_(output), presenter_(presenter), run_(std::move(run))
{
}

PatcherWindow::~PatcherWindow() = default;

void PatcherWindow::create(PatcherView& view, bool autostart, bool logShown)
{
    view_ = &view;
    // Set before onSinkEvent below, because log lines taken while the log is hidden are dropped.
    presenter_.showLog(logShown);
    if (autostart)
        startRun();
    onSinkEvent();
}

void PatcherWindow::render()
{
    if (view_ != nullptr)
        view_->render(presenter_.view());
}

void PatcherWindow::onSinkEvent()
{
    std::vector<std::string> lines;
    output_.lock();
    presenter_.update(output_.progress(), thread_.running());
    while (std::optional<std::string> line = output_.popLogLine())
        lines.push_back(std::move(*line));
    // Reset under the lock: an update after this sets the event again.
    output_.resetEvent();
    // Appending and drawing come after the unlock, so a slow view does not hold up a thread
    // waiting for the lock.
    output_.unlock();
    lines = presenter_.takeLogLines(std::move(lines));
    if (view_ != nullptr && !lines.empty())
        view_->appendLog(lines);
    render();
}

void PatcherWindow::onThreadFinished()
{
    // Joined first, so that the update in onSinkEvent sees running() as false.
    thread_.join();
    // The run's last report (its result) before the countdown is chosen.
    onSinkEvent();
    if (terminating_)
    {
        perform({WindowCommand::Close, ExitAction::None});
        return;
    }
    perform(presenter_.onThreadFinished(view_ == nullptr || view_->launchWhenComplete()));
    render();
}

void PatcherWindow::onButton(WindowButton button)
{
    perform(presenter_.onButton(button));
    render();
}

void PatcherWindow::toggleLog()
{
    presenter_.showLog(!presenter_.logShown());
    render();
}

void PatcherWindow::onClose()
{
    perform({WindowCommand::Close, ExitAction::None});
}

void PatcherWindow::onTerminate()
{
    // A repeated request is ignored; it would otherwise move terminatedAt_ and put off the forced
    // close.
    if (closed_ || terminating_)
        return;
    terminating_ = true;
    terminatedAt_ = presenter_.now();
    if (thread_.running())
        output_.requestCancel();
    else
        perform({WindowCommand::Close, ExitAction::None});
}

void PatcherWindow::onTick()
{
    if (terminating_)
    {
        // The run stops at its next step; one that does not (a name lookup that hangs) ends with the process.
        if (presenter_.now() - terminatedAt_ >= kTerminateSeconds)
            perform({WindowCommand::Close, ExitAction::None});
        // The presenter gets no more ticks once termination has begun, so a countdown cannot start
        // a run or launch the game meanwhile.
        return;
    }
    perform(presenter_.onTick());
    render();
}

bool PatcherWindow::waitsForInput() const
{
    return !thread_.running() && presenter_.countdown() == CountdownKind::None;
}

void PatcherWindow::perform(const WindowCommand& command)
{
    switch (command.kind)
    {
    case WindowCommand::StartRun:
        startRun();
        break;
    case WindowCommand::Cancel:
        output_.requestCancel();
        break;
    case WindowCommand::Close:
        // The first close fixes the exit action; a later one, such as the run ending after the
        // window was closed, changes nothing.
        if (closed_)
            break;
        closed_ = true;
        exitAction_ = command.exitAction;
        if (view_ != nullptr)
            view_->close();
        break;
    case WindowCommand::Nothing:
        break;
    }
}

void PatcherWindow::startRun()
{
    if (thread_.running() || closed_ || terminating_)
        return;
    // Both resets come before the thread exists, so they cannot overlap with the new run's
    // reports.
    output_.resetForRun();
    presenter_.onRunStarted();
    thread_.start(run_);
}

} // namespace refitter
