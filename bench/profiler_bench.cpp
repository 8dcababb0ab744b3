// Cost of one start and stop marker pair, with profiling on and off.
#include "core/profiler.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr const char* kLabel = "MainLoop->CheckNetStuff->ReadIncomingData->1.0";

void MarkPairs(benchmark::State& state, bool enabled)
{
    profiler::SetEnabled(enabled);
    profiler::SetPaused(false);
    for (auto _ : state)
    {
        profiler::Mark(kLabel, true);
        profiler::Mark(kLabel, false);
    }
    profiler::SetEnabled(false);
}

void BM_MarkPairEnabled(benchmark::State& state)
{
    MarkPairs(state, true);
}

void BM_MarkPairDisabled(benchmark::State& state)
{
    MarkPairs(state, false);
}

} // namespace

BENCHMARK(BM_MarkPairEnabled);
BENCHMARK(BM_MarkPairDisabled);
