/*
 * Turns each step of a patch run into three things done together under one lock: updated progress
 * fields, a queued log line where the step has one, and a set event that wakes the reader. The
 * step methods hand a small lambda to record, which locks, runs it, signals, and afterwards throws
 * if a cancel has been requested. A reader waits on the event, then takes a copy of the progress
 * and pops the queued lines. The progress fields, the queue and the event flag are all shared
 * through the recursive mutex. The two functions at the end split or strip the colour codes that
 * the steps embed in their lines.
 */
#include "patcher_output.h"

#include "patcher_error.h"

#include <cstdarg>
#include <cstdio>
#include <sys/eventfd.h>
#include <unistd.h>
#include <poll.h>
#include <stdexcept>
#include <vector>

namespace refitter
{
namespace
{
constexpr size_t kLineBufferSize = 16384;
}

// The counter starts at 1 to match eventSet_, which starts true. Were the two to differ, setEvent
// could skip a write that a waiting reader needs. The descriptor is non-blocking so that draining
// a counter already at zero returns at once instead of hanging the thread that holds the lock.
PatcherOutput::PatcherOutput()
{
    // Created set, like the window's first wake-up expects.
    event_ = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event_ < 0)
        throw std::runtime_error("cannot create the log sink's event");
}

PatcherOutput::~PatcherOutput()
{
    close(event_);
}

// The cancel flag is copied under the lock and tested once the lock is released. By then the step
// has been recorded and the event set, so the step at which a run is interrupted still reaches the
// reader. A step itself must only touch the fields and the queue, since it runs with the lock
// held.
template <class Step> void PatcherOutput::record(Step step)
{
    bool canceled = false;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        step();
        setEvent();
        canceled = state_.result == Canceled;
    }
    if (canceled)
        throw PatcherInterrupted();
}

// Clears total, done and elapsed but leaves barValue, which the presenter ignores while total is
// 0. Runs inside a record step, so the lock is already held.
void PatcherOutput::startDownloadStep()
{
    state_.phase = Downloading;
    state_.total = state_.done = 0;
    state_.elapsed = 0;
}

void PatcherOutput::setEvent()
{
    // Called under the lock: an event already set needs no second write.
    if (eventSet_)
        return;
    // The flag goes up before the write, and later steps skip the system call until resetEvent
    // lowers it again. A thousand steps between two resets therefore cost one write.
    eventSet_ = true;
    const uint64_t one = 1;
    // A full counter still reads as set; nothing is lost when the write fails.
    [[maybe_unused]] ssize_t ignored = write(event_, &one, sizeof one);
}

// Asks the descriptor itself with a zero timeout, so it never waits and does not consume the
// event.
bool PatcherOutput::eventIsSet()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    pollfd descriptor{event_, POLLIN, 0};
    return poll(&descriptor, 1, 0) > 0;
}

// Flag and counter must be cleared together under the lock. With the counter drained but the flag
// still up, setEvent would return early and the reader would not be woken again. One read takes
// the whole count back to zero, however many writes went into it.
void PatcherOutput::resetEvent()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    eventSet_ = false;
    uint64_t count = 0;
    [[maybe_unused]] ssize_t ignored = read(event_, &count, sizeof count);
}

// Unlike record, this sets no event and changes no field, so a waiting loop can call it often
// without waking the reader.
void PatcherOutput::checkInterrupted()
{
    bool canceled = false;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        canceled = state_.result == Canceled;
    }
    if (canceled)
        throw PatcherInterrupted();
}

// At most 16383 characters survive, since vsnprintf keeps the last byte for the terminator. Text
// that comes from outside must be passed as an argument and not as the format, or a "%" in it
// would be read as a conversion.
void PatcherOutput::queueLogLine(const char* format, ...)
{
    char buffer[kLineBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    lines_.emplace_back(buffer);
}

// Takes the lock itself; as the mutex is recursive, a caller already holding it through lock() can
// drain the queue and reset the event as one unit.
std::optional<std::string> PatcherOutput::popLogLine()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (lines_.empty())
        return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

// Only marks the request. The patcher thread stops when it next reaches record or
// checkInterrupted, which see this result and throw.
void PatcherOutput::requestCancel()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    state_.result = Canceled;
    setEvent();
}

// Clearing the result also withdraws an earlier cancel; otherwise the first step of the next run
// would throw at once. The event is drained here too, so the reader is not woken for lines that
// have just been dropped.
void PatcherOutput::resetForRun()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    state_.phase = Idle;
    state_.result = None;
    state_.resultMessage.clear();
    state_.currentName.clear();
    state_.lastError.clear();
    lines_.clear();
    eventSet_ = false;
    uint64_t count = 0;
    [[maybe_unused]] ssize_t ignored = read(event_, &count, sizeof count);
}

// The copy is made before the guard releases the lock, so the fields in it belong to the same
// moment.
PatchProgress PatcherOutput::progress()
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return state_;
}

// Does not go through record, so that the outcome can be delivered after a cancel without throwing
// again. The given result replaces whatever was there, Canceled included.
void PatcherOutput::reportResult(int result, const std::string& message)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    state_.phase = Complete;
    state_.result = result;
    state_.resultMessage = message;
    setEvent();
}

void PatcherOutput::showUsage()
{
    record(
        [&]
        {
            queueLogLine("Quorvane Patcher");
            queueLogLine("Command line options:");
            queueLogLine("\t-repair\t\tReinstall dependencies.");
        });
}

void PatcherOutput::onConnecting(const std::string& address)
{
    record(
        [&]
        {
            state_.phase = Connecting;
            state_.lastError.clear();
            queueLogLine("Attempting connection to %s.", address.c_str());
        });
}

void PatcherOutput::onAuthenticating()
{
    record([&] { queueLogLine("Authenticating."); });
}

void PatcherOutput::onConnected(const std::string& address)
{
    record(
        [&]
        {
            state_.phase = Connected;
            queueLogLine("Connected to %s.", address.c_str());
        });
}

void PatcherOutput::onInitializing()
{
    record(
        [&]
        {
            state_.phase = Idle;
            queueLogLine("Patcher initializing.");
        });
}

void PatcherOutput::onPatchComplete()
{
    record(
        [&]
        {
            state_.phase = Complete;
            queueLogLine("Patch complete.");
        });
}

// Sets both done and barValue to the index, so the counter text and the bar advance together.
void PatcherOutput::onHashing(const std::string& path, int index, int total)
{
    record(
        [&]
        {
            state_.phase = Hashing;
            state_.currentName = path;
            state_.done = index;
            state_.barValue = index;
            state_.total = total;
            // Composed directly: one line per file of the installation, the sink's busiest step.
            std::string line = "Hashing \\cf2\"" + path + "\" \\cf4  [ \\cf1 " + std::to_string(index) +
                               " \\cf4 / \\cf1 " + std::to_string(total) + " \\cf4 ]\\cf1 .";
            // Keeps the same limit as queueLogLine: 16383 characters at most.
            if (line.size() >= kLineBufferSize)
                line.resize(kLineBufferSize - 1);
            lines_.push_back(std::move(line));
        });
}

void PatcherOutput::onUploadingList()
{
    record(
        [&]
        {
            state_.phase = Communicating;
            queueLogLine("Uploading MD5 list to the server.");
        });
}

// Each added URL refreshes the file count and puts the index back to 0, so that the first download
// started afterwards counts as file 1.
void PatcherOutput::onDownloadQueued(const std::string& url, const DownloadQueueSet& queue)
{
    record(
        [&]
        {
            startDownloadStep();
            state_.queuedFiles = static_cast<int>(queue.size());
            state_.downloadIndex = 0;
            queueLogLine("Added \\cf2\"%s\"\\cf1 to the download queue. %u files are queued.", url.c_str(),
                         static_cast<unsigned>(queue.size()));
        });
}

void PatcherOutput::onUpToDate()
{
    record(
        [&]
        {
            startDownloadStep();
            state_.queuedFiles = 0;
            queueLogLine("All files are up to date.");
        });
}

void PatcherOutput::onDownloadsStarting()
{
    record(
        [&]
        {
            startDownloadStep();
            queueLogLine("Processing download queue.");
        });
}

void PatcherOutput::onDownloadsComplete()
{
    record(
        [&]
        {
            startDownloadStep();
            queueLogLine("Downloads complete.");
        });
}

// The index goes up when a download starts, not when it ends: with three files queued, the first
// start gives 1 of 3.
void PatcherOutput::onDownloadStarting(const std::string&, const std::string& name)
{
    record(
        [&]
        {
            startDownloadStep();
            state_.currentName = name;
            ++state_.downloadIndex;
            queueLogLine("Attempting to download \\cf2\"%s\"\\cf1.", name.c_str());
        });
}

void PatcherOutput::onDownloadProgress(const std::string&, double done, double total, int elapsedMs,
                                       double barValue)
{
    record(
        [&]
        {
            state_.phase = Downloading;
            // A negative barValue means the caller has no separate bar position, so the bar
            // follows done: -1 with done 300 and total 1200 gives a bar at 300 of 1200.
            state_.barValue = barValue < 0 ? done : barValue;
            state_.done = done;
            state_.total = total;
            state_.elapsed = elapsedMs * 0.001;
        });
}

void PatcherOutput::onDownloadFailed(const std::string&, const std::string& name, const std::string& networkError)
{
    record(
        [&]
        {
            state_.phase = Downloading;
            // Composed from its pieces and queued as it is: a name or error holding "%" stays unchanged.
            std::string line = "Failed to download \\cf2\"" + name + "\"\\cf1.";
            if (!networkError.empty())
                line += " \\cf5Network error: \\cf1\"" + networkError + "\".";
            queueLogLine("%s", line.c_str());
        });
}

void PatcherOutput::onDownloadFinished(const std::string&, const std::string& name)
{
    record(
        [&]
        {
            state_.phase = Downloading;
            state_.currentName = name;
        });
}

void PatcherOutput::onDecompressing(const std::string& name)
{
    record(
        [&]
        {
            state_.phase = Decompressing;
            state_.currentName = name;
        });
}

void PatcherOutput::onInstallingFile(const std::string& name)
{
    record(
        [&]
        {
            state_.phase = Decompressing;
            state_.currentName = name;
        });
}

// Sets the result during the run, ahead of reportResult, so a reader already sees that a restart
// is needed.
void PatcherOutput::onPatcherUpdated()
{
    record(
        [&]
        {
            state_.phase = Complete;
            state_.result = RestartRequired;
            queueLogLine("Patcher updated, restarting.");
        });
}

void PatcherOutput::onScriptQueued(const std::string& name, const ScriptQueueMap& queue)
{
    record(
        [&]
        {
            state_.phase = Installing;
            queueLogLine("Added \\cf2\"%s\"\\cf1 to script queue. \\cf3%d\\cf1 scripts queued.", name.c_str(),
                         static_cast<int>(queue.size()));
        });
}

void PatcherOutput::onNoScripts()
{
    record(
        [&]
        {
            state_.phase = Installing;
            queueLogLine("No scripts to execute.");
        });
}

void PatcherOutput::onScriptsStarting()
{
    record(
        [&]
        {
            state_.phase = Installing;
            queueLogLine("Processing script queue.");
        });
}

void PatcherOutput::onScriptsFinished()
{
    record(
        [&]
        {
            state_.phase = Installing;
            queueLogLine("Finished processing script queue.");
        });
}

void PatcherOutput::onScriptExecuting(const std::string& name)
{
    record(
        [&]
        {
            state_.phase = Installing;
            state_.currentName = name;
            queueLogLine("Executing \\cf2\"%s\"\\cf1.", name.c_str());
        });
}

void PatcherOutput::onScriptSucceeded(const std::string&)
{
    record(
        [&]
        {
            state_.phase = Installing;
            queueLogLine("Execution successful.");
        });
}

// Keeps the message for a later failure display but leaves phase and result alone; an error alone
// does not end the run.
void PatcherOutput::onError(const std::string& message)
{
    record(
        [&]
        {
            state_.lastError = message;
            queueLogLine("\\cf5Error: \\cf1\"%s\".", message.c_str());
        });
}

void PatcherOutput::onFileSkipped(const std::string& path)
{
    record([&] { queueLogLine("Skipped \\cf2\"%s\"\\cf1: not a regular file.", path.c_str()); });
}

// Starts with one run in colour 1, so the result is never empty, even for an empty line. For
// example, "a\cf2b" gives "a" in colour 1 and "b" in colour 2. A code outside 1 to 5, such as
// "\cf7", stays in the text.
std::vector<ColourRun> ColourRuns(const std::string& line)
{
    std::vector<ColourRun> runs{{1, ""}};
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line.compare(i, 3, "\\cf") == 0 && i + 3 < line.size() && line[i + 3] >= '1' && line[i + 3] <= '5')
        {
            // Moves to the digit; the loop's own increment then steps past it. An empty last run
            // is recoloured instead of followed by another, so of two adjacent codes only the
            // second counts. A code at the end of a line leaves an empty last run.
            i += 3;
            if (!runs.back().text.empty())
                runs.push_back({});
            runs.back().colour = line[i] - '0';
            continue;
        }
        runs.back().text += line[i];
    }
    return runs;
}

std::string StripColourCodes(const std::string& line)
{
    std::string plain;
    for (const ColourRun& run : ColourRuns(line))
        plain += run.text;
    return plain;
}

} // namespace refitter
