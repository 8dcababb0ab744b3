// The account information the server sends (account-information and kills messages) and the login screen
// and the store show. Main thread. Every value has all bits set until the server first sets it.
#pragma once

#include <cstdint>

struct AccountInformation
{
    // Seconds since 1970; 0 or less: none.
    int64_t lastLogin = -1;
    int64_t subscriptionEnd = -1;
    // Negative: not shown.
    int32_t spacePoints = -1;
    // -1: not given.
    int32_t subscriptionDaysLeft = -1;
};

extern AccountInformation Account;
