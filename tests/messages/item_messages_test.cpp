// SC_item, SC_itemquant, SC_itemlist and SC_itemdesc through the dispatcher: ships, the docked station, the
// storage locker, the current weapon and the list that waits for its ship.
#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "messages/item_payloads.h"
#include "messages/item_world.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kItemQuant = 22;
constexpr uint8_t kItemDesc = 31;
constexpr uint8_t kItemList = 91;

// The calls expected first when something on the player's own ship changes; a change on another
// ship must not produce them.
const std::vector<std::string> kPlayerShipWindows = {"InventoryManager::MatchShipItems",
                                                     "MyPropertyManager::MatchAllInventories"};

// Takes the first list by value, so the shared constant lists are extended in a copy and stay
// unchanged.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The item world (item_world.h) with the windows the item messages refresh.
class ItemMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnterItemWorld(harness_);
        AddObjectWindowManagers(harness_);
        harness_.AddManager<RecordingControlManager>(managers::ControlManager::kName);
        harness_.AddManager<RecordingItemsManager>(managers::ItemsManager::kName);
        // Setting up the world and its windows may record calls of its own; clearing them here
        // lets each test compare the full list.
        harness_.ClearCalls();
    }
    // The clock is a global that the waiting-list test moves forward, so it goes back to 0 for the
    // next test.
    void TearDown() override { GameClock = 0; }

    // Looks among the objects in space first and then among the detached ones. An id in neither
    // makes at() throw, and an object that is not a Husk makes the cast throw, so a wrong id fails
    // the test instead of returning something unusable.
    static Husk& Held(int32_t id)
    {
        SpaceObject* object = sobs.contains(id) ? sobs.at(id) : detachedSobs.at(id);
        return dynamic_cast<Husk&>(*object);
    }
    // Builds the text recorded when the tooltips hear of a change: item id first, then the
    // container.
    static std::string Changed(int32_t item, int32_t container)
    {
        return "changed " + std::to_string(item) + " " + std::to_string(container);
    }

    MessageHarness harness_;
};
} // namespace

// The rule followed here: a weapon that arrives equipped on the player's ship becomes the current
// weapon, and it stops being so when it is unequipped or removed.
TEST_F(ItemMessagesTest, AShipItemFollowsTheWeaponRuleAndTheWindowsFollowIt)
{
    const ItemWire weapon = ItemWire().Id(11).Kind(1).Quantity(3).Flags(ItemWire::kEquipped);
    harness_.Dispatch(kItem, ItemMessage(500, weapon));
    Item* stored = Held(500).FindItem(11);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_quantity, 3);
    EXPECT_EQ(SelectedWeaponItemId, 11);
    EXPECT_EQ(harness_.Calls(),
              Joined(kPlayerShipWindows, {"TradePropManager::ScheduleRefresh", Changed(11, 500)}));

    // Sent again unequipped: the same stored item loses its equipped bit and stops being the weapon.
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire(weapon).Flags(0).Quantity(2)));
    // The same pointer as before: the stored item is updated in place, so whoever holds it keeps a
    // valid item.
    EXPECT_EQ(Held(500).FindItem(11), stored);
    EXPECT_FALSE(stored->IsEquipped());
    EXPECT_EQ(stored->m_quantity, 2);
    EXPECT_EQ(SelectedWeaponItemId, 0);

    // Equipped again it is the weapon; quantity 0, and -1 (read as 0) for another, remove and clear it.
    harness_.Dispatch(kItem, ItemMessage(500, weapon));
    EXPECT_EQ(SelectedWeaponItemId, 11);
    // Quantity 0 means removal, and the current weapon id must go with the item or it would name
    // one that no longer exists.
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire(weapon).Quantity(0)));
    EXPECT_EQ(Held(500).FindItem(11), nullptr);
    EXPECT_EQ(SelectedWeaponItemId, 0);
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(14)));
    // The item was added just before with its default quantity, so its absence afterwards comes
    // from the -1.
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(14).Quantity(-1)));
    EXPECT_EQ(Held(500).FindItem(14), nullptr);

    // An equipped engine rebuilds the station's ship list before the tooltips hear of it.
    harness_.ClearCalls();
    // Kind 4 is the engine here. It is equipped too, so the check at the end shows that the
    // equipped flag alone does not make a current weapon.
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(13).Kind(4).Flags(ItemWire::kEquipped)));
    EXPECT_EQ(harness_.Calls(),
              Joined(kPlayerShipWindows, {"TradePropManager::ScheduleRefresh", "ShipsManager::MatchBaseShips",
                                          Changed(13, 500)}));
    EXPECT_EQ(SelectedWeaponItemId, 0) << "only weapons become the current weapon";
}

TEST_F(ItemMessagesTest, AStoredItemTakesTheFlagsModsAndRollChoicesOfTheNewOne)
{
    harness_.Dispatch(kItem, ItemMessage(501, ItemWire().Id(12).Mods(0x4).Rolls(2)));
    Item* stored = Held(501).FindItem(12);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->m_rollChoices, nullptr);
    // Keeps its own share of the roll choices, so later checks can tell an update in place from a
    // new object.
    const std::shared_ptr<ModRollChoices> rolls = stored->m_rollChoices;
    EXPECT_EQ(rolls->m_totalRollCount, 2);

    harness_.Dispatch(
        kItem,
        ItemMessage(501,
                    ItemWire().Id(12).Quantity(5).Flags(ItemWire::kCargo | ItemWire::kNeurobound).Mods(0x6)));
    // The mods are replaced, not added to: 0x4 becomes 0x6, and the later message without mods
    // brings them to 0.
    EXPECT_EQ(stored->m_mods.mods, 0x6u);
    EXPECT_TRUE(stored->IsCargo());
    EXPECT_TRUE(stored->IsNeurobound());
    EXPECT_EQ(stored->m_quantity, 5);
    // Without roll choices in the new item the stored ones count none, in place (copies share them).
    EXPECT_EQ(stored->m_rollChoices, rolls);
    EXPECT_EQ(rolls->m_totalRollCount, 0);
    harness_.Dispatch(kItem, ItemMessage(501, ItemWire().Id(12).Rolls(1)));
    EXPECT_EQ(stored->m_rollChoices, rolls);
    EXPECT_EQ(rolls->m_totalRollCount, 1);
    // The last message sets no flags, so the cargo flag from the one before is taken away again.
    EXPECT_FALSE(stored->IsCargo());
    EXPECT_EQ(stored->m_mods.mods, 0u);

    // Another ship than the player's: no player windows.
    EXPECT_EQ(harness_.Calls().back(), Changed(12, 501));
    // Item 15 is new to the ship, so if a shortened message were applied in part, the item would
    // turn up there.
    EXPECT_EQ(harness_.CutsNotRefused(kItem, ItemMessage(501, ItemWire().Id(15).Mods(0x1).Rolls(1))),
              std::vector<size_t>{});
    EXPECT_EQ(Held(501).FindItem(15), nullptr) << "a cut item is not applied";
}

TEST_F(ItemMessagesTest, TheDockedStationTakesOnlyItsEquippedStateAndOtherIdsAreWarned)
{
    LogCapture log;
    harness_.Dispatch(kItem, ItemMessage(404, ItemWire()));
    // Station 600 exists in this world but the player is not docked there yet, so it is refused
    // just like the unknown id 404.
    harness_.Dispatch(kItem, ItemMessage(600, ItemWire()));
    harness_.Dispatch(kItemQuant, ItemQuantMessage(1, 1, 404));
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Invalid base ID 404 in SCMitem.", "Invalid base ID 600 in SCMitem.",
                                        "Invalid base ID 404 in SCMitemquant."}));
    EXPECT_TRUE(harness_.Calls().empty());

    dockedBaseId = 600;
    SpaceBase& station = dynamic_cast<SpaceBase&>(Held(600));
    // The station does not hold item 20 yet, so the message adds it whole, with quantity 5.
    harness_.Dispatch(kItem, ItemMessage(600, ItemWire().Id(20).Quantity(5)));
    const std::vector<std::string> stationRefresh = {"ItemsManager::RefreshItems",
                                                     "ControlManager::SetRefreshPending"};
    EXPECT_EQ(harness_.Calls(), Joined(stationRefresh, {Changed(20, 600)}));
    // For an item already there only the equipped state is taken: the 9 and the cargo flag are
    // ignored and the quantity stays 5.
    harness_.Dispatch(
        kItem, ItemMessage(600, ItemWire().Id(20).Quantity(9).Flags(ItemWire::kEquipped | ItemWire::kCargo)));
    Item* stored = station.FindItem(20);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_quantity, 5);
    EXPECT_TRUE(stored->IsEquipped());
    EXPECT_FALSE(stored->IsCargo());

    harness_.ClearCalls();
    // Unlike the item message, the quantity message does change the amount of an item the station
    // holds, here from 5 to 8.
    harness_.Dispatch(kItemQuant, ItemQuantMessage(20, 8, 600));
    EXPECT_EQ(stored->m_quantity, 8);
    EXPECT_EQ(harness_.Calls(), Joined(stationRefresh, {Changed(20, 600)}));
    // Quantity 0 still removes the item, although other quantities in an item message for a stored
    // item are ignored here.
    harness_.Dispatch(kItem, ItemMessage(600, ItemWire().Id(20).Quantity(0)));
    EXPECT_EQ(station.FindItem(20), nullptr);
}

TEST_F(ItemMessagesTest, QuantitiesOfAShipsItems)
{
    harness_.Dispatch(kItem,
                      ItemMessage(500, ItemWire().Id(40).Quantity(2).Kind(1).Flags(ItemWire::kEquipped)));
    harness_.Dispatch(kItem, ItemMessage(501, ItemWire().Id(42).Quantity(2)));
    harness_.ClearCalls();
    harness_.Dispatch(kItemQuant, ItemQuantMessage(40, 7, 500));
    EXPECT_EQ(Held(500).FindItem(40)->m_quantity, 7);
    EXPECT_EQ(harness_.Calls(),
              Joined(kPlayerShipWindows, {"TradePropManager::ScheduleRefresh", Changed(40, 500)}));

    // Quantity 0 for an item the ship does not hold: nothing at all; -1: the windows and tooltips still hear.
    harness_.ClearCalls();
    // Nothing is held under id 41, so 0 ends without a call. The -1 below has nothing to remove
    // either, but it still goes through the refresh.
    harness_.Dispatch(kItemQuant, ItemQuantMessage(41, 0, 500));
    EXPECT_TRUE(harness_.Calls().empty());
    harness_.Dispatch(kItemQuant, ItemQuantMessage(41, -1, 500));
    EXPECT_EQ(harness_.Calls(),
              Joined(kPlayerShipWindows, {"TradePropManager::ScheduleRefresh", Changed(41, 500)}));

    // Removing the current weapon clears it; another ship's change reaches only the tooltips.
    ASSERT_EQ(SelectedWeaponItemId, 40);
    harness_.Dispatch(kItemQuant, ItemQuantMessage(40, -1, 500));
    EXPECT_EQ(Held(500).FindItem(40), nullptr);
    EXPECT_EQ(SelectedWeaponItemId, 0);
    harness_.ClearCalls();
    harness_.Dispatch(kItemQuant, ItemQuantMessage(42, 0, 501));
    EXPECT_EQ(Held(501).FindItem(42), nullptr);
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{Changed(42, 501)});

    EXPECT_EQ(harness_.CutsNotRefused(kItemQuant, ItemQuantMessage(42, 1, 501)), std::vector<size_t>{});
    LogCapture log;
    // The three numbers make up the whole message of twelve bytes, so the thirteenth byte is
    // reported as too long.
    harness_.Dispatch(kItemQuant, WireBytes().I32(42).I32(1).I32(501).U8(0));
    EXPECT_EQ(log.Containing("SC_itemquant too long").size(), 1u);
}

TEST_F(ItemMessagesTest, TheStorageLockerKeepsOneEntryPerItem)
{
    // The locker's id 900 is what sends the following messages to it: their container id matches
    // no ship or station but this manager.
    auto& locker = harness_.AddManager<RecordingTSLManager>(managers::TSLManager::kName, 900);
    harness_.Dispatch(kItem, ItemMessage(900, ItemWire().Id(50).Quantity(2)));
    harness_.Dispatch(kItem, ItemMessage(900, ItemWire().Id(51).Quantity(1)));
    harness_.Dispatch(kItem, ItemMessage(900, ItemWire().Id(50).Quantity(6)));
    ASSERT_EQ(locker.Items().size(), 2u);
    EXPECT_EQ(locker.Items().front()->m_itemId, 50) << "the newer entry takes the older's place";
    EXPECT_EQ(locker.Items().front()->m_quantity, 6);
    // Three messages, each with the same pair of calls: the rows first, then the items. Replacing
    // an entry refreshes just as adding one does.
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"TSLManager::RefreshRows", "TSLManager::RefreshTSLItems",
                                        "TSLManager::RefreshRows", "TSLManager::RefreshTSLItems",
                                        "TSLManager::RefreshRows", "TSLManager::RefreshTSLItems"}));

    harness_.ClearCalls();
    harness_.Dispatch(kItem, ItemMessage(900, ItemWire().Id(50).Quantity(0)));
    harness_.Dispatch(kItemQuant, ItemQuantMessage(51, 4, 900));
    EXPECT_EQ(locker.FindItem(51)->m_quantity, 4);
    harness_.Dispatch(kItemQuant, ItemQuantMessage(51, 0, 900));
    EXPECT_TRUE(locker.Items().empty());
    // The three changes refresh differently: removal by item message gives two calls, a new
    // quantity redraws the rows, and removal by quantity message gives RemoveItem alone.
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"TSLManager::RemoveItem 50", "TSLManager::RefreshTSLItems",
                                        "TSLManager::RefreshRows", "TSLManager::RemoveItem 51"}));

    // A list replaces the locker's items.
    harness_.Dispatch(kItem, ItemMessage(900, ItemWire().Id(52)));
    harness_.ClearCalls();
    // Item 52 is not in the list and has to disappear. However many items the list holds, the rows
    // are refreshed once.
    harness_.Dispatch(kItemList, ItemListMessage(900, {ItemWire().Id(53), ItemWire().Id(54)}));
    ASSERT_EQ(locker.Items().size(), 2u);
    EXPECT_EQ(locker.FindItem(52), nullptr);
    EXPECT_NE(locker.FindItem(54), nullptr);
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"TSLManager::RefreshRows"});
}

TEST_F(ItemMessagesTest, AListMergesIntoAShipAndKeepsStoredQuantities)
{
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(60).Quantity(3).Kind(1)));
    harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(61)));
    harness_.ClearCalls();
    // Each entry covers one case: 60 is stored and sent with another quantity, 61 is removed by 0,
    // and 62 is new and comes twice.
    const std::vector<uint8_t> list = ItemListMessage(
        500, {ItemWire().Id(60).Quantity(9).Kind(1).Flags(ItemWire::kEquipped), ItemWire().Id(61).Quantity(0),
              ItemWire().Id(62).Quantity(4), ItemWire().Id(62).Quantity(7)});
    harness_.Dispatch(kItemList, list);
    Husk& ship = Held(500);
    // The list's 9 is ignored and the stored 3 kept, but the equipped flag is taken, which makes
    // 60 the current weapon.
    EXPECT_EQ(ship.FindItem(60)->m_quantity, 3);
    EXPECT_TRUE(ship.FindItem(60)->IsEquipped());
    EXPECT_EQ(SelectedWeaponItemId, 60);
    EXPECT_EQ(ship.FindItem(61), nullptr);
    EXPECT_EQ(ship.FindItem(62)->m_quantity, 4)
        << "an item the list added is stored for the rest of the list";
    EXPECT_EQ(ship.Items().size(), 2u);
    // The tooltips hear of every entry, even the removed 61 and the repeated 62, and the windows
    // follow once at the end. A single item message has the windows first.
    EXPECT_EQ(
        harness_.Calls(),
        Joined({Changed(60, 500), Changed(61, 500), Changed(62, 500), Changed(62, 500)}, kPlayerShipWindows));

    // A list with count 0 changes nothing.
    harness_.ClearCalls();
    // Written by hand as count and then container, since the list has no entries.
    harness_.Dispatch(kItemList, WireBytes().I32(0).I32(500));
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kItemList, list), std::vector<size_t>{});
}

TEST_F(ItemMessagesTest, AListForTheDockedStationReplacesItsItemsAndNoOtherContainerDoes)
{
    dockedBaseId = 600;
    SpaceBase& station = dynamic_cast<SpaceBase&>(Held(600));
    // Item 70 is there to be replaced: for the docked station a list is the full content, while a
    // ship's items are merged.
    harness_.Dispatch(kItem, ItemMessage(600, ItemWire().Id(70)));
    harness_.ClearCalls();
    // Item 71 comes twice: the first entry sets quantity 2, and the second changes only the
    // equipped state, so its 5 is ignored. Item 72 with quantity 0 is not stored, yet it is still
    // announced.
    harness_.Dispatch(kItemList,
                      ItemListMessage(600, {ItemWire().Id(71).Quantity(2),
                                            ItemWire().Id(71).Quantity(5).Flags(ItemWire::kEquipped),
                                            ItemWire().Id(72).Quantity(0)}));
    ASSERT_EQ(station.Items().size(), 1u);
    EXPECT_EQ(station.FindItem(71)->m_quantity, 2);
    EXPECT_TRUE(station.FindItem(71)->IsEquipped());
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{Changed(71, 600), Changed(71, 600), Changed(72, 600),
                                        "ControlManager::SetRefreshPending", "ItemsManager::RefreshItems"}));

    // Count 0, and a list for another container while docked, leave the station's items alone.
    harness_.ClearCalls();
    // A count of 0 does not empty the station, although a list otherwise replaces its content.
    harness_.Dispatch(kItemList, WireBytes().I32(0).I32(600));
    harness_.Dispatch(kItemList, ItemListMessage(601, {ItemWire().Id(73)}));
    EXPECT_EQ(station.Items().size(), 1u);
    EXPECT_NE(station.FindItem(71), nullptr);
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(ItemMessagesTest, AListWaitsThirtySecondsForItsShip)
{
    GenericTaskManager pool(0);
    const ScopedActiveTaskManager installed(pool);
    GameClock = 100000;
    // There is no ship 777 yet, so the list is put aside as a task that looks for its ship on
    // later runs.
    harness_.Dispatch(kItemList, ItemListMessage(777, {ItemWire().Id(80).Quantity(2)}));
    // Runs the task once while the ship is missing; the list has to survive this and keep waiting.
    pool.RunMainThreadTasks(1);
    // Ten seconds on the millisecond clock, well inside the thirty the list may wait.
    GameClock += 10000;
    harness_.Dispatch(kNewSob, ShipPayload(777, {}));
    pool.RunMainThreadTasks(1);
    ASSERT_NE(Held(777).FindItem(80), nullptr);
    EXPECT_EQ(Held(777).FindItem(80)->m_quantity, 2);

    harness_.Dispatch(kItemList, ItemListMessage(778, {ItemWire().Id(81)}));
    // Forty seconds is past the limit, so the run that follows drops the list, and the ship
    // created after that gets nothing.
    GameClock += 40000;
    pool.RunMainThreadTasks(1);
    harness_.Dispatch(kNewSob, ShipPayload(778, {}));
    pool.RunMainThreadTasks(1);
    EXPECT_EQ(Held(778).FindItem(81), nullptr) << "the list was dropped";
}

TEST_F(ItemMessagesTest, AnItemDescriptionIsKeptByType)
{
    // The type is a 16-bit number, followed by the caption and the stats text. The type is also
    // the key for looking the description up again.
    const std::vector<uint8_t> description = WireBytes().I16(5).Str("Ore").Str("Heavy rock");
    harness_.Dispatch(kItemDesc, description);
    const ItemDescription* kept = ItemDescriptionCache::Find(5);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->caption, "Ore");
    EXPECT_EQ(kept->stats, "Heavy rock");
    EXPECT_EQ(harness_.CutsNotRefused(kItemDesc, description), std::vector<size_t>{});
}
