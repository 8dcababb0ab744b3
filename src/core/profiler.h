// One timer per label. Code brackets a step with a start marker and a stop marker under a hierarchical label
// ("MainLoop->CheckNetStuff->1.0"); each stop updates the timer's figures and its share of the current logic
// and render frames. Off until a chat command turns it on. Main thread only: nothing here takes a lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace profiler
{

// Labels of the two frame timers; their durations are the frame times that the shares are taken of.
inline constexpr std::string_view kLogicFrameLabel = "!LOGICFRAME";
inline constexpr std::string_view kRenderFrameLabel = "!RENDERFRAME";

// A timer's figures for one kind of frame (logic or render).
struct FrameShare
{
    int frameSeen = 0;       // the frame counter when the figures were last folded
    double accumulated = 0;  // ms measured in the current frame
    double frameAverage = 0; // mean ms per frame
    int frames = 0;          // frames folded
    int calls = 0;           // stops in the current frame
    double callsAverage = 0; // mean stops per frame
    double share = 0;        // mean % of the frame time
};

struct Timer
{
    int starts = 0;
    int64_t startInstant = 0; // steady-clock ns; 0 = not started
    int64_t stopInstant = 0;  // 0 after a start
    double last = 0;          // ms, the last start-stop pair
    int64_t lastStopClock = 0;
    double longest = 0; // ms, decays to the average after two minutes of game clock
    int64_t longestClock = 0;
    double average = 0;
    int spikes = 0;
    double spikeInterval = 0; // mean game-clock ms between spikes
    int64_t lastSpikeClock = 0;
    double spikeAverage = 0;
    FrameShare logic;
    FrameShare render;

    // Worth a row in the dump.
    bool IsSignificant() const;
};

// Starts (true) or stops (false) the label's timer; nothing while disabled or paused. Callers test
// IsEnabled before they compose a label.
void Mark(std::string_view label, bool start);
// Times the label from its construction to the end of its scope.
class ScopedMark
{
public:
    explicit ScopedMark(const char* label) : label_(label) { Mark(label_, true); }
    ~ScopedMark() { Mark(label_, false); }
    ScopedMark(const ScopedMark&) = delete;
    ScopedMark& operator=(const ScopedMark&) = delete;

private:
    const char* label_;
};
// The label's record, created and reset when absent.
Timer& GetTimer(std::string_view label);
void ResetAll();
void SetPaused(bool paused);
bool IsEnabled();
// Set by the profiler chat commands.
void SetEnabled(bool enabled);
// Writes the table to the log; with show, also into a text prompt for copying.
void Dump(bool show);
// From the crash handler: the dump, then the timers still open.
void DumpOnCrash();
// The second half of DumpOnCrash (the timers still open, under the same heading) written to a file
// descriptor without allocating or locking, for a signal handler, which must not log.
void WriteOpenTimersOnCrash(int fd);

// The social windows' text-entry prompt, as the dump uses it.
class TextPrompt
{
public:
    virtual ~TextPrompt() = default;
    virtual void OpenEntry(const std::string& caption, const std::string& text, int lines, int width) = 0;
};
// Answers the prompt when its window manager is registered, else null (a shown dump then only logs).
using TextPromptLookup = TextPrompt* (*)();
void SetTextPromptLookup(TextPromptLookup lookup);

// Steady monotonic clock in nanoseconds; null restores the system's.
using SteadyClock = int64_t (*)();
void SetSteadyClock(SteadyClock clock);

} // namespace profiler
