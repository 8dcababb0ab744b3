// How much memory the client can still use, for the set-up's texture flush and the debug read-outs.
#pragma once

#include "platform/memory_status.h"

#include <cstdint>

// The smaller of an address budget of 3200 MiB and the physical memory, less what the process already
// holds, between 0 and 0x7FFFFFFF bytes; 0x7FFFFFFF when the system does not tell.
int64_t QueryAvailableMemory(const platform::MemoryStatus& status = platform::SystemMemoryStatus());
