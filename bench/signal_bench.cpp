// Emitting a one-argument signal against calling the same member functions through a vector of
// std::function, for 1, 10 and 100 connected slots.
#include "core/sigslot.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Compares two ways of reaching the same member function, so the difference in time is the cost of
// the dispatch. Both benchmarks get their targets from MakeReceivers and end in OnValue, whose
// running total keeps the calls from being optimized away.
class Receiver : public sigslot::has_slots<>
{
public:
    void OnValue(int value) { benchmark::DoNotOptimize(total += value); }
    long total = 0;
};

std::vector<std::unique_ptr<Receiver>> MakeReceivers(int count)
{
    // Held by pointer, so a receiver's address stays valid when the vector grows or is returned;
    // the slots keep raw pointers.
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < count; ++i)
        receivers.push_back(std::make_unique<Receiver>());
    return receivers;
}

void BM_Signal1Emit(benchmark::State& state)
{
    // Declared before the signal and therefore destroyed after it: no connection outlives its
    // receiver.
    const auto receivers = MakeReceivers(static_cast<int>(state.range(0)));
    sigslot::signal1<int> signal;
    for (const auto& receiver : receivers)
        signal.connect(receiver.get(), &Receiver::OnValue);
    int value = 0;
    for (auto _ : state)
        signal.emit(++value);
    // One item is one slot call: with 100 slots each emit counts as 100.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Signal1Emit)->Arg(1)->Arg(10)->Arg(100);

void BM_FunctionVectorCall(benchmark::State& state)
{
    const auto receivers = MakeReceivers(static_cast<int>(state.range(0)));
    std::vector<std::function<void(int)>> slots;
    for (const auto& receiver : receivers)
        slots.emplace_back([target = receiver.get()](int value) { target->OnValue(value); });
    int value = 0;
    for (auto _ : state)
    {
        ++value;
        for (const auto& slot : slots)
            slot(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FunctionVectorCall)->Arg(1)->Arg(10)->Arg(100);

} // namespace
