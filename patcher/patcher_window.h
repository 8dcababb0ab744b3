// The patcher window's behaviour, whatever draws it: it starts and joins the patcher thread, reads the log
// sink when its event fires, and carries out what the presenter decides. A view (the GTK window, the
// console, a test's fake) draws the state and calls in on presses, ticks and events.
#pragma once

#include "patcher_presenter.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace refitter
{

class PatcherView
{
public:
    virtual ~PatcherView() = default;
    virtual void render(const ViewState& state) = 0;
    // Lines with their colour codes, oldest first.
    virtual void appendLog(const std::vector<std::string>& lines) = 0;
    // The "Launch when complete" box.
    virtual bool launchWhenComplete() const = 0;
    // Ends the view's loop.
    virtual void close() = 0;
};

// One patcher thread at a time. When its body returns it writes to a descriptor of its own, which the
// view's loop watches and then calls PatcherWindow::onThreadFinished.
class PatcherThread
{
public:
    PatcherThread();
    ~PatcherThread();
    PatcherThread(const PatcherThread&) = delete;
    PatcherThread& operator=(const PatcherThread&) = delete;

    // Stops the program through internalErrorBox when the thread cannot start.
    void start(std::function<void()> body);
    // Waits for the thread and clears the descriptor.
    void join();
    bool running() const { return thread_.joinable(); }
    int finishedDescriptor() const { return finished_; }

private:
    std::thread thread_;
    int finished_ = -1;
};

class PatcherWindow
{
public:
    // run: the patcher thread's body (the patch run writing to output).
    PatcherWindow(PatcherOutput& output, PatcherPresenter& presenter, std::function<void()> run);
    ~PatcherWindow();

    // The view's first state: the log as the view starts it; the run starts at once with autostart.
    void create(PatcherView& view, bool autostart, bool logShown);

    // The sink's event is set.
    void onSinkEvent();
    // The thread's descriptor is set.
    void onThreadFinished();
    void onButton(WindowButton button);
    void toggleLog();
    // The window was closed by the window manager: the program ends without an exit action.
    void onClose();
    // A termination request from outside (SIGTERM): a run going is cancelled and the window closes once it
    // has ended, or kTerminateSeconds later whatever it does; without a run the window closes at once. No
    // exit action follows.
    void onTerminate();
    // Every 200 ms.
    void onTick();
    // No run is going and no countdown runs: only a press can change anything.
    bool waitsForInput() const;

    int sinkDescriptor() const { return output_.eventDescriptor(); }
    int threadDescriptor() const { return thread_.finishedDescriptor(); }
    bool runGoing() const { return thread_.running(); }
    bool closed() const { return closed_; }
    bool terminated() const { return terminating_; }
    ExitAction exitAction() const { return exitAction_; }

    static constexpr double kTerminateSeconds = 5.0;

private:
    void perform(const WindowCommand& command);
    void startRun();
    void render();

    PatcherOutput& output_;
    PatcherPresenter& presenter_;
    std::function<void()> run_;
    PatcherView* view_ = nullptr;
    PatcherThread thread_;
    bool closed_ = false;
    bool terminating_ = false;
    double terminatedAt_ = 0;
    ExitAction exitAction_ = ExitAction::None;
};

} // namespace refitter
