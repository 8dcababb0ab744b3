// The station's Ships page and its paint-job window: the table with its colours, search and throttle, the
// sell questions answered Yes, No and closed, the menu acting on the right-clicked ship, the transfer by
// drop, and the paint-job pages with their select and buy requests on the wire.
#include "logic/station/ships_manager.h"

#include "core/task_pool.h"
#include "core/wide_text_rules.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/trade_prop_manager.h"
#include "messages/message_hooks.h"
#include "model/items/item.h"
#include "services/account_information.h"
#include "visage/visage.h"
#include "visage/visage_skin.h"

#include "support/fake_inventory_host.h"
#include "support/recording_prompts.h"
#include "support/scoped_task_manager.h"

#include <cwchar>

#include "station_test_fixture.h"

namespace
{

// Drives the Ships page through its slots and checks the rows it emits, the values its window
// shows and the messages it sends. The fake host records menus and previews, while questions are
// answered from a queue or by a presenter that changes the station while the box is open. The
// fixture docks ships 501 and 502 beside the flown ship 500, and selling or the menu needs a click
// on a row first. The game clock is moved by hand, so throttles are tested without waiting.
class FakeShipsHost final : public ShipsHost
{
public:
    void CursorPosition(int32_t& x, int32_t& y) override
    {
        // A fixed point, which the menu test finds again as "310|205" in the context popup value.
        x = 310;
        y = 205;
    }
    void SetupShipsMenus(bool skinsEnabled, const std::wstring& skinsText, bool inventoryEntry) override
    {
        // Joins the arguments into one string so that a single comparison covers them, such as
        // "skins on|Select Ship Skin|inventory".
        menus.push_back((skinsEnabled ? L"skins on|" : L"skins off|") + skinsText +
                        (inventoryEntry ? L"|inventory" : L"|no inventory"));
    }
    std::unique_ptr<InventoryManager> CreateInventoryWindow(const std::string&, int32_t) override { return nullptr; }
    void ShowMainInventory() override { ++mainInventoryShown; }
    bool Foreground() override { return true; }
    void ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin) override
    {
        // The skin name is added only when there is a skin: "1:311:red" with one, "0:311" for the
        // stock look, and "4:0" for a slot with nothing to show.
        previews.push_back(std::to_wstring(slot) + L":" + std::to_wstring(visageId) +
                           (skin != nullptr ? L":" + WidenBytes(skin->SkinName()) : L""));
    }

    std::vector<std::wstring> menus;
    std::vector<std::wstring> previews;
    int mainInventoryShown = 0;
};

// The ship rows: data, then each cell's text, and the colour and sort value of the row's first cell.
struct ShipRows : qvgui::SlotHolder
{
    // Each emission replaces the rows kept before, while the counter goes on, so a test can check
    // the newest table and the number of rebuilds separately.
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const qvgui::QVGUITable::Row& row : rows)
        {
            std::wstring shown = std::wstring(row.userData.c_str());
            for (const qvgui::QVGUITableCell& cell : row.cells)
                shown += L"|" + std::wstring(cell.text.c_str());
            wchar_t colour[32];
            // The longest text is 11 characters up to the second bar plus 11 for a negative 32-bit
            // number, so 32 leaves room for the terminator.
            std::swprintf(colour, 32, L"|#%08X|%d", row.cells.at(0).color.color, row.cells.at(0).sortValue);
            last.push_back(shown + colour);
        }
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// A box that, while it is open, lets the ship leave the station; then answers Yes.
class ShipLeavesWhileAsking final : public MessageBoxPresenter
{
public:
    // The members are set in declaration order, so the base and the ship id are in place before
    // this object becomes the presenter. The one it replaces is kept and put back by the
    // destructor.
    explicit ShipLeavesWhileAsking(SpaceBase& base, int32_t shipId)
        : base_(base), shipId_(shipId), previous_(SetMessageBoxPresenter(this))
    {
    }
    ~ShipLeavesWhileAsking() override { SetMessageBoxPresenter(previous_); }
    int32_t Show(const MessageBoxRequest&) override
    {
        // The ship is gone before the caller gets its Yes, so a manager that trusted a lookup made
        // before the question would still sell it.
        base_.RemoveDockedShip(shipId_);
        return kMessageBoxAnsweredYes;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override { return kMessageBoxAnsweredCancel; }

private:
    SpaceBase& base_;
    int32_t shipId_;
    MessageBoxPresenter* previous_;
};

class ShipsManagerTest : public StationTest
{
protected:
    // The page and the prompts are registered by name before the ships are docked, and the rows
    // are connected before a test can cause a rebuild.
    ShipsManagerTest()
    {
        logic.RegisterHandler(ShipsManager::kName, &ships);
        logic.RegisterHandler(managers::GenericEntryManager::kName, &prompts);
        auto* signal = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({ShipsManager::kName, std::string(ShipsManager::kShipRowsValue)}));
        // A missing signal and one of another type both give null here. An ASSERT cannot be used
        // in a constructor, so the connection is guarded by its own check.
        EXPECT_NE(signal, nullptr);
        if (signal != nullptr)
            signal->connect(&rows, &ShipRows::OnRows);
        ship->m_shipTypeName = "Corvette";
        ship->m_techLevel = 5;
        // Two items of the same kind, of which only the first is equipped. The table must show
        // "Ion Drive", which proves that the spare is passed over.
        AddItem(*ship, 1, "Ion Drive", 4, 1, true);
        AddItem(*ship, 2, "Spare Drive", 4, 1, false);
        hauler = Dock(501, "Hauler", "ABC ship", 12);
        scout = Dock(502, "Scout", "xabcx", 3);
        // The scout is the ship prepared for the menu and paint-job tests, with a viewable
        // inventory and a visage that has skins.
        scout->m_inventoryViewable = 1;
        visage.visageId = 311;
        visage.skinsAvailable = 1;
        scout->SetVisage(&visage);
    }
    ~ShipsManagerTest() override
    {
        // The visage is a member of this fixture and is destroyed right after this body, so the
        // ship must let go of its address first.
        scout->SetVisage(nullptr);
        // The account is shared between tests, and the table test sets this to 0.
        Account.subscriptionDaysLeft = -1;
    }

    Spaceship* Dock(int32_t id, const std::string& type, const std::string& name, int16_t tech)
    {
        // The fields are filled in before the ship is handed to the object list and the base.
        // Callers get a plain pointer to work with and do not delete it.
        auto* docked = new Spaceship();
        docked->SetId(id);
        docked->m_shipTypeName = type;
        docked->m_name = name;
        docked->m_techLevel = tech;
        addSob(docked);
        base->AddDockedShip(docked, true);
        return docked;
    }
    static void AddItem(Spaceship& to, int32_t id, const std::string& name, int32_t kind, int32_t quantity,
                        bool equipped)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_kind = kind;
        item->m_quantity = quantity;
        // Bit 0x8 marks the item as equipped; an item that is not equipped has no flags at all.
        item->m_flags = equipped ? 0x8 : 0;
        to.AddItem(std::move(item));
    }
    // The plain name goes on the wire and the display name on the button: "gold" is sent, "gold
    // Look" is shown.
    VisageSkinInternal* Skin(const std::string& name, int64_t price)
    {
        auto* skin = dynamic_cast<VisageSkinInternal*>(VisageSkin::Create(name, VisageSkin::kReplaceTexture));
        EXPECT_NE(skin, nullptr);
        skin->displayName = name + " Look";
        skin->price = price;
        return skin;
    }

    FakeShipsHost host;
    // The page takes the host, and the slot driver takes the page, so the declarations must keep
    // this order.
    ShipsManager ships{registry, host};
    RecordingPrompts prompts;
    RecordingHolder values{registry, ShipsManager::kName, ShipsManager::Window().ValueNames()};
    SlotDriver slots{registry, ships};
    ShipRows rows;
    Visage visage;
    Spaceship* hauler = nullptr;
    Spaceship* scout = nullptr;
};

// ---- The table.

TEST_F(ShipsManagerTest, TheTableListsTheDockedShipsTheFlownOneGreen)
{
    ships.MatchBaseShips();
    // Each string is the ship id, an empty first cell, type, name, tech level and drive, then the
    // colour and sort value of the first cell. A ship without an equipped drive shows a single
    // space, and the flown ship is green where the others are grey.
    EXPECT_EQ(rows.last, (std::vector<std::wstring>{L"500||Corvette|Wanderer|5|Ion Drive|#FF5AFF5A|0",
                                                    L"501||Hauler|ABC ship|12| |#FF969696|1",
                                                    L"502||Scout|xabcx|3| |#FF969696|2"}));
    EXPECT_EQ(values.Last("static_curship_text"), L"Corvette");
    EXPECT_EQ(values.Last("static_shipslots_text"), L"0/50");
    EXPECT_TRUE(values.Unbound().empty());
    // The search: the tech level counts; lower case finds capitals anywhere in a name; indexes stay.
    const std::pair<const wchar_t*, std::vector<std::wstring>> searches[] = {
        {L"12", {L"501||Hauler|ABC ship|12| |#FF969696|1"}},
        {L"abc", {L"501||Hauler|ABC ship|12| |#FF969696|1", L"502||Scout|xabcx|3| |#FF969696|2"}},
    };
    // Changing the days left from their earlier value to 0 raises the slot limit shown from 50 to
    // 75, which the last check of this test reads.
    Account.subscriptionDaysLeft = 0;
    for (const auto& [search, expected] : searches)
    {
        // A change inside the rebuild interval would be held back, and the rows of the previous
        // search would be compared instead.
        GameClock += ShipsManager::kRebuildInterval;
        ASSERT_TRUE(slots.Text("ShipsSearchChanged", search));
        EXPECT_EQ(rows.last, expected) << search;
    }
    EXPECT_EQ(values.Last("static_shipslots_text"), L"0/75");
}

TEST_F(ShipsManagerTest, ABurstRebuildsAtOnceAndOnceMoreAfterTheInterval)
{
    GenericTaskManager pool(0);
    // With this pool active, the held-back rebuild runs only when the test calls
    // RunMainThreadTasks, so its moment can be checked exactly.
    ScopedActiveTaskManager active(pool);
    ships.MatchBaseShips();
    GameClock += 100;
    ships.MatchBaseShips();
    ships.MatchBaseShips();
    EXPECT_EQ(rows.emitted, 1);
    // The clock now stands at 100 + interval - 101, one short of a full interval since the first
    // rebuild, so nothing may run yet. The next step of 1 makes it due.
    GameClock += ShipsManager::kRebuildInterval - 101;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(rows.emitted, 1);
    GameClock += 1;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(rows.emitted, 2);
    // The two calls made during the interval share one delayed rebuild, so nothing is left to run.
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(rows.emitted, 2);
}

TEST_F(ShipsManagerTest, TheUpgradeButtonShowsAtStationsNotBuiltByPlayers)
{
    ASSERT_TRUE(slots.Fire("OnInitShips"));
    EXPECT_EQ(values.Last("upgrade_button_visible"), L"true");
    EXPECT_EQ(SentTypes(), std::vector<uint8_t>{}) << "without the station window nothing is asked";
    auto* keep = AddRegistered<UserBase>(kBaseId + 1, 0, 0);
    // Only the docked id changes, so the page has to look at the current base each time it is
    // opened rather than remember the first answer.
    dockedBaseId = keep->m_id;
    ASSERT_TRUE(slots.Fire("OnInitShips"));
    EXPECT_EQ(values.Last("upgrade_button_visible"), L"false");
}

TEST_F(ShipsManagerTest, TheHullsButtonTellsWhenTheTradePageOffersNoHulls)
{
    FakeStationHost stationHost;
    StationManager station(registry, stationHost);
    FakeTradeHost tradeHost;
    TradePropManager trade(registry, tradeHost);
    logic.RegisterHandler(StationManager::kName, &station);
    logic.RegisterHandler(TradePropManager::kName, &trade);
    // Without the dialogs' tab rows nothing happens.
    ASSERT_TRUE(slots.Fire("OnUpgradeButton"));
    EXPECT_TRUE(boxes.shown.empty());
    ServerMessageHooks& hooks = GetServerMessageHooks();
    // The hooks are global and are cleared again at the end. A count of 2 is enough for the button
    // to get past the tab check and reach its message; the two selecting hooks need only exist.
    hooks.dialogTabCount = [](const char*, int32_t) { return 2; };
    hooks.selectDialogTabByCaption = [](const char*, int32_t, const wchar_t*) {};
    hooks.selectDialogTab = [](const char*, int32_t, int32_t) {};
    ASSERT_TRUE(slots.Fire("OnUpgradeButton"));
    EXPECT_EQ(boxes.shown, (std::vector<std::pair<std::wstring, std::wstring>>{
                               {L"", L"This station doesn't offer any new hulls or upgrades."}}));
    hooks.dialogTabCount = nullptr;
    hooks.selectDialogTabByCaption = nullptr;
    hooks.selectDialogTab = nullptr;
    logic.UnregisterHandler(TradePropManager::kName, &trade);
    logic.UnregisterHandler(StationManager::kName, &station);
}

// ---- Selling.

TEST_F(ShipsManagerTest, SellingAsksAndSendsOnlyOnYes)
{
    // Differing kinds and quantities, one of them equipped, show that selling the contents leaves
    // nothing out.
    AddItem(*hauler, 71, "Ore", 0, 40, false);
    AddItem(*hauler, 72, "Laser", 1, 1, true);
    AddItem(*hauler, 73, "Shield", 2, 2, false);
    ASSERT_TRUE(slots.Text("OnClickShipList", L"501"));
    // One message for each item, in the order they were added: item id, its whole quantity, then
    // the ship id.
    const std::vector<StationMessage> contents = {{12, WireBytes().I32(71).I32(40).I32(501)},
                                                  {12, WireBytes().I32(72).I32(1).I32(501)},
                                                  {12, WireBytes().I32(73).I32(2).I32(501)}};
    struct Case
    {
        const char* slot;
        int32_t answer;
        std::vector<StationMessage> sent;
    };
    // Closing the box counts as No. The ship stays selected through the whole list because a sale
    // only sends a message and changes nothing here, so one click on the row serves all the cases.
    const Case cases[] = {
        {"OnSellShip", kMessageBoxAnsweredNo, {}},
        {"OnSellShip", kMessageBoxClosedWithoutAnswer, {}},
        {"OnSellShipContent", kMessageBoxAnsweredNo, {}},
        {"OnSellShipContent", kMessageBoxClosedWithoutAnswer, {}},
        {"OnSellShipContent", kMessageBoxAnsweredYes, contents},
        {"OnSellShip", kMessageBoxAnsweredYes, {{60, WireBytes().I32(501)}}},
    };
    for (const Case& c : cases)
    {
        ClearSent();
        // The answer must be queued before the slot fires, since the box is shown and answered
        // inside that call.
        boxes.answers.push_back(c.answer);
        ASSERT_TRUE(slots.Fire(c.slot));
        EXPECT_EQ(Sent(), c.sent) << c.slot << " answered " << c.answer;
    }
    ASSERT_EQ(boxes.shown.size(), 6u);
    // Entry 0 is the first question about the ship and entry 2 the first about its contents,
    // following the order of the cases.
    EXPECT_EQ(boxes.shown[0].second, L"Really sell ship of type Hauler?");
    EXPECT_EQ(boxes.shown[2].second, L"Really sell all the items on ship of type Hauler?");
}

TEST_F(ShipsManagerTest, AShipGoneWhileTheQuestionWasOpenIsNotSold)
{
    ASSERT_TRUE(slots.Text("OnClickShipList", L"502"));
    {
        // The block ends the special presenter before the second press, so a question wrongly
        // asked then would appear in boxes.shown.
        ShipLeavesWhileAsking leaving(*base, 502);
        ASSERT_TRUE(slots.Fire("OnSellShip"));
    }
    EXPECT_TRUE(Sent().empty());
    // A ship the station does not hold is not asked about.
    ASSERT_TRUE(slots.Fire("OnSellShip"));
    EXPECT_TRUE(boxes.shown.empty());
}

// ---- The menu and the clicks.

TEST_F(ShipsManagerTest, TheMenuActsOnTheRightClickedShip)
{
    ASSERT_TRUE(slots.Text("OnClickShipList", L"501"));
    // The left click chose 501 and this one 502. The menu must use 502 while the selection stays
    // at 501, as checked after the rename.
    ASSERT_TRUE(slots.Text("OnRightClickShipList", L"502"));
    EXPECT_EQ(values.Last("get_inventory_context_popup"), L"310|205");
    EXPECT_EQ(host.menus, std::vector<std::wstring>{L"skins on|Select Ship Skin|inventory"});
    ASSERT_TRUE(slots.Text("OnShipsMenuOptions", L"1"));
    EXPECT_EQ(prompts.opened, std::vector<std::wstring>{L"Enter new ship name:|xabcx|SetAlias|1|270"});
    // Only the low byte of a wide character is kept: 0x0141 becomes 0x41, so the alias ends in a
    // plain "A".
    ASSERT_TRUE(slots.Text("SetAlias", L"Nimble\u0141"));
    EXPECT_EQ(scout->m_alias, "Nimble\x41");
    EXPECT_EQ(ships.SelectedShipId(), 501);
    ASSERT_TRUE(slots.Text("OnShipsMenuOptions", L"2"));
    ASSERT_TRUE(slots.Text("OnShipsMenuOptions", L"3"));
    // One tick short of the interval, so the second choice of option 3 sends nothing and message
    // 141 appears once.
    GameClock += ShipsManager::kSkinRequestInterval - 1;
    ASSERT_TRUE(slots.Text("OnShipsMenuOptions", L"3"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{92, WireBytes().I32(502)},
                                                   {84, WireBytes().I32(502).Str("Nimble\x41")},
                                                   {19, WireBytes().I32(502).I16(0)},
                                                   {141, WireBytes().I32(502)}}));
    EXPECT_EQ(ships.skinShipId, 502);
    EXPECT_EQ(ships.skinComparisonShipId, 502);
    // The flown ship offers no remote inventory; a ship without a visage no skins.
    ASSERT_TRUE(slots.Text("OnRightClickShipList", L"500"));
    // The text changes along with the flag, so an entry that is switched off also says why.
    EXPECT_EQ(host.menus.back(), L"skins off|No Skin Available|no inventory");
}

TEST_F(ShipsManagerTest, ADoubleClickSwitchesToAnotherShip)
{
    AddItem(*hauler, 80, "Ore", 0, 3, false);
    // The ship already being flown is no target, so this double click leaves no message in the
    // list below.
    ASSERT_TRUE(slots.Text("OnDoubleClickShipList", L"500"));
    ASSERT_TRUE(slots.Text("OnDoubleClickShipList", L"501"));
    // The last field is 1 for the hauler with its cargo, where the menu test has 0 for the scout
    // without any.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{19, WireBytes().I32(501).I16(1)}}));
}

TEST_F(ShipsManagerTest, AClickAfterADropFromAClosedWindowMovesNothing)
{
    FakeInventoryHost inventoryHost;
    ASSERT_TRUE(slots.Text("OnClickShipList", L"502"));
    {
        InventoryManager closed(registry, inventoryHost);
        auto item = std::make_unique<Item>();
        item->m_itemId = 40;
        item->m_quantity = 6;
        closed.AddItem(std::move(item));
        // Selects the item by its id, so that an empty selection cannot be the reason why nothing
        // moves.
        closed.OnTableChanged(L"40");
        ASSERT_EQ(closed.GetSelectedItems().size(), 1u);
        // Sets by hand what a drop leaves behind: the pending flag and a pointer to the source
        // window, which is still alive when the click comes.
        ships.transferPending = true;
        ships.transferSource = &closed;
        ASSERT_TRUE(slots.Text("OnClickShipList", L"501"));
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(ships.transferPending);
    // The window was destroyed at the end of the block, so a pointer kept here would dangle.
    EXPECT_EQ(ships.transferSource, nullptr);
    EXPECT_EQ(ships.SelectedShipId(), 501);
    // The page itself selects 501 but tells the table to mark 502, the ship selected before the
    // drop.
    EXPECT_EQ(values.Last("table_shiplist_select"), L"502");
}

// ---- The paint-job window.

TEST_F(ShipsManagerTest, APageShowsTheStockLookAndTheSkinsWithTheirButtons)
{
    ships.skinComparisonShipId = ships.skinShipId = 502;
    // Opens the window and puts the stock look into the list as its first entry, so skins added
    // later start at the second button.
    ships.BeginSkinSelection(311);
    EXPECT_TRUE(ships.SkinWindowOpen());
    // The second argument decides the buttons: 1 gives "Select Paint Job" without a buy button, 0
    // gives "Try Paint Job" with the price.
    ships.AddOwnedSkin(Skin("red", 500), 1);
    ships.AddOwnedSkin(Skin("gold", 1200), 0);
    ships.AddOwnedSkin(Skin("blue", 300), 1);
    values.Clear();
    // Drops what opening the window has already recorded, so the lists below come from a single
    // rebuild.
    host.previews.clear();
    ships.RebuildSkinView();
    const std::pair<const char*, std::wstring> expected[] = {
        {"skin_slogan_text", L"\"Show your style to the universe.\""},
        {"button_offsetdec_visible", L"false"},
        {"button_offsetinc_visible", L"false"},
        {"button_skin1_text", L"Stock"},
        {"button_skin1Select_text", L"Current Paint Job"},
        {"button_skin2Select_text", L"Select Paint Job"},
        {"button_skin2b_visible", L"false"},
        {"button_skin3Select_text", L"Try Paint Job"},
        {"button_skin3Buy_text", L" Buy for 1200 SP"},
        {"button_skin3b_visible", L"true"},
        {"button_skin3_text", L"gold Look"},
        {"button_skin4_visible", L"true"},
        {"button_skin5_visible", L"false"},
        {"button_skin5s_visible", L"false"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(values.Last(name), text) << name;
    // Preview slots count from 0 and buttons from 1, so gold on button 3 is preview 2. The unused
    // fifth slot is sent visage 0 instead of being skipped.
    EXPECT_EQ(host.previews, (std::vector<std::wstring>{L"0:311", L"1:311:red", L"2:311:gold", L"3:311:blue",
                                                        L"4:0"}));
}

TEST_F(ShipsManagerTest, FiveEntriesLeadToAnEmptyLastPage)
{
    ships.BeginSkinSelection(311);
    // The stock look and four skins make five entries, which fill the first page exactly. The
    // button to go on is still offered, and the page behind it has nothing to show.
    for (const char* name : {"a", "b", "c", "d"})
        ships.AddOwnedSkin(Skin(name, 10), 1);
    ships.RebuildSkinView();
    EXPECT_EQ(values.Last("button_offsetinc_visible"), L"true");
    ASSERT_TRUE(slots.Fire("OnIncButtonClick"));
    EXPECT_EQ(ships.SkinPage(), 1);
    for (const char* slot : {"button_skin1_visible", "button_skin5_visible", "button_skin1s_visible"})
        EXPECT_EQ(values.Last(slot), L"false") << slot;
    EXPECT_EQ(values.Last("button_offsetdec_visible"), L"true");
    EXPECT_EQ(values.Last("button_offsetinc_visible"), L"false");
    // The page stays within the list; back on the first page its slots show again.
    ASSERT_TRUE(slots.Fire("OnIncButtonClick"));
    // The button slot can fire even while the button is hidden, so the page number has to be held
    // by the handler itself.
    EXPECT_EQ(ships.SkinPage(), 1);
    ASSERT_TRUE(slots.Fire("OnDecButtonClick"));
    // The first press goes back to page 0 and the second must not take it below.
    ASSERT_TRUE(slots.Fire("OnDecButtonClick"));
    EXPECT_EQ(ships.SkinPage(), 0);
    EXPECT_EQ(values.Last("button_skin5_visible"), L"true");
}

TEST_F(ShipsManagerTest, SelectingAndBuyingGoOutOrCloseTheWindow)
{
    ships.skinComparisonShipId = ships.skinShipId = 502;
    ships.BeginSkinSelection(311);
    ships.AddOwnedSkin(Skin("red", 500), 1);
    ships.AddOwnedSkin(Skin("gold", 1200), 0);
    ships.RebuildSkinView();
    // The stock look on a ship without a skin: nothing to change.
    ASSERT_TRUE(slots.Fire("OnSkinbutton1s"));
    // The scout wears no skin, so the stock look is already the current one and choosing it only
    // closes the window.
    EXPECT_FALSE(ships.SkinWindowOpen());
    EXPECT_TRUE(Sent().empty());
    // With the red skin on: the stock look is asked for; red again closes; gold is tried and bought.
    scout->SetVisageSkin(Skin("red", 500));
    ships.BeginSkinSelection(311);
    // Closing dropped the earlier skins, so both are added again to put red on button 2 and gold
    // on button 3.
    ships.AddOwnedSkin(Skin("red", 500), 1);
    ships.AddOwnedSkin(Skin("gold", 1200), 0);
    // Of these five presses only three send. The stock look cannot be bought, and button 4 has no
    // entry behind it.
    ASSERT_TRUE(slots.Fire("OnSkinbutton1b"));
    ASSERT_TRUE(slots.Fire("OnSkinbutton1s"));
    ASSERT_TRUE(slots.Fire("OnSkinbutton3s"));
    ASSERT_TRUE(slots.Fire("OnSkinbutton3b"));
    ASSERT_TRUE(slots.Fire("OnSkinbutton4b"));
    // The stock look travels as an empty skin name. The last field is 1 for selecting or trying
    // and 2 for buying.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{142, WireBytes().I32(502).Str("").I32(1)},
                                                   {142, WireBytes().I32(502).Str("gold").I32(1)},
                                                   {142, WireBytes().I32(502).Str("gold").I32(2)}}));
    EXPECT_TRUE(ships.SkinWindowOpen());
    // The server's new skin on that ship answers the request.
    ships.OnShipSkinChanged(501);
    EXPECT_TRUE(ships.SkinWindowOpen());
    ships.OnShipSkinChanged(502);
    EXPECT_FALSE(ships.SkinWindowOpen());
    // Closing leaves only the stock entry in the list.
    EXPECT_EQ(ships.SkinCount(), 1u);
    ships.BeginSkinSelection(311);
    ships.AddOwnedSkin(Skin("red", 500), 1);
    ASSERT_TRUE(slots.Fire("OnSkinbutton2s"));
    EXPECT_FALSE(ships.SkinWindowOpen()) << "the applied skin chosen again";
    // The ship does not free the skin the test gave it, so the test takes the pointer here. The
    // ship is then cleared before the skin is deleted at the end of the scope.
    std::unique_ptr<VisageSkin> applied(scout->GetVisageSkin());
    scout->SetVisageSkin(nullptr);
}

TEST_F(ShipsManagerTest, UndockingHidesThePaintJobWindowOnTheNextFrame)
{
    ships.BeginSkinSelection(311);
    // A frame while still docked comes first, to show that it is the undocking and not the frame
    // that hides the window.
    ASSERT_TRUE(slots.Fire("NewFrame"));
    EXPECT_TRUE(ships.SkinWindowOpen());
    dockedBaseId = 0;
    // Removes the values from opening, so the check below also proves that the window is hidden
    // exactly once.
    values.Clear();
    ASSERT_TRUE(slots.Fire("NewFrame"));
    EXPECT_FALSE(ships.SkinWindowOpen());
    EXPECT_EQ(values.Values("skinselect_visible"), std::vector<std::wstring>{L"false"});
    EXPECT_EQ(ships.SkinCount(), 1u);
}

} // namespace
