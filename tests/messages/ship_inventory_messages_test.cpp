// The inventory windows of ships through the dispatcher: opening one, another ship's items and data, the
// player's selected items and an item's charge.
#include "game/game_status.h"
#include "messages/item_payloads.h"
#include "messages/item_world.h"
#include "messages/message_hooks.h"
#include "messages/recording_managers.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "core/process_values.h"
#include "services/calendar_clock.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kSelectItems = 104;
constexpr uint8_t kItemListIndependent = 108;
constexpr uint8_t kSecondaryInfos = 109;
constexpr uint8_t kCapacitance = 114;
constexpr uint8_t kOpenInventory = 116;
// The calendar clock is held at this value, which is why the expected SetLastRequestTime calls can
// name 1700000000 exactly.
constexpr int64_t kNow = 1700000000;

// Another ship's window as the inventory windows would make it: "ship<id>", recorded with its instance.
std::unique_ptr<managers::InventoryManager> CreateShipWindow(const std::string& instance, int32_t shipId)
{
    // The instance name appears in this line alone. Later calls carry the manager's own name, so
    // the window created as "shipInventoryDialogEx*|77" records its calls under "ship77::".
    MessageHarness::RecordCall("create " + instance);
    return std::make_unique<RecordingInventoryManager>("ship" + std::to_string(shipId));
}

// The fixture swaps two process-wide services, the calendar clock and the sound file player, for a
// fixed time and a recorder, and puts both back when the test ends. The possessions window is left
// out of the setup, because several tests check what happens before it exists.
class ShipInventoryTest : public testing::Test
{
protected:
    // SetCalendarClock hands back the clock it replaces, which is kept for the destructor. The
    // harness is declared first, so it already exists when the clock changes.
    ShipInventoryTest() : previousClock_(SetCalendarClock([] { return kNow; }))
    {
        EnterItemWorld(harness_);
        previousSound_ = GetSobServices().playSoundFile;
        // The service is a plain function pointer, so the lambda cannot capture the fixture and
        // records through the static RecordCall.
        GetSobServices().playSoundFile = [](const std::string& file)
        { MessageHarness::RecordCall("sound " + file); };
        // Whatever the setup recorded is dropped, so a test's first TakeCalls returns its own
        // calls only.
        harness_.ClearCalls();
    }
    // The body runs before the members are destroyed, so the services are restored while the
    // harness is still alive. The game clock goes back to 0 because the charge test moves it.
    ~ShipInventoryTest() override
    {
        GetSobServices().playSoundFile = previousSound_;
        SetCalendarClock(previousClock_);
        GameClock = 0;
    }

    RecordingMyPropertyManager& AddPossessions()
    {
        return harness_.AddManager<RecordingMyPropertyManager>(managers::MyPropertyManager::kName);
    }
    // The cast throws if the object is not a Spaceship, so a wrong id ends the test instead of
    // reading through a null pointer.
    static Spaceship& Ship(int32_t id) { return dynamic_cast<Spaceship&>(*sobs.at(id)); }

    MessageHarness harness_;
    CalendarClock previousClock_;
    void (*previousSound_)(const std::string&) = nullptr;
};
} // namespace

TEST_F(ShipInventoryTest, OpeningAnotherShipsInventoryMakesOneWindowAndAsksForItsItemsEachTime)
{
    AddPossessions();
    GetServerMessageHooks().createShipInventoryWindow = CreateShipWindow;
    // These three calls end both the first opening and the repeated one, so they are written once
    // and appended to each expectation.
    const std::vector<std::string> stamped = {"ship77::SetShownShipId 77", "ship77::MatchShipItems",
                                              "ship77::SetLastRequestTime 1700000000"};
    harness_.Dispatch(kOpenInventory, WireBytes().I32(77));
    // On the first opening the lookup finds no window, so one is created and handed to the
    // possessions window before it is filled and stamped.
    std::vector<std::string> first = {"MyPropertyManager::FindInventoryForShip 77",
                                      "create shipInventoryDialogEx*|77",
                                      "MyPropertyManager::AddInventoryWindow ship77"};
    first.insert(first.end(), stamped.begin(), stamped.end());
    EXPECT_EQ(harness_.TakeCalls(), first);
    harness_.Dispatch(kOpenInventory, WireBytes().I32(77));
    std::vector<std::string> again = {"MyPropertyManager::FindInventoryForShip 77", "ship77::RefreshAndShow"};
    again.insert(again.end(), stamped.begin(), stamped.end());
    EXPECT_EQ(harness_.TakeCalls(), again) << "the open window is refreshed, not made again";
    // After the leading byte 92 comes the ship id as four bytes, lowest first: 77 is 77, 0, 0, 0.
    // The same request is expected twice because the repeated opening asks again.
    const std::vector<uint8_t> request = {92, 77, 0, 0, 0};
    EXPECT_EQ(harness_.Sent(), (std::vector<std::vector<uint8_t>>{request, request}));

    // Before the inventory windows exist the items are still asked for; a negative id does nothing.
    GetServerMessageHooks().createShipInventoryWindow = nullptr;
    harness_.Dispatch(kOpenInventory, WireBytes().I32(78));
    harness_.Dispatch(kOpenInventory, WireBytes().I32(-1));
    // Ship 78 gets as far as the lookup and, with no window to fill, none of the three closing
    // calls follow. The id -1 is dropped before the lookup, so it leaves neither a call nor a
    // fourth request.
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"MyPropertyManager::FindInventoryForShip 78"});
    EXPECT_EQ(harness_.Sent().size(), 3u);
    EXPECT_EQ(harness_.Sent().back(), (std::vector<uint8_t>{92, 78, 0, 0, 0}));
    EXPECT_EQ(harness_.CutsNotRefused(kOpenInventory, WireBytes().I32(0)), std::vector<size_t>{});
}

TEST_F(ShipInventoryTest, OpeningThePlayersOwnInventoryShowsItsWindowWithoutARequest)
{
    // An id of 0 means the player's own inventory. This first message comes before its window is
    // registered, so it records nothing, and the three calls expected below come from the two
    // messages that follow.
    harness_.Dispatch(kOpenInventory, WireBytes().I32(0));
    auto& own = harness_.AddManager<RecordingInventoryManager>(managers::InventoryManager::kName);
    // The recorder's shown flag decides the path: MarkToOpen is expected once, for the hidden
    // window, and not again when the window is already on screen.
    own.shown = false;
    harness_.Dispatch(kOpenInventory, WireBytes().I32(0));
    own.shown = true;
    harness_.Dispatch(kOpenInventory, WireBytes().I32(0));
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{"InventoryManager::MarkToOpen", "InventoryManager::RefreshAndShow",
                                        "InventoryManager::RefreshAndShow"}));
    EXPECT_TRUE(harness_.Sent().empty());
}

TEST_F(ShipInventoryTest, AnotherShipsItemListReplacesItsWindowsItems)
{
    auto& property = AddPossessions();
    property.shipWindows[77] = std::make_unique<RecordingInventoryManager>("ship77");
    const std::vector<uint8_t> list = ItemListMessage(77, {ItemWire().Id(1).Quantity(3), ItemWire().Id(2)});
    // The further value comes between the ship id and the items.
    std::vector<uint8_t> payload(list.begin(), list.begin() + 8);
    // The ship id fills bytes 4 to 7 of the list, so the extra four bytes go in at offset 8 and
    // the items follow unchanged.
    const std::vector<uint8_t> further = WireBytes().I32(-9);
    payload.insert(payload.end(), further.begin(), further.end());
    payload.insert(payload.end(), list.begin() + 8, list.end());
    harness_.Dispatch(kItemListIndependent, payload);
    // The order matters here: the old items are cleared before the first new one is added, each
    // added item is announced with its ship, and the matching and the time stamp wait until the
    // list is complete. Item 2 was given no quantity and arrives as 1.
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{
                  "MyPropertyManager::FindInventoryForShip 77", "ship77::SetFurtherValue -9",
                  "ship77::ClearItems", "ship77::AddItem 1x3", "changed 1 77", "ship77::AddItem 2x1",
                  "changed 2 77", "ship77::MatchShipItems", "ship77::SetLastRequestTime 1700000000"}));
    EXPECT_EQ(dynamic_cast<RecordingInventoryManager&>(*property.shipWindows[77]).items.size(), 2u);

    // A ship without a window: nothing changes.
    payload[4] = 78;
    // Changing the lowest byte of the ship id turned 77 into 78. No window is found for it, so the
    // lookup is the last thing recorded.
    harness_.Dispatch(kItemListIndependent, payload);
    EXPECT_EQ(harness_.TakeCalls(), std::vector<std::string>{"MyPropertyManager::FindInventoryForShip 78"});
    EXPECT_EQ(harness_.CutsNotRefused(kItemListIndependent, payload), std::vector<size_t>{});
}

TEST_F(ShipInventoryTest, SecondaryInfosGoToTheShipAndItsWindowOnlyWithThePossessionsWindow)
{
    // The order on the wire is the ship id, two numbers, two texts, then maximum and current
    // energy, and maximum and current shield. The maxima are whole numbers and the current values
    // doubles.
    const std::vector<uint8_t> infos =
        WireBytes().I32(501).I32(3).I32(-4).Str("Hauler").Str("Idle").I32(80).F64(60.5).I32(300).F64(120.25);
    harness_.Dispatch(kSecondaryInfos, infos);
    EXPECT_EQ(Ship(501).m_secondaryTextA, "") << "nothing beyond reading without the possessions window";

    auto& property = AddPossessions();
    property.shipWindows[501] = std::make_unique<RecordingInventoryManager>("ship501");
    harness_.Dispatch(kSecondaryInfos, infos);
    const Spaceship& ship = Ship(501);
    EXPECT_EQ(ship.m_secondaryValueA, 3);
    EXPECT_EQ(ship.m_secondaryValueB, -4);
    EXPECT_EQ(ship.m_secondaryTextA, "Hauler");
    EXPECT_EQ(ship.m_secondaryTextB, "Idle");
    EXPECT_EQ(ship.m_maxEnergy, 80);
    EXPECT_EQ(ship.m_energy, 60.5);
    EXPECT_EQ(ship.m_maxShield, 300.0);
    EXPECT_EQ(ship.m_shield, 120.25);
    EXPECT_EQ(harness_.TakeCalls(), (std::vector<std::string>{"MyPropertyManager::FindInventoryForShip 501",
                                                              "ship501::SetSecondaryInfo 3 -4 Hauler|Idle",
                                                              "ship501::MatchShipItems",
                                                              "ship501::SetLastRequestTime 1700000000"}));
    // A ship not in view still reaches its window.
    property.shipWindows[999] = std::make_unique<RecordingInventoryManager>("ship999");
    std::vector<uint8_t> away = infos;
    // The id's bytes run lowest first, so E7 03 is 0x03E7, or 999. The upper two bytes are already
    // zero from 501.
    away[0] = 0xE7;
    away[1] = 0x03;
    harness_.Dispatch(kSecondaryInfos, away);
    // Entry 0 is the window lookup, so the window's own first call is entry 1.
    EXPECT_EQ(harness_.TakeCalls().at(1), "ship999::SetSecondaryInfo 3 -4 Hauler|Idle");
    EXPECT_EQ(harness_.CutsNotRefused(kSecondaryInfos, infos), std::vector<size_t>{});
}

// The owner decides, not whether the player is docked: a list for ship 500 is taken both in space
// and at base 600, while one for the base itself leaves the ship's selection as it was.
TEST_F(ShipInventoryTest, SelectedItemsBelongToThePlayersShipUnlessTheDockedBaseOwnsThem)
{
    struct Case
    {
        const char* name;
        int32_t docked;
        int32_t owner;
        std::set<int32_t> after;
    };
    const Case cases[] = {
        {"the player's ship", 0, 500, {4, 9}},
        {"another ship", 0, 501, {1}},
        {"the docked base", 600, 600, {1}},
        {"the player's ship while docked", 600, 500, {4, 9}},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from {1}, an id that is not in the message, so a result left over
        // from the case before cannot pass for a new one.
        Ship(500).m_selectedItemIds = {1};
        dockedBaseId = c.docked;
        // The count of 3 includes a repeated 9. The ids end up in a set, so 9, 4, 9 gives {4, 9}.
        harness_.Dispatch(kSelectItems, WireBytes().I32(c.owner).I32(3).I32(9).I32(4).I32(9));
        EXPECT_EQ(Ship(500).m_selectedItemIds, c.after) << c.name;
    }
    dockedBaseId = 0;
    // A count of 0 is a valid list and replaces the selection with an empty one.
    harness_.Dispatch(kSelectItems, WireBytes().I32(500).I32(0));
    EXPECT_TRUE(Ship(500).m_selectedItemIds.empty());
    // The selection is seeded again so that a cut list that was applied in part, or that cleared
    // the set before failing, would show.
    Ship(500).m_selectedItemIds = {1};
    EXPECT_EQ(harness_.CutsNotRefused(kSelectItems, WireBytes().I32(500).I32(2).I32(7).I32(8)),
              std::vector<size_t>{});
    EXPECT_EQ(Ship(500).m_selectedItemIds, std::set<int32_t>{1}) << "a cut list selects nothing";
}

TEST_F(ShipInventoryTest, ChargeDataChimesOnlyWhenANonWeaponHasJustBecomeFull)
{
    // The item is filled in before it is moved into the hull, which owns it from then on. The
    // later checks have to find it again by its id.
    auto add = [](int32_t owner, int32_t id, int32_t kind, double stored)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_quantity = 1;
        item->m_kind = kind;
        item->m_capacitance = stored;
        dynamic_cast<Husk&>(*sobs.at(owner)).AddItem(std::move(item));
    };
    // The stored charge is what sets the cases apart: 40 is below full, 0 counts as never updated,
    // and 100 is full already. Kind 5 serves here as a kind that is not a weapon.
    add(501, 1, 5, 40.0);
    add(501, 2, 5, 0.0);
    add(501, 3, kItemKindWeapon, 40.0);
    add(501, 4, 5, 40.0);
    add(501, 5, 5, 100.0);
    // The handler stamps the item with the game clock, so each case expects a charge time of 8000.
    GameClock = 8000;
    struct Case
    {
        const char* name;
        int32_t itemId;
        double charge;
        double maximum;
        bool chimes;
    };
    // A chime needs a stored charge above 0 and below the maximum, a new charge that reaches it,
    // and an item that is not a weapon. Item 1 goes from 40 to 100 of 100 and chimes, while item 4
    // stops at 90 and stays silent.
    const Case cases[] = {
        {"just became full", 1, 100.0, 100.0, true},
        {"first update (stored 0)", 2, 100.0, 100.0, false},
        {"a weapon", 3, 100.0, 100.0, false},
        {"not full yet", 4, 90.0, 100.0, false},
        {"already full before", 5, 100.0, 100.0, false},
    };
    for (const Case& c : cases)
    {
        harness_.Dispatch(kCapacitance,
                          WireBytes().I32(501).I32(c.itemId).F64(c.charge).F64(c.maximum).F64(2.5));
        // Taking the calls empties the list, so a chime from one case cannot be counted in the
        // next.
        EXPECT_EQ(harness_.TakeCalls(),
                  c.chimes ? std::vector<std::string>{"sound ItemCharged.wav"} : std::vector<std::string>{})
            << c.name;
        // The charge, maximum, rate and time are stored in each case, whether or not the sound
        // plays.
        const Item& item = *dynamic_cast<Husk&>(*sobs.at(501)).FindItem(c.itemId);
        EXPECT_EQ(item.m_capacitance, c.charge) << c.name;
        EXPECT_EQ(item.m_maxCapacitance, c.maximum) << c.name;
        EXPECT_EQ(item.m_chargeRate, 2.5) << c.name;
        EXPECT_EQ(item.m_chargeTime, 8000) << c.name;
    }
    // A departed ship's item still takes the update; an unknown owner or item and a planet change nothing.
    RemoveSob(501, false);
    // The ship has left the space objects but is still among the detached ones, where its items
    // can be reached. A charge of 7 of 100 is not full, so no sound is expected.
    harness_.Dispatch(kCapacitance, WireBytes().I32(501).I32(2).F64(7.0).F64(100.0).F64(1.0));
    EXPECT_EQ(dynamic_cast<Husk&>(*detachedSobs.at(501)).FindItem(2)->m_capacitance, 7.0);
    // Owner 500 covers the unknown item: it is a ship that exists, but item 2 was given to 501.
    for (int32_t owner : {404, 700, 500})
        harness_.Dispatch(kCapacitance, WireBytes().I32(owner).I32(2).F64(7.0).F64(100.0).F64(1.0));
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(harness_.CutsNotRefused(kCapacitance, WireBytes().I32(501).I32(2).F64(1).F64(2).F64(3)),
              std::vector<size_t>{});
}
