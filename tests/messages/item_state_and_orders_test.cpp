// SC_itemdurability, SC_updatetarget, SC_cancelap and types 151, 152, 156 and 173 through the dispatcher.
#include "core/process_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "messages/item_payloads.h"
#include "messages/item_world.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/items/dummy_items.h"
#include "model/objects/spaceship.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kItemDurability = 128;
constexpr uint8_t kUpdateTarget = 129;
constexpr uint8_t kCancelAutopilot = 130;
constexpr uint8_t kBarrelRoll = 151;
constexpr uint8_t kQueueCount = 152;
constexpr uint8_t kOpenTradeTab = 156;
constexpr uint8_t kDummyItem = 173;

// Adds 20 bytes to the caller's own buffer (three 4-byte numbers and the 8-byte value) and returns
// that same buffer, so entries can be chained and the result handed straight to Dispatch.
WireBytes& DurabilityEntry(WireBytes& bytes, int32_t item, int32_t durability, int32_t maximum, int64_t value)
{
    return bytes.I32(item).I32(durability).I32(maximum).I64(value);
}

// The item world (item_world.h); ship 500 holds items 11 and 12, ship 501 item 13.
class ItemStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The ships must exist before items are sent to them, so the world is entered first. The
        // record is cleared last, so that each test's expected calls start from an empty list.
        EnterItemWorld(harness_);
        harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(11)));
        harness_.Dispatch(kItem, ItemMessage(500, ItemWire().Id(12)));
        harness_.Dispatch(kItem, ItemMessage(501, ItemWire().Id(13)));
        harness_.ClearCalls();
    }
    // The clock and the autopilot state are globals that outlive the fixture. Tests here write
    // them, so both go back to their resting values for whatever runs next.
    void TearDown() override
    {
        GameClock = 0;
        AutopilotState = AP_OFF;
    }

    // For items the ship is known to hold: the result of FindItem is dereferenced without a check,
    // and the cast to a reference throws if the object is not a Husk. It looks the item up afresh
    // on each call, so it shows the state after the latest message.
    static Item& HeldItem(int32_t ship, int32_t item)
    {
        return *dynamic_cast<Husk&>(*sobs.at(ship)).FindItem(item);
    }

    MessageHarness harness_;
};
} // namespace

TEST_F(ItemStateTest, DurabilityReachesTheItemsAndTheShipsWindowsAndNeverFails)
{
    harness_.AddManager<RecordingInventoryManager>(managers::InventoryManager::kName);
    auto& property = harness_.AddManager<RecordingMyPropertyManager>(managers::MyPropertyManager::kName);
    // Only ship 501 gets a window of its own. It is built without a name and so records under the
    // same "InventoryManager" prefix as the main inventory. Ship 500 is not in this map, so its
    // refresh below comes from the main inventory.
    property.shipWindows[501] = std::make_unique<RecordingInventoryManager>();
    WireBytes payload;
    payload.I32(500);
    DurabilityEntry(payload, 11, 50, 100, 7);
    // Ship 500 holds no item 99. The entry sits between two known ones to show that it is passed
    // over and that reading goes on at the right offset for item 12.
    DurabilityEntry(payload, 99, 1, 1, 1);
    DurabilityEntry(payload, 12, 20, 40, 8);
    const std::vector<uint8_t> full = payload;
    LogCapture log;
    harness_.Dispatch(kItemDurability, full);
    EXPECT_EQ(HeldItem(500, 11).m_durability, 50);
    EXPECT_EQ(HeldItem(500, 11).m_maxDurability, 100);
    EXPECT_EQ(HeldItem(500, 11).m_durabilityInfo, 7);
    EXPECT_EQ(HeldItem(500, 12).m_durability, 20);
    // Each known item reports its change as its entry is applied, while the windows are refreshed
    // once, after the last entry. Item 99 leaves no trace.
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"changed 11 500", "changed 12 500",
                                                          "MyPropertyManager::FindInventoryForShip 500",
                                                          "InventoryManager::MatchShipItems"}));

    // The last entry without its 8-byte value: the earlier ones apply, the windows still refresh.
    harness_.ClearCalls();
    WireBytes cut;
    cut.I32(501);
    DurabilityEntry(cut, 13, 3, 9, 1);
    // These 12 of an entry's 20 bytes would set the durability to 4. It stays at 3 below, so an
    // entry is applied whole or not at all.
    cut.I32(13).I32(4).I32(9);
    harness_.Dispatch(kItemDurability, cut);
    EXPECT_EQ(HeldItem(501, 13).m_durability, 3);
    EXPECT_EQ(harness_.Calls(),
              (std::vector<std::string>{"changed 13 501", "MyPropertyManager::FindInventoryForShip 501",
                                        "InventoryManager::MatchShipItems"}));

    // An unknown ship refreshes nothing; a planet refreshes only without entries; a cut id refreshes for 0.
    harness_.ClearCalls();
    // After the ship id come only 4 bytes, too few for an entry.
    harness_.Dispatch(kItemDurability, WireBytes().I32(404).I32(1));
    WireBytes planet;
    planet.I32(700);
    harness_.Dispatch(kItemDurability, DurabilityEntry(planet, 1, 1, 1, 1));
    EXPECT_TRUE(harness_.Calls().empty());
    harness_.Dispatch(kItemDurability, WireBytes().I32(700));
    // Two bytes cannot fill the 4-byte ship id, so the id reads as 0 and the window lookup is
    // still made with it.
    harness_.Dispatch(kItemDurability, WireBytes().I16(500));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"MyPropertyManager::FindInventoryForShip 700",
                                                          "MyPropertyManager::FindInventoryForShip 0"}));

    // The whole message is 4 + 3 * 20 = 64 bytes, and the loop sends every prefix from 0 to 64
    // bytes. The log has been captured since before the first dispatch, so the check after the
    // loop covers all the messages of this test.
    for (size_t length = 0; length <= full.size(); ++length)
        harness_.Dispatch(kItemDurability, std::vector<uint8_t>(full.begin(), full.begin() + length));
    EXPECT_TRUE(log.Containing("dropped").empty());
}

TEST_F(ItemStateTest, DurabilityWithoutThePossessionsWindowStillRefreshesTheInventory)
{
    harness_.AddManager<RecordingInventoryManager>(managers::InventoryManager::kName);
    // A bare ship id with no entries is enough to refresh. With no possessions manager to ask for
    // a window, the main inventory is the only one left to match.
    harness_.Dispatch(kItemDurability, WireBytes().I32(500));
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"InventoryManager::MatchShipItems"});
}

TEST_F(ItemStateTest, TheServerPicksTheTargetAndStopsTheAutopilot)
{
    harness_.Dispatch(kUpdateTarget, WireBytes().I32(501));
    EXPECT_EQ(TargetId, 501);
    // The new target is also sent back to the server, as type 23 followed by the id.
    EXPECT_EQ(harness_.Sent(), (std::vector<std::vector<uint8_t>>{WireBytes().U8(23).I32(501)}));
    harness_.Dispatch(kUpdateTarget, WireBytes().I32(404));
    EXPECT_EQ(TargetId, 0);
    EXPECT_EQ(harness_.Sent().size(), 1u) << "clearing the target tells the server nothing";
    // Targets 501 again, so that the cuts of a message for 600, another object in view, would show
    // if one of them were applied.
    harness_.Dispatch(kUpdateTarget, WireBytes().I32(501));
    EXPECT_EQ(harness_.CutsNotRefused(kUpdateTarget, WireBytes().I32(600)), std::vector<size_t>{});
    EXPECT_EQ(TargetId, 501) << "a cut id changes nothing";

    // The state has to differ from AP_OFF beforehand, or the check would pass without the message
    // doing anything.
    AutopilotState = AP_TO_POINT;
    harness_.Dispatch(kCancelAutopilot, {});
    EXPECT_EQ(AutopilotState, AP_OFF);
}

TEST_F(ItemStateTest, ABarrelRollWaitsForTheLastOneAndQueueCountsAdd)
{
    auto& ship = dynamic_cast<Spaceship&>(*sobs.at(501));
    GameClock = 50000;
    // The wait is a strict comparison: 50000 - 49000 = 1000 ms is still too soon, and one
    // millisecond later, at 1001, the roll is accepted.
    ship.m_lastRollTime = 49000;
    harness_.Dispatch(kBarrelRoll, WireBytes().I32(501));
    EXPECT_FALSE(ship.m_rollPending) << "1000 ms after the last roll began";
    GameClock = 50001;
    harness_.Dispatch(kBarrelRoll, WireBytes().I32(501));
    EXPECT_TRUE(ship.m_rollPending);
    // No ship 404 exists. The message only has to pass without failing.
    harness_.Dispatch(kBarrelRoll, WireBytes().I32(404));
    EXPECT_EQ(harness_.CutsNotRefused(kBarrelRoll, WireBytes().I32(501)), std::vector<size_t>{});

    // The count in the message is a change and not a total: 3 and then -1 leave 2.
    harness_.Dispatch(kQueueCount, WireBytes().I32(501).I32(13).I32(3));
    harness_.Dispatch(kQueueCount, WireBytes().I32(501).I32(13).I32(-1));
    EXPECT_EQ(HeldItem(501, 13).m_queueCount, 2);
    // Neither an item the ship does not hold nor a planet in place of a ship may make the handler
    // fail.
    harness_.Dispatch(kQueueCount, WireBytes().I32(501).I32(99).I32(3));
    harness_.Dispatch(kQueueCount, WireBytes().I32(700).I32(13).I32(3));
    // The count is 2 here, so a plain 32-bit addition would overflow. The sum is clamped instead.
    harness_.Dispatch(kQueueCount, WireBytes().I32(501).I32(13).I32(INT32_MAX));
    EXPECT_EQ(HeldItem(501, 13).m_queueCount, INT32_MAX) << "held at the largest count";
    EXPECT_EQ(harness_.CutsNotRefused(kQueueCount, WireBytes().I32(501).I32(13).I32(1)),
              std::vector<size_t>{});
}

TEST_F(ItemStateTest, DummyItemsKeepOneItemPerIdWhileATooltipHoldsTheOlder)
{
    DummyItems& dummies = DummyItems::Instance();
    // The dummy items live in one process-wide instance, so they are cleared both before the test
    // and at its end.
    dummies.Clear();
    // Builds the bare item record. Type 173 carries no container id in front of it, which is why
    // ItemMessage does not fit here.
    const auto record = [](const ItemWire& item)
    {
        WireBytes bytes;
        item.AppendTo(bytes);
        return std::vector<uint8_t>(bytes);
    };
    harness_.Dispatch(kDummyItem, record(ItemWire().Id(90).Name("Blade")));
    // Holds a share of the item, as an open tooltip would. The same id arriving again must then
    // put a new object in the table and leave this one as it was.
    const std::shared_ptr<Item> shown = dummies.FindByName("Blade");
    ASSERT_NE(shown, nullptr);
    harness_.Dispatch(kDummyItem, record(ItemWire().Id(90).Name("Sharp Blade")));
    harness_.Dispatch(kDummyItem, record(ItemWire().Id(91).Name("Shield")));
    // Three records arrived with two different ids, so 90 was replaced and not added a second
    // time. The old name no longer finds anything.
    EXPECT_EQ(dummies.Size(), 2u);
    EXPECT_EQ(dummies.FindByName("Blade"), nullptr);
    EXPECT_EQ(dummies.Find(90)->m_name, "Sharp Blade");
    EXPECT_EQ(shown->m_name, "Blade") << "the tooltip's item lives on";
    // One roll choice adds 16 bytes to the record, so the cuts also fall inside the choices. The
    // lookup that follows shows that no partly read item 92 was stored.
    EXPECT_EQ(harness_.CutsNotRefused(kDummyItem, record(ItemWire().Id(92).Rolls(1))), std::vector<size_t>{});
    EXPECT_EQ(dummies.Find(92), nullptr);
    dummies.Clear();
}

TEST_F(ItemStateTest, TheTradeTabOpensOnTheVendorsGoodsTab)
{
    auto& trade = harness_.AddManager<RecordingTradePropManager>(managers::TradePropManager::kName);
    // The position in this list is the tab index: category 5 is at index 2, which is the index
    // selected below.
    trade.tabCategories = {0, 3, 5};
    ServerMessageHooks& hooks = GetServerMessageHooks();
    // Answers 12 tabs for element 21 of the station dialog, 3 for element 1010, and -1 for
    // anything else.
    hooks.dialogTabCount = [](const char* dialog, int32_t element) {
        return std::string(dialog) == "stationDialog" && element == 21 ? 12 : element == 1010 ? 3 : -1;
    };
    hooks.selectDialogTabByCaption = [](const char* dialog, int32_t element, const wchar_t* caption)
    {
        // Narrows the caption one character at a time, which is enough for the plain ASCII caption
        // expected here.
        const std::wstring text(caption);
        MessageHarness::RecordCall(std::string("select ") + dialog + " " + std::to_string(element) + " " +
                                   std::string(text.begin(), text.end()));
    };
    hooks.selectDialogTab = [](const char* dialog, int32_t element, int32_t index)
    {
        MessageHarness::RecordCall(std::string("select ") + dialog + " " + std::to_string(element) + " " +
                                   std::to_string(index));
    };
    // Not docked, or without the station window: nothing.
    harness_.Dispatch(kOpenTradeTab, WireBytes().I32(5));
    // Docked now, but the station manager is not registered until further down, so the second
    // message still does nothing.
    dockedBaseId = 600;
    harness_.Dispatch(kOpenTradeTab, WireBytes().I32(5));
    EXPECT_TRUE(harness_.Calls().empty());

    harness_.AddManager<RecordingStationManager>(managers::StationManager::kName);
    harness_.Dispatch(kOpenTradeTab, WireBytes().I32(5));
    // Category 9 is not among the tabs. The calls below all belong to the message for 5, so an
    // unknown category does not even switch the station dialog to its trade tab.
    harness_.Dispatch(kOpenTradeTab, WireBytes().I32(9));
    EXPECT_EQ(
        harness_.Calls(),
        (std::vector<std::string>{"select stationDialog 21 Trade", "StationManager::SetTradeTab",
                                  "select tradeDialog 1010 2", "TradePropManager::OnSelchangeGoodSelTab 2"}));
    EXPECT_EQ(harness_.CutsNotRefused(kOpenTradeTab, WireBytes().I32(5)), std::vector<size_t>{});
}
