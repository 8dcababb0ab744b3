// The ship windows as the client builds them from the dialog list, each driven by its real manager: against
// their stored pictures.
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "core/process_values.h"
#include "logic/ship/ship_info_manager.h"
#include "logic/ship/ship_window_host.h"
#include "logic/ship/slave_order_manager.h"
#include "logic/ship/small_targets_manager.h"
#include "core/task_pool.h"
#include "hud/action_interface.h"
#include "hud/hud_install.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/rtt_cache.h"
#include "support/scoped_task_manager.h"
#include "logic/ship/suicide_manager.h"
#include "logic/ship/test_manager.h"
#include "logic/ship/transwarp_manager.h"
#include "logic/ship/tweak_manager.h"
#include "logic/ship/weapon_manager.h"
#include "game/game_status.h"

#include "dialogs_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace
{

// Every dialog shown, with a preview, and a player's ship.
class ShownDialogs final : public ShipInfoHost
{
public:
    // The dialog name is ignored, so a manager that asks before it refreshes gets yes for
    // whichever window it names.
    std::optional<bool> DialogVisible(const char*) override { return true; }
    Preview FindShipPreview() override { return Preview::kFound; }
    void ShowShipPreview(bool) override {}
    // The figures span many magnitudes, from a thrust of 0.0000123 to a weight of 1,234,567, so
    // the picture shows how tiny, fractional and large numbers are written. The ship is present on
    // each call, so the empty case is not covered here.
    std::optional<ShipFigures> PlayerShip() override
    {
        ShipFigures ship;
        ship.name = "Dawn Heron";
        ship.typeName = "Corvette";
        ship.subtypeName = "Light Escort";
        ship.techLevel = 12;
        ship.space = 12500;
        ship.weight = 1234567;
        ship.maxSpeed = 0.2345;
        ship.maxShield = 15000;
        ship.shieldCharge = 120;
        ship.maxEnergy = 4000;
        ship.energyCharge = 85;
        ship.turning = 0.001;
        ship.thrust = 0.0000123;
        ship.visibility = 5;
        return ship;
    }
    int32_t ClassLevel() override { return 0; }
};

// The percent argument is stored as the entry's flag: 1 with 0.15 describes a share, 0 with 250 a
// plain amount. The expiry is a point on the GameClock scale, not a duration; -1 is passed where
// no such point is given.
managers::BuffEntry Buff(float value, uint8_t percent, int64_t expiry)
{
    managers::BuffEntry entry;
    entry.value = value;
    entry.flag = percent;
    entry.expiry = expiry;
    return entry;
}


class ShipWindowsPicture : public DialogsPicture
{
protected:
    void TearDown() override
    {
        // The clock is process-wide, and TearDown runs even when a failed ASSERT has left the test
        // early, so the next test does not inherit this one's time.
        GameClock = 0;
        DialogsPicture::TearDown();
    }
};

TEST_F(ShipWindowsPicture, TheSelfDestructConfirmationWithTheWordTyped)
{
    // The manager gets the registry before the dialog opens, so its side of the bindings is there
    // when the window's widgets are built. The other tests with a manager for one dialog keep the
    // same order.
    SuicideManager manager(Registry());
    irr::gui::IGUIElement* window = Open(L"suicideDialog", "suicideDialog", {20, 20});
    ASSERT_NE(window, nullptr);
    // What the player typed.
    const auto& children = window->getChildren();
    // Only direct children are looked at, and the edit box is recognised by its type name. The
    // loop does not stop at a match, so a second edit box in the window would get the text as
    // well.
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (std::string(children[i]->getTypeName()) == "customEditBox")
            children[i]->setText(L"Yes");
    Expect("ship_self_destruct");
}

TEST_F(ShipWindowsPicture, TheActiveTweaksCountingDown)
{
    ShownDialogs host;
    TweakManager manager(Registry(), host);
    ASSERT_NE(Open(L"activeTweaksDialog", "activeTweaksDialog", {20, 20}), nullptr);
    // The remaining times are measured from here: expiries of 95,300, 62,000, 3,650,000 and 56,000
    // leave 45,300, 12,000, 3,600,000 and 6,000. Another clock value would change the countdowns
    // in the stored picture.
    GameClock = 50'000;
    manager.SetTweaks({{0, Buff(250, 0, -1)},
                       {4, Buff(0.15f, 1, 95'300)},
                       {2, Buff(0.05f, 0, 62'000)},
                       {8, Buff(-0.2f, 1, 3'650'000)},
                       {14, Buff(-300, 0, 56'000)},
                       {28, Buff(0.5f, 1, -1)}});
    // No frame loop runs in the test, so the manager's turn is called by hand, after the tweaks
    // are in place and before the picture is taken.
    manager.TweakManagerNewFrame();
    Expect("ship_active_tweaks");
}

TEST_F(ShipWindowsPicture, TheShipStatisticsWithTheirTables)
{
    ShownDialogs host;
    ShipInfoManager manager(Registry(), host);
    ASSERT_NE(Open(L"shipInfoDialog", "shipInfoDialog", {5, 10}), nullptr);
    GameClock = 50'000;
    // The host's ship figures are taken up first; the statistics and buffs that follow are pushed
    // in by the test, as they do not come from the host.
    manager.RefreshShipData();
    // Factors above and below 1 stand beside plain amounts such as 250 and -5, so gains, losses
    // and both kinds of value appear in one table.
    manager.SetShipStats({{0, 1.25f}, {4, 0.9f}, {14, 1.1f}, {18, 1.2f}, {21, 0.85f}, {59, 250}, {70, -5}}, 0.1234,
                         0.05);
    manager.SetBuffedStats({{0, 0.8f}, {1, 1.0f}, {3, 1.25f}, {7, 0.9f}});
    // Each list holds thirteen values told apart by position alone. Leaving one out would shift
    // the meaning of those behind it, so both lists must keep the same length and order.
    manager.SetBuffedStatLists({{"Ion Lance", {1, 1200, 85.5, 2400, 1500, 900, 2, 1.0, 1.2, 2, 0.4, 1, 1.5}},
                                {"Rail Driver", {1, 3000, 120, 6000, 2500, 1400, 1, 1.0, 1.1, 1, 0, 0, 1.2}}});
    manager.SetBuffs({{0, Buff(250, 0, -1)}, {4, Buff(0.15f, 1, 95'300)}, {14, Buff(-300, 0, 56'000)}});
    Expect("ship_statistics");
}

// Four beacons: one in reach, one too far, the player's galaxy and one never seen.
class Beacons final : public TranswarpHost
{
public:
    // Ids outside the four cases get a record whose first field is false and whose number is -1.
    // That branch serves id 99 in the test below, a destination the host knows nothing about.
    Galaxy Describe(int32_t id) override
    {
        switch (id)
        {
        case 10:
            return {true, "Kessel Reach", L"Outer Rim", 2, false};
        case 11:
            return {true, "Far Harbor", L"Deep Core", 5, false};
        case 12:
            return {true, "Home Drift", L"Outer Rim", 0, true};
        case 14:
            return {true, "Amber Gate", L"Midlands", 1, false};
        default:
            return {false, "GALAXY NOT FOUND", L"", -1, false};
        }
    }
    void HideWindow() override {}
    void ShowOnGalaxyMap(const std::string&) override {}
    void InsertChatLink(const std::string&) override {}
    bool ServerSendsDestinationUpdates() override { return false; }
};

TEST_F(ShipWindowsPicture, TheTranswarpDestinations)
{
    Beacons host;
    TranswarpManager manager(Registry(), host);
    ASSERT_NE(Open(L"TranswarpManager", "TranswarpManager", {20, 20}), nullptr);
    // The ids are in neither numeric nor name order, so the picture also fixes the order in which
    // the table puts its rows.
    manager.SetDestinations({10, 14, 11, 12, 99});
    manager.SetJump(7, 3);
    // Called after both the destinations and the jump values are set, so the table is filled with
    // the two together.
    manager.UpdateDestinationTable();
    Expect("ship_transwarp");
}

TEST_F(ShipWindowsPicture, FourInstancesOfTheTestDialogAndTheThirdPressed)
{
    ASSERT_NE(Open(L"suicideDialog", "suicideDialog", {0, 0}), nullptr);
    // Open is used here to get the dialogs built; the self-destruct window it shows is hidden
    // again so that the four test instances have the picture to themselves.
    dialogs->GetTopLevelElementForGuiDialog("suicideDialog")->setVisible(false);
    // The manager creates its windows through this callback, which turns the wide text into the
    // toolkit's string type and reports success each time. It captures the fixture, so the manager
    // must not outlive the test body.
    TestManager manager(Registry(), [this](const std::wstring& dialog) {
        dialogs->CreateGuiDialog(irr::core::stringw(dialog.c_str()));
        return true;
    });
    // Start-up runs by hand in two steps: the manager gets the set-up event first, and then each
    // handler it lists is told that the GUI exists.
    manager.OnLogicEvent(kLogicEventSetUp);
    for (const auto& handler : manager.Handlers())
        handler->OnLogicEvent(kLogicEventGuiCreated);
    // Instances count from 1, and each window sits 125 below the one before: the tops are at 20,
    // 145, 270 and 395.
    for (irr::s32 instance = 1; instance <= 4; ++instance)
    {
        irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(TestManager::kDialog, instance);
        ASSERT_NE(window, nullptr);
        window->setVisible(true);
        window->setRelativePosition(irr::core::position2di(20, 20 + (instance - 1) * 125));
    }
    // The press goes through the registered signal, not through mouse events. The cast gives null
    // both when no such signal exists and when it is not a plain signal0, so the assertion catches
    // either.
    auto* pressed = dynamic_cast<sigslot::signal0*>(Registry().FindSignal({"instanceTestButton3", "button_clicked"}));
    ASSERT_NE(pressed, nullptr);
    pressed->emit();
    Expect("ship_instance_test");
}

// A ring of three galaxies and a dead end, with three bases in the first.
class OrderGalaxies final : public SlaveOrderHost
{
public:
    // The links are 1 to 2 and 2 to 3, each listed from both ends, with none between 1 and 3. An
    // unknown id yields an empty galaxy. The vertical bar in the third base's name is part of the
    // name.
    Galaxy GetGalaxy(int32_t id) override
    {
        switch (id)
        {
        case 1:
            return {1, "Kessel Reach", {2}, {{20, "Harbor Nine"}, {21, "Ore Exchange"}, {22, "Drydock|Prime"}}};
        case 2:
            return {2, "Amber Gate", {1, 3}, {}};
        case 3:
            return {3, "Far Harbor", {2}, {}};
        default:
            return {};
        }
    }
    std::optional<std::string> BaseName(int32_t id) override
    {
        // GetGalaxy returns by value, so the copy is kept in a local: an iterator into a
        // temporary's bases would dangle on the next line. Searching galaxy 1 is enough, as the
        // other two have no bases.
        const Galaxy galaxy = GetGalaxy(1);
        const auto base = galaxy.bases.find(id);
        return base != galaxy.bases.end() ? std::optional<std::string>(base->second) : std::nullopt;
    }
    Galaxy CurrentGalaxy() override { return GetGalaxy(1); }
    bool JumpMapDialogBuilt() override { return false; }
    void SetJumpMapDialogVisible(bool) override {}
    bool HasJumpMap() override { return false; }
    void SetJumpMapSegments(const std::vector<std::pair<int32_t, int32_t>>&) override {}
    void SetJumpMapOrigin(int32_t, const std::string&) override {}
    void HideJumpMapTooltip() override {}
};

TEST_F(ShipWindowsPicture, TheSlaveOrdersWithABrokenJumpAndTheBuyList)
{
    OrderGalaxies host;
    SlaveOrderManager manager(Registry(), host);
    ASSERT_NE(Open(L"slaveOrderDialog", "slaveOrderDialog", {10, 10}), nullptr);
    managers::SlaveOrderList list;
    list.valueA = 900;
    list.valueB = 10;
    list.namedEntries = {{7, "Refined Ore"}, {9, "Spice"}, {12, "Medical Supplies"}};
    // The orders that begin with 3 name the galaxies 1, 2, 3 and 1 again. The host links 1 to 2
    // and 2 to 3, but 3 links only back to 2, so the last of these is the broken jump. The numbers
    // 7 and 21 refer to Refined Ore above and to the host's Ore Exchange.
    list.orders = {{3, 1, 0}, {0, 7, 0}, {2, 21, 0}, {3, 2, 0}, {3, 3, 0}, {1, 7, 0}, {3, 1, 0}, {4, 0, 0}};
    manager.SetOrderWindowVisible(true);
    manager.ShowOrders(list);
    manager.OrderSelected(L"2");
    manager.OrderBuy();
    irr::gui::IGUIElement* buy = dialogs->GetTopLevelElementForGuiDialog("buyListSelectDialog");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->isVisible());
    // Moved to the right of the orders window's corner at (10, 10), so that the list does not
    // cover the orders it was opened from.
    buy->setRelativePosition(irr::core::position2di(430, 10));
    Expect("ship_slave_orders");
}

// Three equipped weapons, the slowest of them half charged.
class ArmedShip final : public WeaponHost
{
public:
    std::optional<int32_t> PlayerShipId() override { return 77; }
    // The caller's vector doubles as the memory of the last answer. An empty one differs from the
    // three weapons, so the first call returns true; passing the same vector again returns false.
    // It is overwritten either way.
    bool EquippedWeapons(std::vector<Weapon>& weapons) override
    {
        const std::vector<Weapon> armed = {{1, "Ion Lance", "Ion Lance", 3},
                                           {2, "Rail Driver", "Rail Driver", 5},
                                           {3, "Plasma Scatter", "Plasma Scatter", 8}};
        const bool changed = weapons != armed;
        weapons = armed;
        return changed;
    }
    std::optional<Charge> SlowestWeapon() override { return Charge{0.5, 2500}; }
    void ShowSafetyText(bool) override {}
    void PlayEffectSound(const char*) override {}
};

TEST_F(ShipWindowsPicture, TheWeaponTabWithTheSecondWeaponCharging)
{
    ArmedShip host;
    WeaponManager manager(Registry(), host);
    ASSERT_NE(Open(L"weaponDialog", "weaponDialog", {20, 20}), nullptr);
    // The selection is a process-wide item id and 2 is the Rail Driver's. It is set before the
    // manager's frame so that this frame already sees it, and cleared at the end for the tests
    // that follow.
    SelectedWeaponItemId = 2;
    manager.WeaponManagerNewFrame();
    manager.WeaponBoxRevealed();
    Expect("ship_weapon_tab");
    SelectedWeaponItemId = 0;
}

// Two ships in frames, the second a squad member; each picture is a plain colour of its own.
class TwoTargets final : public SmallTargetHost
{
public:
    // The host owns both ships through the map, and the manager receives plain pointers and
    // references to them. The host is therefore declared outside the manager's scope in the test
    // and outlives it.
    explicit TwoTargets(irr::video::IVideoDriver* driver) : driver_(driver)
    {
        for (int32_t id : {31, 32})
        {
            auto& ship = ships_[id];
            ship = std::make_unique<Spaceship>();
            ship->m_id = id;
            // Never in the registry: going with the test is their proper end.
            ship->m_properlyRemoved = true;
        }
        ships_[31]->m_name = "Raider";
        // The bars get clearly different lengths: Raider has 75 percent shield and 25 percent
        // energy, Escort 30 percent shield and full energy.
        ships_[31]->m_maxShield = 1000;
        ships_[31]->m_shield = 750;
        ships_[31]->m_maxEnergy = 400;
        ships_[31]->m_energy = 100;
        ships_[32]->m_name = "Escort";
        ships_[32]->m_maxShield = 1000;
        ships_[32]->m_shield = 300;
        ships_[32]->m_maxEnergy = 400;
        ships_[32]->m_energy = 400;
    }
    // An unknown id throws here, whereas indexing the map would quietly add an empty entry.
    // FindObject answers the same case with null.
    Spaceship& Ship(int32_t id) { return *ships_.at(id); }

    SpaceObject* FindObject(int32_t id) override
    {
        const auto found = ships_.find(id);
        return found != ships_.end() ? found->second.get() : nullptr;
    }
    SpaceObject* PlayerShip() override { return nullptr; }
    bool Docked() override { return true; }
    bool DockedWithPlayer(int32_t) override { return false; }
    irr::video::IVideoDriver* Driver() override { return driver_; }
    bool SceneVisible(SpaceObject&) override { return true; }
    // No scene is drawn: binding the texture with both clear flags set fills it with the ship's
    // colour. The second call returns to the back buffer without clearing, so what the window has
    // drawn so far survives.
    void RenderObject(SpaceObject& object, irr::video::ITexture* texture) override
    {
        const irr::video::SColor colour = object.m_id == 31 ? irr::video::SColor(255, 150, 40, 40)
                                                            : irr::video::SColor(255, 90, 150, 230);
        driver_->setRenderTarget(texture, true, true, colour);
        driver_->setRenderTarget(nullptr, false, false);
    }
    bool Marked(int32_t) override { return false; }
    bool ShiftHeld() override { return false; }
    void Click(SpaceObject*) override {}
    void ShiftClick(SpaceObject&) override {}
    void SetHovered(int32_t) override {}

private:
    irr::video::IVideoDriver* driver_;
    std::map<int32_t, std::unique_ptr<Spaceship>> ships_;
};

TEST_F(ShipWindowsPicture, TwoSmallTargetFramesOneOfASquadShip)
{
    qvgui::InstallHud();
    // The grid builds its buttons in main-thread tasks.
    GenericTaskManager pool(0);
    // Declared after the pool, so it is destroyed before it and the active task manager never
    // points at a dead pool.
    ScopedActiveTaskManager activePool{pool};
    TwoTargets host(device->getVideoDriver());
    {
        SmallTargetsManager manager(Registry(), host);
        ASSERT_NE(Open(L"smallTargetsDialog", "smallTargetsDialog", {20, 20}), nullptr);
        manager.AddTarget(&host.Ship(31));
        manager.AddSquadTarget(host.Ship(32));
        // Frames as the game runs them, a picture interval apart: the first turns build the grid's buttons
        // (which takes the tags back from removed buttons) and the frames' render targets, later ones draw.
        GameClock = 10'000;
        for (int turn = 0; turn < 4; ++turn)
        {
            // The clock reads 10,600, 11,200, 11,800 and 12,400 in the four turns. Within a turn
            // the order matters: the update queues work, the render queue is drained before the
            // draw that uses its textures, and the tasks run last, so buttons they build first
            // show in the next turn.
            GameClock += 600;
            manager.UpdateSmallTargets();
            rendering::RttCache::DrainQueue();
            gui->draw(device->getVideoDriver(), kWidth, kHeight);
            pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
        }
        Expect("ship_small_targets");
    }
    // The action registry is a process-wide singleton. It is emptied once the manager is gone, so
    // actions from this HUD do not reach later tests.
    qvgui::ActionRegistry::Get().Clear();
}

} // namespace
