/*
 * Fetches the status document of the game servers, picks out the entry of one server and turns it
 * into an icon and a text for the login form. Update runs on the main thread: it takes a finished
 * result, and when the address is marked dirty it starts a worker that runs the transfer and
 * parses the body. The two threads share only the transfer, and the parsed status comes back by
 * value through the future. Each failure on the way, from an empty body to an entry without a
 * match, ends as the same status with valid false, shown as grey and unknown.
 */
#include "logic/login/server_status.h"

#include "core/wide_text_rules.h"
#include "net/http/http_transfer.h"

#include <rapidjson/document.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <limits>
#include <utility>

namespace
{

using JsonValue = rapidjson::Value;

// Compared with whole minutes, so 899 seconds still read as "14 minutes", while 900 seconds give
// 15 and no duration.
constexpr int64_t kMaxOfflineMinutesShown = 14;

// The pointer leads into the parsed document and is good only while that document lives.
// FindMember needs a JSON object, so callers check IsObject first.
const JsonValue* Member(const JsonValue& object, const char* name)
{
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Copies the text by its stated length, so it outlives the document and keeps embedded null
// characters. A missing member and one of another type both read as empty.
std::string TextMember(const JsonValue& object, const char* name)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr || !value->IsString())
        return {};
    return std::string(value->GetString(), value->GetStringLength());
}

// An optional "-" and decimal digits, nothing else, within 64 bits; -1 otherwise.
int64_t DecimalText(std::string_view text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12a" parses 12 but leaves stop
    // before end and is refused. A leading "+" is refused too.
    if (error != std::errc() || stop != end || text.empty())
        return -1;
    return value;
}

// Takes the time as a JSON integer or as text, so 1700 and "1700" give the same value. A fraction
// such as 1.5 gives -1, which the callers cannot tell from a missing member.
int64_t TimeMember(const JsonValue& object, const char* name)
{
    const JsonValue* value = Member(object, name);
    if (value == nullptr)
        return -1;
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsString())
        return DecimalText(std::string_view(value->GetString(), value->GetStringLength()));
    return -1;
}

// Only a boolean "up" makes the status valid. The other members are read regardless, so their
// texts may be filled in a status that is still shown as unknown.
ServerStatus ReadEntry(std::string name, const JsonValue& entry)
{
    ServerStatus status;
    status.name = std::move(name);
    status.address = TextMember(entry, "address");
    if (const JsonValue* up = Member(entry, "up"); up != nullptr && up->IsBool())
    {
        status.up = up->GetBool();
        status.valid = true;
    }
    status.startInterval = TextMember(entry, "start_time_interval_string");
    status.shutdownInterval = TextMember(entry, "shutdown_time_interval_string");
    status.shutdownMessage = TextMember(entry, "shutdown_message");
    status.startTime = TimeMember(entry, "start_time");
    status.shutdownTime = TimeMember(entry, "shutdown_time");
    status.lastStatusUpdate = TimeMember(entry, "last_status_update");
    return status;
}

std::string DisplayName(const std::string& name)
{
    std::string display = name;
    // The cast matters because toupper is undefined for negative values, which a byte above 127
    // has where char is signed.
    if (!display.empty())
        display[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(display[0])));
    return display;
}

std::string OnlineText(const ServerStatus& status)
{
    std::string text = status.name.empty() ? "Server Online" : DisplayName(status.name) + " Server Online";
    // The uptime gives way to the shutdown lines once a shutdown time above 0 is set, so the text
    // never carries both.
    if (!status.startInterval.empty() && status.shutdownTime <= 0)
        text += "\r\nUptime: " + status.startInterval;
    if (status.shutdownTime > 0)
    {
        text += status.shutdownInterval.empty() ? std::string("\r\nServer shutdown scheduled")
                                                : "\r\nServer shutting down in " + status.shutdownInterval;
        if (!status.shutdownMessage.empty())
            text += "\r\nReason: " + status.shutdownMessage;
    }
    return text;
}

// "2 minutes" or "45 seconds" since the last update; empty from 15 minutes on, for an update not in the
// past, and for a time too far off to subtract.
std::string OfflineDuration(int64_t lastUpdate, int64_t nowSeconds)
{
    int64_t seconds = 0;
    // A missing update time is -1. With a present-day clock the difference is then far above 15
    // minutes, so it yields no duration and needs no test of its own.
    if (__builtin_sub_overflow(nowSeconds, lastUpdate, &seconds) || seconds <= 0)
        return {};
    // Whole minutes only: 125 seconds become "2 minutes", and anything below 60 falls through to
    // the seconds text.
    const int64_t minutes = seconds / 60;
    if (minutes == 0)
        return std::to_string(seconds) + " seconds";
    if (minutes <= kMaxOfflineMinutesShown)
        return std::to_string(minutes) + " minutes";
    return {};
}

// The document's own shutdown interval wins over the duration computed from the last update. A
// shutdown message changes the first line and also replaces the restart hint, which is kept for
// the server named "live".
std::string OfflineText(const ServerStatus& status, int64_t nowSeconds)
{
    std::string text = status.shutdownMessage.empty() ? "Server Offline" : "Server shut down for maintenance";
    if (!status.shutdownInterval.empty())
        text += "\r\nShutdown " + status.shutdownInterval + " ago";
    else if (const std::string duration = OfflineDuration(status.lastStatusUpdate, nowSeconds); !duration.empty())
        text += "\r\nOffline for " + duration;
    if (!status.shutdownMessage.empty())
        text += "\r\nShutdown message: " + status.shutdownMessage;
    else if (status.name == "live")
        text += "\r\nServer usually restarts within 10 minutes.";
    return text;
}

} // namespace

std::string ServerStatusUrl(const std::string& webHost)
{
    return "http://" + webHost + kServerStatusPath;
}

ServerStatus ParseServerStatus(std::string_view body, const std::string& host, int32_t port)
{
    if (body.empty())
        return {};
    rapidjson::Document document;
    // Iterative: a deeply nested body must not exhaust the worker's stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (document.HasParseError() || !document.IsObject())
        return {};
    const JsonValue* servers = Member(document, "server_status");
    if (servers == nullptr || !servers->IsObject())
        return {};
    // The match is an exact comparison of text: host "a" and port 7000 find only "a:7000". Another
    // spelling of the same host does not match.
    const std::string key = host + ":" + std::to_string(port);
    for (const auto& member : servers->GetObject())
    {
        if (!member.value.IsObject())
            continue;
        const JsonValue* address = Member(member.value, "address");
        if (address == nullptr || !address->IsString() ||
            std::string_view(address->GetString(), address->GetStringLength()) != key)
            continue;
        // The first matching entry wins. Its member name in the document becomes the status name,
        // which the texts show and the "live" hint tests.
        return ReadEntry(std::string(member.name.GetString(), member.name.GetStringLength()), member.value);
    }
    return {};
}

ServerStatus FetchServerStatus(httpdl::Transfer& transfer, const std::string& host, int32_t port)
{
    transfer.Run();
    // The body belongs to the transfer and is only viewed here. The parsed status holds copies, so
    // it may outlive the transfer.
    const std::vector<uint8_t>& body = transfer.Body();
    return ParseServerStatus(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), host,
                             port);
}

std::string ServerStatusIcon(const ServerStatus& status)
{
    const char* colour = "grey";
    if (status.valid)
        colour = !status.up ? "red" : status.shutdownTime > 0 ? "yellow" : "green";
    return std::string("UI/Images/Dialogs/bot_status_") + colour + ".png";
}

std::string ServerStatusText(const ServerStatus& status, int64_t nowSeconds)
{
    if (!status.valid)
        return "Server status unknown";
    return status.up ? OnlineText(status) : OfflineText(status, nowSeconds);
}

void ShowServerStatus(const ServerStatus& status, int64_t nowSeconds, const ServerStatusOutputs& outputs)
{
    if (outputs.icon != nullptr)
        outputs.icon->emit(irr::core::stringw(WidenBytes(ServerStatusIcon(status)).c_str()));
    const std::wstring text = WidenBytes(ServerStatusText(status, nowSeconds));
    // The length counts the line breaks as well. "Server Offline" with the restart hint has 58
    // characters and is short; with "Offline for 2 minutes" between them it has 81 and is long.
    const bool shortText = text.size() < kShortStatusTextLimit;
    if (outputs.shortVisible != nullptr)
        outputs.shortVisible->emit(shortText);
    if (outputs.longVisible != nullptr)
        outputs.longVisible->emit(!shortText);
    if (outputs.text != nullptr)
        outputs.text->emit(irr::core::stringw(text.c_str()));
}

ServerStatusRequests::ServerStatusRequests(std::string statusUrl) : url_(std::move(statusUrl))
{
}

ServerStatusRequests::~ServerStatusRequests()
{
    // Cancelling comes before the wait, otherwise the wait could last as long as the transfer
    // does.
    if (transfer_ != nullptr)
        transfer_->Cancel();
    if (statusFuture_.valid())
        statusFuture_.wait();
}

bool ServerStatusRequests::TakeFinished()
{
    // An empty future must be ruled out first, since waiting on one is undefined.
    if (!statusFuture_.valid() || statusFuture_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    // get() empties the future, which is what makes Busy false and lets the next request start.
    serverStatus_ = statusFuture_.get();
    transfer_.reset();
    return true;
}

void ServerStatusRequests::StartServerStatusFetch(const std::string& host, int32_t port)
{
    // Assigning over a running future made by std::async would block the main thread until its
    // worker ended.
    if (Busy())
        return;
    transfer_ = std::make_shared<httpdl::Transfer>(url_, kMaxServerStatusBody,
                                                   std::chrono::milliseconds(kServerStatusTimeoutMs));
    // The worker touches only what it was given: the transfer, the host and the port.
    statusFuture_ = std::async(std::launch::async, [transfer = transfer_, host, port]
                               { return FetchServerStatus(*transfer, host, port); });
    // Cleared at the start, not at the end: a MarkDirty during the request survives and leads to
    // another fetch for the new address.
    statusDirty_ = false;
}

bool ServerStatusRequests::Update(const std::string& host, int32_t port)
{
    // Taking the result first frees the slot, so a dirty address can start its request in the same
    // call.
    const bool taken = TakeFinished();
    if (statusDirty_ && !Busy())
        StartServerStatusFetch(host, port);
    return taken;
}

int32_t PortFromText(std::string_view text)
{
    int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit value from overflowing however long the text
        // is. 2147483648 gives 2147483647, and the digits after it are not read.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}
