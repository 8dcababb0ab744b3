// The in-game store: type 178 (the result of a purchase), type 183 (the offers open to the player) and
// type 185 (whether SPEX can be bought).
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>
#include <vector>

// The player's Space Points and days of subscription left, from the account-information and kills
// messages: stored in the account information, then shown again by the store when it exists.
void SetAccountBalance(int32_t spacePoints, int32_t subscriptionDaysLeft);

// Success (u8), kind (u8: 0 subscription time, 1 space points, 2 SPEX), the server's text.
class SCMmtxResult : public SCmessage
{
public:
    explicit SCMmtxResult(BufIn& in);
    // The store keeps the result; a success of a known kind or any failure is shown in a box.
    void Action() override;

    bool success = false;
    uint8_t kind = 0;
    std::string text;
};

// Count (i16), then count offer ids (u16); read only by the store window (without it: too long).
class SCMavailableOffers : public SCmessage
{
public:
    explicit SCMavailableOffers(BufIn& in);
};

// SPEX availability (i32), reason (string).
class SCMIngameStoreInfo : public SCmessage
{
public:
    explicit SCMIngameStoreInfo(BufIn& in);
};
