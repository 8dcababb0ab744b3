// The storage locker tab on the shipped dialogs: its texts and controls by where the player is docked, the
// credit prompts, moving the locker and buying storage, the table's rows, search and selection, its pointer
// handlers and row tooltip, and the bytes of every item action on its selection.
#include "inventory_test_fixture.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/inventory/inventory_window.h"
#include "logic/inventory/tsl_manager.h"
#include "model/objects/space_base.h"
#include "support/fake_item_tooltips.h"
#include "support/wire_bytes.h"

#include <IGUIElement.h>

namespace
{

// The container id of the locker and the ids of two stations: the one that holds the locker and
// another the player can dock at.
constexpr int32_t kLocker = 4400;
constexpr int32_t kLockerBase = 600;
constexpr int32_t kOtherBase = 601;
// Type bytes of the messages that the locker's actions are expected to send.
constexpr uint8_t kDrop = 21;
constexpr uint8_t kTransfer = 24;
constexpr uint8_t kText = 15;
constexpr uint8_t kStatus = 119;
constexpr uint8_t kMove = 120;
constexpr uint8_t kCredits = 121;
constexpr uint8_t kUpgrade = 122;
constexpr uint8_t kPinned = 150;
constexpr uint8_t kDissolve = 174;

// Builds the payload shared by the toss and dissolve checks: id and count for each item, then the
// container. Item 1 with 30 units in the locker gives 1, 30, 4400.
std::vector<uint8_t> Counts(std::initializer_list<std::pair<int32_t, int32_t>> entries, int32_t container)
{
    WireBytes bytes;
    for (const auto& [id, count] : entries)
        bytes.I32(id).I32(count);
    return bytes.I32(container);
}

// The transfer's bytes: the first entry split around the two containers, then the others.
std::vector<uint8_t> Transfer(int32_t from, int32_t to, std::initializer_list<std::pair<int32_t, int32_t>> entries)
{
    // For items 1 (30 units) and 2 (2 units) the order is 1, from, to, 30, 2, 2. The containers
    // appear once, inside the first entry, and an empty list gives no bytes at all.
    WireBytes bytes;
    bool first = true;
    for (const auto& [id, count] : entries)
    {
        if (first)
            bytes.I32(id).I32(from).I32(to).I32(count);
        else
            bytes.I32(id).I32(count);
        first = false;
    }
    return bytes;
}

// Stands in the case tables for "no question was shown".
const std::vector<std::pair<std::wstring, std::wstring>> kNoBoxes;

// The locker tab beside the ship window of the common fixture, with its locker at a station.
class TSLManagerTest : public InventoryTest
{
protected:
    // Registers both stations, then builds the locker on the base fixture's registry and host. The
    // locker's figures are written straight into its fields, so no message has to arrive before a
    // test begins.
    void SetUp() override
    {
        InventoryTest::SetUp();
        lockerBase = AddRegistered<SpaceBase>(kLockerBase, 0, 0);
        AddRegistered<SpaceBase>(kOtherBase, 0, 0);
        locker = std::make_unique<TSLManager>(Registry(), host);
        logic.RegisterHandler(TSLManager::kName, locker.get());
        values = std::make_unique<RecordingHolder>(Registry(), TSLManager::kName, TSLManager::Window().ValueNames());
        // Stops the test early if the signal for the table's rows is not registered under the
        // locker's name.
        ASSERT_NE(Registry().FindSignal({TSLManager::kName, TSLManager::kRowsValue}), nullptr);
        locker->SetContainerId(kLocker);
        locker->locker.baseId = kLockerBase;
        locker->locker.baseName = L"Haven";
        PlayerCredits = 9000;
    }
    // The recorder and the locker go before the base fixture that they were built on. The docking
    // and credit globals return to 0 so that the next test starts undocked and without credits.
    void TearDown() override
    {
        values.reset();
        locker.reset();
        dockedBaseId = 0;
        PlayerCredits = 0;
        InventoryTest::TearDown();
    }

    // Puts an item into the locker and returns it, so that a test can still set flags or sizes on
    // it. Moving the owning pointer does not move the item, so the reference holds for as long as
    // the locker keeps it.
    Item& Stored(int32_t id, const std::string& name, int32_t quantity, int32_t kind = 1)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_quantity = quantity;
        item->m_kind = kind;
        item->m_type = kind;
        Item& added = *item;
        locker->AddItem(std::move(item));
        return added;
    }
    // The keys are item ids joined by "|", such as "1|2", and not the row indexes that the trade
    // window takes.
    void Select(const std::wstring& keys) { locker->OnSelectTSLItems(keys.c_str()); }
    // The table's rows now (the shipped table takes the emitted list for itself).
    std::vector<qvgui::QVGUITable::Row> Rows() const
    {
        const qvgui::QVGUITable::RowList rows = locker->BuildRows();
        return {rows.begin(), rows.end()};
    }
    // The item ids that the rows carry as user data, in table order.
    std::vector<std::wstring> Keys() const
    {
        std::vector<std::wstring> keys;
        for (const qvgui::QVGUITable::Row& row : Rows())
            keys.emplace_back(row.userData.c_str());
        return keys;
    }
    // The ship window's item table, used as a drop target. The search goes through nested children
    // too, and the result is null if the window or the table is missing.
    irr::gui::IGUIElement* ShipList()
    {
        irr::gui::IGUIElement* window = dialogs.findDialog(L"shipInventoryDialog");
        return window != nullptr ? window->getElementFromId(InventoryManager::kTableId, true) : nullptr;
    }

    SpaceBase* lockerBase = nullptr;
    std::unique_ptr<TSLManager> locker;
    std::unique_ptr<RecordingHolder> values;
};

TEST_F(TSLManagerTest, TheControlsAndTextsFollowWhereThePlayerIsDocked)
{
    locker->locker.credits = 1234567;
    locker->locker.capacity = 200;
    locker->locker.upgradeCost = 50000;
    locker->locker.transferCost = 2500;
    // Three units of size 2 take up 6, which is the 6 in "Storage: 6/200" below.
    Stored(1, "Iron Ore", 3).m_size = 2;
    struct Case
    {
        const char* name;
        int32_t docked;
        bool manage;
    };
    // The manage controls show just when the player is docked at the locker's own station. Being
    // at another station and being in space both give the transfer controls instead.
    for (const Case& c : {Case{"at the locker's station", kLockerBase, true}, Case{"elsewhere", kOtherBase, false},
                          Case{"in space", 0, false}})
    {
        dockedBaseId = c.docked;
        // Clearing in each round leaves one entry for each of the values compared with a whole
        // list, and the texts checked after the loop come from the last round alone.
        values->Clear();
        capture.Clear();
        locker->RefreshTSLItems();
        EXPECT_EQ(values->Values("tsl_manage_visible"), std::vector<std::wstring>{c.manage ? L"true" : L"false"}) << c.name;
        EXPECT_EQ(values->Values("tsl_transfer_visible"), std::vector<std::wstring>{c.manage ? L"false" : L"true"})
            << c.name;
        // Each refresh also asks the server for the locker's state, with an empty message.
        EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kStatus, {}}})) << c.name;
    }
    EXPECT_EQ(values->Values("static_transfercost_text"), std::vector<std::wstring>{L"Transfer Cost: 2,500"});
    EXPECT_EQ(values->Values("static_creds_text"), std::vector<std::wstring>{L"Credits: 1,234,567"});
    EXPECT_EQ(values->Values("static_info_text"),
              std::vector<std::wstring>{L"Base: Haven\nCredits: 1,234,567\nStorage Capacity: 200\n"});
    EXPECT_EQ(values->Values("static_storage_text").back(), L"Storage: 6/200 Upgrade Cost: 50,000");
    EXPECT_EQ(Keys(), std::vector<std::wstring>{L"1"});
}

TEST_F(TSLManagerTest, CreditPromptsSendOnlyAConfirmedAmount)
{
    locker->locker.credits = 700;
    struct Case
    {
        const char* name;
        bool deposit;
        bool confirmed;
        int64_t amount;
        std::vector<SentMessage> sent;
    };
    // The last byte gives the direction: 1 puts credits into the locker, 0 takes them out. A
    // confirmed 0 is still sent; it is cancelling that stops the message, not the amount.
    const Case cases[] = {
        {"deposit", true, true, 500, {{kCredits, WireBytes().I64(500).U8(1)}}},
        {"a confirmed 0", true, true, 0, {{kCredits, WireBytes().I64(0).U8(1)}}},
        {"cancelled", true, false, 500, {}},
        {"withdrawal", false, true, 650, {{kCredits, WireBytes().I64(650).U8(0)}}},
    };
    for (const Case& c : cases)
    {
        capture.Clear();
        host.prompts.clear();
        if (c.deposit)
            locker->OnAddMoney();
        else
            locker->OnWithdrawMoney();
        ASSERT_EQ(host.prompts.size(), 1u) << c.name;
        EXPECT_EQ(host.prompts[0].question, c.deposit ? L"How many credits to transfer to Storage Locker?"
                                                      : L"How many credits to transfer from Storage Locker?");
        EXPECT_EQ(host.prompts[0].confirmCaption, L"Transfer");
        // A deposit is limited by the player's 9000 credits from SetUp, a withdrawal by the 700 in
        // the locker.
        EXPECT_EQ(host.prompts[0].maximum, c.deposit ? 9000 : 700) << c.name;
        host.AnswerPrompt(c.confirmed, c.amount);
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
}

TEST_F(TSLManagerTest, MovingTheLockerAsksWhenItCostsAndGoesOnOnlyOnYes)
{
    const std::wstring question = L"Are you sure you want to transfer your Storage Locker to this station? It will "
                                  L"cost 1,500,000 credits to move.";
    struct Case
    {
        const char* name;
        int32_t docked;
        int64_t cost;
        int32_t answer;
        bool asked;
        bool sent;
    };
    // A move that costs nothing goes ahead without a question. With a price, just Yes sends it:
    // closing the box counts as No. In space there is no station to move to, so nothing is asked
    // or sent.
    const Case cases[] = {
        {"free", kOtherBase, 0, 0, false, true},
        {"paid, Yes", kOtherBase, 1500000, kMessageBoxAnsweredYes, true, true},
        {"paid, No", kOtherBase, 1500000, kMessageBoxAnsweredNo, true, false},
        {"paid, closed", kOtherBase, 1500000, kMessageBoxClosedWithoutAnswer, true, false},
        {"in space", 0, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        dockedBaseId = c.docked;
        locker->locker.transferCost = c.cost;
        capture.Clear();
        boxes.shown.clear();
        boxes.answers = {c.answer};
        locker->OnTSLTransfer();
        EXPECT_EQ(boxes.shown.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked)
        {
            EXPECT_EQ(boxes.shown[0].second, question) << c.name;
        }
        // The message names the station where the player is docked, which is the locker's
        // destination, not the base it is at now.
        const std::vector<SentMessage> moved = {{kMove, WireBytes().I32(kOtherBase)}};
        EXPECT_EQ(Sent(), c.sent ? moved : std::vector<SentMessage>{}) << c.name;
    }
    capture.Clear();
    // The last case left the player undocked, yet the upgrade request still goes out, with no
    // payload.
    locker->OnExpandStorage();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kUpgrade, {}}}));
}

TEST_F(TSLManagerTest, RowsSearchAndSelection)
{
    Item& ore = Stored(1, "Iron Ore", 30, 0);
    ore.m_flags |= kItemPinned;
    Stored(2, "Rail Driver", 1, 1).m_flags |= kItemEquipped;
    Stored(3, "Gold Ore", 0, 0);
    // Id 9 is not in the locker; it is here to show how a selection copes with an id that has no
    // item.
    Select(L"2|9");
    locker->RefreshRows();
    ASSERT_EQ(Keys(), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    const std::vector<qvgui::QVGUITable::Row> rows = Rows();
    const qvgui::QVGUITable::Row& row = rows[1];
    // The cells are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(row.cells.size(), 5u);
    EXPECT_TRUE(row.selected);
    EXPECT_FALSE(rows[0].selected);
    EXPECT_EQ(std::wstring(rows[0].cells[0].text.c_str()), L"30");
    EXPECT_EQ(std::wstring(row.cells[2].text.c_str()), L"Rail Driver");
    // The last column shows the name of the item's kind, widened from bytes in the same way as the
    // expected text.
    EXPECT_EQ(std::wstring(row.cells[4].text.c_str()), WidenBytes(ItemKindName(1)));
    // Pinned shows the pin, equipped with a quantity the lit equip mark, an empty stack the unlit one.
    EXPECT_NE(rows[0].cells[3].icon, row.cells[3].icon);
    EXPECT_NE(row.cells[3].icon, rows[2].cells[3].icon);

    // The search ignores case: "ore" finds "Iron Ore" and "Gold Ore" but not "Rail Driver". Empty
    // text brings all rows back.
    locker->TSLSearchChanged(L"ore");
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"1", L"3"}));
    locker->TSLSearchChanged(L"");
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"1", L"2", L"3"}));

    // The id 9 names no item: it is kept and skipped.
    EXPECT_EQ(locker->Selection(), (std::set<int32_t>{2, 9}));
    EXPECT_EQ(locker->SelectedItems().size(), 1u);
    // A right click outside the selection selects the item alone; inside it keeps the selection.
    Select(L"1|2");
    locker->OnRclickTSLItems(L"2");
    EXPECT_EQ(locker->Selection(), (std::set<int32_t>{1, 2}));
    locker->OnRclickTSLItems(L"3");
    EXPECT_EQ(locker->Selection(), (std::set<int32_t>{3}));
    // A key that is not a number leaves the selection as it was.
    locker->OnRclickTSLItems(L"x");
    EXPECT_EQ(locker->Selection(), (std::set<int32_t>{3}));
}

TEST_F(TSLManagerTest, DoubleClickAndDropMoveItemsToAShip)
{
    Stored(1, "Iron Ore", 30, 0);
    Stored(2, "Rail Driver", 2, 1);
    Stored(3, "Gold Ore", 0, 0);
    locker->OnDblclkTSLItems(L"1");
    // Item 3 holds 0 units and id 8 does not exist, so neither double click sends anything; the
    // one expected transfer is item 1 with its 30.
    locker->OnDblclkTSLItems(L"3");
    locker->OnDblclkTSLItems(L"8");
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kTransfer, Transfer(kLocker, kShipId, {{1, 30}})}}));

    Select(L"1|2");
    irr::gui::IGUIElement* list = ShipList();
    ASSERT_NE(list, nullptr);
    capture.Clear();
    locker->OnTSLItemDrop(list);
    // With shift held, a drop moves one unit of each selected item instead of the whole quantity:
    // 30 and 2 become 1 and 1.
    host.shift = true;
    locker->OnTSLItemDrop(list);
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kTransfer, Transfer(kLocker, kShipId, {{1, 30}, {2, 2}})},
                                                {kTransfer, Transfer(kLocker, kShipId, {{1, 1}, {2, 1}})}}));

    // Without a ship, neither moves anything; nor does a drop on nothing or on another element.
    capture.Clear();
    // Both the ship's id and the remembered ship are cleared, so that the actions below find no
    // ship by either way.
    playerShipId = 0;
    ForgetPlayerShip();
    locker->OnDblclkTSLItems(L"1");
    locker->OnTSLItemDrop(list);
    locker->OnTSLItemDrop(nullptr);
    locker->OnTSLItemDrop(gui.environment->getRootGUIElement());
    EXPECT_EQ(Sent(), std::vector<SentMessage>{});
}

TEST_F(TSLManagerTest, TossAsksForWeightyItemsAndTossesWholeQuantities)
{
    Stored(1, "Iron Ore", 30, 0);
    Stored(2, "Orders", 1, 15);
    Stored(3, "Rail Driver", 2, 1).m_flags |= kItemEquipped;
    struct Case
    {
        const char* name;
        std::wstring selection;
        int32_t answer;
        std::vector<std::pair<std::wstring, std::wstring>> boxes;
        std::vector<SentMessage> sent;
    };
    const std::wstring caption = L"Toss item(s)?";
    // A question comes up when the selection holds a mission item or an equipped one. A single
    // item is named in it; several are counted as a whole, so "1|3" gives "these 2 items" although
    // just item 3 is equipped.
    const Case cases[] = {
        {"ordinary cargo", L"1", 0, kNoBoxes, {{kDrop, Counts({{1, 30}}, kLocker)}}},
        {"a mission item, Yes", L"2", kMessageBoxAnsweredYes,
         {{caption, L"Are you sure you want to toss your 'Orders'?"}}, {{kDrop, Counts({{2, 1}}, kLocker)}}},
        {"several with an equipped one, No", L"1|3", kMessageBoxAnsweredNo,
         {{caption, L"Are you sure you want to toss these 2 items?"}}, {}},
        {"closed without an answer", L"3", kMessageBoxClosedWithoutAnswer,
         {{caption, L"Are you sure you want to toss your 'Rail Driver'?"}}, {}},
        {"nothing selected", L"", 0, kNoBoxes, {}},
    };
    for (const Case& c : cases)
    {
        Select(c.selection);
        capture.Clear();
        boxes.shown.clear();
        // Queues the answer that the next box will give; for the cases that show no box it goes
        // unused.
        boxes.answers = {c.answer};
        locker->TossItems();
        EXPECT_EQ(boxes.shown, c.boxes) << c.name;
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
    // A drop on the space panel tosses the selection too.
    Select(L"1");
    capture.Clear();
    irr::gui::IGUIElement* panel = dialogs.findDialog(L"spacePanel");
    // This last check runs just when the dialog exists and has the element type 138; otherwise the
    // test ends without trying the drop.
    if (panel != nullptr && static_cast<int32_t>(panel->getType()) == 138)
    {
        locker->OnTSLItemDrop(panel);
        EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kDrop, Counts({{1, 30}}, kLocker)}}));
    }
}

TEST_F(TSLManagerTest, PartialTossTossesOneOrTheEnteredCountAtMost)
{
    Stored(1, "Beacon", 1, 1);
    Stored(2, "Iron Ore", 20, 0);
    Select(L"1");
    // A single unit leaves nothing to choose, so it is tossed at once and no prompt opens.
    locker->TossSomeSelected();
    EXPECT_TRUE(host.prompts.empty());
    Select(L"2");
    locker->TossSomeSelected();
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"How many items do you want to throw overboard?");
    EXPECT_EQ(host.prompts[0].confirmCaption, L"Discard");
    EXPECT_EQ(host.prompts[0].maximum, 20);
    // The answer is above the maximum on purpose: 500 is cut to the 20 units the item holds. The
    // cancelled prompt that follows sends nothing.
    host.AnswerPrompt(true, 500);
    locker->TossSomeSelected();
    host.AnswerPrompt(false, 5);
    // The item menu's partial toss reaches the same prompt for the item selected alone.
    locker->TossSomeOfItem(kLocker, 2);
    host.AnswerPrompt(true, 3);
    // Several selected: nothing.
    Select(L"1|2");
    // With two items selected both calls do nothing, even the one that names item 2, so the count
    // stays at the three prompts opened before.
    locker->TossSomeSelected();
    locker->TossSomeOfItem(kLocker, 2);
    EXPECT_EQ(host.prompts.size(), 3u);
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kDrop, Counts({{1, 1}}, kLocker)},
                                                {kDrop, Counts({{2, 20}}, kLocker)},
                                                {kDrop, Counts({{2, 3}}, kLocker)}}));
    // A missing item and a count of 0 are both refused with false, and nothing is sent.
    EXPECT_FALSE(locker->TossQuantity(nullptr, 1));
    EXPECT_FALSE(locker->TossQuantity(locker->FindItem(2), 0));
}

TEST_F(TSLManagerTest, DissolveListsOneLinePerDissolvableItemAndSendsEachOnYes)
{
    Stored(1, "Iron Ore", 30, 0).m_dissolvable = 1;
    Stored(2, "Rail Driver", 2, 1).m_dissolvable = 1;
    Stored(3, "Aegis", 1, 2).m_dissolvable = 1;
    // Item 3 can be dissolved but is equipped, which keeps it out of the list; item 4 is left out
    // because it is not dissolvable.
    locker->FindItem(3)->m_flags |= kItemEquipped;
    Stored(4, "Orders", 1, 15);
    const std::wstring header = L"Are you sure you want to dissolve the following items?\n";
    struct Case
    {
        const char* name;
        std::wstring selection;
        int32_t answer;
        std::wstring text;
        std::vector<SentMessage> sent;
    };
    // Each dissolved item goes out in a message of its own. When nothing in the selection
    // qualifies, the question still appears with its header alone, and Yes sends nothing.
    const Case cases[] = {
        {"two dissolvable, Yes", L"1|2|3|4", kMessageBoxAnsweredYes,
         header + L"- 30 x Iron Ore\n- 2 x Rail Driver",
         {{kDissolve, Counts({{1, 30}}, kLocker)}, {kDissolve, Counts({{2, 2}}, kLocker)}}},
        {"No", L"1", kMessageBoxAnsweredNo, header + L"- 30 x Iron Ore", {}},
        {"none dissolvable, Yes", L"3|4", kMessageBoxAnsweredYes, header, {}},
    };
    for (const Case& c : cases)
    {
        Select(c.selection);
        capture.Clear();
        boxes.shown.clear();
        boxes.answers = {c.answer};
        locker->DissolveItems();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown[0].second, c.text) << c.name;
        EXPECT_EQ(Sent(), c.sent) << c.name;
    }
}

TEST_F(TSLManagerTest, QuantityTransfersAreOneAtATimeAndSendWhatEachItemHolds)
{
    Stored(1, "Iron Ore", 2, 0);
    Stored(2, "Gold Ore", 10, 0);
    Stored(3, "Empty Crate", 0, 0);
    // The first item sets the prompt's limit: item 1 holds 2, so the maximum is 2 even though item
    // 2 holds 10.
    locker->TransferSomeItemsTo(kLocker, kShipId, {1, 2, 3});
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"How many items do you want to transfer?");
    EXPECT_EQ(host.prompts[0].maximum, 2);
    // A second one while the first prompt is open does nothing.
    locker->TransferSomeOfItemTo(kLocker, kShipId, 2);
    EXPECT_EQ(host.prompts.size(), 1u);
    // The pending transfer still holds the first three ids, so the refused call has not replaced
    // them.
    EXPECT_EQ(locker->Pending().itemIds, (managers::ItemIdSet{1, 2, 3}));
    // The entered 5 is cut for each item to what it holds: item 1 sends 2, item 2 sends 5, and
    // item 3, which is empty, is left out.
    host.AnswerPrompt(true, 5);
    EXPECT_FALSE(locker->Pending().pending);
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kTransfer, Transfer(kLocker, kShipId, {{1, 2}, {2, 5}})}}));

    // A cancelled prompt, an unknown first item and a missing prompt each end the transfer unsent.
    capture.Clear();
    locker->TransferSomeOfItemTo(kLocker, kShipId, 2);
    host.AnswerPrompt(false, 5);
    locker->TransferSomeOfItemTo(kLocker, kShipId, 77);
    EXPECT_FALSE(locker->Pending().pending);
    // From here on the host opens no prompt. The pending transfer must be dropped then as well,
    // because one left pending would block each later quantity transfer.
    host.promptsOpen = false;
    locker->TransferSomeOfItemTo(kLocker, kShipId, 2);
    EXPECT_FALSE(locker->Pending().pending);
    // There is nothing left to clear, which the call reports as false.
    EXPECT_FALSE(locker->ClearPendingTransfer());
    EXPECT_EQ(Sent(), std::vector<SentMessage>{});

    // Moving everything sends whole quantities without a prompt and, unlike the quantity transfer,
    // includes the empty item with a count of 0.
    locker->TransferAllTo(kLocker, kShipId);
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{
                          {kTransfer, Transfer(kLocker, kShipId, {{1, 2}, {2, 10}, {3, 0}})}}));
}

TEST_F(TSLManagerTest, PinsMarketCheckAndItemInfo)
{
    Stored(1, "Iron Ore", 2, 0);
    Stored(2, "Gold Ore", 10, 0);
    // Nothing is selected yet, and the message still goes out with just the container and the flag
    // 1.
    locker->PinItems();
    // The selection is an ordered set, so "2|1" goes out as 1, then 2.
    Select(L"2|1");
    locker->UnpinItems();
    // With two items selected this sends nothing; the market check below, with one item selected,
    // sends a text command with the item's name.
    locker->CheckMarketPrice();
    Select(L"2");
    locker->CheckMarketPrice();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kPinned, WireBytes().I32(kLocker).U8(1)},
                                                {kPinned, WireBytes().I32(kLocker).U8(0).I32(1).I32(2)},
                                                {kText, WireBytes().U8(0).Str("/mc Gold Ore")}}));

    FakeTooltips tooltips;
    host.tooltips = &tooltips;
    Select(L"1|2");
    locker->ShowItemInfo(2);
    // The id -1 stands for the whole selection and opens one tooltip for each selected item, which
    // makes three with the one for item 2 above.
    locker->ShowItemInfo(-1);
    ASSERT_EQ(tooltips.made.size(), 3u);
    EXPECT_EQ(tooltips.made[0]->itemId, 2);
    EXPECT_EQ(tooltips.made[1]->itemId, 1);
    for (const auto& tooltip : tooltips.made)
    {
        EXPECT_EQ(tooltip->containerId, kLocker);
        EXPECT_TRUE(tooltip->shown && tooltip->keptOpen);
        // An info tooltip gets a list of five placements; the row tooltip of this table gets four.
        EXPECT_EQ(tooltip->placement.Size(), 5u);
    }
    // All three are released although they stay open, so the locker does not hold on to info
    // tooltips.
    EXPECT_EQ(tooltips.released.size(), 3u);
}

TEST_F(TSLManagerTest, TheRowTooltipFollowsTheRowsAndIsLetGoOnceMoved)
{
    Stored(1, "Iron Ore", 2, 0);
    Stored(2, "Gold Ore", 10, 0);
    FakeTooltips tooltips;
    host.tooltips = &tooltips;
    // While the context menu has the focus, a resting pointer must not even create a tooltip.
    host.contextMenuFocused = true;
    locker->TSLManagerTableItemMousePausedData(L"1");
    EXPECT_TRUE(tooltips.made.empty());

    host.contextMenuFocused = false;
    locker->TSLManagerTableItemMousePausedData(L"1");
    ASSERT_EQ(tooltips.made.size(), 1u);
    FakeTooltip& tooltip = *tooltips.made[0];
    EXPECT_EQ(tooltip.containerId, kLocker);
    EXPECT_EQ(tooltip.fades, std::vector<int32_t>{1});
    EXPECT_EQ(tooltip.placement.Size(), 4u);
    // Once the tooltip is shown, hovering over another row is enough to switch it to that item.
    // The fade of 0 here, against 1 for the first showing, makes the change immediate.
    locker->TSLManagerTableItemHoveredData(L"2");
    EXPECT_EQ(tooltip.itemId, 2);
    EXPECT_EQ(tooltip.fades, (std::vector<int32_t>{1, 0}));
    // The empty key hides it; a moved tooltip is let go and a new one made.
    locker->TSLManagerTableItemHoveredData(L"");
    EXPECT_FALSE(tooltip.shown);
    // A tooltip that has been moved is not used again: the next pause releases it and makes a
    // second one.
    tooltip.movedAway = true;
    locker->TSLManagerTableItemMousePausedData(L"1");
    EXPECT_EQ(tooltips.made.size(), 2u);
    EXPECT_EQ(tooltips.released, std::vector<FloatingTooltip*>{&tooltip});
    // Destroying the locker releases the tooltip it still holds. It happens here because the fake
    // tooltips are local and end before the fixture does.
    locker.reset();
    EXPECT_EQ(tooltips.released.size(), 2u);
}

TEST_F(TSLManagerTest, TheGameStatusResetEmptiesTheLockerAndForgetsItsFigures)
{
    Stored(1, "Iron Ore", 2, 0);
    // These figures, like the container and base ids from SetUp, are not 0 before the reset, so
    // each zero checked below is the work of the reset.
    locker->locker.galaxyId = 12;
    locker->locker.credits = 700;
    locker->locker.capacity = 50;
    // The hook list is global, so the entry lasts just for this one reset and is set to null
    // straight afterwards.
    GetGameStatusHooks().resetBeforePlayer.Set("itemWindows", &ResetItemWindows);
    ResetGameStatus();
    GetGameStatusHooks().resetBeforePlayer.Set("itemWindows", nullptr);
    EXPECT_TRUE(locker->Items().empty());
    EXPECT_EQ(locker->ContainerId(), 0);
    EXPECT_EQ(locker->locker.galaxyId, 0);
    EXPECT_EQ(locker->locker.baseId, 0);
    EXPECT_EQ(locker->locker.credits, 0);
    EXPECT_EQ(locker->locker.capacity, 0);
}

} // namespace
