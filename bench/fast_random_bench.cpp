// The fast random table against running a Mersenne Twister at each call.
#include "core/fast_random.h"

#include <benchmark/benchmark.h>

#include <random>

static void BM_FastRandomNext(benchmark::State& state)
{
    FastRandomInit();
    for (auto _ : state)
        benchmark::DoNotOptimize(FastRandomNext());
}
BENCHMARK(BM_FastRandomNext);

static void BM_Mt19937(benchmark::State& state)
{
    std::mt19937 generator(std::random_device{}());
    for (auto _ : state)
        benchmark::DoNotOptimize(static_cast<int>(generator() & 0x7FFF));
}
BENCHMARK(BM_Mt19937);
