// The possessions window: the report cycle on an injected timer, the table with its search, the selected
// possession's text, the remote inventory windows it numbers and refills, its repair and drone boxes, and
// the remote command menu by kind.
#include "logic/inventory/inventory_test_fixture.h"

#include "logic/possessions/my_property_manager.h"
#include "model/objects/spaceship.h"
#include "support/event_line_capture.h"
#include "support/wire_bytes.h"

#include <cstring>

namespace
{

// Plays the client's part for the manager under test: it builds real inventory windows on the
// fixture's registry and logs which dialogs were created and which numbers were removed, so a test
// can tell a new window from a reused one.
class FakePossessionsHost final : public MyPropertyHost
{
public:
    FakePossessionsHost(qvgui::BindingRegistry& registry, InventoryHost& inventoryHost, qvgui::QVGUIFactory& dialogs)
        : registry(registry), inventoryHost(inventoryHost), dialogs(dialogs)
    {
    }
    // As the client does: the dialog first, then the window on it.
    std::unique_ptr<InventoryManager> CreateRemoteWindow(int32_t number, int32_t shipId) override
    {
        // The window's number follows the bar, so number 1 gives "shipInventoryDialogEx*|1"; the
        // numbering test compares these strings.
        const std::string dialog = "shipInventoryDialogEx*|" + std::to_string(number);
        created.push_back(dialog);
        dialogs.CreateGuiDialog(irr::core::stringw(dialog.c_str()));
        return std::make_unique<InventoryManager>(registry, inventoryHost, std::to_string(number), shipId);
    }
    void RemoveRemoteDialog(int32_t number) override { removed.push_back(number); }
    EventTimer* Timer() override { return &timer; }

    qvgui::BindingRegistry& registry;
    InventoryHost& inventoryHost;
    qvgui::QVGUIFactory& dialogs;
    // The timer reads GameClock instead of real time. A test moves time by adding to GameClock and
    // then calling Tick(), without sleeping.
    EventTimer timer{[] { return static_cast<uint64_t>(GameClock); }};
    std::vector<std::string> created;
    std::vector<int32_t> removed;
};

// Records the rows the table is given.
class TableRecorder : public sigslot::has_slots<>
{
public:
    // Flattens each row to "userData: cell cell". A space goes before every cell, even an empty
    // one, so a row without a galaxy shows two spaces after the colon, as in "701:  Unknown Type
    // Oddity".
    void SetAll(qvgui::QVGUITable::RowList& rows)
    {
        std::vector<std::wstring> lines;
        for (const qvgui::QVGUITable::Row& row : rows)
        {
            std::wstring line = std::wstring(row.userData.c_str()) + L":";
            for (const qvgui::QVGUITableCell& cell : row.cells)
                line += L" " + std::wstring(cell.text.c_str());
            lines.push_back(line);
        }
        // One entry is kept per emission, so the size of tables tells how often the table was
        // refilled and not just what it last held.
        tables.push_back(lines);
    }
    std::vector<std::vector<std::wstring>> tables;
};

// The message type that Requests() counts among the sent messages; other types don't disturb the
// count.
constexpr uint8_t kGetPropertyList = 47;

class PossessionsTest : public InventoryTest
{
protected:
    // The order matters: the manager must exist before the recorder attaches to its values and
    // before its table signal can be looked up in the registry.
    void SetUp() override
    {
        InventoryTest::SetUp();
        possessions = std::make_unique<MyPropertyManager>(Registry(), possessionsHost);
        logic.RegisterHandler(managers::MyPropertyManager::kName, possessions.get());
        values = std::make_unique<RecordingHolder>(Registry(), managers::MyPropertyManager::kName,
                                                   MyPropertyManager::Window().ValueNames());
        // A static_cast keeps a null pointer null, so the assertion below still catches an unknown
        // signal name. The cast does not check the type, so the row type here must match the one
        // the signal is declared with.
        auto* table = static_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            Registry().FindSignal({managers::MyPropertyManager::kName, "table_possessions_all"}));
        ASSERT_NE(table, nullptr);
        // The dialog's table takes the rows out of the list it is given: the recorder alone listens here.
        table->disconnect_all();
        table->connect(&rows, &TableRecorder::SetAll);
    }
    // The recorder goes before the manager it listens to, and both go before the base fixture is
    // torn down. The property list and its flag are emptied by hand so that no reported rows carry
    // over.
    void TearDown() override
    {
        values.reset();
        possessions.reset();
        ClearPropertyList();
        PropertyListComplete = false;
        InventoryTest::TearDown();
    }
    // The reports of one cycle, as the server sends them, and its end.
    void Report()
    {
        // The three records cover three cases of the type column: kind 1 without a status reads
        // "Space Ship", a status entry takes the column over ("Mining"), and kind 9 has no name
        // and reads "Unknown Type".
        AddPropertyEntry(AppendPropertyRecord(1, 501, "Cabin Cruiser"), "Galaxy", "Rim");
        PropertyRecord& bot = AppendPropertyRecord(2, 601, "Bad Bot");
        AddPropertyEntry(bot, "Status", "Mining");
        AddPropertyEntry(bot, "Galaxy", "Core");
        AppendPropertyRecord(9, 701, "Oddity");
        // The flag marks the cycle as ended, which the timer tick looks for. The rebuild is called
        // directly, so a test gets its table without running the timer.
        PropertyListComplete = true;
        possessions->RebuildPossessions();
    }
    size_t Requests() const
    {
        size_t count = 0;
        for (const SentMessage& message : Sent())
            count += message.type == kGetPropertyList ? 1 : 0;
        return count;
    }

    // Declared before the manager that is given it, so it is built first and destroyed last.
    FakePossessionsHost possessionsHost{Registry(), host, dialogs};
    std::unique_ptr<MyPropertyManager> possessions;
    std::unique_ptr<RecordingHolder> values;
    TableRecorder rows;
};

TEST_F(PossessionsTest, TheTableListsTheReportsInOrderAndTheSearchFiltersByName)
{
    Report();
    ASSERT_EQ(rows.tables.size(), 1u);
    EXPECT_EQ(rows.tables[0], (std::vector<std::wstring>{L"501: Rim Space Ship Cabin Cruiser",
                                                         L"601: Core Mining Bad Bot", L"701:  Unknown Type Oddity"}));
    // Matching ignores case: "AB" is found in "Cabin Cruiser", while neither "Bad Bot" nor
    // "Oddity" contains it.
    possessions->PossessionsSearchChanged(L"AB");
    EXPECT_EQ(rows.tables.back(), std::vector<std::wstring>{L"501: Rim Space Ship Cabin Cruiser"});
    // The same search in another case changes nothing, so no table is sent and the count stays at
    // two: one from Report() and one from the first search.
    possessions->PossessionsSearchChanged(L"ab");
    EXPECT_EQ(rows.tables.size(), 2u);

    // The bot's Status was added before its Galaxy, yet Galaxy is expected first, so the text does
    // not follow the order of arrival.
    possessions->SelChangedMyProp(L"601");
    EXPECT_EQ(values->Last("static_info_text"), L"Name: Bad Bot\nGalaxy: Core\nStatus: Mining\n");
    // An unknown id leaves the text as it was.
    possessions->SelChangedMyProp(L"x");
    EXPECT_EQ(possessions->SelectedId(), 0);
    EXPECT_EQ(values->Values("static_info_text").size(), 1u);
}

TEST_F(PossessionsTest, WhileVisibleEachTickWithACompleteReportRebuildsAndAsksAgain)
{
    // The refresh itself sends the first request. Becoming visible starts the timer, and the count
    // is still one after the first tick.
    possessions->RefreshWindow();
    EXPECT_EQ(Requests(), 1u);
    possessions->WindowVisible();
    ASSERT_NE(possessionsHost.timer.Find(MyPropertyManager::kTimerId), nullptr);
    GameClock += MyPropertyManager::kPollMs;
    possessionsHost.timer.Tick();
    // The report is not complete yet: no new request.
    EXPECT_EQ(Requests(), 1u);
    Report();
    // With the report complete, this tick does the whole turn: it asks again, empties the list and
    // drops the flag, so the next answer starts from nothing.
    GameClock += MyPropertyManager::kPollMs;
    possessionsHost.timer.Tick();
    EXPECT_EQ(Requests(), 2u);
    EXPECT_FALSE(PropertyListComplete);
    EXPECT_TRUE(propertyList.empty());
    possessions->WindowInvisible();
    EXPECT_EQ(possessionsHost.timer.Size(), 0u);
}

TEST_F(PossessionsTest, RemoteWindowsAreNumberedFromOneAndReusedForTheirShip)
{
    Report();
    // The ship is called "Hauler" while the report calls 501 "Cabin Cruiser"; the different names
    // show that the window's title comes from the report. Ships 502 and 503 are in no report and
    // still get windows.
    auto* hauler = AddRegistered<Spaceship>(501, 0, 0);
    hauler->m_name = "Hauler";
    AddRegistered<Spaceship>(502, 0, 0);
    AddRegistered<Spaceship>(503, 0, 0);
    possessions->MypropDoubleClicked(L"501");
    possessions->MypropDoubleClicked(L"502");
    possessions->SelChangedMyProp(L"503");
    possessions->OpenSelectedInventory();
    // Five opens lead to three dialogs: the second open of 501 finds window 1 again, and id 0
    // means no possession and opens nothing.
    possessions->MypropDoubleClicked(L"501");
    possessions->MypropDoubleClicked(L"0");
    EXPECT_EQ(possessionsHost.created, (std::vector<std::string>{"shipInventoryDialogEx*|1", "shipInventoryDialogEx*|2",
                                                                 "shipInventoryDialogEx*|3"}));
    EXPECT_EQ(values->Values("dialog_to_top").size(), 3u);
    auto* first = dynamic_cast<InventoryManager*>(possessions->FindInventoryForShip(501));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DialogId(), 1);
    EXPECT_EQ(first->Title(), "Cabin Cruiser");
    EXPECT_EQ(possessions->FindInventoryForShip(0), nullptr);

    // The window refills from its ship's items when the server's items change them.
    auto laser = std::make_unique<Item>();
    laser->m_itemId = 77;
    laser->m_name = "Laser";
    laser->m_quantity = 1;
    hauler->AddItem(std::move(laser));
    first->ClearItems();
    // The window takes ownership of what it is given, so it gets a copy and the ship keeps its own
    // laser.
    first->AddItem(std::make_unique<Item>(*hauler->FindItem(77)));
    possessions->MatchAllInventories();
    EXPECT_NE(first->Snapshot().FindItem(77), nullptr);

    // Hidden, kept, and shown again on the next open.
    struct Watch : sigslot::has_slots<>
    {
        void Hide() { hidden = true; }
        bool hidden = false;
    } watch;
    // Being a has_slots, the watch disconnects itself when the test body ends, which is before
    // TearDown destroys the window it listens to.
    first->hide.connect(&watch, &Watch::Hide);
    possessions->RefreshAllInventories();
    EXPECT_TRUE(watch.hidden);
    EXPECT_EQ(possessions->KeptWindows(), 3u);
}

TEST_F(PossessionsTest, RepairAsksForTheDamagedItemsAndOnlyYesSends)
{
    auto* hauler = AddRegistered<Spaceship>(501, 0, 0);
    // Items 1 and 3 are damaged and item 2 is whole, so the box must speak of 2 items. They lack
    // 100 + 500 = 600 points, and the quoted 1,200 credits come to two for each missing point.
    for (const auto& [id, missing] : {std::pair{1, 100}, std::pair{2, 0}, std::pair{3, 500}})
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = "Part" + std::to_string(id);
        item->m_quantity = 1;
        item->m_maxDurability = 1000;
        item->m_durability = 1000 - missing;
        item->m_durabilityInfo = 1000;
        hauler->AddItem(std::move(item));
    }
    possessions->SelChangedMyProp(L"501");
    // Yes comes last on purpose: a message sent after "no" or after closing the box would make the
    // count below more than one. The shown boxes are cleared each round, so the comparison sees
    // the last round's box.
    for (const int32_t answer : {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes})
    {
        boxes.shown.clear();
        boxes.answers = {answer};
        possessions->RepairSelected();
    }
    EXPECT_EQ(boxes.shown, (std::vector<std::pair<std::wstring, std::wstring>>{
                               {L"Repairing these 2 items using credits",
                                L"Repairing these 2 items will cost 1,200 credits.\nDo you wish to proceed?\nUndocked "
                                L"repair cost twice as much and will paralyze your ship for 10 seconds"}}));
    ASSERT_EQ(Sent().size(), 1u);
    // The payload names the ship, 501, and ends with the ids of the damaged items, 1 and 3; the
    // whole item 2 is left out.
    EXPECT_EQ(Sent()[0], (SentMessage{111, WireBytes().I64(-1).I32(501).U8(0).I32(1).I32(3)}));

    // Nothing damaged: the Event line and no box.
    for (const std::unique_ptr<Item>& item : hauler->Items())
        item->m_durability = item->m_maxDurability;
    EventLineCapture lines;
    boxes.shown.clear();
    possessions->RepairSelected();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(lines.Narrow(), std::vector<std::string>{"This ship is fully repaired."});
}

TEST_F(PossessionsTest, TheRemoteCommandMenuByKind)
{
    // The text lookup returns the id itself for all but one entry, so the expected menus read as
    // ids. The position callback always answers 3 and 4, which appear as "3|4" in the popup value.
    RemoteCommandContextManager menu(
        Registry(), [](const char* id) { return id == std::string("id_slave_inventory") ? std::wstring(L"Open") : std::wstring(id, id + std::strlen(id)); },
        [](int32_t& x, int32_t& y) { x = 3, y = 4; });
    // The right click below reaches this menu although the possessions manager is never handed it,
    // so the menu must be registered under its name first.
    logic.RegisterHandler(RemoteCommandContextManager::kName, &menu);
    RecordingHolder menuValues(Registry(), RemoteCommandContextManager::kName,
                               RemoteCommandContextManager::Window().ValueNames());
    Report();
    possessions->MypropRightClicked(L"601");
    EXPECT_EQ(menuValues.Last("remote_command_text"), L"Open|__isseparator__|id_slave_followme|id_slave_leavestasis|"
                                                      L"id_slave_repair|__isseparator__|id_slave_release");
    // Texts and data run in parallel, separators carrying -1: "Open" is command 2, follow 0, leave
    // stasis 1, repair 4 and release 3. The numbers are what the menu hands back, not positions.
    EXPECT_EQ(menuValues.Last("remote_command_data"), L"2|-1|0|1|4|-1|3");
    EXPECT_EQ(menuValues.Last("remote_command_popup"), L"3|4");
    menu.ShowRemoteCommandMenu(3);
    EXPECT_EQ(menuValues.Last("remote_command_text"), L"id_drone_abandon");
    menu.ShowRemoteCommandMenu(4);
    EXPECT_EQ(menuValues.Last("remote_command_text"), L"Open");
    // Cleared first because Last() would otherwise still return the menu of kind 4; an unknown
    // kind must publish nothing at all.
    menuValues.Clear();
    menu.ShowRemoteCommandMenu(7);
    EXPECT_TRUE(menuValues.Log().empty());

    // The chosen entry acts on the selected possession; a separator does nothing.
    possessions->SelChangedMyProp(L"601");
    menu.OnRemoteCommandMenuOptions(L"-1");
    EXPECT_TRUE(Sent().empty());
    menu.OnRemoteCommandMenuOptions(L"0");
    menu.OnRemoteCommandMenuOptions(L"3");
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{139, WireBytes().I32(601).I32(2)}, {59, WireBytes().I32(601)}}));
    // Command 5 asks before it acts. The first box is closed without an answer and sends nothing,
    // the second is answered yes, so the two earlier messages become three.
    boxes.answers = {kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes};
    menu.OnRemoteCommandMenuOptions(L"5");
    menu.OnRemoteCommandMenuOptions(L"5");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{L"Abandon Drone?",
                                                                     L"Are you sure you want to abandon Bad Bot?"}));
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent().back().type, 100);
    // The menu is a local object and dies with the test body, before TearDown runs, so its
    // registration must be taken back here.
    logic.UnregisterHandler(RemoteCommandContextManager::kName, &menu);
}

} // namespace
