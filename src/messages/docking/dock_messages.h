// Docking and undocking: "SC_dock" makes a station or player base the player's docked base, moves the
// player's ship into its list of docked ships and opens the station window; "SC_undock" reverses it.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

// Payload: base id (i32); control level (i16); station description (string); base values A and B (8 bytes
// each); station flag (u8); base flag 1 and base flag 2 values (u8 each); then, while bytes remain, the
// full-service flag (u8, 0 when absent), base flag 0 value (u8, 1 when absent) and base flag 4 value (u8,
// 0 when absent). Only bit 0 of a flag value counts.
class SCMdock : public SCmessage
{
public:
    explicit SCMdock(BufIn& in);
    // Nothing while the player is docked already.
    void Action() override;

    int32_t baseId = 0;
    int16_t controlLevel = 0;
    std::string description;
    uint64_t baseValueA = 0;
    uint64_t baseValueB = 0;
    uint8_t stationFlag = 0;
    uint8_t baseFlag1 = 0;
    uint8_t baseFlag2 = 0;
    uint8_t fullService = 0;
    uint8_t baseFlag0 = 1;
    uint8_t baseFlag4 = 0;
};

// Payload: ship id (i32); optionally the clear-base byte (u8, 0 when absent): not 0, the other ships docked
// in the base are deleted.
class SCMundock : public SCmessage
{
public:
    explicit SCMundock(BufIn& in);
    void Action() override;

    int32_t shipId = 0;
    uint8_t clearBase = 0;
};
