/*
 * Decides whether Steam is in use and keeps the state of the session ticket. RequestTicket marks a
 * request as pending and asks the installed source; the answer comes back through OnTicket or
 * OnTicketTimedOut, and GetTicket hands out a copy. The source pointer and the switch are atomics,
 * while the manager's fields share one mutex.
 */
#include "services/steam_services.h"

#include "services/calendar_clock.h"

#include <atomic>
#include <filesystem>

bool SteamStartFlag = false;

namespace
{
std::atomic<SteamTicketSource*> steamTicketSource{nullptr};
// 0 not yet asked, -1 switched off by the marker file, 1 not switched off.
std::atomic<int32_t> steamSwitch{0};
} // namespace

SteamTicketSource* SetSteamTicketSource(SteamTicketSource* source)
{
    return steamTicketSource.exchange(source);
}

bool IsSteamEnabled()
{
    // The file is looked for once and the answer kept, so adding or removing it later changes
    // nothing until the switch is reset. With the error code argument a failed check does not
    // throw and counts as no file.
    if (steamSwitch.load() == 0)
    {
        std::error_code error;
        steamSwitch.store(std::filesystem::exists("SteamOff.txt", error) ? -1 : 1);
    }
    if (steamSwitch.load() < 0)
        return false;
    SteamTicketSource* source = steamTicketSource.load();
    return source != nullptr && source->IsRunning();
}

void ResetSteamEnabledForTesting()
{
    steamSwitch.store(0);
}

SteamAuth_Manager& SteamAuth_Manager::Instance()
{
    static SteamAuth_Manager manager;
    return manager;
}

void SteamAuth_Manager::RequestTicket()
{
    SteamTicketSource* source = steamTicketSource.load();
    // IsSteamEnabled loads the source pointer itself, so the copy taken above needs its own null
    // check.
    if (!IsSteamEnabled() || source == nullptr)
        return;
    {
        // The request is recorded before the source is asked, and the lock is released in between.
        // A source that answers from inside its RequestTicket enters OnTicket, which takes this
        // same non-recursive mutex and clears waiting_.
        std::lock_guard<std::mutex> lock(mutex_);
        ++requestCount_;
        waiting_ = true;
        lastRequestTime_ = CalendarSeconds();
    }
    if (!source->RequestTicket())
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The failed request stays in requestCount_ and so uses up part of the limit.
        waiting_ = false;
    }
}

void SteamAuth_Manager::OnTicket(std::vector<uint8_t> ticket)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ticket_ = std::move(ticket);
    waiting_ = false;
}

void SteamAuth_Manager::OnTicketTimedOut()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++timedOutCount_;
    waiting_ = false;
}

std::vector<uint8_t> SteamAuth_Manager::GetTicket() const
{
    if (!IsSteamEnabled())
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    // After the tenth request the ticket is still given out; the eleventh withholds it until the
    // count is reset.
    if (requestCount_ > kMaxTicketRequests)
        return {};
    return ticket_;
}

int32_t SteamAuth_Manager::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requestCount_;
}

int32_t SteamAuth_Manager::TimedOutCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timedOutCount_;
}

bool SteamAuth_Manager::IsWaiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

void SteamAuth_Manager::ResetRequestCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requestCount_ = 0;
}

void SteamAuth_Manager::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ticket_.clear();
    requestCount_ = 0;
    timedOutCount_ = 0;
    waiting_ = false;
    failureCount_ = 0;
    nextRenewalTime_ = 0;
    lastRequestTime_ = 0;
    scheduledRequestTime_ = 0;
}

int32_t SteamAuth_Manager::FailureCount() const
{
    return Read(failureCount_);
}

void SteamAuth_Manager::SetFailureCount(int32_t count)
{
    Write(failureCount_, count);
}

int64_t SteamAuth_Manager::NextRenewalTime() const
{
    return Read(nextRenewalTime_);
}

void SteamAuth_Manager::SetNextRenewalTime(int64_t seconds)
{
    Write(nextRenewalTime_, seconds);
}

int64_t SteamAuth_Manager::LastRequestTime() const
{
    return Read(lastRequestTime_);
}

int64_t SteamAuth_Manager::ScheduledRequestTime() const
{
    return Read(scheduledRequestTime_);
}

void SteamAuth_Manager::ScheduleRequest(int64_t seconds)
{
    Write(scheduledRequestTime_, seconds);
}
