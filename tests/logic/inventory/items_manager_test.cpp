// The station items tab beside the ship window on the shipped dialogs: its table built once per burst of
// item messages on the game clock, its item and free-slot rows, search and selection, the pointer handlers
// and the bytes of the item actions on its selection.
#include "inventory_test_fixture.h"
#include "../station/station_test_fixture.h"

#include "core/wide_text_rules.h"
#include "logic/inventory/items_manager.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/trade_prop_manager.h"
#include "managers/control_manager.h"
#include "model/objects/space_base.h"
#include "net/server_globals.h"
#include "support/wire_bytes.h"

#include <IGUIElement.h>

namespace
{

// Serves both as the docked base id and as the container id that closes the expected payloads, so
// a message naming another container fails the comparison.
constexpr int32_t kStation = 600;
// Type byte of equip messages. Unequipping uses the same type with a negative count, so there is
// no second constant for it.
constexpr uint8_t kEquip = 16;
constexpr uint8_t kDrop = 21;
constexpr uint8_t kUse = 22;
constexpr uint8_t kTransfer = 24;
constexpr uint8_t kText = 15;
constexpr uint8_t kPinned = 150;
constexpr uint8_t kDestroy = 115;
// Bit of ServerFeaturesHigh that the slot-count test switches on; TearDown clears the whole word
// again.
constexpr uint32_t kSlotCountsFeature = 0x200;

// Writes the id and count pairs back to back with no leading number of entries, and the container
// last. Counts({{1, -1}}, kStation) is therefore the three values 1, -1, 600.
std::vector<uint8_t> Counts(std::initializer_list<std::pair<int32_t, int32_t>> entries, int32_t container)
{
    WireBytes bytes;
    for (const auto& [id, count] : entries)
        bytes.I32(id).I32(count);
    return bytes.I32(container);
}

// The control tab's records of goods: a default record (no prices) for a good never recorded.
struct RecordedGoods final : managers::ControlManager
{
    void OnLogicEvent(int32_t) override {}
    void SetRefreshPending() override {}
    void RequestVendibles() override {}
    void ClearVendorLists() override {}
    void RefreshShields() override {}
    void RefreshJuice() override {}
    void ReadStationStory(const std::string&, int32_t) override {}
    // The map lookup inserts a default record for an id it lacks, so the returned reference is
    // valid for each id and stays so when further goods are recorded.
    const managers::VendibleRecord& Vendible(int16_t id) override { return records[id]; }
    std::map<int16_t, managers::VendibleRecord> records;
};

// Counts the row lists the tab emits (the shipped table takes the list's rows for itself).
struct RowListener : sigslot::has_slots<>
{
    void OnRows(qvgui::QVGUITable::RowList&) { ++builds; }
    int builds = 0;
};

// Puts the ship in a docked station and runs a real ItemsManager on it. Tests fill the station
// through Stored, choose rows through Select, and then read rows from Rows, builds from the
// listener or sent bytes from Sent. Docking state and server features are globals, so tests change
// them directly and TearDown resets them.
class ItemsManagerTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the ship, registry, host and logic used below belong
        // to it.
        InventoryTest::SetUp();
        station = AddRegistered<SpaceBase>(kStation, 0, 0);
        dockedBaseId = kStation;
        station->AddDockedShip(ship, false);
        ForgetPlayerShip();
        items = std::make_unique<ItemsManager>(Registry(), host);
        logic.RegisterHandler(ItemsManager::kName, items.get());
        items->OnLogicEvent(1);
        // The cast gives null both when no signal has this name and when its argument type
        // differs. The assertion then ends SetUp, and gtest skips the test body instead of
        // counting builds on a signal that was never connected.
        auto* signal = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            Registry().FindSignal({ItemsManager::kName, ItemsManager::kRowsValue}));
        ASSERT_NE(signal, nullptr);
        signal->connect(&listener, &RowListener::OnRows);
    }
    void TearDown() override
    {
        // The manager goes before the base fixture tears down the registry and host it was built
        // on. The two globals are cleared so that the next test starts undocked and without the
        // slot-count feature.
        items.reset();
        dockedBaseId = 0;
        ServerFeaturesHigh = 0;
        InventoryTest::TearDown();
    }

    // Adds an item to the station and returns a reference for later changes, valid as long as the
    // station keeps the item. Kind fills both m_kind and m_type, and each item is marked
    // equippable, ore included, so a test that expects ore not to be equipped relies on its kind
    // 0.
    Item& Stored(int32_t id, const std::string& name, int32_t quantity, int32_t kind = 1, bool equipped = false)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_quantity = quantity;
        item->m_kind = kind;
        item->m_type = kind;
        item->m_equippable = 1;
        if (equipped)
            item->m_flags |= kItemEquipped;
        // Taken before the move, which leaves the unique_ptr empty; the item itself stays at the
        // same address.
        Item& added = *item;
        station->AddItem(std::move(item));
        return added;
    }
    // Takes item ids joined by "|", the form in which the table reports its selected rows, as in
    // "1|2|99".
    void Select(const std::wstring& keys) { items->OnSelectBaseItems(keys.c_str()); }
    // Builds the rows at once, without a refresh request or the game clock, and copies the list
    // into a vector so that tests can index it.
    std::vector<qvgui::QVGUITable::Row> Rows() const
    {
        const qvgui::QVGUITable::RowList rows = items->BuildStationRows();
        return {rows.begin(), rows.end()};
    }
    // (quantity cell, name cell) of the item rows, and (count cell, kind cell) of the free-slot rows.
    static std::vector<std::pair<std::wstring, std::wstring>> Cells(const std::vector<qvgui::QVGUITable::Row>& rows,
                                                                     bool freeSlots)
    {
        std::vector<std::pair<std::wstring, std::wstring>> cells;
        // A user data of "-1" marks a free-slot row, while item rows carry their item id. The two
        // sorts of row use different columns, hence the choice of cell by freeSlots.
        for (const qvgui::QVGUITable::Row& row : rows)
            if ((row.userData == L"-1") == freeSlots)
                cells.emplace_back(row.cells[freeSlots ? 2 : 1].text.c_str(), row.cells[freeSlots ? 5 : 3].text.c_str());
        return cells;
    }
    // Gives null when the dialog is not found. The true makes the search go through nested
    // children, as the table need not be a direct child of the window.
    irr::gui::IGUIElement* ShipList()
    {
        irr::gui::IGUIElement* window = dialogs.findDialog(L"shipInventoryDialog");
        return window != nullptr ? window->getElementFromId(InventoryManager::kTableId, true) : nullptr;
    }

    SpaceBase* station = nullptr;
    std::unique_ptr<ItemsManager> items;
    RowListener listener;
};

// The first request starts the 250 ms delay and later ones do not restart it. The requests fall at
// 0, 50 and 100 ms; the update at 249 ms builds nothing, and the one at 250 ms builds once. Had
// the last request restarted the delay, the build would come only at 350 ms.
TEST_F(ItemsManagerTest, ABurstOfRefreshesBuildsOnceAQuarterSecondAfterTheFirst)
{
    Stored(1, "Iron Ore", 3, 0);
    items->RefreshItems();
    GameClock += 50;
    items->RefreshItems();
    GameClock += 50;
    items->RefreshItems();
    items->UpdateTable();
    GameClock += 149;
    items->UpdateTable();
    EXPECT_EQ(listener.builds, 0);
    GameClock += 1;
    items->UpdateTable();
    items->UpdateTable();
    EXPECT_EQ(listener.builds, 1);
    EXPECT_FALSE(items->BuildPending());

    // Undocked: a request asks for nothing, and a build due after an undock builds nothing.
    dockedBaseId = 0;
    // The request itself checks for docking, so nothing is left pending that could fire after a
    // later docking.
    items->RefreshItems();
    EXPECT_FALSE(items->BuildPending());
    dockedBaseId = kStation;
    items->RefreshItems();
    dockedBaseId = 0;
    // This request was made while docked, so it is pending and due. The update must drop it rather
    // than keep it, and the count stays at the one build from the burst above.
    GameClock += ItemsManager::kBuildDelayMs;
    items->UpdateTable();
    EXPECT_FALSE(items->BuildPending());
    EXPECT_EQ(listener.builds, 1);
}

// Rows come in one sequence, items first and free slots after them. An item of quantity 0 still
// gets its row, and the search text filters the item rows only.
TEST_F(ItemsManagerTest, ItemRowsListEveryQuantityAndTheSearchLeavesTheFreeSlots)
{
    Item& laser = Stored(1, "Pulse Laser", 2, 1, true);
    laser.m_qualityTier = 3;
    Stored(2, "Iron Ore", 0, 0);
    // The selection is set before the rows are built, because each row gets its selected flag
    // during the build.
    Select(L"1");
    const std::vector<qvgui::QVGUITable::Row> rows = Rows();
    ASSERT_EQ(Cells(rows, false), (std::vector<std::pair<std::wstring, std::wstring>>{{L"2", L"Pulse Laser"},
                                                                                      {L"0", L"Iron Ore"}}));
    const qvgui::QVGUITable::Row& first = rows.front();
    EXPECT_TRUE(first.selected);
    EXPECT_FALSE(rows[1].selected);
    EXPECT_EQ(first.cells.size(), 6u);
    // The first cell sorts by row number counted from 0, so the laser has 0 and the ore 1.
    EXPECT_EQ(first.cells[0].sortValue, 0);
    EXPECT_EQ(rows[1].cells[0].sortValue, 1);
    EXPECT_EQ(first.cells[2].color.color, QualityTierColor(3));
    EXPECT_EQ(first.cells[4].icon, ItemMarkIcon(true, false));
    EXPECT_EQ(rows[1].cells[4].icon, ItemMarkIcon(false, false));
    EXPECT_EQ(first.cells[5].text, irr::core::stringw(ItemKindName(1)));
    const size_t freeRows = Cells(rows, true).size();
    // A hard assertion, since rows[2] below exists only if at least one free-slot row follows the
    // two items.
    ASSERT_GT(freeRows, 0u);
    // Free-slot rows carry on the row numbers.
    EXPECT_EQ(rows[2].cells[0].sortValue, 2);

    // The lower-case text finds "Iron Ore", so the match ignores case. The laser's row goes,
    // although it is the selected one.
    items->BaseSearchChanged(L"iron");
    const std::vector<qvgui::QVGUITable::Row> found = Rows();
    EXPECT_EQ(Cells(found, false), (std::vector<std::pair<std::wstring, std::wstring>>{{L"0", L"Iron Ore"}}));
    EXPECT_EQ(Cells(found, true).size(), freeRows);
}

// Weapon slots are held in hundredths and share one row that shows the free amount. Shield slots
// are whole and get a row each with an empty count cell.
TEST_F(ItemsManagerTest, FreeSlotRowsCountTheStationsSlots)
{
    ServerFeaturesHigh = kSlotCountsFeature;
    const std::wstring weapon(irr::core::stringw(ItemKindName(1)).c_str());
    const std::wstring shield(irr::core::stringw(ItemKindName(2)).c_str());
    struct Case
    {
        const char* name;
        int32_t weaponSlots;
        int32_t shieldSlots;
        // Expected count cells of the weapon and shield rows, in row order; an empty string stands
        // for a row without a number, and no entry means no row.
        std::vector<std::wstring> counts;
    };
    const Case cases[] = {
        {"one and a half weapons free", 250, 0, {L"1.5"}},
        {"two weapons free, in one row", 300, 0, {L"2"}},
        {"two shields free, a row each", 100, 2, {L"", L""}},
        {"a negative count is one slot", 100, -1, {L""}},
    };
    // Takes one weapon slot, or 100 hundredths, in each case: 250 leaves 1.5, 300 leaves 2, and
    // 100 leaves nothing and so no weapon row.
    Stored(1, "Pulse Laser", 1, 1, true);
    for (const Case& c : cases)
    {
        station->m_kindSlots[1] = c.weaponSlots;
        station->m_kindSlots[2] = c.shieldSlots;
        std::vector<std::wstring> counts;
        // Rows of the other slot kinds are present in each case too, so they are filtered out
        // before the comparison.
        for (const auto& [count, kind] : Cells(Rows(), true))
            if (kind == weapon || kind == shield)
                counts.push_back(count);
        EXPECT_EQ(counts, c.counts) << c.name;
    }
    // The sub-kind slots count one each, less what is equipped of the sub-kind.
    station->m_kindSlots[1] = 0;
    station->m_kindSlots[2] = 0;
    // With no weapon or shield slots, just the sub-kind rows are left. Their number is kept as the
    // base for the check after the next item is equipped.
    const size_t subKindRows = Cells(Rows(), true).size();
    EXPECT_EQ(subKindRows, 8u);
    // Stored copies kind 28 into m_type as well, so the equipped pod fills one of the sub-kind
    // slots and the eight rows become seven.
    Stored(2, "Cargo Pod", 1, 28, true);
    EXPECT_EQ(Cells(Rows(), true).size(), subKindRows - 1);
    // The last free-slot row belongs to type 52. Its name cell holds the whole label, built from
    // the narrow type name widened to match the cell text.
    EXPECT_EQ(Rows().back().cells[3].text, (L"(Empty " + WidenBytes(ItemTypeName(52)) + L" slot)").c_str());
}

// Five double clicks give three messages. The equipped cannon loses one of its two (-1), the
// unequipped scanner gains one, and the charge is used although it is equipped, so being usable
// comes before unequipping. The ore of kind 0 and the free-slot key "-1" send nothing.
TEST_F(ItemsManagerTest, DoubleClickEquipsUnequipsOrUses)
{
    Item& cannon = Stored(1, "Cannon", 2, 1, true);
    Stored(2, "Scanner", 1, 2);
    Item& charge = Stored(3, "Repair Charge", 4, 6, true);
    charge.m_usable = 1;
    Stored(4, "Iron Ore", 5, 0);
    for (const wchar_t* key : {L"1", L"2", L"3", L"4", L"-1"})
        items->OnDblclkBaseItems(key);
    (void)cannon;
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kEquip, Counts({{1, -1}}, kStation)},
                                                {kEquip, Counts({{2, 1}}, kStation)},
                                                {kUse, WireBytes().I32(3).I32(1).I32(0).I32(kShipId)}}));
    capture.Clear();
    // The scanner would send an equip, as it did above, so the empty result comes from the window
    // not being in the foreground.
    WindowInForeground = false;
    items->OnDblclkBaseItems(L"2");
    EXPECT_TRUE(Sent().empty());
}

// A drop moves whole stacks, or one of each item while shift is held. The payload starts with the
// first item's id, then source, target and its quantity; each further item adds an id and a
// quantity.
TEST_F(ItemsManagerTest, DropOnAShipListMovesTheSelectionFromTheStation)
{
    Stored(1, "Cannon", 2);
    Stored(2, "Iron Ore", 7, 0);
    // No item 99 is stored; the drop skips it and still sends the other two.
    Select(L"1|2|99");
    ASSERT_NE(ShipList(), nullptr);
    items->OnItemDrop(ShipList());
    host.shift = true;
    items->OnItemDrop(ShipList());
    // The window around the list is not a valid target, so this third drop adds no message.
    items->OnItemDrop(dialogs.findDialog(L"shipInventoryDialog"));
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{
                          {kTransfer, WireBytes().I32(1).I32(kStation).I32(kShipId).I32(2).I32(2).I32(7)},
                          {kTransfer, WireBytes().I32(1).I32(kStation).I32(kShipId).I32(1).I32(2).I32(1)}}));
}

// Works through toss, market price, pin and destroy in one go and compares the messages in the
// order sent, so a step that should stay silent shows up as an extra entry.
TEST_F(ItemsManagerTest, ActionsNameTheStationAndAskWhereTheyMust)
{
    Stored(1, "Cannon", 3, 1, true);
    Stored(2, "Iron Ore", 7, 0);
    Select(L"2");
    // The ore is not equipped, so its full stack of 7 goes without a question.
    items->TossItems();
    // An equipped item asks first, and only a Yes tosses it.
    Select(L"1");
    boxes.answers = {kMessageBoxAnsweredNo};
    items->TossItems();
    boxes.answers = {kMessageBoxAnsweredYes};
    items->TossItems();
    EXPECT_EQ(boxes.shown.size(), 2u);
    items->CheckMarketPrice();
    Select(L"1|2");
    items->PinItems();
    // Destroy works on a single selected item. With two selected it sends nothing and shows no
    // box, which is why the box count below is still 2.
    items->DestroyItem();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kDrop, Counts({{2, 7}}, kStation)},
                                                {kDrop, Counts({{1, 3}}, kStation)},
                                                {kText, WireBytes().U8(0).Str("/mc Cannon")},
                                                {kPinned, WireBytes().I32(kStation).U8(1).I32(1).I32(2)}}));
    EXPECT_EQ(boxes.shown.size(), 2u);

    // Destroy asks twice; a No to either ends it.
    capture.Clear();
    Select(L"1");
    boxes.answers = {kMessageBoxAnsweredYes, kMessageBoxAnsweredNo};
    items->DestroyItem();
    boxes.answers = {kMessageBoxAnsweredYes, kMessageBoxAnsweredYes};
    items->DestroyItem();
    // Only the second attempt, answered Yes twice, sends anything, and it destroys one cannon out
    // of the stack of 3, where toss took all three.
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kDestroy, Counts({{1, 1}}, kStation)}}));

    // Undocked, nothing names the station.
    capture.Clear();
    // Item 1 is still selected, so it is the missing station alone that keeps the three actions
    // silent.
    dockedBaseId = 0;
    items->TossItems();
    items->PinItems();
    items->CheckMarketPrice();
    EXPECT_TRUE(Sent().empty());
}

// "Add As Trade Good" from the ship window and from the station tab: the vendor price dialog opens with the
// station's trade row for the item's type, else with the control tab's record of the good when it has a buy
// price; without either (an item has no value of its own) or without the trade page nothing opens.
TEST_F(ItemsManagerTest, ATradeGoodOpensTheVendorDialogWithTheStationsRowOrTheRecordedGood)
{
    NewVendibleManager vendor(Registry());
    logic.RegisterHandler(NewVendibleManager::kName, &vendor);
    // Records, in order, the values emitted to the vendor dialog under these six names, so an
    // empty log means that no good was offered.
    RecordingHolder opened(Registry(), NewVendibleManager::kName,
                           {"static_goodname_text", "edit_buy_text", "edit_sell_text", "edit_buymax_text",
                            "edit_sellmax_text", "edit_makemax_text"});
    // The ship's ore and the station's ore share type id 20 but not the item id; prices are looked
    // up by type, so both windows can find the same good.
    AddItem(7, "Ore", 5, 0).m_typeId = 20;
    Show(L"7");
    Stored(2, "Iron Ore", 7, 0).m_typeId = 20;
    Select(L"2");
    const auto vendorDialogShown = [this]
    {
        irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog(NewVendibleManager::kDialog);
        return dialog != nullptr && dialog->isVisible();
    };
    // Runs the action from the ship window and then from the station tab, and returns one log for
    // each in that order. The log is cleared before each call so that the second holds no values
    // of the first.
    const auto offers = [&]
    {
        std::vector<std::vector<EmittedValue>> both;
        for (managers::BaseInventoryManager* window : {static_cast<managers::BaseInventoryManager*>(this->window.get()),
                                                       static_cast<managers::BaseInventoryManager*>(items.get())})
        {
            opened.Clear();
            window->AddTradeGood();
            both.push_back(opened.Log());
        }
        return both;
    };
    // The parameters put buyMax before sellMax, but the values are emitted with edit_sellmax_text
    // first. The log is compared in order, so the list below must keep the emission order.
    const auto offer = [](const wchar_t* name, const wchar_t* buy, const wchar_t* sell, const wchar_t* buyMax,
                          const wchar_t* sellMax, const wchar_t* makeMax)
    {
        return std::vector<EmittedValue>{{"static_goodname_text", std::wstring(L"Good: ") + name},
                                         {"edit_buy_text", buy},
                                         {"edit_sell_text", sell},
                                         {"edit_sellmax_text", sellMax},
                                         {"edit_buymax_text", buyMax},
                                         {"edit_makemax_text", makeMax}};
    };
    using Offers = std::vector<std::vector<EmittedValue>>;

    FakeTradeHost tradeHost;
    TradePropManager trade(Registry(), tradeHost);
    RecordedGoods control;
    // The trade page and the control tab are registered one at a time, so each of these three
    // empty results has a different cause.
    EXPECT_EQ(offers(), (Offers{{}, {}})) << "no trade page";
    logic.RegisterHandler(TradePropManager::kName, &trade);
    EXPECT_EQ(offers(), (Offers{{}, {}})) << "no record";
    logic.RegisterHandler(managers::ControlManager::kName, &control);
    control.records[20] = {20, "Raw Ore", 0, -1, 170, -1};
    EXPECT_EQ(offers(), (Offers{{}, {}})) << "a record without a buy price";
    EXPECT_FALSE(vendorDialogShown());

    // This is the field read as the buy price. It appears as "1,800" with a thousands separator,
    // the 170 of the record becomes the sell price, and the 100 and the two zeros do not come from
    // values set here.
    control.records[20].price3 = 1800;
    EXPECT_EQ(offers(), (Offers{offer(L"Raw Ore", L"1,800", L"170", L"100", L"0", L"0"),
                                offer(L"Raw Ore", L"1,800", L"170", L"100", L"0", L"0")}));
    EXPECT_TRUE(vendorDialogShown());

    // The station's row wins: the ship window names the good by its item, the station tab by the row's item.
    auto good = std::make_unique<Item>();
    good->m_typeId = 20;
    good->m_name = "Refined Ore";
    trade.AddGood(std::move(good), {.sellPrice = 250, .buyPrice = 190, .minStock = 5, .maxStock = 900, .makeMax = 3},
                  nullptr, 1);
    // All figures now come from the station's row: maxStock 900 fills the buy maximum, minStock 5
    // the sell maximum. The record's 1,800 and 170 are gone although the control tab is still
    // registered.
    EXPECT_EQ(offers(), (Offers{offer(L"Ore", L"190", L"250", L"900", L"5", L"3"),
                                offer(L"Refined Ore", L"190", L"250", L"900", L"5", L"3")}));

    // Two selected items offer nothing.
    AddItem(8, "Gold", 1, 0);
    Show(L"7|8");
    Stored(3, "Gold", 1, 0);
    Select(L"2|3");
    EXPECT_EQ(offers(), (Offers{{}, {}}));
    // These three handlers are locals of the test while logic outlives them, so they are
    // unregistered before they go out of scope.
    logic.UnregisterHandler(managers::ControlManager::kName, &control);
    logic.UnregisterHandler(TradePropManager::kName, &trade);
    logic.UnregisterHandler(NewVendibleManager::kName, &vendor);
}

// Each case runs an action on one selected item and answers the prompt it opens. The entered value
// becomes the count, negated for unequip, so 3 gives -3; a cancelled prompt or a value of 0 sends
// nothing.
TEST_F(ItemsManagerTest, QuantityPromptsSendTheEnteredValue)
{
    Stored(1, "Cannon", 3, 1);
    Stored(2, "Shield", 4, 2, true);
    struct Case
    {
        const char* name;
        const wchar_t* selection;
        // The action is held as a pointer to member, so one loop can run toss, equip and unequip
        // alike.
        void (ItemsManager::*action)();
        std::wstring question;
        bool confirmed;
        int64_t value;
        std::vector<SentMessage> sent;
    };
    const Case cases[] = {
        {"toss", L"1", &ItemsManager::TossSomeSelected, L"How many to toss:", true, 2, {{kDrop, Counts({{1, 2}}, kStation)}}},
        {"toss cancelled", L"1", &ItemsManager::TossSomeSelected, L"How many to toss:", false, 2, {}},
        {"equip", L"1", &ItemsManager::EquipItems, L"Equip how many?", true, 2, {{kEquip, Counts({{1, 2}}, kStation)}}},
        {"unequip", L"2", &ItemsManager::UnequipItems, L"Unequip how many?", true, 3,
         {{kEquip, Counts({{2, -3}}, kStation)}}},
        {"equip nothing", L"1", &ItemsManager::EquipItems, L"Equip how many?", true, 0, {}},
    };
    for (const Case& c : cases)
    {
        capture.Clear();
        host.prompts.clear();
        Select(c.selection);
        (items.get()->*c.action)();
        // Must stop the test on failure, because the next line reads the first prompt.
        ASSERT_EQ(host.prompts.size(), 1u) << c.name;
        EXPECT_EQ(host.prompts[0].question, c.question) << c.name;
        host.AnswerPrompt(c.confirmed, c.value);
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
    // Several selected items equip at once, without a prompt.
    capture.Clear();
    host.prompts.clear();
    Select(L"1|2");
    items->EquipItems();
    EXPECT_TRUE(host.prompts.empty());
    // The cannon goes with its full quantity of 3. The shield is equipped already and is left out
    // of the message.
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kEquip, Counts({{1, 3}}, kStation)}}));
}

} // namespace
