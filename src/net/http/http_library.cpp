#include "net/http/http_library.h"

#include "net/http/http_shared_handle.h"

#include <glog/logging.h>

#include <array>
#include <mutex>

namespace httpdl
{
namespace
{

CURLSH* sharedHandle = nullptr;

// libcurl locks the shared data of one kind at a time; one mutex per kind lets transfers on different
// threads use different kinds at once.
std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    shareLocks[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void*)
{
    shareLocks[data].unlock();
}

void InitializeOnce()
{
    const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    if (result != CURLE_OK)
    {
        LOG(ERROR) << "libcurl could not be initialised: " << curl_easy_strerror(result);
        return;
    }
    // The handle lives as long as the process: transfers may still run on detached threads at exit.
    CURLSH* share = curl_share_init();
    if (share == nullptr)
    {
        LOG(ERROR) << "libcurl's share handle could not be created; transfers run without it";
        return;
    }
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    sharedHandle = share;
}

std::once_flag initialized;

} // namespace

void InitializeHttp()
{
    std::call_once(initialized, InitializeOnce);
}

CURLSH* SharedHttpHandle()
{
    InitializeHttp();
    return sharedHandle;
}

} // namespace httpdl
