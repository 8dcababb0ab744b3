// One frame of the object loop over 2,000 space objects, with and without the prefetch thread, against the
// same updates made by a plain loop over the same objects: the ratio is what the loop's bookkeeping costs
// (the progress it publishes, the due test, the removal check). Goal: the loop without the prefetch thread
// within 1.5 times the plain loop.
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/object_loop.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int32_t kObjects = 2000;

// On screen, so that both loops update every object every frame; the update does a little work of its own.
struct BenchSob : SpaceObject
{
    explicit BenchSob(int32_t id) { SetId(id); }
    bool IsClipped(bool) override { return false; }
    void Update() override { m_x += m_frameDelta * 0.001; }
};

struct Objects
{
    Objects()
    {
        for (int32_t id = 1; id <= kObjects; ++id)
            addSob(new BenchSob(id));
    }
    ~Objects() { ClearAllSobs(); }
};

void BM_PlainLoop(benchmark::State& state)
{
    const Objects objects;
    for (auto _ : state)
    {
        GameClock += 16;
        const int64_t now = GameClock;
        for (SpaceObject* object : sobSlots)
        {
            if (object == nullptr)
                continue;
            object->m_frameDelta = static_cast<uint32_t>(now - object->m_lastUpdate);
            object->Update();
            object->m_lastUpdate = now;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ObjectLoop(benchmark::State& state)
{
    const Objects objects;
    for (auto _ : state)
    {
        GameClock += 16;
        UpdateFrameStatistics();
    }
}
BENCHMARK(BM_ObjectLoop)->Unit(benchmark::kMicrosecond);

void BM_ObjectLoopWithPrefetch(benchmark::State& state)
{
    const Objects objects;
    StartObjectLoopPrefetch();
    for (auto _ : state)
    {
        GameClock += 16;
        UpdateFrameStatistics();
    }
    StopObjectLoopPrefetch();
}
BENCHMARK(BM_ObjectLoopWithPrefetch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_PlainLoop", "BM_ObjectLoop",
                           "plain loop %.1f us, object loop %.1f us per 2,000 objects: ratio %.2f (goal 1.5)\n");
    reporter.AddRatio("BM_PlainLoop", "BM_ObjectLoopWithPrefetch",
                      "plain loop %.1f us, object loop with the prefetch thread %.1f us: ratio %.2f\n");
    return RunWithRatio(argc, argv, reporter);
}
