// One frame of the object loop over 2,000 space objects, with and without the prefetch thread, beside a
// frame without objects.
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/object_loop.h"

#include <benchmark/benchmark.h>

namespace
{

struct BenchSob : SpaceObject
{
    explicit BenchSob(int32_t id) { SetId(id); }
    bool IsClipped(bool) override { return m_id % 4 == 0; }
};

void Frames(benchmark::State& state)
{
    const auto objects = static_cast<int32_t>(state.range(0));
    const bool prefetching = state.range(1) != 0;
    for (int32_t id = 1; id <= objects; ++id)
        addSob(new BenchSob(id));
    if (prefetching)
        StartObjectLoopPrefetch();
    for (auto _ : state)
    {
        GameClock += 16;
        UpdateFrameStatistics();
    }
    StopObjectLoopPrefetch();
    ClearAllSobs();
}
BENCHMARK(Frames)->Args({0, 0})->Args({2000, 0})->Args({2000, 1});

} // namespace
