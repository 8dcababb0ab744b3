// What the patcher window shows and what its buttons and countdowns do, free of any toolkit. The views (the
// GTK window, the console) only draw the ViewState and report presses, ticks and the end of the run.
#pragma once

#include "patcher_output.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace refitter
{

enum class CountdownKind
{
    None = 0,
    Retrying = 1,
    Restarting = 2,
    Launching = 3,
};

enum class ExitAction
{
    None = 0,
    LaunchClient = 1,
    RestartUpdater = 2,
};

enum class WindowButton
{
    Main,   // "Begin Update", "Launch Game", "Retry", ...
    Cancel, // "Cancel" or "Close"
};

struct ButtonState
{
    std::string text;
    bool enabled = true;
};

// The progress bar's range.
constexpr int kBarRange = 1024;

struct ViewState
{
    std::string title;
    std::string status;
    ButtonState mainButton{"Begin Update", true};
    ButtonState cancelButton{"Cancel", true};
    bool fileLineShown = false;
    // The file and counters; after a failed run, the reason it failed.
    std::string fileLine;
    bool marquee = false;
    int bar = 0; // 0 to kBarRange
    bool logShown = false;
    std::string logButton = "Show Log";
    // The remaining time (or the hashing counter) and the speed; an empty text hides its line.
    std::string remaining;
    std::string speed;
    std::array<bool, 3> lights{};
};

// What a press, a tick or the end of a run asks of whoever runs the window.
struct WindowCommand
{
    enum Kind
    {
        Nothing,
        StartRun,
        Cancel, // ask the sink to cancel the run
        Close,  // close the window; the exit action follows
    };
    Kind kind = Nothing;
    ExitAction exitAction = ExitAction::None;

    bool operator==(const WindowCommand&) const = default;
};

class PatcherPresenter
{
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    PatcherPresenter(bool cowbell, Clock clock);

    // A new snapshot of the sink (taken under its lock); running: a patcher thread is going.
    void update(const PatchProgress& progress, bool running);
    // The lines to append to the log, oldest first: none while the log is hidden (they are dropped).
    std::vector<std::string> takeLogLines(std::vector<std::string> lines) const;

    WindowCommand onButton(WindowButton button);
    // Every 200 ms: acts on a countdown that has run for 5 s.
    WindowCommand onTick();
    // The run's thread has ended (the last snapshot holds its result).
    WindowCommand onThreadFinished(bool launchWhenComplete);
    // A run was started: any countdown stops.
    void onRunStarted();
    void showLog(bool shown);
    bool logShown() const { return view_.logShown; }

    CountdownKind countdown() const { return countdown_; }
    // The presenter's clock, in seconds.
    double now() const { return clock_(); }
    const ViewState& view() const { return view_; }
    // The status text (setStatus) for the current snapshot and countdown.
    std::string statusText() const;

private:
    void startCountdown(CountdownKind kind);
    void refreshCounters(double fraction);
    void refreshTexts();

    bool cowbell_;
    Clock clock_;
    PatchProgress progress_;
    bool running_ = false;
    CountdownKind countdown_ = CountdownKind::None;
    double countdownStart_ = 0;
    int refreshedPhase_ = -1;
    double refreshedAt_ = 0;
    ViewState view_;
};

// "Quorvane Refitter [<status>]", or the cowbell edition's title.
std::string WindowTitle(bool cowbell, const std::string& status);

} // namespace refitter
