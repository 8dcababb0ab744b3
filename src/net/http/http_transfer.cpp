#include "net/http/http_transfer.h"

#include "net/http/http_library.h"
#include "net/http/http_shared_handle.h"

#include <glog/logging.h>

#include <utility>

namespace httpdl
{
namespace
{

// The longest a wait inside a transfer lasts when nothing happens; a cancel wakes it earlier.
constexpr int kWaitMilliseconds = 1000;
constexpr long kMaxRedirects = 10;

} // namespace

Transfer::Transfer(std::string url, std::size_t maxBodySize, std::chrono::milliseconds timeout)
    : url_(std::move(url)), maxBodySize_(maxBodySize), timeout_(timeout)
{
    InitializeHttp(); // libcurl before its first handle
    multi_ = curl_multi_init();
}

Transfer::~Transfer()
{
    if (multi_ != nullptr)
    {
        curl_multi_cleanup(multi_);
    }
}

void Transfer::Cancel()
{
    cancelled_.store(true);
    if (multi_ != nullptr)
    {
        curl_multi_wakeup(multi_);
    }
}

std::size_t Transfer::AppendToBody(char* data, std::size_t size, std::size_t count, void* transfer)
{
    Transfer& self = *static_cast<Transfer*>(transfer);
    const std::size_t bytes = size * count;
    if (bytes > self.maxBodySize_ - self.body_.size())
    {
        return 0; // libcurl ends the transfer with a write error
    }
    self.body_.insert(self.body_.end(), data, data + bytes);
    return bytes;
}

void Transfer::Configure(CURL* easy, char* errorText)
{
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from the server and from downloaded pages: never let one read a local file or talk
    // another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Refuses an announced length over the bound before the body comes; AppendToBody stops the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodySize_));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (timeout_.count() > 0)
    {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    }
    if (CURLSH* share = SharedHttpHandle())
    {
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
    }
}

std::string Transfer::Perform(CURL* easy, const char* errorText)
{
    if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK)
    {
        return curl_multi_strerror(added);
    }
    std::string failure;
    int running = 1;
    while (running > 0 && !cancelled_.load())
    {
        CURLMcode step = curl_multi_perform(multi_, &running);
        if (step == CURLM_OK && running > 0)
        {
            step = curl_multi_poll(multi_, nullptr, 0, kWaitMilliseconds, nullptr);
        }
        if (step != CURLM_OK)
        {
            failure = curl_multi_strerror(step);
            break;
        }
    }
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
    {
        if (message->msg == CURLMSG_DONE)
        {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi_, easy);

    if (!failure.empty())
    {
        return failure;
    }
    if (cancelled_.load())
    {
        return "cancelled";
    }
    if (result != CURLE_OK)
    {
        return errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    }
    return "";
}

void Transfer::Run()
{
    std::string failure = "libcurl could not create a transfer";
    if (CURL* easy = multi_ != nullptr ? curl_easy_init() : nullptr)
    {
        char errorText[CURL_ERROR_SIZE] = {};
        Configure(easy, errorText);
        failure = Perform(easy, errorText);
        curl_easy_cleanup(easy);
    }

    succeeded_ = failure.empty();
    if (!succeeded_)
    {
        body_.clear();
        // A failed page is tried again every frame: keep the line out of the default log.
        VLOG(1) << "Download of " << url_ << " failed: " << failure;
    }
    finished_.store(true, std::memory_order_release);
}

} // namespace httpdl
