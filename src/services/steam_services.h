// What the client application needs of Steam: whether it is in use, and the session ticket for Steam
// logins. The Steam platform layer plugs in through SteamTicketSource; without one Steam is off.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Set when the client was started with "-steam": the updater is then never started by the client.
extern bool SteamStartFlag;

class SteamTicketSource
{
public:
    virtual ~SteamTicketSource() = default;
    virtual bool IsRunning() const = 0;
    // Asks Steam for a new session ticket; the answer arrives through SteamAuth_Manager::OnTicket.
    // False when the request could not be made.
    virtual bool RequestTicket() = 0;
};
// Returns the source it replaces.
SteamTicketSource* SetSteamTicketSource(SteamTicketSource* source);

// True while Steam is in use. The first query turns Steam off for good when the file "SteamOff.txt"
// exists in the working folder; otherwise it is in use while a running source is installed.
bool IsSteamEnabled();
// Forgets the first query's answer (tests).
void ResetSteamEnabledForTesting();

// The process-wide Steam ticket manager.
class SteamAuth_Manager
{
public:
    static constexpr int32_t kMaxTicketRequests = 10;

    static SteamAuth_Manager& Instance();

    // Asks the source for a new ticket and counts the request; stamps the request time (calendar seconds)
    // when the request goes out.
    void RequestTicket();
    // From the Steam layer: the ticket that the last request produced (empty when it failed).
    void OnTicket(std::vector<uint8_t> ticket);
    // From the Steam layer or the login screen: the pending request got no answer in time.
    void OnTicketTimedOut();
    // The held ticket while Steam is in use, at most kMaxTicketRequests requests were made and a ticket
    // is held; else empty.
    std::vector<uint8_t> GetTicket() const;

    int32_t RequestCount() const;
    int32_t TimedOutCount() const;
    bool IsWaiting() const;
    // The login screen's new server: its requests count afresh; the ticket stays.
    void ResetRequestCount();
    // Back to no requests and no ticket (tests, and a Steam log-off).
    void Reset();

    // The server's verdicts on the tickets sent, all times in calendar seconds (services/calendar_clock.h):
    // the refusals counted since the last acceptance, when the accepted ticket wants renewing, when the
    // last ticket was requested and when the next request is due after a refusal in the game (0: none).
    int32_t FailureCount() const;
    void SetFailureCount(int32_t count);
    int64_t NextRenewalTime() const;
    void SetNextRenewalTime(int64_t seconds);
    int64_t LastRequestTime() const;
    int64_t ScheduledRequestTime() const;
    void ScheduleRequest(int64_t seconds);

private:
    SteamAuth_Manager() = default;
    // One field under the lock.
    template <typename T> T Read(const T& field) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return field;
    }
    template <typename T> void Write(T& field, T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        field = value;
    }

    mutable std::mutex mutex_;
    std::vector<uint8_t> ticket_;
    int32_t requestCount_ = 0;
    int32_t timedOutCount_ = 0;
    bool waiting_ = false;
    int32_t failureCount_ = 0;
    int64_t nextRenewalTime_ = 0;
    int64_t lastRequestTime_ = 0;
    int64_t scheduledRequestTime_ = 0;
};
