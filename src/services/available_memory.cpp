/*
 * Subtracts the process's private memory from the physical total, capping both at the address
 * budget first.
 */
#include "services/available_memory.h"

#include <algorithm>

namespace
{
constexpr int64_t kAddressBudget = 3200ll * 1024 * 1024;
constexpr int64_t kMost = 0x7FFFFFFF;
} // namespace

int64_t QueryAvailableMemory(const platform::MemoryStatus& status)
{
    const std::optional<platform::MemoryFigures> figures = status.Query();
    if (!figures)
        return kMost;
    const auto physical = static_cast<int64_t>(std::min<uint64_t>(figures->totalPhysical, kAddressBudget));
    const auto held = static_cast<int64_t>(std::min<uint64_t>(figures->processPrivate, kAddressBudget));
    // 8 GiB physical with 1000 MiB held gives 3200 - 1000 = 2200 MiB, which is cut to kMost.
    return std::clamp<int64_t>(physical - held, 0, kMost);
}
