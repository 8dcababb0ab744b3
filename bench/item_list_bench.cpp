// SC_itemlist (type 91) of 1,000 items for a ship that already holds the same 1,000 items, through
// ReadIncomingPacket (reading, the merge into the ship, the list's heap), against reading the same 1,000
// item records alone. Prints both and their ratio; the goal is within 2: merging a list searches no
// container per item.
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "game/game_status.h"
#include "messages/message_catalogue.h"
#include "model/items/item.h"
#include "model/objects/spaceship.h"
#include "net/bufio.h"
#include "net/dispatcher.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kItemCount = 1000;
constexpr int32_t kShipId = 77;
constexpr uint8_t kItemList = 91;

// One item record with feature words 0: a stack of a commodity with a name, no mods or roll choices.
void WriteItem(BufOut& out, int32_t id)
{
    out.WriteInt8(0);
    out.WriteInt16(static_cast<int16_t>(id % 300));
    out.WriteInt32(id);
    out.WriteInt32(5);
    out.WriteUInt16(0);
    out.WriteString("Refined ore");
    out.WriteInt32(1);
    out.WriteInt32(2);
    out.WriteInt16(3);
    out.WriteInt8(4);
    out.WriteInt32(0);
}

struct Payloads
{
    std::vector<uint8_t> list;
    std::vector<uint8_t> records;
};

// The ship in the registry holding the items, the readers installed, and both payloads.
const Payloads& World()
{
    static const Payloads payloads = []
    {
        InstallGameStatusServices();
        InstallServerMessages();
        auto* ship = new Spaceship();
        ship->SetId(kShipId);
        ship->SetRegistry(&sobs);
        addSob(ship);
        BufOut records;
        for (int32_t id = 1; id <= kItemCount; ++id)
            WriteItem(records, id);
        BufIn in(records.Bytes());
        for (int32_t id = 1; id <= kItemCount; ++id)
        {
            auto item = std::make_unique<Item>();
            item->Unserialize(in);
            ship->AddItem(std::move(item));
        }
        BufOut list;
        list.WriteInt32(kItemCount);
        list.WriteInt32(kShipId);
        list.WriteBytes(records.Bytes());
        return Payloads{{list.Bytes().begin(), list.Bytes().end()},
                        {records.Bytes().begin(), records.Bytes().end()}};
    }();
    return payloads;
}
} // namespace

static void BM_ItemRecordsRead(benchmark::State& state)
{
    const Payloads& payloads = World();
    for (auto _ : state)
    {
        BufIn in(payloads.records);
        for (int32_t i = 0; i < kItemCount; ++i)
        {
            auto item = std::make_unique<Item>();
            benchmark::DoNotOptimize(item->Unserialize(in));
        }
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ItemRecordsRead)->Unit(benchmark::kMicrosecond);

static void BM_ItemListMergedIntoShip(benchmark::State& state)
{
    const Payloads& payloads = World();
    for (auto _ : state)
    {
        BufIn in(payloads.list);
        ReadIncomingPacket(kItemList, in);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ItemListMergedIntoShip)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The list's thousand items, freed together at the heap's top, would go back to the kernel and be
    // faulted in again every iteration; a client's long-lived heap does not do that, so neither does this.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    RatioReporter reporter("BM_ItemRecordsRead", "BM_ItemListMergedIntoShip",
                           "records read alone %.1f us, SC_itemlist into the ship %.1f us per " +
                               std::to_string(kItemCount) + " items: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
