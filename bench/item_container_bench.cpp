// Used space and the weighted equipped count of a husk's item list of 1,000 items, some of them cargo
// stacks in the millions.
#include "model/items/item_container.h"

#include <benchmark/benchmark.h>

namespace
{
void Fill(Itemcontainer& container)
{
    for (int32_t i = 0; i < 1000; ++i)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = i;
        item->m_kind = i % 3;
        item->m_size = 1 + i % 7;
        item->m_quantity = i % 10 == 0 ? 1000000 + i * 1000 : 1 + i % 5;
        item->m_flags =
            static_cast<uint8_t>((i % 4 == 0 ? kItemCargo : 0) | (i % 3 == 1 ? kItemEquipped : 0));
        item->m_mods.forgedMod = i % 5 == 0 ? Itemcontainer::kHalfWeightForgedMod : 0;
        container.AddItem(std::move(item));
    }
}

void UsedSpace(benchmark::State& state)
{
    Itemcontainer container;
    Fill(container);
    for (auto _ : state)
        benchmark::DoNotOptimize(container.UsedSpace(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(UsedSpace)->Arg(0)->Arg(50)->Arg(5000000);

void WeightedEquippedCount(benchmark::State& state)
{
    Itemcontainer container;
    Fill(container);
    for (auto _ : state)
        benchmark::DoNotOptimize(container.WeightedEquippedCountOfKind(1));
}
BENCHMARK(WeightedEquippedCount);
} // namespace
