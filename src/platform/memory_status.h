// How much memory the machine has and how much of it this process holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform
{

struct MemoryFigures
{
    uint64_t totalPhysical = 0;     // bytes of physical memory
    uint64_t availablePhysical = 0; // bytes that can be had without swapping
    uint64_t processPrivate = 0;    // bytes of this process's own (anonymous) memory, resident or swapped
};

class MemoryStatus
{
public:
    virtual ~MemoryStatus() = default;
    // Nothing when the system does not tell.
    virtual std::optional<MemoryFigures> Query() const = 0;
};

// Reads /proc/meminfo and /proc/self/status.
MemoryStatus& SystemMemoryStatus();

// The figures from the texts of /proc/meminfo and /proc/self/status; nothing when a figure is missing.
std::optional<MemoryFigures> MemoryFiguresFromProc(const std::string& meminfo, const std::string& status);

} // namespace platform
