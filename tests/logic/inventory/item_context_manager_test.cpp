// The item context menu over item states: the exact entry and data texts and the transfer list, in the
// emission order of the four values; the choice of an entry runs one action of the owning window, and a
// choice without an owner or number posts the Event line.
#include "inventory_test_fixture.h"

#include "gui/widgets/menus/qvgui_context_menu.h"
#include "logic/inventory/item_context_manager.h"
#include "logic/inventory/pvp_trade_manager.h"
#include "logic/inventory/tsl_manager.h"
#include "managers/my_property_manager.h"
#include "managers/pvp_trade_manager.h"
#include "managers/station_manager.h"
#include "managers/tsl_manager.h"
#include "model/objects/space_base.h"
#include "support/event_line_capture.h"
#include "support/wire_bytes.h"

#include <cstring>

namespace
{

// Gives the menu fixed surroundings, so each expected text is predictable: a string lookup answers
// with the id itself, which is why the tables below list ids instead of English words, and the
// pointer stands at 40, 60, which comes back as the popup value "40|60".
class FakeItemContextHost final : public ItemContextHost
{
public:
    // Widens the id character by character, which suits the plain ASCII ids used here.
    std::wstring GetString(const char* id) override { return std::wstring(id, id + std::strlen(id)); }
    void CursorPosition(int32_t& x, int32_t& y) override
    {
        x = 40;
        y = 60;
    }
    // Only the trade dialog can be reported open, and only while a test sets tradeVisible; any
    // other name answers false.
    bool DialogVisible(const char* name) override { return tradeVisible && std::string(name) == "PVPTradeDialog"; }
    void ShowDragIcon(int32_t entry) override { icons.push_back(entry); }

    bool tradeVisible = false;
    // The entries passed to ShowDragIcon, in call order, so a test can also see that a call showed
    // nothing.
    std::vector<int32_t> icons;
};

// Does nothing by itself. Registering it with the logic manager is what makes a station window
// available to the menu, and a test sets its inherited controlLevel before opening the menu.
struct FakeStation final : managers::StationManager
{
    void OnLogicEvent(int32_t) override {}
    void OnDocked() override {}
    void SetTitle(const std::string&) override {}
    void RequestStationShips() override {}
    void SetStationVisible(bool) override {}
    void SetTradeTab() override {}
};

struct FakeLocker final : managers::TSLManager
{
    void OnLogicEvent(int32_t) override {}
    // A fixed id that differs from the station's 900 and the ships' 500 to 502, so the storage
    // target is recognisable in the transfer list.
    int32_t ContainerId() const override { return 4000; }
    void RemoveItem(int32_t) override {}
    void RefreshRows() override {}
    void RefreshTSLItems() override {}
    void SetContainerId(int32_t) override {}
    void SetTransferVisible(bool) override {}
    void SetManageVisible(bool) override {}
    void SetTransferCostText(const std::wstring&) override {}
    void SetCreditsText(const std::wstring&) override {}
    void SetStorageText(const std::wstring&) override {}
    void SetInfoText(const std::wstring&) override {}
};

// Keeps remote windows by ship id, as the possessions window does.
struct KeptWindows final : managers::MyPropertyManager
{
    void OnLogicEvent(int32_t) override {}
    void MatchAllInventories() override {}
    std::vector<managers::InventoryManager*> OpenInventoryWindows() override { return {}; }
    void RefreshAllInventories() override {}
    void RefreshWindow() override {}
    managers::InventoryManager* FindInventoryForShip(int32_t shipId) override
    {
        // With remote left null the lookup fails for 501 as well, which is how a test plays an
        // owning window that has gone.
        return shipId == 501 ? remote : nullptr;
    }
    void RebuildPossessions() override {}
    void AddInventoryWindow(std::unique_ptr<managers::InventoryManager>) override {}
    managers::InventoryManager* remote = nullptr;
};

// The names under which the recorder logs the menu's four values, listed in the order in which
// they are emitted.
constexpr const char* kTransfer = "inventory_context_ship_transfer_text";
constexpr const char* kText = "inventory_context_text";
constexpr const char* kData = "inventory_context_data";
constexpr const char* kPopup = "inventory_context_popup";

class ItemContextTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        InstallGameStatusServices();
        // The base set-up has to come first, since the menu needs its binding registry and logic
        // manager. The recorder follows the menu whose values it records.
        menu = std::make_unique<ItemContextManager>(Registry(), menuHost);
        logic.RegisterHandler(ItemContextManager::kName, menu.get());
        values = std::make_unique<RecordingHolder>(Registry(), ItemContextManager::kName,
                                                   ItemContextManager::Window().ValueNames());
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp and before the base tears down the logic
        // manager's surroundings. Zero is the undocked state that the case loop tests for, so the
        // station id set by Dock is taken back here.
        values.reset();
        menu.reset();
        dockedBaseId = 0;
        InventoryTest::TearDown();
    }

    // Docked at "Port" (900) with the player's ship and "Hauler" (501, no label) and "Barge" (502,
    // labelled "alpha") docked there.
    SpaceBase& Dock()
    {
        auto* station = AddRegistered<SpaceBase>(900, 0, 0);
        station->m_name = "Port";
        station->m_cargoCapacity = 100;
        auto* hauler = AddRegistered<Spaceship>(501, 0, 0);
        hauler->m_name = "Hauler";
        auto* barge = AddRegistered<Spaceship>(502, 0, 0);
        barge->m_name = "Barge";
        barge->m_alias = "alpha";
        // The player's own ship is in the list too, so a test can tell a menu that leaves it out
        // from one that offers it.
        station->m_dockedShips = {kShipId, 501, 502};
        dockedBaseId = 900;
        return *station;
    }

    // The menu for the items of the window's selection (by id), owned by the ship.
    void Open(std::initializer_list<int32_t> ids, int32_t owner = kShipId, int32_t source = 0)
    {
        // The items are always looked up in the player's ship, even when owner names another
        // container: owner and source only tell the menu whose items to take them for.
        std::vector<const Item*> items;
        for (const int32_t id : ids)
            items.push_back(ship->FindItem(id));
        // Clearing first means that Last and Log describe this opening alone, not an earlier one
        // in the same test.
        values->Clear();
        menu->ShowMenuAtCursor(items, owner, source);
    }

    FakeItemContextHost menuHost;
    std::unique_ptr<ItemContextManager> menu;
    std::unique_ptr<RecordingHolder> values;
};

// Returns the same item it was given, so the call can wrap AddItem and be followed by further
// settings.
Item& Equippable(Item& item)
{
    item.m_equippable = 1;
    return item;
}

TEST_F(ItemContextTest, TheEntriesFollowTheItemsStateInTheirGroups)
{
    // Each item brings out different entries: 7 can be equipped and used, 8 is pinned and damaged
    // (10 of 100), 9 is a cargo stack of 30, and 10 is already equipped.
    Equippable(AddItem(7, "Laser")).m_usable = 1;
    Item& pinnedDamaged = AddItem(8, "Shield", 1, 2);
    pinnedDamaged.m_flags = kItemPinned;
    pinnedDamaged.m_durability = 10;
    pinnedDamaged.m_maxDurability = 100;
    AddItem(9, "Ore", 30, 0);
    Item& augmenter = Equippable(AddItem(10, "Booster", 1, 13));
    augmenter.m_flags = kItemEquipped;

    struct Case
    {
        const char* what;
        std::initializer_list<int32_t> ids;
        bool docked;
        const wchar_t* texts;
        const wchar_t* data;
    };
    // Texts and data run in parallel, with -1 standing for a separator: in the first case
    // id_item_equip pairs with 0, the separator with -1 and id_item_market_check with 23. The data
    // text ends in a bar, the other does not. A mixed selection gets the entries of both items, so
    // 7 and 8 together show pin for the unpinned laser and unpin for the shield.
    const Case cases[] = {
        {"one usable equippable item, undocked", {7}, false,
         L"id_item_equip|__isseparator__|id_item_market_check|__isseparator__|id_item_use|__isseparator__|"
         L"id_item_toss|__isseparator__|id_item_info|id_item_share_to_chat|id_item_pin",
         L"0|-1|23|-1|2|-1|4|-1|7|30|27|"},
        {"two items: no market check, share or toss some", {7, 8}, false,
         L"id_item_equip|__isseparator__|id_item_use|__isseparator__|id_item_toss|__isseparator__|"
         L"id_item_repair_creds|id_item_repair_some_creds|id_item_info|id_item_pin|id_item_unpin",
         L"0|-1|2|-1|4|-1|12|13|7|27|28|"},
        {"a stack, docked: sell, neurobind absent for cargo, transfers", {9}, true,
         L"id_item_market_check|id_item_sell|__isseparator__|id_item_toss|id_item_toss_some|__isseparator__|"
         L"id_item_info|id_item_share_to_chat|id_item_pin|__isseparator__|id_menu_xfer_ship|"
         L"id_menu_xfer_ship_some|id_item_xfer_type_ship|id_item_xfer_all_ship",
         L"23|6|-1|4|5|-1|7|30|27|-1|10|11|16|17|"},
        {"an equipped augmenter, docked: unequip and destroy", {10}, true,
         L"id_item_unequip|__isseparator__|id_item_market_check|id_item_sell|__isseparator__|id_aug_destroy|"
         L"__isseparator__|id_item_toss|__isseparator__|id_item_info|id_item_share_to_chat|id_item_pin|"
         L"__isseparator__|id_menu_xfer_ship|id_item_xfer_type_ship|id_item_xfer_all_ship",
         L"1|-1|23|6|-1|20|-1|4|-1|7|30|27|-1|10|16|17|"},
    };
    for (const Case& c : cases)
    {
        // Docks once, at the first docked case, because a second call would register the same
        // station and ships again. Nothing undocks in between, so undocked cases must stay ahead
        // of docked ones in the table.
        if (c.docked && dockedBaseId == 0)
            Dock();
        Open(c.ids);
        EXPECT_EQ(values->Last(kText), c.texts) << c.what;
        EXPECT_EQ(values->Last(kData), c.data) << c.what;
        EXPECT_EQ(values->Last(kPopup), L"40|60") << c.what;
    }
    // The four values go in this order, the transfer list first.
    std::vector<std::string> order;
    // Open cleared the log before the last case, so exactly one round of values is left to
    // compare.
    for (const EmittedValue& value : values->Log())
        order.push_back(value.name);
    EXPECT_EQ(order, (std::vector<std::string>{kTransfer, kText, kData, kPopup}));
}

TEST_F(ItemContextTest, TheLockersMenuActsOnTheLockersSelection)
{
    SpaceBase& station = Dock();
    TSLManager locker(Registry(), host);
    logic.RegisterHandler(TSLManager::kName, &locker);
    // Set apart from the station's 900, so the messages below show that the locker's container is
    // the source and not the station.
    locker.SetContainerId(4400);
    locker.locker.baseId = station.m_id;
    for (const auto& [id, quantity] : {std::pair{31, 4}, std::pair{32, 2}})
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = "Crate";
        item->m_quantity = quantity;
        locker.AddItem(std::move(item));
    }
    // Both crates are selected but only 31 is right-clicked; the messages below carry both, so the
    // click keeps the selection.
    locker.OnSelectTSLItems(L"31|32");
    values->Clear();
    locker.OnRclickTSLItems(L"31");
    // Every docked ship is offered, the player's own too; the whole stacks move to the one chosen.
    EXPECT_EQ(values->Last(kTransfer), L"alpha, Barge|Hauler|Wanderer");
    // The choice is a position in the list, counted from zero: 1 is Hauler, ship 501. The transfer
    // then reads item 31, from 4400, to 501, quantity 4, followed by just id and quantity for item
    // 32. The toss instead puts the container last.
    menu->OnInventoryMenuXferShip(L"1");
    // The menu's toss reaches the locker's own.
    menu->OnInventoryMenuOptions(L"4");
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{
                          {24, WireBytes().I32(31).I32(4400).I32(501).I32(4).I32(32).I32(2)},
                          {21, WireBytes().I32(31).I32(4).I32(32).I32(2).I32(4400)},
                      }));
    // The locker is a local that goes away before the fixture's logic manager, so its registration
    // ends here.
    logic.UnregisterHandler(TSLManager::kName, &locker);
}

TEST_F(ItemContextTest, TheTransferListNamesStorageTheStationAndTheOtherDockedShipsSorted)
{
    AddItem(9, "Ore", 30, 0);
    SpaceBase& station = Dock();
    FakeStation stationWindow;
    stationWindow.controlLevel = 1;
    logic.RegisterHandler(managers::StationManager::kName, &stationWindow);
    FakeLocker locker;
    locker.locker.baseId = station.m_id;
    logic.RegisterHandler(managers::TSLManager::kName, &locker);

    Open({9});
    EXPECT_EQ(values->Last(kTransfer), L"Storage|Station (Port)|__isseparator__|alpha, Barge|Hauler");
    // The targets match the list position by position, with 0 holding the separator's place. Ships
    // sort by the text shown: "alpha, Barge" precedes "Hauler", although character codes alone
    // would put a lower-case letter after the capitals.
    EXPECT_EQ(menu->TransferTargets(), (std::vector<int32_t>{4000, 900, 0, 502, 501}));

    // Choosing the station moves the whole stack there; the separator and a position past the list move nothing.
    Show(L"9");
    // Open only hands the item to the menu; Show has selected it in the window that carries out
    // the move. Position 1 maps to 900, position 2 to the separator's 0, 9 lies past the five
    // targets and "x" is no number, so one message results.
    menu->OnInventoryMenuXferShip(L"1");
    menu->OnInventoryMenuXferShip(L"2");
    menu->OnInventoryMenuXferShip(L"9");
    menu->OnInventoryMenuXferShip(L"x");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (SentMessage{24, WireBytes().I32(9).I32(kShipId).I32(900).I32(30)}));

    // From the station items tab every docked ship is listed, the player's own too, and nothing else.
    Open({9}, station.m_id, ItemContextManager::kSourceStation);
    EXPECT_EQ(values->Last(kTransfer), L"alpha, Barge|Hauler|Wanderer");
    EXPECT_EQ(values->Last(kText).find(L"id_item_sell"), std::wstring::npos);

    // Without the station window and the locker only the ships remain.
    logic.UnregisterHandler(managers::StationManager::kName, &stationWindow);
    logic.UnregisterHandler(managers::TSLManager::kName, &locker);
    Open({9});
    EXPECT_EQ(values->Last(kTransfer), L"alpha, Barge|Hauler");
}

// The shipped menu under the pointer: "Transfer To" opens the transfer list beside the menu, and a click on
// a ship there moves the selected stack to it and closes both.
TEST_F(ItemContextTest, AClickInTheTransferListBesideTheMenuMovesTheStack)
{
    Dock();
    AddItem(9, "Ore", 30, 0);
    Show(L"9");
    // Opens at a given point instead of asking the host for the cursor, so the menu's place on
    // screen is set by the test.
    menu->ShowMenu({ship->FindItem(9)}, kShipId, ItemContextManager::kSourceShip, 40, 60);
    auto* popup = dynamic_cast<qvgui::QVGUIContextMenu*>(dialogs.GetTopLevelElementForGuiDialog("itemContextMenu"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    // Events go in through the environment, so the toolkit itself decides which element receives
    // them, as it does for real input.
    auto post = [this](irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di at)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = at.X;
        event.MouseInput.Y = at.Y;
        gui.environment->postEventFromUser(event);
    };
    // An item's rectangle depends on where its menu stands, so the menu's absolute position goes
    // into the calculation.
    auto centre = [](const qvgui::QVGUIContextMenu& on, irr::u32 index)
    { return on.getHRect(on.getItem(index), on.getAbsolutePosition()).getCenter(); };

    // Finds the entry by its data, 10 for id_menu_xfer_ship, so the test does not depend on the
    // entry's position. If it is absent the loop stops at the item count and the assertion fails
    // before the index is used.
    irr::u32 entry = 0;
    while (entry < popup->getItemCount() && popup->getItemData(entry) != L"10")
        ++entry;
    ASSERT_LT(entry, popup->getItemCount());
    // Moving the pointer over the entry is enough to open the list; no click is posted here.
    post(irr::EMIE_MOUSE_MOVED, centre(*popup, entry));
    qvgui::QVGUIContextMenu* list = popup->getSubMenu(entry);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    // "alpha, Barge", the list's first ship, to the right of the menu.
    const irr::core::position2di barge = centre(*list, 0);
    // The point must lie outside the parent menu; otherwise the click could land on the menu and
    // not show that the list beside it takes the mouse.
    ASSERT_FALSE(popup->getAbsolutePosition().isPointInside(barge));
    post(irr::EMIE_MOUSE_MOVED, barge);
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, barge);
    post(irr::EMIE_LMOUSE_LEFT_UP, barge);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (SentMessage{24, WireBytes().I32(9).I32(kShipId).I32(502).I32(30)}));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ItemContextTest, TheLockerOffersNoEquipUseRepairSellOrTrade)
{
    // Equippable, usable and damaged (1 of 5) while docked: from a ship this state would bring
    // equip, use, repair and sell entries, so their absence comes from the locker source.
    Item& laser = Equippable(AddItem(7, "Laser"));
    laser.m_usable = 1;
    laser.m_durability = 1;
    laser.m_maxDurability = 5;
    Dock();
    menuHost.tradeVisible = true;
    Open({7}, 4000, ItemContextManager::kSourceLocker);
    EXPECT_EQ(values->Last(kText), L"id_item_market_check|__isseparator__|id_item_toss|__isseparator__|id_item_info|"
                                   L"id_item_share_to_chat|id_item_pin|__isseparator__|id_menu_xfer_ship|"
                                   L"id_item_xfer_type_ship|id_item_xfer_all_ship");
}

TEST_F(ItemContextTest, TheStationTabOffersNoRepairTradeOrDisassembly)
{
    PvpTradeManager trade(Registry(), host);
    logic.RegisterHandler(PvpTradeManager::kName, &trade);
    // A stack of two, damaged and disassemblable, with the trade window registered and shown,
    // meets the conditions of all four entries listed below. The source and its owner are then the
    // only things that change between the two openings.
    Item& laser = Equippable(AddItem(7, "Laser", 2));
    laser.m_durability = 1;
    laser.m_maxDurability = 5;
    laser.m_disassemblable = 1;
    SpaceBase& station = Dock();
    menuHost.tradeVisible = true;
    const std::vector<std::wstring> actingOnTheShipWindow = {L"id_item_repair_creds", L"id_item_pvp_trade",
                                                             L"id_item_pvp_trade_some", L"id_item_disassemble"};
    for (const int32_t source : {ItemContextManager::kSourceShip, ItemContextManager::kSourceStation})
    {
        Open({7}, source == ItemContextManager::kSourceShip ? kShipId : station.m_id, source);
        const std::wstring entries = values->Last(kText);
        // Compares two truths: an entry must be present for the ship source and absent for the
        // station source, so one loop checks both directions.
        for (const std::wstring& entry : actingOnTheShipWindow)
            EXPECT_EQ(entries.find(entry) != std::wstring::npos, source == ItemContextManager::kSourceShip)
                << source << " " << std::string(entry.begin(), entry.end());
    }
    logic.UnregisterHandler(PvpTradeManager::kName, &trade);
}

TEST_F(ItemContextTest, AChoiceRunsOneActionOfTheOwningWindowOrPostsTheEventLine)
{
    AddItem(7, "Laser");
    AddItem(8, "Ore", 5, 0);
    Show(L"7|8");
    Open({7, 8});
    EventLineCapture lines;

    menu->OnInventoryMenuOptions(L"27");
    // Entry 27 is pin: one message covers the whole selection, with the ship, a flag byte of 1 and
    // then the ids 7 and 8.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], (SentMessage{150, WireBytes().I32(kShipId).U8(1).I32(7).I32(8)}));
    // Numbers that open the transfer list or name nothing send nothing.
    for (const wchar_t* none : {L"11", L"16", L"17", L"33", L"-1"})
        menu->OnInventoryMenuOptions(none);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(lines.lines.empty());

    // The owning remote window is gone, or the text is no number: the Event line, nothing else.
    KeptWindows kept;
    logic.RegisterHandler(managers::MyPropertyManager::kName, &kept);
    // Ship 501 is the owner, but the kept windows answer null for it, so the choice finds no
    // window to act on.
    Open({7}, 501);
    menu->OnInventoryMenuOptions(L"27");
    Open({7});
    // The text must be a number as a whole: "2x" is not read as entry 2, which would be use. It
    // posts the same line as the missing owner, hence two equal lines below.
    menu->OnInventoryMenuOptions(L"2x");
    EXPECT_EQ(lines.Narrow(), (std::vector<std::string>{ItemContextManager::kNoOwnerLine,
                                                        ItemContextManager::kNoOwnerLine}));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ItemContextTest, ItemTransfersAndTheDragIcon)
{
    Item& ore = AddItem(8, "Ore", 5, 0);
    // AddItem copies the kind, here 0, into m_type; 40 makes the type recognisable among the icons
    // recorded below.
    ore.m_type = 40;
    // A target of 0 or an empty item list is refused: the call returns false and nothing is sent.
    EXPECT_FALSE(SendItemTransfer(kShipId, 0, {&ore}, -1));
    EXPECT_FALSE(SendItemTransfer(kShipId, 900, {}, -1));
    EXPECT_TRUE(Sent().empty());
    // The amount given limits the move: 2 of the 5 units go into the message, not the whole stack.
    EXPECT_TRUE(SendItemTransfer(kShipId, 900, {&ore}, 2));
    EXPECT_EQ(Sent().back(), (SentMessage{24, WireBytes().I32(8).I32(kShipId).I32(900).I32(2)}));

    menu->SetDragIcon(&ore, 1);
    menu->SetDragIcon(&ore, 3);
    menu->SetDragIcon(&ore, 0);
    menu->SetDragIcon(nullptr, 1);
    // Four calls leave two icons, the first being the ore's type 40, so some calls, such as one
    // without an item, have to pass without showing anything.
    EXPECT_EQ(menuHost.icons, (std::vector<int32_t>{40, 5}));
}

} // namespace
