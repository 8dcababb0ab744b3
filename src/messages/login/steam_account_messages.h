// The Steam login's messages and the account information: the game accounts linked to the player's Steam
// account, the server's verdict on a Steam ticket, and the account's dates and points.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// "SC_sendAccountList" (170), payload: count (i16), that many account names (string). The login manager
// returns to its connected state, takes the names in wire order and shows them.
class SCMSteamAccountList : public SCmessage
{
public:
    explicit SCMSteamAccountList(BufIn& in);
    void Action() override;

    std::vector<std::string> names;
};

// Type 184 (no name), payload: accepted (u8). Work done in the reader, on the calendar clock: an acceptance
// clears the ticket manager's failures and sets the renewal a day ahead; a refusal at least 10 s after the
// last ticket request counts a failure and requests a new ticket. Before the game a refused Steam login is
// tried again with the new ticket; in the game the next request is scheduled 20 s ahead while failures
// and time-outs stay few.
class SCMSteamAuthResponse : public SCmessage
{
public:
    static constexpr int64_t kRenewalSeconds = 86400;
    static constexpr int64_t kRequestSpacingSeconds = 10;
    static constexpr int64_t kRetrySeconds = 20;
    static constexpr int32_t kMostFailures = 10;
    static constexpr int32_t kMostTimeOuts = 4;
    static constexpr const wchar_t* kRetryLine =
        L"Failed to authenticate client, trying again with new authentication ticket...\r\n";

    explicit SCMSteamAuthResponse(BufIn& in);
};

// "SC_accountInfo" (186), payload: last login (i64), subscription expiry (i64; all bits set: not sent),
// space points (i32), subscription days left (i32), all calendar seconds or counts. Stored in the account
// information; an expiry not sent is worked out from the days left.
class SCMAccountInfo : public SCmessage
{
public:
    explicit SCMAccountInfo(BufIn& in);
};

// The calendar time that lies `days` calendar days after `now`, at the same local time of day.
int64_t AddLocalDays(int64_t now, int32_t days);
