// The storage locker: where it is, what a transfer costs, its credits and its capacity.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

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
