// Downloads over HTTP on a thread per transfer, polled from the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httpdl
{

class Transfer;

// The numbers are those the callers compare with.
enum class Status : int32_t
{
    New = 0,       // idle: never started
    Starting = 1,  // only while start() runs
    Failed = 2,    // refused, unreachable, an HTTP error status, a body over the bound, or cancelled
    Running = 3,   // until the poll sees the transfer end
    Succeeded = 4, // the whole body is available
};

// The transfer runs on a thread of its own and appends the body to a growing buffer; PollDownloads, called
// once per frame on the main thread, takes the result and sets the status. Everything but destruction is
// for the main thread; destruction may happen on any thread (it waits for the transfer thread, so owners
// that must not wait hand their downloaders to DestroyInBackground).
class HttpDownloader
{
public:
    // No body larger than this is accepted: the transfer fails instead.
    static constexpr std::size_t kMaxBodySize = 8u << 20;

    // Idle, without an address.
    HttpDownloader();
    // With an address; with `startNow` the transfer starts at once, else start() starts it.
    HttpDownloader(std::string url, bool startNow);
    // Cancels a running transfer and waits for its thread; leaves the set of active downloads.
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // Starts a transfer of the address (or of the one given at construction): records the wall-clock
    // start time, joins the set of active downloads, runs the transfer on a new thread and sets the status
    // to Running. A downloader that is idle, done or failed can be started again; while a transfer runs
    // this logs a warning and does nothing.
    void start(const std::string& url);
    void start();

    Status status() const { return status_.load(); }
    const std::string& url() const { return url_; }
    // The body once Succeeded; none and 0 otherwise. The memory stays the downloader's.
    const uint8_t* data() const;
    std::size_t size() const;

    // A number of the creator's, found again with IsRecentDownloadActive.
    int32_t userValue() const { return userValue_; }
    void setUserValue(int32_t value) { userValue_ = value; }
    // Wall-clock seconds of the last start (or of construction before any).
    int64_t startTime() const { return startTime_; }
    // Set when IsRecentDownloadActive gave up on the transfer: it left the active set, so its status no
    // longer changes; owners take it as failed.
    bool isAbandoned() const { return abandoned_.load(); }

private:
    friend void PollDownloads();
    friend bool IsRecentDownloadActive(int32_t userValue, int64_t maxAgeSeconds);

    // False, with a warning, while a transfer runs.
    bool CanStart() const;
    void Launch();

    std::string url_;
    int32_t userValue_ = 0;
    int64_t startTime_;
    std::atomic<bool> abandoned_{false};
    std::atomic<Status> status_{Status::New};
    std::unique_ptr<Transfer> transfer_;
    std::thread thread_;
};

// Destroys the downloaders on a thread of their own, so that closing their owner never waits for the
// network. Those threads are joined when the process exits normally (a cancelled transfer ends within a
// moment), so none of them still logs while the process tears its logging down.
void DestroyInBackground(std::vector<std::unique_ptr<HttpDownloader>> downloaders);

// Main thread, once per frame: every active download whose transfer ended gets Succeeded or Failed and
// leaves the active set.
void PollDownloads();

// The number of downloads in the active set.
std::size_t ActiveDownloadCount();

// Whether an active download carries the user value and started at most `maxAgeSeconds` ago. An older one
// with that value is abandoned on the way (it leaves the set and is marked) and counts as not found.
bool IsRecentDownloadActive(int32_t userValue, int64_t maxAgeSeconds);

} // namespace httpdl
