// One HTTP GET run to its end on the calling thread; the downloader runs it on a thread of its own.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace httpdl
{

class Transfer
{
public:
    // A positive time-out fails a transfer that has not ended by then.
    Transfer(std::string url, std::size_t maxBodySize, std::chrono::milliseconds timeout = {});
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Fetches the address, following at most 10 redirects; an HTTP error status, a body over the bound, an
    // address that is not http or https (also as a redirect's target), the time-out and a cancel all fail.
    // Sets Finished last.
    void Run();
    // From any thread: makes a running Run end soon as failed.
    void Cancel();

    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Read only once Finished.
    bool Succeeded() const { return succeeded_; }
    const std::vector<uint8_t>& Body() const { return body_; }

private:
    void Configure(CURL* easy, char* errorText);
    // Runs the transfer on the multi handle; the failure's text, or empty on success.
    std::string Perform(CURL* easy, const char* errorText);
    static std::size_t AppendToBody(char* data, std::size_t size, std::size_t count, void* transfer);

    std::string url_;
    std::size_t maxBodySize_;
    std::chrono::milliseconds timeout_;
    std::vector<uint8_t> body_;
    bool succeeded_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    CURLM* multi_ = nullptr; // the transfer runs on it, so that a cancel can wake its wait
};

} // namespace httpdl
