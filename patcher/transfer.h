// One file transfer over HTTP(S) or FTP(S), behind an interface so that the download rules (retries,
// resumes, bounds) can be tested on a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace refitter
{

struct TransferCallbacks
{
    // Takes one received block; false ends the transfer as failed.
    std::function<bool(const char* bytes, size_t count)> write;
    // Bytes this transfer expects (0 while unknown) and has received. May throw: the exception leaves
    // perform after the transfer was ended.
    std::function<void(double total, double done)> progress;
};

class Transfer
{
public:
    virtual ~Transfer() = default;
    // Fetches url from byte resumeFrom on. True when complete; otherwise error holds the reason. Exceptions
    // thrown by the callbacks are passed on once the transfer has stopped.
    virtual bool perform(const std::string& url, int64_t resumeFrom, const TransferCallbacks& callbacks,
                         std::string& error) = 0;
    // One form request: a POST of the body, or a GET when it is empty; the reply goes to callbacks.write.
    // It ends after silenceSeconds without a byte. Returns libcurl's result code, 0 when complete (a
    // transfer that cannot post answers 1, an unsupported protocol).
    virtual int request(const std::string& url, const std::string& body, const TransferCallbacks& callbacks,
                        long silenceSeconds);
};

// libcurl: http, https, ftp and ftps only, no redirects, failing on HTTP errors and on transfers slower
// than 512 bytes per second for 5 seconds.
std::unique_ptr<Transfer> CreateCurlTransfer();

// The URL as it may be logged: without user name and password.
std::string RedactUrl(const std::string& url);

} // namespace refitter
