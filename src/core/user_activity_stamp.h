// The user activity stamp: the moment of the player's last action in any client the user runs, shared
// between those clients. The main loop's activity check reads it; the action paths write it.
#pragma once

#include "platform/shared_memory.h"

#include <cstdint>
#include <string>

class UserActivityStamp
{
public:
    // The section every client of the current user shares.
    static std::string DefaultName();

    // Maps the 8-byte section, creating it zero-filled when no client has yet. On failure writes
    // "Could not map shared memory." to the standard error stream and stays unmapped.
    bool Open(const std::string& name);
    bool IsMapped() const { return memory_.IsMapped(); }

    // A system file time (100-nanosecond units since 1601, UTC). Another process may have written it, so
    // a time in the future reads as now. 0, a time long past, when unmapped or never written.
    uint64_t Read() const;
    // Stores the given file time, or the current one. Nothing happens when unmapped.
    void Write(uint64_t fileTime);
    void WriteNow();

private:
    platform::SharedMemory memory_;
};

// The process's stamp, opened by the start-up (unmapped before, or when that failed).
UserActivityStamp& TheUserActivityStamp();
