// One frame of the HUD on the null driver with the client's skins and a data font: a 20-button action bar
// whose buttons act on item quick keys (ten with items: icon, quantity, key label, charge bar) and the
// target frame updated for a station, against the same frame drawing 20 plain images and the panel's
// texts as static texts (goal: within 2x).
#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/action_button.h"
#include "hud/action_button_grid.h"
#include "hud/action_interface.h"
#include "hud/target_interface.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "services/game_values.h"

#include "gui_bench_setup.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <memory>

namespace
{

constexpr int kButtons = 20;
constexpr int32_t kPlayerId = 500;
constexpr int32_t kStationId = 11;

struct Gui : NullDeviceGui
{
    // The base class creates the device and environment first, so the icon tables can be loaded
    // into that environment here, before a benchmark adds its buttons.
    Gui() : NullDeviceGui(1024, 768, "UI/Fonts/sans_14px.xml") { qvgui::loadItemIconTables(*environment); }
    ~Gui()
    {
        // The action registry is reached through a static Get() and outlives this Gui, so its
        // entries are cleared while the environment still exists; the base class goes after this
        // body.
        qvgui::ActionRegistry::Get().Clear();
        environment->clear();
    }
};

// The player's ship with ten items on quick keys and a station as the target.
struct World
{
    World()
    {
        InstallGameStatusServices();
        auto* player = new Spaceship();
        player->SetId(kPlayerId);
        player->m_ownerId = 3;
        addSob(player);
        SetPlayerShipId(kPlayerId);
        // Keys 0, 2, ... 18 receive items, ten in all; the odd keys stay empty, so the bar draws
        // both filled and empty buttons.
        for (int32_t key = 0; key < kButtons; key += 2)
        {
            auto item = std::make_unique<Item>();
            // Ids derive from the key: key 4 gives item 904, type id 44 and type 5, so no two
            // buttons share an item.
            item->m_itemId = 900 + key;
            item->m_typeId = static_cast<int16_t>(40 + key);
            item->m_type = 1 + key;
            item->SetQuantity(3);
            item->m_equippable = 1;
            // A charge of 5 out of 10 leaves the charge bar half full.
            item->m_maxCapacitance = 10;
            item->m_capacitance = 5;
            // The slot copies its ids from the item, so it is filled before the move below, which
            // leaves the pointer null.
            GetHotkeySlot(key) = QuickKeyRecord{static_cast<uint16_t>(item->m_typeId), item->m_itemId, "Item",
                                                0, item->m_type, {}};
            player->AddItem(std::move(item));
        }
        auto* station = new SpaceBase();
        station->SetId(kStationId);
        station->m_ownerId = 3;
        station->m_name = "Kestrel Port";
        addSob(station);
        TargetId = kStationId;
        // A fixed start gives repeated runs the same clock values.
        GameClock = 100000;
    }
    ~World()
    {
        // These are process-wide values, and the benchmark library may call a benchmark function
        // several times, so the next World must find them empty.
        TargetId = 0;
        ClearAllSobs();
        SetPlayerShipId(0);
        QuickKeyTable.clear();
    }
};

void BM_HudFrame(benchmark::State& state)
{
    // Declared before Gui and so destroyed after it: the widgets are gone before the ship and
    // station are removed.
    World world;
    Gui gui;
    GenericTaskManager pool(0);
    SetGenericTaskManager(&pool);
    auto* grid = new qvgui::QVGUIActionButtonGrid(gui.environment, gui.environment->getRootGUIElement(),
                                                  irr::core::recti(0, 700, 1024, 760));
    // The parent holds its own reference to the new element, so dropping the creator's reference
    // leaves the pointer usable for as long as the parent keeps it.
    grid->drop();
    auto* style = new qvgui::QVGUIActionButton(gui.environment, grid, irr::core::recti(0, 0, 44, 44));
    style->drop();
    grid->setBaseActionTag(L"item");
    // The count is passed as text: the number 20 becomes "20".
    grid->setElementCount(irr::core::stringw(kButtons));
    // An untimed first frame, followed by one turn of the main-thread tasks, keeps start-up work
    // queued by then out of the measured loop.
    gui.draw();
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    auto* target = new qvgui::TargetInterface(gui.environment->getBindingRegistry(), gui.environment);
    qvgui::ActionRegistry::Get().Set(qvgui::kTargetActionTag, target);
    auto* frame = new qvgui::QVGUIActionButton(gui.environment, gui.environment->getRootGUIElement(),
                                               irr::core::recti(800, 8, 1000, 96));
    frame->drop();
    frame->setActionTag("target");
    for (auto _ : state)
    {
        // The clock moves on by one per frame, and the target's update is timed together with the
        // drawing.
        ++GameClock;
        target->update();
        gui.draw();
    }
    // The pool is a local, so the global pointer to it is reset before it goes out of scope.
    SetGenericTaskManager(nullptr);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainImagesAndTexts(benchmark::State& state)
{
    Gui gui;
    irr::video::ITexture* button = gui.device->getVideoDriver()->getTexture("UI/Images/Skin/button.png");
    // Images stand 50 pixels apart, the last at x = 950, inside the 1024-pixel window.
    for (int i = 0; i < kButtons; ++i)
        gui.environment->addImage(button, irr::core::position2di(i * 50, 700));
    // Both texts take the rectangle that the target frame has in BM_HudFrame.
    for (const wchar_t* text : {L"Kestrel Port", L"Kestrel Port\n\nDistance: 500\nObject: AI Station\n"})
        gui.environment->addCustomStaticText(text, irr::core::recti(800, 8, 1000, 96), false, true, nullptr);
    for (auto _ : state)
    {
        // Advanced here too, so both loops carry the same clock step.
        ++GameClock;
        gui.draw();
    }
}
BENCHMARK(BM_PlainImagesAndTexts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The baseline is named first, matching the order of the times in the format: 100 us against
    // 150 us would print a ratio of 1.50.
    RatioReporter reporter("BM_PlainImagesAndTexts", "BM_HudFrame",
                           "20 plain images and the panel's texts %.2f us, the 20-button action bar and the "
                           "target frame %.2f us per frame: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
