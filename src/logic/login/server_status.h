// The server status on the login screen: whether the chosen game server is up, read from the status
// document the game's web site serves as JSON, shown as a coloured icon and a short or long text. The
// request runs on a worker thread of its own; the login manager takes its result on the main thread after
// a zero-length wait and shows it.
#pragma once

#include "gui/bound_values/bound_values.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace httpdl
{
class Transfer;
}

// The entry of one server in the status document; a fresh one is empty and not valid.
struct ServerStatus
{
    std::string name;
    std::string address;
    int64_t startTime = -1;
    std::string startInterval;
    int64_t shutdownTime = -1;
    std::string shutdownInterval;
    std::string shutdownMessage;
    // Seconds since 1970.
    int64_t lastStatusUpdate = -1;
    bool up = false;
    // The entry was found and its "up" is true or false.
    bool valid = false;
};

inline constexpr const char* kServerStatusPath = "/webapi/v1/server_status/";
// The document is a few hundred bytes: anything much larger is not one.
inline constexpr std::size_t kMaxServerStatusBody = 1u << 20;
inline constexpr int64_t kServerStatusTimeoutMs = 10000;
// Texts shorter than this go to the short text field, the others to the long one.
inline constexpr std::size_t kShortStatusTextLimit = 61;

// The address of the status document on the web host.
std::string ServerStatusUrl(const std::string& webHost);

// The entry whose "address" is host:port in the document, filled from its members; an empty, not valid
// status when the body is no JSON object with an object "server_status" or no entry matches. Members of
// "server_status" that are not objects are skipped; a time that is neither an integer within 64 bits nor
// a text of one reads as -1.
ServerStatus ParseServerStatus(std::string_view body, const std::string& host, int32_t port);

// Runs the prepared transfer (on the calling thread) and parses what it brought: a failed transfer gives
// an empty body, so an unknown status.
ServerStatus FetchServerStatus(httpdl::Transfer& transfer, const std::string& host, int32_t port);

// The icon image of a status: green (up), yellow (up, shutting down), red (down) or grey (unknown).
std::string ServerStatusIcon(const ServerStatus& status);
// The status text at the given time (seconds since 1970); lines are separated by "\r\n".
std::string ServerStatusText(const ServerStatus& status, int64_t nowSeconds);

// The login form's bound values the status is shown on; an empty one is not emitted.
struct ServerStatusOutputs
{
    bound::TextValue* icon = nullptr;         // "static_server_status_icon"
    bound::TextValue* text = nullptr;         // "static_server_status_text"
    bound::FlagValue* shortVisible = nullptr; // "static_server_status_text_visible"
    bound::FlagValue* longVisible = nullptr;  // "static_server_status_text_long_visible"
};
// Emits the icon, which of the two text fields shows, and the text (widened byte by byte).
void ShowServerStatus(const ServerStatus& status, int64_t nowSeconds, const ServerStatusOutputs& outputs);

// The requests of the login form: at most one runs at a time, on a thread of its own, for the address
// captured when it started. Main thread only.
class ServerStatusRequests
{
public:
    explicit ServerStatusRequests(std::string statusUrl);
    // Cancels a running request and waits for its thread (a moment: the transfer notices at once).
    ~ServerStatusRequests();
    ServerStatusRequests(const ServerStatusRequests&) = delete;
    ServerStatusRequests& operator=(const ServerStatusRequests&) = delete;

    // The host or port changed: the status of the new address is to be fetched.
    void MarkDirty() { statusDirty_ = true; }
    bool Dirty() const { return statusDirty_; }
    // A request runs or its result waits to be taken.
    bool Busy() const { return statusFuture_.valid(); }

    // When the running request has finished (a zero-length wait): its result becomes the current status.
    // True when it did, so that the caller shows it.
    bool TakeFinished();
    // Starts a request for host and port and clears the dirty mark. A request still running or not yet
    // taken is left alone (and nothing starts).
    void StartServerStatusFetch(const std::string& host, int32_t port);
    // The per-frame step: takes a finished result (true when it did), then starts a request when the
    // status is dirty and none is busy.
    bool Update(const std::string& host, int32_t port);

    const ServerStatus& Current() const { return serverStatus_; }

private:
    std::string url_;
    ServerStatus serverStatus_;
    bool statusDirty_ = true;
    std::future<ServerStatus> statusFuture_;
    // The running transfer, kept here too so that destruction can cancel it.
    std::shared_ptr<httpdl::Transfer> transfer_;
};

// A port typed in the login form: its leading decimal digits, 0 when there are none; a number too large
// for 32 bits reads as the largest one.
int32_t PortFromText(std::string_view text);
