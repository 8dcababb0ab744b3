/*
 * Implements Transfer on one libcurl easy handle that is reused from call to call. The constructor
 * sets the options downloads need; perform runs a download with them, and request changes some for
 * a single exchange and then puts them back. During a call libcurl hands data and progress to the
 * static callbacks, which forward them to the caller's TransferCallbacks. An exception thrown
 * there is parked in pending_, stops the transfer and is thrown again once libcurl has returned.
 */
#include "transfer.h"

#include <curl/curl.h>

#include <exception>
#include <stdexcept>

namespace refitter
{
namespace
{

class CurlTransfer final : public Transfer
{
public:
    CurlTransfer()
    {
        // libcurl counts these initialisations, so each object pairs its own with the cleanup in
        // the destructor.
        curl_global_init(CURL_GLOBAL_ALL);
        handle_ = curl_easy_init();
        if (handle_ == nullptr)
            throw std::string("Failed to initialise the download library.");
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onWrite);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
        // Progress reporting is off by default; without this line onProgress would not be called.
        curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
        curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");
        // Other schemes libcurl may support, such as file, are refused.
        curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
        curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
        // An HTTP status of 400 or above fails the transfer, so the server's error page is not
        // delivered as file content.
        curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);
        // A download that stays below 512 bytes per second for 5 seconds is aborted as stalled.
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 512L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 5L);
    }

    ~CurlTransfer() override
    {
        curl_easy_cleanup(handle_);
        curl_global_cleanup();
    }

    bool perform(const std::string& url, int64_t resumeFrom, const TransferCallbacks& callbacks,
                 std::string& error) override
    {
        char errorBuffer[CURL_ERROR_SIZE] = {};
        callbacks_ = &callbacks;
        pending_ = nullptr;
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle_, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom));
        const CURLcode code = curl_easy_perform(handle_);
        // The handle outlives errorBuffer, so it must not keep a pointer to this stack array.
        curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
        callbacks_ = nullptr;
        // Checked before code: a callback's exception also makes libcurl report an error, and the
        // caller should get the original exception instead.
        if (pending_)
            std::rethrow_exception(pending_);
        if (code == CURLE_OK)
            return true;
        // libcurl does not fill the buffer for every failure; the general text for the code stands
        // in then.
        error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        return false;
    }

    int request(const std::string& url, const std::string& body, const TransferCallbacks& callbacks,
                long silenceSeconds) override
    {
        callbacks_ = &callbacks;
        pending_ = nullptr;
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        // Options stay on the handle, so an offset left by an earlier perform has to be cleared.
        curl_easy_setopt(handle_, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
        if (!body.empty())
        {
            curl_easy_setopt(handle_, CURLOPT_HTTPGET, 0L);
            curl_easy_setopt(handle_, CURLOPT_POST, 1L);
            // With an explicit size libcurl does not look for a terminating zero, so the body may
            // contain zero bytes. libcurl does not copy the body either; it stays valid because
            // the call ends before the caller's string can go.
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.c_str());
        }
        else
            curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
        // Below 1 byte per second means practically nothing arrives, so this limits silence rather
        // than slowness: with silenceSeconds at 60, a slow reply may take longer than a minute as
        // long as bytes keep coming.
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, silenceSeconds);
        const CURLcode code = curl_easy_perform(handle_);
        // Back to what downloads use.
        curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 512L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 5L);
        callbacks_ = nullptr;
        if (pending_)
            std::rethrow_exception(pending_);
        // 0 is CURLE_OK; other values are libcurl's error codes. Unlike perform, failure is
        // reported by this number and not by a text.
        return int(code);
    }

private:
    // libcurl's callbacks must not throw: an exception is kept and the transfer aborted.
    static size_t onWrite(char* bytes, size_t size, size_t count, void* data)
    {
        auto* self = static_cast<CurlTransfer*>(data);
        try
        {
            // Returning a count other than the one offered tells libcurl to abort, which is how a
            // false from write stops the transfer.
            return self->callbacks_->write(bytes, size * count) ? size * count : 0;
        }
        catch (...)
        {
            self->pending_ = std::current_exception();
            return 0;
        }
    }

    static int onProgress(void* data, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<CurlTransfer*>(data);
        try
        {
            self->callbacks_->progress(static_cast<double>(total), static_cast<double>(done));
            return 0;
        }
        catch (...)
        {
            self->pending_ = std::current_exception();
            // Any value but 0 aborts the transfer.
            return 1;
        }
    }

    CURL* handle_ = nullptr;
    const TransferCallbacks* callbacks_ = nullptr;
    std::exception_ptr pending_;
};

} // namespace

// The default for a Transfer that does not override request: it sends nothing and reports an error
// code.
int Transfer::request(const std::string&, const std::string&, const TransferCallbacks&, long)
{
    return CURLE_UNSUPPORTED_PROTOCOL;
}

std::unique_ptr<Transfer> CreateCurlTransfer()
{
    return std::make_unique<CurlTransfer>();
}

std::string RedactUrl(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = url.find('/', hostStart);
    const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

} // namespace refitter
