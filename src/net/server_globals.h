// The server's globals: the cache stamp and the three protocol feature words that switch optional
// fields of later messages, and the server's option strings. The words are written on the main thread
// and read on workers too (the login screen's connection attempt, map tasks), so they are atomic.
#pragma once

#include "net/sc_message.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

inline constexpr uint64_t kNoCacheStamp = ~uint64_t(0);

// The stamp of the last SC_serverglobals; kept for the whole run, so reconnecting to the same world
// keeps the cached objects.
extern std::atomic<uint64_t> ServerCacheStamp;
extern std::atomic<uint32_t> ServerFeaturesHigh;
extern std::atomic<uint32_t> ServerFeaturesLow;
extern std::atomic<uint32_t> ServerFeaturesExtra;
// Set when SC_serverglobals has been applied since the last connect.
extern std::atomic<bool> ServerGlobalsReceived;

// Features the client needs, per word (high, low, extra), by mask; a missing one is reported in a box.
// Empty: the client needs nothing, so the box never shows.
extern std::map<uint32_t, std::string> RequiredServerFeatures[3];

// What the connect step clears before it asks for the globals: the high word and the flag.
void ClearServerGlobalsForConnect();
// Marks the globals applied and wakes WaitForServerGlobals.
void SetServerGlobalsReceived();
// Waits without reading the socket (a worker's wait) until the globals arrived (true), the timeout
// passed or, after a WakeServerGlobalsWaiters, giveUp answers true.
bool WaitForServerGlobals(std::chrono::milliseconds timeout, const std::function<bool()>& giveUp);
void WakeServerGlobalsWaiters();

// Steps of applying the globals that belong to windows and caches built elsewhere; each may be empty.
struct ServerGlobalsHooks
{
    // A new cache stamp drops the cached world, in this order.
    void (*resetGameStatus)() = nullptr;
    void (*clearVisageCache)() = nullptr;
    void (*releaseItemPreviews)() = nullptr;
    // With a login screen ("ConnectManager" registered), outside the game (login state below 3).
    void (*buildLoginScene)() = nullptr;
    // A connection opens (on the thread that opens it): what the last server said of its wire forms goes.
    void (*connectionOpened)() = nullptr;
};
// The process-wide hooks, filled at set-up on the main thread.
ServerGlobalsHooks& GetServerGlobalsHooks();

// SC_serverglobals (127): all of its work happens while it is read.
class SCMserverglobals : public SCmessage
{
public:
    explicit SCMserverglobals(BufIn& in);
};

// SC_serveroptions (125): option strings by key, offered to the listeners that take them.
class SCMoptions : public SCmessage
{
public:
    explicit SCMoptions(BufIn& in);
    const std::map<std::string, std::string>& Options() const { return options_; }

private:
    std::map<std::string, std::string> options_;
};
