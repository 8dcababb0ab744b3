// The mod table from the server (type 191): 5,000 mods with 4 parameters each through ReadIncomingPacket
// (the registered reader into the message, the unread-bytes check, the action that hands the table to
// ModContainer, the heap object), against ModContainer::Read of the same payload alone. Prints both and
// their ratio (the medians with --benchmark_repetitions). The goal is a ratio within 1.3: the table is
// moved, not copied, on its way from the message into the container.
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "messages/message_catalogue.h"
#include "model/items/mod_container.h"
#include "net/dispatcher.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kModCount = 5000;
constexpr int kParameterCount = 4;
constexpr uint8_t kModSystemState = 191;

template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

void AppendText(std::vector<uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Mods with names and descriptions of a realistic length, each with four parameters.
const std::vector<uint8_t>& Payload()
{
    static const std::vector<uint8_t> payload = []
    {
        std::vector<uint8_t> bytes;
        Append<int32_t>(bytes, kModCount);
        for (int32_t id = 0; id < kModCount; ++id)
        {
            Append<int32_t>(bytes, id);
            AppendText(bytes, "Mod " + std::to_string(id));
            AppendText(bytes, "^1: Adds $DAMAGE$ damage\n^: Shrinks the item to $SIZE$* of its size");
            AppendText(bytes, id % 4 == 0 ? "Forged: $DAMAGE$+" : "");
            Append<int16_t>(bytes, 1);
            Append<int16_t>(bytes, 20);
            Append<uint8_t>(bytes, 0);
            Append<int64_t>(bytes, 0);
            Append<int32_t>(bytes, kParameterCount);
            for (int8_t type = 0; type < kParameterCount; ++type)
            {
                Append<int8_t>(bytes, type);
                Append<double>(bytes, 1.0 + type * 0.1);
                Append<double>(bytes, 0.0);
                Append<uint8_t>(bytes, 1);
                Append<double>(bytes, 0.01);
                Append<double>(bytes, 0.2);
                Append<uint8_t>(bytes, 0);
                Append<uint8_t>(bytes, type % 2);
            }
        }
        return bytes;
    }();
    return payload;
}
} // namespace

static void BM_ModContainerReadAlone(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    for (auto _ : state)
    {
        BufIn in(payload);
        ModContainer::Instance().Read(in);
        benchmark::DoNotOptimize(ModContainer::Instance().Mods().size());
    }
    state.SetItemsProcessed(state.iterations() * kModCount);
}
BENCHMARK(BM_ModContainerReadAlone)->Unit(benchmark::kMillisecond);

static void BM_ModTableDispatched(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    InstallServerMessages();
    for (auto _ : state)
    {
        BufIn in(payload);
        ReadIncomingPacket(kModSystemState, in);
        benchmark::DoNotOptimize(ModContainer::Instance().Mods().size());
    }
    state.SetItemsProcessed(state.iterations() * kModCount);
}
BENCHMARK(BM_ModTableDispatched)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_ModContainerReadAlone", "BM_ModTableDispatched",
                           "ModContainer::Read alone %.2f ms, through ReadIncomingPacket %.2f ms per " +
                               std::to_string(kModCount) + " mods: ratio %.2f (goal 1.3)\n");
    return RunWithRatio(argc, argv, reporter);
}
