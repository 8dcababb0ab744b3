#include "core/fast_random.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

namespace
{
// Allocated by the first fill and kept for the life of the process; later fills reuse it, so refilling does
// not leave a 10 MiB table behind each time.
std::atomic<int32_t*> g_table{nullptr};

// Index of the next entry; -1 until the table is filled. Loaded and stored relaxed, never
// read-modify-written: two threads racing may hand out the same entry, which is cheaper than a locked
// increment and harmless here.
std::atomic<int32_t> g_position{-1};

// Serialises the fills: two threads taking their first value at once fill the table once, and neither
// reads it half filled.
std::mutex g_fillMutex;

void FillTable(std::mt19937 generator)
{
    int32_t* table = g_table.load(std::memory_order_acquire);
    if (table == nullptr)
        table = new int32_t[kFastRandomTableSize];
    for (int32_t i = 0; i < kFastRandomTableSize; ++i)
        table[i] = static_cast<int32_t>(generator() & 0x7FFF);

    // Release so that a thread seeing the pointer also sees the filled entries.
    g_table.store(table, std::memory_order_release);
    g_position.store(0, std::memory_order_relaxed);
}

void FillTableFreshlySeeded()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::random_device source;
    FillTable(std::mt19937(static_cast<std::mt19937::result_type>(source())));
}
} // namespace

void FastRandomInit()
{
    const std::lock_guard<std::mutex> lock(g_fillMutex);
    FillTableFreshlySeeded();
}

void FastRandomSeed(uint32_t seed)
{
    const std::lock_guard<std::mutex> lock(g_fillMutex);
    FillTable(std::mt19937(seed));
}

int32_t FastRandomNext()
{
    const int32_t* table = g_table.load(std::memory_order_acquire);
    int32_t position = g_position.load(std::memory_order_relaxed);
    if (position < 0 || table == nullptr)
    {
        const std::lock_guard<std::mutex> lock(g_fillMutex);
        table = g_table.load(std::memory_order_acquire);
        if (table == nullptr)
        {
            FillTableFreshlySeeded();
            table = g_table.load(std::memory_order_acquire);
        }
        position = std::max(g_position.load(std::memory_order_relaxed), 0);
    }
    if (position >= kFastRandomTableSize)
        position = 0;
    g_position.store(position + 1, std::memory_order_relaxed);
    return table[position];
}

double FastRandomRange(double a, double b)
{
    const int32_t entry = FastRandomNext();
    // a + (b - a) is not always exactly b in floating point; the top entry must give b itself.
    if (entry == kFastRandomMax)
        return b;
    return a + static_cast<double>(entry) / kFastRandomMax * (b - a);
}

float RandomFloat()
{
    return static_cast<float>(FastRandomNext()) / static_cast<float>(kFastRandomMax);
}
