// The per-frame effect pass over 16,384 live effects with one component each, against a plain loop that calls
// the same components' Update.
#include "effects/effect_base.h"
#include "effects/gas_cloud.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace effects;

// 16,384 effects, each with one gas-cloud component (without particle systems: its Update is a registry
// look-up in another unit, so neither loop can be folded away).
struct FullPools
{
    FullPools()
    {
        CreateEffectPools();
        for (int i = 0; i < kPoolCapacity; ++i)
        {
            Effect* effect = AllocateEffect(kAttachedTag);
            components.push_back(effect->AddComponent(AllocateComponent<GasCloudComponent>(kGasCloudPool)));
            effect->SetConfigured(true);
        }
    }
    ~FullPools() { DestroyEffectPools(); }
    std::vector<EffectComponent*> components;
};

void BM_PlainLoopOverComponents(benchmark::State& state)
{
    FullPools pools;
    uint32_t time = 0;
    for (auto _ : state)
    {
        ++time;
        for (EffectComponent* component : pools.components)
            benchmark::DoNotOptimize(component->Update(time));
    }
}
BENCHMARK(BM_PlainLoopOverComponents)->Unit(benchmark::kMicrosecond);

void BM_UpdateEffects(benchmark::State& state)
{
    FullPools pools;
    uint32_t time = 0;
    for (auto _ : state)
        UpdateEffects(++time);
}
BENCHMARK(BM_UpdateEffects)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_PlainLoopOverComponents", "BM_UpdateEffects",
                           "16384 effects: plain loop %.1f us, UpdateEffects %.1f us: UpdateEffects / plain loop %.2f (goal: at most 1.2)\n");
    return RunWithRatio(argc, argv, reporter);
}
