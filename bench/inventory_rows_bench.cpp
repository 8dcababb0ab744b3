// The ship inventory's refill of 500 items after an item message changed one of them: the ship's items
// loaded into the window's snapshot and ordered, and the window's six-cell rows built for them, against
// ordering the same 500 items by InventoryOrder alone (goal: within 4x). The table widget's own layout of the
// rows it receives is the widget's and not measured here.
// Compare two builds interleaved: for i in 1 2 3; do old/inventory_rows_bench; new/inventory_rows_bench; done
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "model/objects/spaceship.h"
#include "services/game_values.h"

#include "gui_bench_setup.h"
#include "ratio_reporter.h"
#include "support/fake_inventory_host.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kItemCount = 500;
constexpr int32_t kShipId = 500;

const char* const kNames[] = {"Pulse Laser", "Iron Ore", "Deflector", "Ion Drive", "Scout Drone", "Repair Pack"};

struct World : NullDeviceGui
{
    World() : NullDeviceGui(1024, 768, "UI/Fonts/sans_14px.xml")
    {
        InstallGameStatusServices();
        ship = new Spaceship();
        ship->SetId(kShipId);
        ship->m_name = "Karst Wanderer";
        ship->m_cargoCapacity = 5000;
        addSob(ship);
        SetPlayerShipId(kShipId);
        for (int32_t id = 1; id <= kItemCount; ++id)
        {
            auto item = std::make_unique<Item>();
            item->m_itemId = id;
            item->m_kind = id % 16;
            item->m_type = id % 40;
            item->m_name = std::string(kNames[id % 6]) + " " + std::to_string(id % 37);
            item->m_quantity = 1 + id % 9;
            item->m_techLevel = static_cast<int16_t>(id % 10);
            item->m_qualityTier = static_cast<uint8_t>(id % 8);
            item->m_flags = id % 5 == 0 ? kItemEquipped : 0;
            ship->AddItem(std::move(item));
        }
        for (const std::unique_ptr<Item>& item : ship->Items())
        {
            order.push_back(item.get());
            items.push_back(item.get());
        }
        dialogs.setStringTableSource([] { return nullptr; });
        host.dialogs = &dialogs;
        host.gui = environment;
        window = std::make_unique<InventoryManager>(environment->getBindingRegistry(), host);
        dialogs.loadRoot();
        WindowInForeground = true;
    }

    Spaceship* ship;
    std::vector<const Item*> order;
    std::vector<Item*> items;
    qvgui::QVGUIFactory dialogs{*environment, "UI/XML/root.xml"};
    FakeInventoryHost host;
    std::unique_ptr<InventoryManager> window;
};

World& TheWorld()
{
    static World world;
    return world;
}

} // namespace

static void BM_InventoryOrderAlone(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        std::vector<const Item*> items = world.order;
        std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) { return InventoryOrder(*a, *b); });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_InventoryOrderAlone)->Unit(benchmark::kMicrosecond);

// The window's refill as an item message makes it: the server changed one item's quantity, the window loads
// the ship into its snapshot (the kept copies take the ship's values, their order is checked) and builds its
// rows (an item whose row shows the same keeps it).
static void BM_InventoryRefill(benchmark::State& state)
{
    World& world = TheWorld();
    ShownShipSnapshot& snapshot = world.window->Snapshot();
    snapshot.Load(*world.ship);
    world.window->BuildRowList();
    int32_t changed = 0;
    for (auto _ : state)
    {
        Item& item = *world.items[static_cast<size_t>(changed)];
        item.m_quantity = item.m_quantity % 9 + 1;
        changed = (changed + 7) % kItemCount;
        snapshot.Load(*world.ship);
        qvgui::QVGUITable::RowList rows = world.window->BuildRowList();
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_InventoryRefill)->Unit(benchmark::kMicrosecond);

// Copying every item into an empty snapshot, as the window's first load does; printed for reference.
static void BM_SnapshotFirstLoad(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        ShownShipSnapshot snapshot;
        snapshot.Load(*world.ship);
        benchmark::DoNotOptimize(snapshot.Items().data());
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_SnapshotFirstLoad)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The copies and rows freed together at the heap's top would go back to the kernel and be faulted in
    // again every pass; a client's long-lived heap does not do that, so neither does this.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    RatioReporter reporter("BM_InventoryOrderAlone", "BM_InventoryRefill",
                           "ordering alone %.1f us, refill with rows %.1f us per " + std::to_string(kItemCount) +
                               " items: ratio %.2f (goal 4)\n");
    return RunWithRatio(argc, argv, reporter);
}
