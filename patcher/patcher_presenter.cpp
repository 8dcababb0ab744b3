/*
 * Decides what the patcher window shows and what its buttons and timer do, without touching the
 * window itself. Progress snapshots go in through update and come out as the texts, bar, lights
 * and counters of view_; button presses, ticks and the end of the thread come back as a
 * WindowCommand. The last snapshot, the running flag and the current countdown are the shared
 * state from which refreshTexts rebuilds the labels. The final snapshot has to be passed to update
 * before onThreadFinished, which picks the countdown from its result.
 */
#include "patcher_presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace refitter
{
namespace
{

constexpr double kCountdownSeconds = 5.0;
constexpr double kCounterRefreshSeconds = 0.6;

// What one phase looks like: its status word, how many of the three lights are lit, whether the
// bar runs without a measured position, and whether the file line is shown.
struct PhaseRow
{
    const char* word;
    int lights;
    bool marquee;
    bool fileLine;
};

// By PatchPhase.
constexpr PhaseRow kPhases[] = {
    {"Idle", 0, false, false},         {"Connecting", 0, true, false},   {"Connected", 1, true, false},
    {"Hashing", 1, false, true},       {"Communicating", 1, true, false}, {"Downloading", 2, false, true},
    {"Decompressing", 2, true, true},  {"Installing", 3, true, false},    {"Complete", 3, false, false},
};

// A phase outside the enum falls back to the Idle row instead of indexing past the table.
const PhaseRow& Row(int phase)
{
    return kPhases[phase >= Idle && phase <= Complete ? phase : Idle];
}

// The result is cut at 1023 characters.
template <class... Arguments> std::string Format(const char* format, Arguments... arguments)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

} // namespace

std::string WindowTitle(bool cowbell, const std::string& status)
{
    std::string title = (cowbell ? "Refitter More Cowbell Edition\u2122 [" : "Quorvane Refitter [") + status + "]";
    if (title.size() > 515)
        title.resize(515);
    return title;
}

PatcherPresenter::PatcherPresenter(bool cowbell, Clock clock) : cowbell_(cowbell), clock_(std::move(clock))
{
    refreshTexts();
}

std::string PatcherPresenter::statusText() const
{
    if (countdown_ != CountdownKind::None)
    {
        const char* word = countdown_ == CountdownKind::Retrying     ? "Retrying"
                           : countdown_ == CountdownKind::Restarting ? "Restarting"
                                                                     : "Launching";
        return Format("%s in %.0fs", word, kCountdownSeconds - (clock_() - countdownStart_));
    }
    if (progress_.phase != Complete)
    {
        if (progress_.phase == Downloading && cowbell_)
            return "Adding More Cowbell";
        return Row(progress_.phase).word;
    }
    switch (progress_.result)
    {
    case ReadyToPlay:
        return "Ready to Play";
    case Failed:
        return progress_.resultMessage.empty() ? "Update Failed" : progress_.resultMessage;
    case Canceled:
        return "Update Canceled";
    case RestartRequired:
        return "Restart Required";
    default:
        return "Ready";
    }
}

void PatcherPresenter::update(const PatchProgress& progress, bool running)
{
    progress_ = progress;
    running_ = running;
    const PhaseRow& row = Row(progress.phase);

    view_.fileLineShown = row.fileLine;
    view_.fileLine = row.fileLine ? Format("%s %d/%d", progress.currentName.c_str(), progress.downloadIndex,
                                           progress.queuedFiles)
                                  : std::string();
    // A failed run names its reason on that line: the log is usually hidden.
    if (progress.phase == Complete && progress.result == Failed && !progress.lastError.empty())
    {
        view_.fileLineShown = true;
        view_.fileLine = progress.lastError;
    }

    // A total of 0 (a download before its first report) stands for an empty bar.
    const double fraction = progress.total > 0 ? progress.barValue / progress.total : 0.0;
    view_.marquee = row.marquee;
    const bool barPhase = progress.phase > Idle && progress.phase < Complete;
    // The clamp keeps the bar in range when the reported position exceeds the total. A position of
    // 300 out of 1200 fills a quarter of kBarRange; marquee phases, Idle and Complete give 0.
    view_.bar = barPhase && !row.marquee ? int(std::clamp(fraction, 0.0, 1.0) * kBarRange) : 0;

    const double now = clock_();
    // A new phase refreshes the counters at once; within a phase they change at most every 0.6
    // seconds, so the figures stay readable while the bar moves with each update.
    if (progress.phase != refreshedPhase_ || now - refreshedAt_ >= kCounterRefreshSeconds)
    {
        refreshedPhase_ = progress.phase;
        refreshedAt_ = now;
        refreshCounters(fraction);
    }
    for (int i = 0; i < 3; ++i)
        view_.lights[size_t(i)] = i < row.lights;
    refreshTexts();
}

void PatcherPresenter::refreshCounters(double fraction)
{
    view_.remaining.clear();
    view_.speed.clear();
    if (progress_.phase == Hashing)
        view_.remaining = Format("[%.0f/%.0f]", progress_.done, progress_.total);
    // The estimate divides by the fraction and the speed by the elapsed time, so both wait for
    // more than one second and more than one percent. Until then the two texts stay empty.
    if (progress_.phase != Downloading || progress_.elapsed <= 1.0 || fraction <= 0.01)
        return;
    // Assumes the rest runs at the average pace so far: 10 seconds for a quarter of the file gives
    // 10 * (4 - 1) = 30 seconds left.
    const double remaining = progress_.elapsed * (1.0 / fraction - 1.0);
    if (remaining > 0)
    {
        // Each unit passes its fraction down to the next: 5400 seconds are 1.5 hours, shown as 1
        // hour, 30 minutes and 0 seconds. Without the floor on hours, "%.0f" could round them up.
        const double hours = remaining / 3600.0;
        const double minutes = (hours - std::floor(hours)) * 60.0;
        const double seconds = (minutes - std::floor(minutes)) * 60.0;
        view_.remaining =
            Format("Remaining:\n%02.0f:%02.0f:%02.0f", std::floor(hours), std::floor(minutes), seconds);
    }
    view_.speed = Format("%.1fKB/s", progress_.done / (progress_.elapsed * 1024.0));
}

// The order of the checks is the priority: a restart or launch countdown first, then a running
// thread, then the last result. A restart counts down on the cancel button while the main button
// is disabled and keeps its text; a launch or retry counts down on the main button.
void PatcherPresenter::refreshTexts()
{
    view_.status = statusText();
    view_.title = WindowTitle(cowbell_, view_.status);
    ButtonState& main = view_.mainButton;
    ButtonState& cancel = view_.cancelButton;
    if (countdown_ == CountdownKind::Restarting)
    {
        cancel = {view_.status, true};
        main.enabled = false;
        return;
    }
    if (countdown_ == CountdownKind::Launching)
    {
        cancel = {"Close", true};
        main = {view_.status, true};
        return;
    }
    if (running_)
    {
        cancel = {"Cancel", true};
        main = {"Updating...", false};
        return;
    }
    cancel = {"Close", true};
    switch (progress_.result)
    {
    case None:
        main = {"Begin Update", true};
        break;
    case ReadyToPlay:
        main = {"Launch Game", true};
        break;
    case Failed:
    case Canceled:
        main = {countdown_ == CountdownKind::Retrying ? view_.status : "Retry", true};
        break;
    default: // RestartRequired keeps its text
        main.enabled = true;
    }
}

// While the log is hidden, the lines passed in are dropped and not kept for when it is shown.
std::vector<std::string> PatcherPresenter::takeLogLines(std::vector<std::string> lines) const
{
    if (!view_.logShown)
        lines.clear();
    return lines;
}

void PatcherPresenter::showLog(bool shown)
{
    view_.logShown = shown;
    view_.logButton = shown ? "Hide Log" : "Show Log";
}

// Asking again for the countdown already running keeps its start time, so repeated calls cannot
// postpone its end.
void PatcherPresenter::startCountdown(CountdownKind kind)
{
    if (countdown_ == kind)
        return;
    countdown_ = kind;
    countdownStart_ = clock_();
}

// Wipes the previous outcome right away, so the buttons switch to the running state before the new
// run's first snapshot arrives.
void PatcherPresenter::onRunStarted()
{
    countdown_ = CountdownKind::None;
    running_ = true;
    progress_.phase = Idle;
    progress_.result = None;
    progress_.resultMessage.clear();
    refreshTexts();
}

// During a restart or launch countdown both buttons close the window, but only the main one
// carries the action out; the other abandons it. A retry countdown is not special here: the main
// button starts the run early through the Failed result.
WindowCommand PatcherPresenter::onButton(WindowButton button)
{
    const bool main = button == WindowButton::Main;
    if (countdown_ == CountdownKind::Restarting || countdown_ == CountdownKind::Launching)
    {
        if (!main)
            return {WindowCommand::Close, ExitAction::None};
        return {WindowCommand::Close, countdown_ == CountdownKind::Launching ? ExitAction::LaunchClient
                                                                            : ExitAction::RestartUpdater};
    }
    if (running_)
        return {main ? WindowCommand::Nothing : WindowCommand::Cancel};
    if (!main)
        return {WindowCommand::Close};
    switch (progress_.result)
    {
    case ReadyToPlay:
        return {WindowCommand::Close, ExitAction::LaunchClient};
    case RestartRequired:
        return {};
    default:
        return {WindowCommand::StartRun};
    }
}

WindowCommand PatcherPresenter::onTick()
{
    WindowCommand command;
    if (countdown_ != CountdownKind::None && clock_() - countdownStart_ >= kCountdownSeconds)
    {
        const CountdownKind kind = countdown_;
        // Cleared before acting, so an expired countdown fires once. A retry then takes the same
        // path as a press of the main button.
        countdown_ = CountdownKind::None;
        if (kind == CountdownKind::Retrying)
            command = onButton(WindowButton::Main);
        else
            command = {WindowCommand::Close, kind == CountdownKind::Launching ? ExitAction::LaunchClient
                                                                             : ExitAction::RestartUpdater};
    }
    // Runs on each tick, as this is what makes the displayed seconds go down.
    refreshTexts();
    return command;
}

// A canceled run starts no countdown and waits for the user to press Retry; so does a finished one
// when launchWhenComplete is false, with Launch Game on the button. The running flag must drop
// before the texts are rebuilt, or they would still say "Updating...".
WindowCommand PatcherPresenter::onThreadFinished(bool launchWhenComplete)
{
    running_ = false;
    if (progress_.result == ReadyToPlay && launchWhenComplete)
        startCountdown(CountdownKind::Launching);
    else if (progress_.result == Failed)
        startCountdown(CountdownKind::Retrying);
    else if (progress_.result == RestartRequired)
        startCountdown(CountdownKind::Restarting);
    refreshTexts();
    return {};
}

} // namespace refitter
