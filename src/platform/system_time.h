// The system's wall-clock time in the file-time form that shared records store.
#pragma once

#include <cstdint>

namespace platform
{

// 100-nanosecond intervals since 1 January 1601 (UTC).
uint64_t SystemFileTimeNow();

} // namespace platform
