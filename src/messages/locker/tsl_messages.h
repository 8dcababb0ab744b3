// The storage locker: where it is, what a transfer costs, its credits and its capacity.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

namespace managers
{
class TSLManager;
struct LockerValues;
} // namespace managers

// The locker window's texts from the values it holds, built once here for the messages and the window.
// Credits and costs are grouped by thousands.
std::wstring LockerCreditsText(const managers::LockerValues& values);
std::wstring LockerTransferCostText(const managers::LockerValues& values);
// The galaxy and base lines (each only with its id), the credits and the capacity.
std::wstring LockerInfoText(const managers::LockerValues& values);
// The space the locker's items take, the capacity and the price of more.
std::wstring LockerStorageText(managers::TSLManager& locker);
// Whether the player is docked at the base where the locker stands.
bool DockedAtLocker(const managers::LockerValues& values);
// Emits both visibilities of the locker's controls: moving it here, or managing it here.
void ShowLockerControls(managers::TSLManager& locker);

// "SC_tslstatus" (137). Payload: locker id (i32); galaxy id (i32); galaxy name (string); base id (i32);
// base name (string); transfer cost (i64).
class SCMTSLstatus : public SCmessage
{
public:
    explicit SCMTSLstatus(BufIn& in);
    void Action() override;

    int32_t lockerId = 0;
    int32_t galaxyId = 0;
    std::string galaxyName;
    int32_t baseId = 0;
    std::string baseName;
    int64_t transferCost = 0;
};

// "SC_tslcredits" (138). Payload: credits (i64).
class SCMTSLcredits : public SCmessage
{
public:
    explicit SCMTSLcredits(BufIn& in) : credits(in.ReadInt64()) {}
    void Action() override;

    int64_t credits;
};

// "SC_tslstorage" (139). Payload: capacity (i64); upgrade cost (i64).
class SCMTSLstorage : public SCmessage
{
public:
    explicit SCMTSLstorage(BufIn& in) : capacity(in.ReadInt64()), upgradeCost(in.ReadInt64()) {}
    void Action() override;

    int64_t capacity;
    int64_t upgradeCost;
};
