/*
 * Converts the system clock's time since 1970 to 100-nanosecond ticks and shifts it to the 1601
 * epoch.
 */
#include "platform/system_time.h"

#include <chrono>

namespace platform
{

namespace
{
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;
} // namespace

uint64_t SystemFileTimeNow()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    const int64_t sinceUnixEpoch =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    // One second after the Unix epoch gives 116444736010000000.
    return kFileTimeOfUnixEpoch + static_cast<uint64_t>(sinceUnixEpoch);
}

} // namespace platform
