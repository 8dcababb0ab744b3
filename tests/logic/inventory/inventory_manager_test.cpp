// The ship inventory window: its header, rows, free-slot rows, modes and search, the order of its rows, the
// refill throttle, remote windows' requests and bindings.
#include "inventory_test_fixture.h"

#include "core/fatal_check.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "net/client_messages/client_message.h"

#include "support/wire_bytes.h"

namespace
{

TEST(InventoryHeader, FitsTheWidthByCuttingNameAndLabel)
{
    // Every character is taken as 7 px wide, so the expected cuts can be counted by hand and need
    // no font.
    const auto width = [](const std::wstring& text) { return static_cast<int32_t>(text.size()) * 7; };
    struct Case
    {
        std::string name, label, counts;
        std::wstring header;
    };
    const std::string longLabel(100, 'L');
    // The long label ends as 24 letters, 3 dots and the 7 characters of " [3/50]": 34 characters,
    // or 238 px. The long name ends as 28 + 3 + 3 = 34 as well. The counts are not cut, their
    // brackets stay even when empty, and a label without a name loses its parentheses.
    const Case cases[] = {
        {"Wanderer", "", "3/50", L"Wanderer [3/50]"},
        {"Wanderer", "Mine", "", L"Wanderer (Mine) []"},
        // 245 px hold 35 characters. The label's budget is taken before the name's, so a long label leaves
        // the name no room.
        {"Nomad", longLabel, "3/50", std::wstring(24, L'L') + L"... [3/50]"},
        {"", "Mine", "1/2", L"Mine [1/2]"},
        {std::string(60, 'N'), "", "", std::wstring(28, L'N') + L"... []"},
    };
    for (const Case& c : cases)
    {
        const std::wstring header = FitInventoryHeader(c.name, c.label, c.counts, width);
        EXPECT_EQ(header, c.header) << c.name << " / " << c.label;
        EXPECT_LE(width(header), 245);
    }
    // A counts part wider than the limit on its own still ends, with nothing but the counts.
    const std::string hugeCounts(60, '9');
    // The name and label are dropped altogether, yet the header is still 63 characters, or 441 px,
    // since the counts are not cut. Shortening until the header fits would never end here.
    EXPECT_EQ(FitInventoryHeader("Nomad", "Mine", hugeCounts, width),
              L" [" + std::wstring(hugeCounts.begin(), hugeCounts.end()) + L"]");
}

TEST(InventoryOrderTest, KindSubKindEquippedThenName)
{
    auto make = [](int32_t kind, int32_t type, bool equipped, int32_t quantity, const char* name)
    {
        Item item;
        item.m_kind = kind;
        item.m_type = type;
        item.m_flags = equipped ? kItemEquipped : 0;
        item.m_quantity = quantity;
        item.m_name = name;
        return item;
    };
    // In this check and the two after it the keys behind the deciding one point the other way:
    // type 9 against 0 and Z against A can't win over kind 0 against 1.
    EXPECT_TRUE(InventoryOrder(make(0, 9, false, 1, "Z"), make(1, 0, false, 1, "A")));
    EXPECT_TRUE(InventoryOrder(make(1, 0, false, 1, "Z"), make(1, 2, false, 1, "A")));
    EXPECT_TRUE(InventoryOrder(make(1, 1, true, 1, "Z"), make(1, 1, false, 1, "A")));
    // Equipped with nothing left counts as not equipped: the name decides.
    EXPECT_TRUE(InventoryOrder(make(1, 1, false, 1, "A"), make(1, 1, true, 0, "Z")));
    // Names compare by character code: B is 66 and a is 97, so B comes first although the alphabet
    // says otherwise.
    EXPECT_TRUE(InventoryOrder(make(1, 1, false, 1, "B"), make(1, 1, false, 1, "a")));
}

using InventoryWindowTest = InventoryTest;

std::vector<std::wstring> Texts(const qvgui::QVGUITable::Row& row)
{
    std::vector<std::wstring> texts;
    for (const qvgui::QVGUITableCell& cell : row.cells)
        texts.emplace_back(cell.text.c_str());
    return texts;
}

TEST_F(InventoryWindowTest, ItemRowsCarryTheirSixCells)
{
    Item& laser = AddItem(10, "Laser", 1, 1);
    laser.m_techLevel = 7;
    laser.m_qualityTier = 3;
    laser.m_flags = kItemEquipped;
    Item& ore = AddItem(11, "Ore", 40, 0);
    ore.m_techLevel = 4;
    ore.m_flags = kItemCargo | kItemPinned;
    ore.m_qualityTier = 9;
    Item& drone = AddItem(12, "Scout", 1, 12);
    drone.m_durability = 0;
    drone.m_maxDurability = 10;
    Item& modded = AddItem(13, "Shield", 2, 2);
    modded.m_mods.mods = 1;
    modded.m_durability = 5;
    modded.m_maxDurability = 10;
    // Its kind 2 and its name would put it between the laser and the shield, so listing it would
    // shift the row numbers checked below.
    AddItem(14, "Gone", 0, 2);
    Show(L"12");
    window->SetInventoryMode_All();
    const qvgui::QVGUITable::RowList rows = window->BuildRowList();

    // Free-slot rows carry -102 in place of an item id; they are sifted out so that the indexes
    // below count items alone.
    std::vector<qvgui::QVGUITable::Row> items;
    for (const auto& row : rows)
        if (row.userData != L"-102")
            items.push_back(row);
    ASSERT_EQ(items.size(), 4u) << "an item of quantity 0 is never listed";
    // Kind order: commodity, weapon, shield, drone.
    EXPECT_EQ(items[0].userData, L"11");
    EXPECT_EQ(Texts(items[0]), (std::vector<std::wstring>{L"", L"", L"", L"", L"40", L"[Ore]"}))
        << "no tech level for a commodity; cargo in brackets";
    EXPECT_EQ(items[0].cells[2].color.color, 0xFFFFFFFF) << "an unknown tier is white";
    EXPECT_EQ(items[0].cells[3].icon, qvgui::IconIndexTable[qvgui::kItemMarksStart + 2]) << "Pin-Off";

    EXPECT_EQ(Texts(items[1]), (std::vector<std::wstring>{L"", L"7", L"", L"", L"", L"Laser"}));
    EXPECT_EQ(items[1].cells[4].copyText, L"1") << "a quantity of 1 shows nothing";
    EXPECT_EQ(items[1].cells[1].color.color, 0xFF555555);
    EXPECT_EQ(items[1].cells[2].color.color, 0xFF0080FF);
    EXPECT_EQ(items[1].cells[3].icon, qvgui::IconIndexTable[qvgui::kItemMarksStart + 1]) << "Equip-On";
    EXPECT_EQ(items[1].cells[5].color.color, 0xFF70D1D2);
    EXPECT_EQ(items[1].cells[0].sortValue, 1) << "each listed item takes the next row number";
    EXPECT_EQ(items[1].cells[1].sortValue, 1);
    // Row numbers start at 0 and the item of quantity 0 uses none up, so the fourth listed item
    // has 3.
    EXPECT_EQ(items[3].cells[0].sortValue, 3);

    EXPECT_EQ(items[2].cells[5].text, L"Shield*");
    // At 5 of 10 durability the name colour lies between the laser's and that of the destroyed
    // drone. getInterpolated returns its own colour at 1 and the other at 0, so 0.25 leaves a
    // quarter of the laser's.
    EXPECT_EQ(items[2].cells[5].color.color, irr::video::SColor(0xFF70D1D2).getInterpolated(0xFF551F20, 0.25f).color);

    EXPECT_EQ(items[3].cells[5].text, L"Destroyed Scout");
    EXPECT_EQ(items[3].cells[5].color.color, 0xFF551F20);
    EXPECT_TRUE(items[3].selected);
    EXPECT_FALSE(items[2].selected);
}

// Each refill takes the ship's values into the copies it keeps and hands over the row an item keeps while it
// shows the same; items equal in the list's order stand as the ship lists them, whatever the copies kept.
TEST_F(InventoryWindowTest, KeptCopiesAndRowsFollowTheShipsValuesAndOrder)
{
    ship->m_techLevel = 0;
    AddItem(10, "Ore", 5, 0);
    Item& second = AddItem(11, "Ore", 3, 0);
    Item& laser = AddItem(12, "Laser", 1, 1);
    auto items = [this]
    {
        std::vector<std::pair<std::wstring, std::wstring>> shown;
        // Addresses only for comparing: the list they came from ends with this lambda, so the rows
        // must not be read through them.
        std::vector<const qvgui::QVGUITable::Row*> handles;
        qvgui::QVGUITable::RowList rows = window->BuildRowList();
        for (const qvgui::QVGUITable::RowPtr& row : rows.handles())
            if (row->userData != L"-102")
            {
                shown.emplace_back(row->userData.c_str(), row->cells[4].text.c_str());
                handles.push_back(row.get());
            }
        return std::pair(shown, handles);
    };
    using Shown = std::vector<std::pair<std::wstring, std::wstring>>;
    Show();
    const auto [before, beforeRows] = items();
    EXPECT_EQ(before, (Shown{{L"10", L"5"}, {L"11", L"3"}, {L"12", L""}}));

    // One quantity changes: that row is built again, the others are handed over as they were.
    second.m_quantity = 7;
    laser.m_name = "Lance";
    Show(L"10");
    const auto [changed, changedRows] = items();
    EXPECT_EQ(changed, (Shown{{L"10", L"5"}, {L"11", L"7"}, {L"12", L""}}));
    EXPECT_NE(changedRows[0], beforeRows[0]) << "the selected row shows its mark";
    EXPECT_NE(changedRows[1], beforeRows[1]);
    EXPECT_NE(changedRows[2], beforeRows[2]) << "a new name is a new row";
    Show(L"10");
    // Nothing changed since the last refill, so all three rows come back as the same objects.
    EXPECT_EQ(items().second, changedRows);
    EXPECT_EQ(window->Snapshot().FindItem(12)->m_name, "Lance");

    // The ship lists its items anew: the second ore first, a new ore, the laser; the first ore is gone.
    // Equal items stand in the ship's order, not in the order the kept copies stood in.
    ship->Clear();
    AddItem(11, "Ore", 2, 0);
    AddItem(13, "Ore", 1, 0);
    AddItem(12, "Lance", 1, 1);
    Show();
    EXPECT_EQ(items().first, (Shown{{L"11", L"2"}, {L"13", L""}, {L"12", L""}}));
    // A copy whose item left the ship must go too: Holds and FindItem both deny id 10.
    EXPECT_FALSE(window->Snapshot().Holds(10));
    EXPECT_EQ(window->Snapshot().FindItem(10), nullptr);
}

TEST_F(InventoryWindowTest, FreeSlotRowsFollowTheShipsTechLevel)
{
    auto emptySlots = [this]
    {
        std::vector<std::wstring> names;
        for (const auto& row : window->BuildRowList())
            if (row.userData == L"-102")
                names.emplace_back(row.cells[5].text.c_str());
        return names;
    };
    ship->m_techLevel = 1;
    Show();
    const std::vector<std::wstring> level1 = emptySlots();
    EXPECT_EQ(level1.size(), 7u);
    EXPECT_EQ(level1.front(), L"(Empty Weapon slot)");
    ship->m_techLevel = 2;
    // The tech level alone is changed, with no refill in between: BuildRowList goes by the ship's
    // value at the time it is called.
    EXPECT_EQ(emptySlots().size(), 12u);
    ship->m_techLevel = 5;
    EXPECT_EQ(emptySlots().size(), 15u);

    // No free-slot rows while searching, nor in modes other than all and equipped.
    window->SetInventoryMode_Cargo();
    EXPECT_TRUE(emptySlots().empty());
    window->SetInventoryMode_Equipped();
    EXPECT_EQ(emptySlots().size(), 15u);
    // The equipped mode listed 15 free slots just before, so here it is the search that takes them
    // away.
    window->SearchChanged(L"x");
    EXPECT_TRUE(emptySlots().empty());
}

TEST_F(InventoryWindowTest, ModesAndSearchChooseTheListedItems)
{
    Item& laser = AddItem(1, "Laser", 1, 1);
    laser.m_flags = kItemEquipped;
    Item& ore = AddItem(2, "Ore", 3, 0);
    ore.m_flags = kItemCargo;
    Item& kit = AddItem(3, "Outpost Kit", 1, kItemKindStation);
    Item& pack = AddItem(4, "Repair Pack", 1, 5);
    pack.m_usable = 1;
    Item& hull = AddItem(5, "Station Hull", 1, 5);
    // Same kind as the repair pack; m_shipClass 5 is what brings it into the base mode beside the
    // kit of kItemKindStation.
    hull.m_shipClass = 5;
    (void)kit;
    Show();
    auto listed = [this]
    {
        std::wstring ids;
        for (const auto& row : window->BuildRowList())
            if (row.userData != L"-102")
                ids += std::wstring(row.userData.c_str()) + L" ";
        return ids;
    };
    // The ids follow the kind order: ore 0, laser 1, then the two of kind 5 by name, then the kit.
    // The pack is the one usable item and so the one for in-flight use. Mode names are
    // case-sensitive: the lower-case one isn't recognised and lists everything.
    const std::pair<const wchar_t*, const wchar_t*> modes[] = {
        {L"INVENTORY_ALL", L"2 1 4 5 3 "},      {L"INVENTORY_EQUIPPED", L"1 "},
        {L"INVENTORY_UNEQUIPPED", L"2 4 5 3 "}, {L"INVENTORY_INFLIGHTUSE", L"4 "},
        {L"INVENTORY_BASE", L"5 3 "},           {L"INVENTORY_CARGO", L"2 "},
        {L"inventory_cargo", L"2 1 4 5 3 "},
    };
    SlotDriver driver(Registry(), *window);
    for (const auto& [mode, ids] : modes)
    {
        // Cleared each round so that the expected single empty text is the one this mode change
        // wrote: a new mode empties the search box.
        recorder->Clear();
        ASSERT_TRUE(driver.Text("SetInventoryMode", mode));
        EXPECT_EQ(listed(), ids) << mode;
        EXPECT_EQ(recorder->Values("inventory_search_text"), std::vector<std::wstring>{L""}) << mode;
    }
    // A search ignores the mode; an empty search ends it.
    window->SetInventoryMode_Cargo();
    // The laser isn't cargo, so finding it shows that the search passes over the mode, and small
    // letters match its capital L.
    ASSERT_TRUE(driver.Text("SearchChanged", L"laser"));
    EXPECT_EQ(listed(), L"1 ");
    ASSERT_TRUE(driver.Text("SearchChanged", L""));
    EXPECT_EQ(listed(), L"2 ");
}

TEST_F(InventoryWindowTest, CompareRowsOrdersByTheItemsWhenTheFirstColumnIsActive)
{
    AddItem(1, "Beam", 1, 1);
    AddItem(2, "Ore", 1, 0);
    Show();
    auto* table = dynamic_cast<qvgui::QVGUITable*>(dialogs.GetTopLevelElementForGuiDialog("shipInventoryDialog")
                                                       ->getElementFromId(InventoryManager::kTableId, true));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->compareRows, nullptr);
    // An item row needs no more than its id as userData: the order is worked out from the items
    // the window holds, so no cells are filled.
    qvgui::QVGUITable::Row beam;
    beam.userData = L"1";
    qvgui::QVGUITable::Row ore;
    ore.userData = L"2";
    qvgui::QVGUITable::Row slot;
    slot.userData = L"-102";
    // A free slot has no item behind it, so its name has to come from the sixth cell; without six
    // cells there would be nothing to read.
    slot.cells.resize(6);
    slot.cells[5].text = L"(Empty Weapon slot)";
    bool result = false;
    table->setActiveColumn(0, false, true);
    // compareRows returns whether it settled the order and puts the answer in result; true there
    // means the first row comes first.
    ASSERT_TRUE(table->compareRows(ore, beam, table, result));
    EXPECT_TRUE(result);
    // Both rows count as kind 0, so the names decide, and the opening parenthesis has a lower
    // character code than O.
    ASSERT_TRUE(table->compareRows(slot, ore, table, result));
    EXPECT_TRUE(result) << "a free-slot row sorts as a kind-0 item named by its sixth cell";
    table->setActiveColumn(5, false, true);
    EXPECT_FALSE(table->compareRows(ore, beam, table, result)) << "another column keeps the table's own order";
}

TEST_F(InventoryWindowTest, ListsOfMoreThanFiveItemsBuildAtMostTwicePer500Ms)
{
    for (int32_t id = 1; id <= 20; ++id)
        AddItem(id, "Item " + std::to_string(id));
    // This build starts the interval. The six refills after it come 0 to 250 ms later, all within
    // the 500, and leave a single deferred build behind.
    Show();
    recorder->Clear();
    for (int refill = 0; refill < 6; ++refill)
    {
        window->MatchShipItems();
        GameClock += 50;
    }
    EXPECT_EQ(recorder->Values("table_items_text").size(), 0u) << "built less than 500 ms ago: deferred";
    InventoryManager::RunDeferredPass();
    EXPECT_EQ(recorder->Values("table_items_text").size(), 1u);
    InventoryManager::RunDeferredPass();
    EXPECT_EQ(recorder->Values("table_items_text").size(), 1u) << "the deferred set was emptied";

    GameClock += InventoryManager::kRowBuildIntervalMs;
    window->MatchShipItems();
    // One entry is the deferred build's and one is this refill's, as the clock has now passed the
    // whole interval.
    EXPECT_EQ(recorder->Values("table_items_text"), (std::vector<std::wstring>{L"!_!_resetensurerowvis!_!_",
                                                                               L"!_!_resetensurerowvis!_!_"}));
    EXPECT_EQ(recorder->Last("inventory_header_text"), L"Wanderer [0/50]");
}

TEST_F(InventoryWindowTest, HiddenWindowsRefillOnlyWhenForced)
{
    AddItem(1, "Laser");
    Show();
    window->OnHide();
    recorder->Clear();
    window->MatchShipItems();
    EXPECT_TRUE(recorder->Log().empty());
    window->SetForcedRefill();
    window->MatchShipItems();
    EXPECT_FALSE(recorder->Values("table_items_text").empty());
    EXPECT_TRUE(Sent().empty()) << "the own ship's window tells the server nothing when it hides";
}

TEST_F(InventoryWindowTest, RemoteWindowsAskForTheirShipAtMostOncePerSecond)
{
    // The 3 after the bar and the "3" given to the manager name the same instance, whose number
    // also ends the holder's name.
    dialogs.CreateGuiDialog(L"shipInventoryDialogEx*|3");
    InventoryManager remote(Registry(), host, "3", 0);
    ASSERT_TRUE(Registry().HasHolder("InventoryManager3"));
    const auto requests = [this]
    {
        std::vector<uint8_t> types;
        for (const SentMessage& message : Sent())
            types.push_back(message.type);
        return types;
    };
    remote.SetShownShip(777);
    EXPECT_EQ(requests(), (std::vector<uint8_t>{92, 93})) << "once: the request is stamped";
    EXPECT_EQ(Sent()[0].payload, std::vector<uint8_t>(WireBytes().I32(777)));
    // The limit is strict: at 1 second since the last request nothing goes, at 2 seconds both
    // messages go again.
    inventoryTestSeconds += 1;
    remote.MatchShipItems();
    EXPECT_EQ(requests().size(), 2u) << "one second is not more than one second";
    inventoryTestSeconds += 1;
    remote.MatchShipItems();
    EXPECT_EQ(requests(), (std::vector<uint8_t>{92, 93, 92, 93}));
    EXPECT_TRUE(remote.Remote());

    // Its widgets are its own: the mode buttons and the table of instance 3.
    auto* all = dynamic_cast<qvgui::QVGUIElement*>(
        dialogs.GetTopLevelElementForGuiDialog("shipInventoryDialogEx*", 3)->getElementFromId(150, true));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(all->getIdName().c_str()), "shipItemList3");
    remote.OnHide();
    EXPECT_EQ(Sent().back(), (SentMessage{146, WireBytes().I32(777)}));
}

using InventoryDeathTest = InventoryTest;

TEST_F(InventoryDeathTest, RowsWithoutTheItemTableEndTheProgram)
{
    // Giving the element another id makes the lookup of 150 fail without taking the dialog apart.
    dialogs.GetTopLevelElementForGuiDialog("shipInventoryDialog")->getElementFromId(150, true)->setID(151);
    // The program ends in the child process that EXPECT_DEATH starts, so the test run goes on. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(window->Refresh(), "'element->getElementFromId\\(150\\)' Must be non NULL");
}

} // namespace
