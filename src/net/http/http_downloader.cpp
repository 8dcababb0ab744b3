/*
 * Runs each download on its own thread and reports the result through a polled status. Launch
 * creates a Transfer, puts the downloader in the shared active set and starts the thread;
 * PollDownloads later sees the transfer finished, sets the status and takes the downloader out of
 * the set. The body is handed out only after that, so no lock guards it. Destruction leaves the
 * set, cancels and joins, and Retirement does this on other threads for owners that must not
 * block.
 */
#include "net/http/http_downloader.h"

#include "net/http/http_transfer.h"

#include <glog/logging.h>

#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

namespace httpdl
{
namespace
{

// The set is shared with the threads that destroy downloaders, hence the lock.
struct ActiveDownloads
{
    std::mutex mutex;
    std::set<HttpDownloader*> members;
};

ActiveDownloads& Active()
{
    // Never destroyed: downloaders may still be destroyed on detached threads while the process exits.
    static ActiveDownloads* active = new ActiveDownloads;
    return *active;
}

// The threads of DestroyInBackground: finished ones are joined at the next call, the rest at exit.
class Retirement
{
public:
    ~Retirement()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Retiring& retiring : threads_)
            retiring.thread.join();
    }

    void Add(std::vector<std::unique_ptr<HttpDownloader>> downloaders)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(threads_,
                      [](Retiring& retiring)
                      {
                          // Skips threads still at work, so Add does not wait on a running
                          // download; for the others the join returns almost at once.
                          if (!retiring.finished->load())
                              return false;
                          retiring.thread.join();
                          return true;
                      });
        // Shared between the record and the thread, since the record can move within the vector
        // while the thread still has to set the flag.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread thread(
            [downloaders = std::move(downloaders), finished]() mutable
            {
                // Each destructor cancels and joins its transfer, so the flag set below means that
                // this work is over.
                downloaders.clear();
                finished->store(true);
            });
        threads_.push_back({std::move(thread), std::move(finished)});
    }

private:
    struct Retiring
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex mutex_;
    std::vector<Retiring> threads_;
};

int64_t WallClockSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

HttpDownloader::HttpDownloader() : startTime_(WallClockSeconds()) {}

HttpDownloader::HttpDownloader(std::string url, bool startNow)
    : url_(std::move(url)), startTime_(WallClockSeconds())
{
    if (startNow)
    {
        start();
    }
}

HttpDownloader::~HttpDownloader()
{
    {
        // Leaving the set first keeps the poll from reaching a downloader whose transfer is being
        // destroyed. The lock is released before the join, so the poll does not wait for the
        // transfer thread.
        std::lock_guard<std::mutex> lock(Active().mutex);
        Active().members.erase(this);
    }
    if (transfer_)
    {
        transfer_->Cancel();
    }
    if (thread_.joinable())
    {
        thread_.join();
    }
}

bool HttpDownloader::CanStart() const
{
    // A running status ends only in the poll, so a transfer that has ended but was not yet polled
    // still blocks a new start.
    const Status current = status();
    if (current == Status::Starting || current == Status::Running)
    {
        LOG(WARNING) << "A download of " << url_ << " is still running; no other starts";
        return false;
    }
    return true;
}

void HttpDownloader::start(const std::string& url)
{
    if (CanStart())
    {
        url_ = url;
        Launch();
    }
}

void HttpDownloader::start()
{
    if (CanStart())
    {
        Launch();
    }
}

void HttpDownloader::Launch()
{
    // Assigning to a std::thread that is still joinable would terminate the process.
    if (thread_.joinable())
    {
        thread_.join(); // the previous transfer has ended: the poll saw it
    }
    status_ = Status::Starting;
    startTime_ = WallClockSeconds();
    abandoned_ = false;
    transfer_ = std::make_unique<Transfer>(url_, kMaxBodySize);
    {
        std::lock_guard<std::mutex> lock(Active().mutex);
        Active().members.insert(this);
    }
    try
    {
        thread_ = std::thread([transfer = transfer_.get()] { transfer->Run(); });
        status_ = Status::Running;
    }
    catch (const std::system_error& error)
    {
        LOG(ERROR) << "No thread for the download of " << url_ << ": " << error.what();
        std::lock_guard<std::mutex> lock(Active().mutex);
        // No thread will ever finish this transfer, so the entry would otherwise stay in the set
        // until destruction.
        Active().members.erase(this);
        status_ = Status::Failed;
    }
}

const uint8_t* HttpDownloader::data() const
{
    return status() == Status::Succeeded ? transfer_->Body().data() : nullptr;
}

std::size_t HttpDownloader::size() const
{
    return status() == Status::Succeeded ? transfer_->Body().size() : 0;
}

void DestroyInBackground(std::vector<std::unique_ptr<HttpDownloader>> downloaders)
{
    // Made at the first use, after the logging's own statics, so it is destroyed (and joins) before them.
    static Retirement retirement;
    retirement.Add(std::move(downloaders));
}

void PollDownloads()
{
    std::lock_guard<std::mutex> lock(Active().mutex);
    auto& members = Active().members;
    for (auto it = members.begin(); it != members.end();)
    {
        HttpDownloader& download = **it;
        if (!download.transfer_->Finished())
        {
            ++it;
            continue;
        }
        // Succeeded is read only after Finished returned true: its acquire load makes the thread's
        // earlier writes visible here.
        download.status_ = download.transfer_->Succeeded() ? Status::Succeeded : Status::Failed;
        it = members.erase(it);
    }
}

std::size_t ActiveDownloadCount()
{
    std::lock_guard<std::mutex> lock(Active().mutex);
    return Active().members.size();
}

bool IsRecentDownloadActive(int32_t userValue, int64_t maxAgeSeconds)
{
    std::lock_guard<std::mutex> lock(Active().mutex);
    auto& members = Active().members;
    for (auto it = members.begin(); it != members.end(); ++it)
    {
        HttpDownloader& download = **it;
        if (download.userValue_ != userValue)
        {
            continue;
        }
        // With a maximum of 30, a download started 30 seconds ago counts as active and one started
        // 31 seconds ago is abandoned.
        if (WallClockSeconds() - download.startTime_ <= maxAgeSeconds)
        {
            return true;
        }
        download.abandoned_ = true;
        members.erase(it);
        return false;
    }
    return false;
}

} // namespace httpdl
