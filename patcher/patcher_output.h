// The log sink: the only channel from the patcher thread to whoever shows the run (the window, or standard
// output in a headless run). Every step records the phase and progress, queues a log line with colour codes
// and signals an event; it is also the cancellation point: after recording, every step throws
// PatcherInterrupted once a cancel was requested.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <map>
#include <string>
#include <vector>

namespace refitter
{

enum PatchPhase
{
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    Hashing = 3,
    Communicating = 4,
    Downloading = 5,
    Decompressing = 6,
    Installing = 7,
    Complete = 8,
};

enum PatchResult
{
    None = 0,
    ReadyToPlay = 1,
    Failed = 2,
    Canceled = 3,
    RestartRequired = 4,
};

using DownloadQueueSet = std::set<std::string>;
using ScriptQueueMap = std::map<std::string, std::string>;

class Output
{
public:
    virtual ~Output() = default;
    virtual void reportResult(int result, const std::string& message) = 0;
    virtual void showUsage() = 0;
    virtual void onConnecting(const std::string& address) = 0;
    virtual void onAuthenticating() = 0;
    virtual void onConnected(const std::string& address) = 0;
    virtual void onInitializing() = 0;
    virtual void onPatchComplete() = 0;
    virtual void onHashing(const std::string& path, int index, int total) = 0;
    virtual void onUploadingList() = 0;
    virtual void onDownloadQueued(const std::string& url, const DownloadQueueSet& queue) = 0;
    virtual void onUpToDate() = 0;
    virtual void onDownloadsStarting() = 0;
    virtual void onDownloadsComplete() = 0;
    virtual void onDownloadStarting(const std::string& url, const std::string& name) = 0;
    virtual void onDownloadProgress(const std::string& path, double done, double total, int elapsedMs,
                                    double barValue) = 0;
    virtual void onDownloadFailed(const std::string& url, const std::string& name,
                                  const std::string& networkError) = 0;
    virtual void onDownloadFinished(const std::string& url, const std::string& name) = 0;
    virtual void onDecompressing(const std::string& name) = 0;
    virtual void onInstallingFile(const std::string& name) = 0;
    virtual void onPatcherUpdated() = 0;
    virtual void onScriptQueued(const std::string& name, const ScriptQueueMap& queue) = 0;
    virtual void onNoScripts() = 0;
    virtual void onScriptsStarting() = 0;
    virtual void onScriptsFinished() = 0;
    virtual void onScriptExecuting(const std::string& name) = 0;
    virtual void onScriptSucceeded(const std::string& path) = 0;
    virtual void onError(const std::string& message) = 0;
    virtual void onMessage(const std::string&) {}
    // A path of the installation that is not a regular file, left out of the hash list.
    virtual void onFileSkipped(const std::string& path) = 0;
    // For waits that report nothing (a reply, a script's marker): throws PatcherInterrupted once a cancel
    // was requested. Sinks that cannot be cancelled keep the empty default.
    virtual void checkInterrupted() {}
};

// The progress fields the window reads, copied under the lock.
struct PatchProgress
{
    int phase = Idle;
    int result = None;
    std::string resultMessage;
    std::string currentName;
    double total = 0;
    double done = 0;
    double barValue = 0;
    int queuedFiles = 0;
    int downloadIndex = 0;
    double elapsed = 0;
    // The last error reported since the current connection attempt began: why a failed run failed.
    std::string lastError;
};

class PatcherOutput final : public Output
{
public:
    PatcherOutput();
    ~PatcherOutput() override;
    PatcherOutput(const PatcherOutput&) = delete;
    PatcherOutput& operator=(const PatcherOutput&) = delete;

    void reportResult(int result, const std::string& message) override;
    void showUsage() override;
    void onConnecting(const std::string& address) override;
    void onAuthenticating() override;
    void onConnected(const std::string& address) override;
    void onInitializing() override;
    void onPatchComplete() override;
    void onHashing(const std::string& path, int index, int total) override;
    void onUploadingList() override;
    void onDownloadQueued(const std::string& url, const DownloadQueueSet& queue) override;
    void onUpToDate() override;
    void onDownloadsStarting() override;
    void onDownloadsComplete() override;
    void onDownloadStarting(const std::string& url, const std::string& name) override;
    void onDownloadProgress(const std::string& path, double done, double total, int elapsedMs,
                            double barValue) override;
    void onDownloadFailed(const std::string& url, const std::string& name,
                          const std::string& networkError) override;
    void onDownloadFinished(const std::string& url, const std::string& name) override;
    void onDecompressing(const std::string& name) override;
    void onInstallingFile(const std::string& name) override;
    void onPatcherUpdated() override;
    void onScriptQueued(const std::string& name, const ScriptQueueMap& queue) override;
    void onNoScripts() override;
    void onScriptsStarting() override;
    void onScriptsFinished() override;
    void onScriptExecuting(const std::string& name) override;
    void onScriptSucceeded(const std::string& path) override;
    void onError(const std::string& message) override;
    void onFileSkipped(const std::string& path) override;
    void checkInterrupted() override;

    // Formats into a bounded buffer (longer lines are cut) and queues the line. Call under the lock.
    void queueLogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The oldest queued line, or none.
    std::optional<std::string> popLogLine();
    // Sets the result to Canceled and wakes the reader; the phase stays.
    void requestCancel();
    // Phase Idle, result None, no message, name, error or queued lines, event reset; progress numbers stay.
    void resetForRun();
    PatchProgress progress();

    // The event: a descriptor that polls readable while set. Reset it under the lock after reading.
    int eventDescriptor() const { return event_; }
    bool eventIsSet();
    void resetEvent();

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    // Takes the lock, lets the step update the fields and queue its line, sets the event, unlocks, then
    // checks for a cancel.
    template <class Step> void record(Step step);
    void setEvent();
    // Phase Downloading with the progress of the current file cleared.
    void startDownloadStep();

    std::recursive_mutex mutex_;
    PatchProgress state_;
    std::deque<std::string> lines_;
    int event_ = -1;
    bool eventSet_ = true; // created set
};

// A stretch of a log line in one colour of the log's table (1 light grey, the default, to 5 red).
struct ColourRun
{
    int colour = 1;
    std::string text;
};
// The line split at its colour codes ("\cf1" to "\cf5"); all else is plain text.
std::vector<ColourRun> ColourRuns(const std::string& line);

// A log line without its colour codes ("\cf1" to "\cf5"), as a headless run prints it.
std::string StripColourCodes(const std::string& line);

} // namespace refitter
