// How many processors this process may run on.
#pragma once

namespace platform
{

// The processors of the process's affinity mask (a program started under taskset, or in a container
// limited to two cores, gets two), at least 1. Thread pools are sized by it, not by the machine's count:
// more busy threads than usable processors only take turns on them.
int UsableProcessorCount();

} // namespace platform
