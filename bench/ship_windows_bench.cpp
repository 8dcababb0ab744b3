// A frame of the client with the weapon tab and the active tweaks window shown, for a ship with 40 equipped
// weapons and 60 active tweaks (the weapon list followed, the tweaks table rebuilt), against one empty
// main-loop turn, both on the null driver (goal: at most 1.5x). Settings and caches go to a temporary folder.
#include "client_bench_setup.h"
#include "ratio_reporter.h"

#include "app/manager_table.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/ship/tweak_manager.h"
#include "model/objects/spaceship.h"
#include "services/game_state.h"
#include "services/logic_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

// Times one turn of the client's main loop while two data windows are open, and sets it against an
// idle turn. AddArmedShip registers a ship and makes it the player's, Tweaks builds the entries
// handed to the TweakManager, and ShowDialog opens the windows that present both. WeaponRows then
// confirms that the weapon table really filled before timing starts. The clock, object registry,
// player id, selected weapon and published config are process-wide, so BM_ShipWindowsFrame puts
// state back before it shuts the client down.
constexpr int kWeapons = 40;
constexpr int kTweaks = 60;
constexpr int32_t kOwnShip = 1;

const char* const kWeaponNames[] = {"Ion Lance", "Rail Driver", "Plasma Scatter", "Pulse Laser"};

void BM_EmptyMainLoopTurn(benchmark::State& state)
{
    client_bench::EmptyMainLoopTurn(state);
}
BENCHMARK(BM_EmptyMainLoopTurn)->Unit(benchmark::kMicrosecond);

void AddArmedShip()
{
    auto* ship = new Spaceship();
    ship->SetId(kOwnShip);
    for (int i = 0; i < kWeapons; ++i)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = 1000 + i;
        item->m_kind = kItemKindWeapon;
        item->m_type = i % 20;
        item->m_flags = kItemEquipped;
        // The index keeps the names distinct although the four words repeat: item 5 becomes "Rail
        // Driver 5".
        item->m_name = std::string(kWeaponNames[i % 4]) + " " + std::to_string(i);
        item->SetQuantity(1);
        item->m_maxCapacitance = 100;
        item->m_chargeRate = 10;
        // Runs from 40 to 79, below the maximum of 100, so no weapon starts out full.
        item->m_capacitance = 40 + i;
        ship->AddItem(std::move(item));
    }
    addSob(ship);
    SetPlayerShipId(kOwnShip);
    // Item 1003 is the weapon made at i = 3, "Pulse Laser 3"; the id has to stay within 1000 to
    // 1039 to match an item of this ship.
    SelectedWeaponItemId = 1003;
}

std::vector<std::pair<uint8_t, managers::BuffEntry>> Tweaks()
{
    std::vector<std::pair<uint8_t, managers::BuffEntry>> tweaks;
    for (int i = 0; i < kTweaks; ++i)
    {
        managers::BuffEntry buff;
        // Even entries get small fractions and odd ones whole negative amounts: i = 8 gives 0.05,
        // i = 3 gives -75.
        buff.value = i % 2 == 0 ? 0.05f * static_cast<float>(i % 7) : -25.f * static_cast<float>(i % 5);
        buff.flag = static_cast<uint8_t>(i % 2);
        // Every sixth entry gets -1; the others differ by their index, the earliest at 701'000,
        // which lies ahead of the 600'000 the benchmark sets the clock to.
        buff.expiry = i % 6 == 0 ? -1 : 700'000 + 1'000 * i;
        tweaks.emplace_back(static_cast<uint8_t>(i), buff);
    }
    return tweaks;
}

irr::gui::IGUIElement* ShowDialog(const char* name)
{
    qvgui::QVGUIFactory* dialogs = GetDialogFactory();
    // Null when there is no factory, and whatever the look-up gives otherwise; the caller has to
    // test the result.
    irr::gui::IGUIElement* window = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(name) : nullptr;
    if (window != nullptr)
        window->setVisible(true);
    return window;
}

// The rows the weapon tab's table lists.
int WeaponRows(irr::gui::IGUIElement* window)
{
    const auto& children = window->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (irr::gui::IGUIElement* child = children[i]; std::string(child->getTypeName()) == "customTable")
            return static_cast<qvgui::QVGUITable*>(child)->getRowCount();
    // No table found: -1 can't equal kWeapons, so the caller's check fails.
    return -1;
}

void BM_ShipWindowsFrame(benchmark::State& state)
{
    client_bench::EnsureFolders();
    if (!client_bench::StartClient(state, irr::video::EDT_NULL))
        return;
    // The first turn builds the login scene, which resets the game status: the ship comes after it.
    RunMainLoopTurn(MainLoopStages());
    GameClock = 600'000;
    AddArmedShip();
    auto* tweaks = LogicManager::Find<TweakManager>(TweakManager::kName);
    if (tweaks == nullptr)
    {
        state.SkipWithError("no tweak manager");
        ShutDownClient();
        return;
    }
    tweaks->SetTweaks(Tweaks());
    irr::gui::IGUIElement* weaponTab = ShowDialog("weaponDialog");
    ShowDialog(TweakManager::kDialog);
    // Kept so that the same config can be published again before ShutDownClient; the turns in
    // between run with null published.
    Config* config = GetConfig();
    PublishConfig(nullptr);
    RunMainLoopTurn(MainLoopStages());
    // Without this check an absent or unfilled table would pass for a fast frame. There is no
    // return: after SkipWithError the timed loop runs no iteration and control goes on to the
    // clean-up below.
    if (weaponTab == nullptr || WeaponRows(weaponTab) != kWeapons)
        state.SkipWithError("the weapon tab does not list the ship's weapons");
    for (auto _ : state)
    {
        GameClock += 16;
        RunMainLoopTurn(MainLoopStages());
    }
    PublishConfig(config);
    SelectedWeaponItemId = 0;
    ClearAllSobs();
    SetPlayerShipId(0);
    ShutDownClient();
}
BENCHMARK(BM_ShipWindowsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The counts are joined into the text here, while the three %.2f are left for the reporter to
    // fill in.
    RatioReporter reporter("BM_EmptyMainLoopTurn", "BM_ShipWindowsFrame",
                           "null driver: an empty main-loop turn %.2f us, a turn with the weapon tab (" +
                               std::to_string(kWeapons) + " weapons) and the active tweaks (" +
                               std::to_string(kTweaks) + ") shown %.2f us: ratio %.2f (goal 1.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
