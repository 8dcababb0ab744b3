#include "platform/processors.h"

#include <sched.h>
#include <thread>

namespace platform
{

int UsableProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        if (const int count = CPU_COUNT(&set); count > 0)
            return count;
    // No mask to read: the machine's count.
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? static_cast<int>(machine) : 1;
}

} // namespace platform
