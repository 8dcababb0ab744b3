// The lockout window as the server messages see it: its list and the two reset countdowns.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>
#include <vector>

// A mission or galaxy the player may not repeat before a reset.
struct LockoutEntry
{
    std::string name;
    // Seconds left when it was received.
    int64_t remaining = 0;
    // Local time (seconds since 1970) when it was received.
    int64_t receivedAt = 0;
    // Listed under "Galaxy", else under "Mission".
    bool galaxy = false;
};

// Seconds until a reset, with the local time they were received.
struct ResetCountdown
{
    int64_t seconds = 0;
    int64_t receivedAt = 0;
};

namespace managers
{

class LockoutManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "LockoutManager";

    // The manager when the logic manager holds one under kName; else null.
    static LockoutManager* Find() { return LogicManager::Find<LockoutManager>(kName); }

    // Rebuilds the reset texts and both tables.
    virtual void RefreshAll() = 0;

    std::vector<LockoutEntry> lockouts;
    ResetCountdown dailyReset;
    ResetCountdown weeklyReset;
};

} // namespace managers
