#include "messages/login/steam_account_messages.h"

#include "managers/connect_manager.h"
#include "messages/store/store_messages.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"
#include "services/steam_services.h"

#include <algorithm>
#include <utility>

namespace
{
// Each name takes at least its zero.
constexpr uint32_t kSmallestName = 1;
constexpr int64_t kNotSent = -1; // all bits set
// Far enough for any subscription, near enough that the day of the month cannot overflow.
constexpr int32_t kMostDays = 3'000'000;
} // namespace

SCMSteamAccountList::SCMSteamAccountList(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    for (int16_t i = 0; i < count; ++i)
    {
        // The count sizes nothing: one beyond the payload ends as a payload that ends early.
        if (in.Remaining() < kSmallestName)
            throw std::string(kMessageTooShort);
        names.push_back(in.ReadString());
    }
}

void SCMSteamAccountList::Action()
{
    managers::ConnectManager* connect = managers::ConnectManager::Find();
    if (connect == nullptr)
        return;
    connect->ShowConnectState();
    connect->SetSteamAccounts(std::move(names));
    connect->OnSteamAccountList();
}

SCMSteamAuthResponse::SCMSteamAuthResponse(BufIn& in)
{
    const bool accepted = in.ReadUInt8() != 0;
    SteamAuth_Manager& tickets = SteamAuth_Manager::Instance();
    const int64_t now = CalendarSeconds();
    if (accepted)
    {
        tickets.SetFailureCount(0);
        tickets.SetNextRenewalTime(now + kRenewalSeconds);
    }
    else if (now - tickets.LastRequestTime() > kRequestSpacingSeconds)
    {
        tickets.SetFailureCount(tickets.FailureCount() + 1);
        tickets.RequestTicket();
    }
    if (LoginState.load() != kLoginStateInGame)
    {
        managers::ConnectManager* connect = managers::ConnectManager::Find();
        if (connect != nullptr && !accepted && connect->IsSteamLoginMode() &&
            !connect->SteamAccountsReceived())
        {
            connect->LogError(kRetryLine);
            connect->RequestReset();
        }
    }
    else if (!accepted && tickets.FailureCount() <= kMostFailures && tickets.TimedOutCount() <= kMostTimeOuts)
        tickets.ScheduleRequest(now + kRetrySeconds);
}

int64_t AddLocalDays(int64_t now, int32_t days)
{
    const std::time_t start = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&start, &local);
    local.tm_mday += std::clamp(days, -kMostDays, kMostDays);
    // Daylight saving as it falls on that day, so the time of day stays.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

SCMAccountInfo::SCMAccountInfo(BufIn& in)
{
    const int64_t lastLogin = in.ReadInt64();
    const int64_t expiry = in.ReadInt64();
    const int32_t spacePoints = in.ReadInt32();
    const int32_t daysLeft = in.ReadInt32();
    Account.lastLogin = lastLogin;
    Account.subscriptionEnd = expiry == kNotSent ? AddLocalDays(CalendarSeconds(), daysLeft) : expiry;
    SetAccountBalance(spacePoints, daysLeft);
}
