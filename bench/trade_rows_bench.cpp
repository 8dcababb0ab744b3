// The trade page's rebuild of 2,000 goods (owned counts, cell texts and flags, the goods tabs and the table
// rows) against sorting the same 2,000 rows by name alone (goal: within 3x). A third benchmark hands over the
// rebuild's 2,000 prepared table lines alone: the part of the rebuild that is the table's row type.
#include "core/process_values.h"
#include "game/game_status.h"
#include "logic/station/trade_prop_manager.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "services/game_values.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kGoodCount = 2000;
constexpr int32_t kShipId = 500;
constexpr int32_t kBaseId = 600;

// Goods take these in turn with their number behind, so one name in six shares a prefix and
// comparisons have to read past it: goods 1 and 7 are "Iron Ore 1" and "Iron Ore 7".
const char* const kNames[] = {"Pulse Laser", "Iron Ore", "Deflector", "Ion Drive", "Scout Drone", "Repair Pack"};

class BenchTradeHost final : public TradeHost
{
public:
    bool ShowItemTooltip(int16_t) override { return false; }
    void HideItemTooltip() override {}
    std::wstring GetString(const std::string& id) override { return std::wstring(id.begin(), id.end()); }
    void CursorPosition(int32_t& x, int32_t& y) override { x = y = 0; }
    void AppendToChatInput(const std::wstring&) override {}
    void OpenVendorDialog() override {}
    std::string SkillSetName() override { return "Default"; }
    bool CreateShipRenderTarget() override { return false; }
};

struct World
{
    World()
    {
        InstallGameStatusServices();
        auto* base = new SpaceBase();
        base->SetId(kBaseId);
        addSob(base);
        ship = new Spaceship();
        ship->SetId(kShipId);
        ship->m_cargoCapacity = 50000;
        addSob(ship);
        SetPlayerShipId(kShipId);
        dockedBaseId = kBaseId;
        PlayerCredits = 5'000'000;
        // Cargo types are 0, 10, 20 and so on up to 1990, so one good in ten is owned, in
        // quantities of 1 to 7; i = 3 gives 4 pieces of type 30.
        for (int32_t i = 0; i < 200; ++i)
        {
            auto item = std::make_unique<Item>();
            item->m_itemId = i + 1;
            item->m_typeId = static_cast<int16_t>(i * 10);
            item->m_quantity = 1 + i % 7;
            ship->AddItem(std::move(item));
        }
        // The remainders mix the columns and keep them the same in every run. Good 1999 gets kind
        // 11, type 39, sell price 2099, buy price 2079 and stock 199. Stock stays below maxStock,
        // and goods 0, 900 and 1800 have none.
        for (int32_t i = 0; i < kGoodCount; ++i)
        {
            auto item = std::make_unique<Item>();
            item->m_typeId = static_cast<int16_t>(i);
            item->m_kind = i % 14;
            item->m_type = i % 40;
            item->m_name = std::string(kNames[i % 6]) + " " + std::to_string(i);
            item->m_techLevel = static_cast<int16_t>(i % 10);
            item->m_size = 1 + i % 5;
            item->m_qualityTier = static_cast<uint8_t>(i % 8);
            StationGoodValues values;
            values.sellPrice = 100 + i;
            values.buyPrice = 80 + i;
            values.maxStock = 1000;
            values.stock = i % 900;
            trade.AddGood(std::move(item), values, nullptr, 1);
        }
        // The pointers are copied once, before any rebuild, so that the sort starts from the same
        // order in each iteration.
        for (GoodInfo* row : trade.Rows())
            rows.push_back(row);
    }

    Spaceship* ship;
    // registry and host must stay declared before trade, which is constructed from them.
    qvgui::BindingRegistry registry;
    BenchTradeHost host;
    TradePropManager trade{registry, host};
    std::vector<const GoodInfo*> rows;
};

World& TheWorld()
{
    // Built on the first call and shared by the three benchmarks, so the setup stays outside their
    // loops and the ship and the base are added once.
    static World world;
    return world;
}

} // namespace

static void BM_TradeRowsSortAlone(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        // A fresh copy for each pass, since otherwise every pass after the first would sort rows
        // already in order. Copying the 2,000 pointers is timed with the sort.
        std::vector<const GoodInfo*> rows = world.rows;
        std::stable_sort(rows.begin(), rows.end(), [](const GoodInfo* a, const GoodInfo* b)
                         { return a->item->m_name < b->item->m_name; });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kGoodCount);
}
BENCHMARK(BM_TradeRowsSortAlone)->Unit(benchmark::kMicrosecond);

static void BM_TradeRebuild(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
        world.trade.RebuildTable();
    state.SetItemsProcessed(state.iterations() * kGoodCount);
}
BENCHMARK(BM_TradeRebuild)->Unit(benchmark::kMicrosecond);

static void BM_TradeTableLinesAlone(benchmark::State& state)
{
    World& world = TheWorld();
    // The lines must be filled before they are copied, also when a benchmark filter runs this one
    // alone.
    world.trade.RebuildTable();
    for (auto _ : state)
    {
        // The list is destroyed at the end of each pass, so the time covers copying the rows and
        // freeing them again.
        qvgui::QVGUITable::RowList table;
        table.reserve(world.rows.size());
        for (const GoodInfo* row : world.rows)
            table.push_back(row->tableRow);
        benchmark::DoNotOptimize(&table);
    }
    state.SetItemsProcessed(state.iterations() * kGoodCount);
}
BENCHMARK(BM_TradeTableLinesAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // glibc gives free memory at the top of the heap back to the system once it passes this
    // threshold. At 256 << 20 = 268,435,456 bytes, what one pass frees can serve the next without
    // new page faults. It has to be set before the benchmarks run.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    RatioReporter reporter("BM_TradeRowsSortAlone", "BM_TradeRebuild",
                           "sorting alone %.1f us, rebuild %.1f us per " + std::to_string(kGoodCount) +
                               " goods: ratio %.2f (goal 3)\n");
    reporter.AddRatio("BM_TradeRowsSortAlone", "BM_TradeTableLinesAlone",
                      "sorting alone %.1f us, handing over the table lines alone %.1f us: ratio %.2f\n");
    return RunWithRatio(argc, argv, reporter);
}
