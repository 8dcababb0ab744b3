/*
 * Measures named stretches of work and reports the costly ones. Mark starts or stops the timer
 * kept under a label; each stop updates running averages, the longest time, spikes and the timer's
 * share of the logic and render frames. Dump prints the significant timers as a table, and the
 * crash functions list those still open. All of it works on one State, and nothing is recorded
 * until the profiler is both enabled and not paused.
 */
#include "core/profiler.h"

#include "core/printf_text.h"
#include "core/process_values.h"

#include "platform/fatal_signals.h"

#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace profiler
{
namespace
{

// A significant timer not stopped for this long is reset rather than shown.
constexpr int64_t kForgetAfterMs = 300000;
// Stopped within this long of the dump: listed as active.
constexpr int64_t kActiveWithinMs = 5000;
// The longest time falls back to the average once it is this old.
constexpr int64_t kLongestLifetimeMs = 120000;
// A spike is only counted once the average has this many samples behind it.
constexpr int kStartsBeforeSpikes = 500;

// A monotonic clock, so adjusting the system time cannot distort a duration.
int64_t SystemSteadyClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct State
{
    // The transparent comparator lets find take a string_view without building a string. Map nodes
    // do not move, so references from GetTimer stay valid while other labels are added.
    std::map<std::string, Timer, std::less<>> timers;
    bool enabled = false;
    bool paused = true;
    // Zero means that no frame has been measured yet; AddToFrame then only accumulates.
    int64_t logicFrameTime = 0; // ms
    int64_t renderFrameTime = 0;
    SteadyClock clock = SystemSteadyClock;
    TextPromptLookup textPrompt = nullptr;
};

// Created on first use, so it is ready even for calls made while other statics are being
// initialised.
State& GetState()
{
    static State state;
    return state;
}

void ResetTimer(Timer& timer)
{
    timer = Timer{};
    // Without the current counters, a second stop within this same frame would look like a new
    // frame and close it early.
    timer.logic.frameSeen = LogicFrameCounter;
    timer.render.frameSeen = RenderFrameCounter;
}

double ElapsedMs(int64_t fromNs, int64_t toNs)
{
    return static_cast<double>(toNs - fromNs) * 1e-6;
}

// Closes the frame the figures were collecting for once the counter has moved on, then adds this stop.
void AddToFrame(FrameShare& figures, int64_t frameTime, int frameCounter, double duration)
{
    // A frame is closed by the first stop in a later one, so the latest frame's figures stay
    // pending until then. With a frame time of 20 ms, 5 ms accumulated counts as a share of 25
    // percent.
    if (frameTime > 0 && figures.accumulated > 0 && figures.frameSeen != frameCounter)
    {
        const int n = figures.frames;
        figures.frameAverage = (n * figures.frameAverage + figures.accumulated) / (n + 1);
        figures.share =
            (n * figures.share + figures.accumulated * 100 / static_cast<double>(frameTime)) / (n + 1);
        figures.callsAverage = ((n + 1) * figures.callsAverage + figures.calls) / (n + 2);
        figures.frames = n + 1;
        figures.frameSeen = frameCounter;
        figures.accumulated = 0;
        figures.calls = 0;
    }
    figures.accumulated += duration;
    figures.calls += 1;
}

// Ends a run and folds its duration into the statistics. A timer that never started is left alone.
// The start instant stays set, since TakeFrameTime needs both ends of the run.
void Stop(Timer& timer)
{
    if (timer.startInstant == 0)
        return;
    State& state = GetState();
    const int64_t clock = GameClock;
    timer.lastStopClock = clock;
    timer.stopInstant = state.clock();
    const double duration = ElapsedMs(timer.startInstant, timer.stopInstant);
    timer.last = duration;
    // Kept because the spike test and the fallback of the longest time must compare with the
    // average before this run.
    const double previousAverage = timer.average;

    if (duration > timer.longest)
    {
        timer.longest = duration;
        timer.longestClock = clock;
    }
    // Cannot trigger for a record set just above, as its age is then zero.
    if (clock - timer.longestClock > kLongestLifetimeMs)
    {
        timer.longest = previousAverage;
        timer.longestClock = clock;
    }

    // With an average of 4 ms, a run counts as a spike above 6 ms.
    if (timer.starts > kStartsBeforeSpikes && duration > 1.5 * previousAverage)
    {
        // An interval needs an earlier spike to count from. It is at least 1 ms, even when both
        // fall on the same GameClock value.
        if (timer.lastSpikeClock > 0)
        {
            const int64_t interval = std::max<int64_t>(clock - timer.lastSpikeClock, 1);
            timer.spikeInterval =
                (timer.spikes * timer.spikeInterval + static_cast<double>(interval)) / (timer.spikes + 1);
        }
        timer.lastSpikeClock = clock;
        timer.spikeAverage = (timer.spikes * timer.spikeAverage + duration) / (timer.spikes + 1);
        ++timer.spikes;
    }

    // Mark has already counted this run in starts, so the old average weighs starts - 1: after two
    // runs averaging 4 ms, a third of 10 ms gives (2 * 4 + 10) / 3 = 6.
    timer.average =
        timer.starts > 1 ? ((timer.starts - 1) * previousAverage + duration) / timer.starts : duration;

    AddToFrame(timer.logic, state.logicFrameTime, LogicFrameCounter, duration);
    AddToFrame(timer.render, state.renderFrameTime, RenderFrameCounter, duration);
}

// Before a frame timer restarts, its last complete run becomes the frame time the shares are taken of.
void TakeFrameTime(std::string_view label)
{
    State& state = GetState();
    int64_t* frameTime = label == kLogicFrameLabel    ? &state.logicFrameTime
                         : label == kRenderFrameLabel ? &state.renderFrameTime
                                                      : nullptr;
    if (!frameTime)
        return;
    // Looks up without creating, since the first start of a frame label has no earlier run to
    // take. An unfinished run has a stop instant of 0 and leaves the previous frame time in place.
    const auto it = state.timers.find(label);
    if (it == state.timers.end() || it->second.startInstant <= 0 || it->second.stopInstant <= 0)
        return;
    *frameTime = static_cast<int64_t>(ElapsedMs(it->second.startInstant, it->second.stopInstant));
}

bool IsForgotten(const Timer& timer)
{
    return GameClock - timer.lastStopClock > kForgetAfterMs;
}

// Adds one row per significant timer in the group asked for, in label order. Labels beginning with
// "~" are left out, and forgotten timers are reset on the way. The column widths here belong to
// the heading in Dump.
void AppendRows(std::string& text, const std::string& nameFormat, bool active)
{
    for (auto& [label, timer] : GetState().timers)
    {
        if (!timer.IsSignificant() || label.starts_with('~'))
            continue;
        if (IsForgotten(timer))
        {
            ResetTimer(timer);
            continue;
        }
        const bool recent = GameClock - timer.lastStopClock <= kActiveWithinMs;
        if (recent != active)
            continue;
        text += PrintfText(nameFormat.c_str(), label.c_str());
        // The L in these formats demands a long double, so the casts must stay with it.
        text += PrintfText(" %-8.2Lf | ", static_cast<long double>(timer.average));
        text += PrintfText(" %-11.2Lf | ", static_cast<long double>(timer.longest));
        text += PrintfText(" %-11.2i | ", timer.spikes);
        text += PrintfText(" %-13.2Lf | ", static_cast<long double>(timer.spikeAverage));
        text += PrintfText(" %-17.2Lf | ", static_cast<long double>(timer.spikeInterval));
        text += PrintfText(" %-9.2Lf | ", static_cast<long double>(timer.logic.frameAverage));
        text += PrintfText(" %-8.3f | ", timer.logic.share);
        text += PrintfText(" %-9.2Lf | ", static_cast<long double>(timer.render.frameAverage));
        text += PrintfText(" %-8.3f | ", timer.render.share);
        text += PrintfText(" %-7.1f | ", timer.logic.callsAverage);
        text += PrintfText(" %-7.1f | ", timer.render.callsAverage);
        text += '\n';
    }
}

void WriteToLog(const std::string& text)
{
    LOG(ERROR) << text;
}

// A constant, so that the crash path can write it without building a string.
constexpr std::string_view kCrashHeading = "\n--------------\nCrash detected\n-- Currently open timer --:\n";

// A step the crash interrupted: started and not stopped, other than the frames themselves.
bool IsOpenAtCrash(std::string_view label, const Timer& timer)
{
    return timer.startInstant > 0 && timer.stopInstant == 0 && label != kLogicFrameLabel &&
           label != kRenderFrameLabel;
}

} // namespace

// One high figure is enough: times are in milliseconds, shares in percent of a frame.
bool Timer::IsSignificant() const
{
    return average > 2.0 || longest > 20.0 || logic.frameAverage > 2.0 || render.frameAverage > 2.0 ||
           spikeAverage > 2.0 || logic.share > 5.0 || render.share > 5.0;
}

// Starts or stops the timer of a label, creating it if needed. A stop that arrives while paused is
// dropped, leaving the timer open until a later stop or restart.
void Mark(std::string_view label, bool start)
{
    const State& state = GetState();
    if (!state.enabled || state.paused)
        return;
    if (!start)
    {
        Stop(GetTimer(label));
        return;
    }
    // Must come before the fields are overwritten, because it reads the previous run's start and
    // stop.
    TakeFrameTime(label);
    Timer& timer = GetTimer(label);
    ++timer.starts;
    timer.stopInstant = 0;
    timer.last = 0;
    // Read last, so the lookup and bookkeeping above are not counted in the run.
    timer.startInstant = state.clock();
}

Timer& GetTimer(std::string_view label)
{
    auto& timers = GetState().timers;
    auto it = timers.find(label);
    if (it == timers.end())
    {
        it = timers.emplace(std::string(label), Timer{}).first;
        ResetTimer(it->second);
    }
    return it->second;
}

// Clears the figures but keeps the entries, so references from GetTimer remain valid.
void ResetAll()
{
    for (auto& [label, timer] : GetState().timers)
        ResetTimer(timer);
}

void SetPaused(bool paused)
{
    GetState().paused = paused;
}

bool IsEnabled()
{
    return GetState().enabled;
}

void SetEnabled(bool enabled)
{
    GetState().enabled = enabled;
}

void Dump(bool show)
{
    State& state = GetState();
    std::string text = "\n--------------\nBegining Profiler dump\ngalaxyname:" + CurrentGalaxyName + "\n";

    std::size_t width = 0;
    // This pass finds the longest label before any row is printed, so that the name column fits
    // them all.
    for (auto& [label, timer] : state.timers)
    {
        if (!timer.IsSignificant())
            continue;
        if (IsForgotten(timer))
            ResetTimer(timer);
        else
            width = std::max(width, label.size());
    }
    // A longest label of 12 characters gives "| %-13s |".
    const std::string nameFormat = "| %-" + std::to_string(width + 1) + "s |";

    text += PrintfText(nameFormat.c_str(), "name");
    text += " avrg(ms) | longest(ms)  | spikescount  | spikesavr(ms)  | spikesinter(ms)    | lavrg(ms)  | "
            "logic %   | ravrg(ms)  | render %  |  alcount  |  arcount  |\n";
    text += "-- Active Timers --:\n";
    AppendRows(text, nameFormat, true);
    text += "-- Inactive Timers --:\n";
    AppendRows(text, nameFormat, false);

    if (show && state.textPrompt)
    {
        if (TextPrompt* prompt = state.textPrompt())
            prompt->OpenEntry("Copy paste me in a notepad or something.", text, 15, 700);
    }
    WriteToLog(text);
    // Forces the table to disk at once, as the process may be about to end when DumpOnCrash calls
    // this.
    google::FlushLogFiles(google::GLOG_ERROR);
}

// The table needs an enabled profiler, but the open timers are listed either way. No prompt is
// opened.
void DumpOnCrash()
{
    State& state = GetState();
    if (state.enabled)
        Dump(false);
    std::string text(kCrashHeading);
    for (const auto& [label, timer] : state.timers)
    {
        if (IsOpenAtCrash(label, timer))
            text += label;
    }
    WriteToLog(text);
}

// Does the listing part of DumpOnCrash for a signal handler: it writes directly to fd and avoids
// building strings or logging, since allocating or taking a lock there could hang.
void WriteOpenTimersOnCrash(int fd)
{
    platform::WriteSignalSafe(fd, kCrashHeading);
    for (const auto& [label, timer] : GetState().timers)
    {
        if (IsOpenAtCrash(label, timer))
            platform::WriteSignalSafe(fd, label);
    }
}

void SetTextPromptLookup(TextPromptLookup lookup)
{
    GetState().textPrompt = lookup;
}

// Replaces the time source, which must count in nanoseconds; null restores the system clock.
void SetSteadyClock(SteadyClock clock)
{
    GetState().clock = clock ? clock : SystemSteadyClock;
}

} // namespace profiler
