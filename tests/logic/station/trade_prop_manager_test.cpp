// The trade page: the goods rows and their maxima, the goods tabs and the filter, the deferred rebuild, the
// orders' bytes with the hull and skill checks, and the row's context menu.
#include "logic/station/trade_prop_manager.h"

#include "core/task_pool.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_manager.h"

#include "station_test_fixture.h"
#include "support/scoped_task_manager.h"

#include <memory>

namespace
{

// Exercises the trade page from the station's goods to the orders it sends. Goods enter through
// AddGood and GoodsListEnd, the page rebuilds its table, and TableProbe turns each emitted row
// list into text and colours that a test can compare. Rows are then selected and orders given
// through the slots, with the results read from the recorder, the fake hosts, the message boxes
// and Sent. The chosen category and the skill level are shared state outside the page, so the
// fixture resets them around each test.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Each emission replaces the one before, so last and colours describe the newest table
        // only; emissions counts them all.
        last.clear();
        colours.clear();
        for (const auto& row : rows)
        {
            std::wstring line = row.userData.c_str();
            std::wstring colour;
            for (const auto& cell : row.cells)
            {
                // The row's key comes first and a bar goes before each cell, so an empty cell
                // shows as two bars: key 20 with the cells 7, empty and Iron Ore begins 20|7||Iron
                // Ore.
                line += L"|" + std::wstring(cell.text.c_str());
                wchar_t text[12];
                std::swprintf(text, 12, L"%08x", cell.color.color);
                // One colour per cell, in cell order with a space between, so the position in the
                // string tells which cell is coloured.
                colour += (colour.empty() ? L"" : L" ") + std::wstring(text);
            }
            last.push_back(line);
            colours.push_back(colour);
        }
        ++emissions;
    }
    std::vector<std::wstring> last;
    std::vector<std::wstring> colours;
    int emissions = 0;
};

// The type id is the key of the good's row, while kind decides its tab: 0 is Commodity, 1 Weapon
// and 2 Shield in these tests. The type parameter is a separate field and comes last.
std::unique_ptr<Item> Good(int16_t typeId, const std::string& name, int32_t kind, int16_t tech = 0, int32_t size = 1,
                           int32_t type = 1)
{
    auto item = std::make_unique<Item>();
    item->m_typeId = typeId;
    item->m_name = name;
    item->m_kind = kind;
    item->m_type = type;
    item->m_techLevel = tech;
    item->m_size = size;
    return item;
}

// Prices are seen from the station: sell is what the player pays, buy is what the player receives.
// A price of 0 means that the station does not trade in that direction, and the cell shows a dash.
StationGoodValues Values(int64_t sell, int64_t buy, int32_t minStock, int32_t maxStock, int32_t stock)
{
    StationGoodValues values;
    values.sellPrice = sell;
    values.buyPrice = buy;
    values.minStock = minStock;
    values.maxStock = maxStock;
    values.stock = stock;
    return values;
}

class TradePropManagerTest : public StationTest
{
protected:
    // Both handlers are registered because the two windows work together: the station window
    // closes the trade page's tooltip, and its control level decides the entries of the context
    // menu.
    TradePropManagerTest()
    {
        logic.RegisterHandler(StationManager::kName, &station);
        logic.RegisterHandler(TradePropManager::kName, &trade);
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({TradePropManager::kName, "table_tradeitems_all"}));
        EXPECT_NE(rows, nullptr);
        // EXPECT_NE does not stop the constructor, so the pointer is tested again before it is
        // used.
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
        PlayerCredits = 10000;
        // A static member, so it would carry a category over from an earlier test. It is reset
        // here and again in the destructor.
        TradePropManager::selectedCategory = -1;
    }
    ~TradePropManagerTest() override
    {
        logic.UnregisterHandler(TradePropManager::kName, &trade);
        logic.UnregisterHandler(StationManager::kName, &station);
        TradePropManager::selectedCategory = -1;
        // Skill levels are global too; a test that raises this one must not change the colours or
        // questions of the next.
        SkillLevelRef(1) = 0;
    }

    // The page opened and the station's three goods listed.
    void OpenWithGoods()
    {
        // The page is opened before the goods arrive. GoodsListEnd brings the rebuild, and
        // ClearSent then drops the opening requests, so tests count only the messages of their own
        // actions.
        ASSERT_TRUE(slots.Fire("OnInitTrade"));
        trade.AddGood(Good(10, "Ion Lance", 1, 3, 2), Values(250, 200, 0, 100, 40), nullptr, 1);
        trade.AddGood(Good(20, "Iron Ore", 0, 0, 1), Values(10, 8, 5, 500, 5), nullptr, 1);
        trade.AddGood(Good(30, "Aegis Shield", 2, 0, 4), Values(900, 0, 0, 100, 12), nullptr, 1);
        trade.GoodsListEnd();
        ClearSent();
    }
    void AddCargo(int16_t typeId, int32_t quantity, int32_t size = 1)
    {
        auto item = std::make_unique<Item>();
        // The item id follows from the type, so two calls for one type use the same id; the owned
        // count still adds up, 7 and then 3 giving 10.
        item->m_itemId = 9000 + typeId;
        item->m_typeId = typeId;
        item->m_quantity = quantity;
        item->m_size = size;
        ship->AddItem(std::move(item));
    }
    // The table hands over the selected row's key as text, so the number is converted here.
    void Select(int16_t key) { ASSERT_TRUE(slots.Text("OnItemchanged", std::to_wstring(key))); }

    FakeStationHost stationHost;
    StationManager station{registry, stationHost};
    FakeTradeHost host;
    TradePropManager trade{registry, host};
    RecordingHolder recorder{registry, TradePropManager::kName, TradePropManager::Window().ValueNames()};
    SlotDriver slots{registry, trade};
    TableProbe table;
};

TEST_F(TradePropManagerTest, OpeningTheTabAsksForEveryCategoryAndTheShipsOnce)
{
    ASSERT_TRUE(slots.Fire("OnInitTrade"));
    const std::vector<uint8_t> base = WireBytes().I32(kBaseId);
    // The -1 in message 7 asks for all categories at once. Message 18 carries only the base's id.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{7, WireBytes().I32(kBaseId).I16(-1)}, {18, base}}));
    EXPECT_EQ(recorder.Last("combo_galaxyfilter_text"), L"Current Station|Current Galaxy|Neighborhood|All Galaxies|");
    EXPECT_EQ(recorder.Last("static_filter_text"), L"Filter: ");
    EXPECT_EQ(recorder.Last("static_quantcntl_text"), L"1");
    EXPECT_FALSE(recorder.Last("static_creds_text").empty());
    ASSERT_TRUE(slots.Fire("OnInitTrade"));
    // Opening the page again repeats the goods request but not the one for ships, which goes out
    // once per docking.
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{7, 18, 7}));
}

TEST_F(TradePropManagerTest, RowsShowTheGoodsWithTheirCellsAndColours)
{
    // Loaded before the list arrives, so the first rebuild already finds 7 aboard.
    AddCargo(20, 7);
    OpenWithGoods();
    // Before the end of the list no rebuild ran; the rebuild without a task pool runs at once.
    EXPECT_EQ(trade.RebuildCount(), 1);
    EXPECT_EQ(recorder.Last("tab_good_text"), L"All|Commodity|Weapon|Shield");
    // Rows stand by kind and not in the order added: the ore was second but comes first. It has no
    // sell price on show because its stock of 5 is also its minimum, so there is nothing to buy.
    // The shield's buy price is 0, hence the dash at its end.
    EXPECT_EQ(table.last, (std::vector<std::wstring>{
                              L"20|7||Iron Ore|0|    1|            -|             8",
                              L"10|0||Ion Lance|3|    2|           250|           200",
                              L"30|0||Aegis Shield|0|    4|           900|            -",
                          }));
    // The weapon lacks the skill: grey with a red tech level; the shield is too dear: red sell price.
    EXPECT_EQ(table.colours[1], L"ff706f73 ff555555 ff706f73 ff990606 ff706f73 ff706f73 ff706f73");
    // Now the skill of 3 meets the tech level of 3, but 100 credits do not cover the price of 250.
    // The grey goes, and the only red left is on the sixth cell, the sell price.
    PlayerCredits = 100;
    SkillLevelRef(1) = 3;
    trade.RebuildTable();
    EXPECT_EQ(table.colours[1], L"ffffffff ff555555 ffffffff ffffffff ffffffff ff990606 ffffffff");
    EXPECT_EQ(recorder.Last("table_tradeitems_text"), L"rowOrdersReorder");
}

TEST_F(TradePropManagerTest, EachRebuildShowsWhatChangedSinceTheLastOne)
{
    // The ship's cargo is read at each rebuild and not kept with the good, which is what the three
    // counts 7, 10 and 0 show.
    AddCargo(20, 7);
    OpenWithGoods();
    ASSERT_EQ(table.last[0], L"20|7||Iron Ore|0|    1|            -|             8");
    // The owned count follows the cargo both ways, rebuild after rebuild.
    AddCargo(20, 3);
    trade.RebuildTable();
    EXPECT_EQ(table.last[0], L"20|10||Iron Ore|0|    1|            -|             8");
    ship->Clear();
    trade.RebuildTable();
    EXPECT_EQ(table.last[0], L"20|0||Iron Ore|0|    1|            -|             8");
    // A good sent again brings its new values; one sent with another kind moves to that kind's place, once.
    trade.AddGood(Good(20, "Iron Ore", 0, 0, 1), Values(12, 9, 0, 500, 5), nullptr, 1);
    // No RebuildTable call is needed once the list has ended: a good that arrives later refreshes
    // the table itself. With the minimum stock now 0 the ore can be bought, so 12 stands where the
    // dash was.
    EXPECT_EQ(table.last[0], L"20|0||Iron Ore|0|    1|            12|             9");
    // The lance was the only weapon, so the Weapon tab goes with it. Its row must leave the old
    // place: three rows in all, with the lance now behind the shield.
    trade.AddGood(Good(10, "Ion Lance", 2, 3, 2), Values(250, 200, 0, 100, 40), nullptr, 1);
    EXPECT_EQ(recorder.Last("tab_good_text"), L"All|Commodity|Shield");
    ASSERT_EQ(table.last.size(), 3u);
    EXPECT_EQ(table.last[1].substr(0, 3), L"30|");
    EXPECT_EQ(table.last[2].substr(0, 3), L"10|");
}

TEST_F(TradePropManagerTest, ComplexGoodsShowTheirItemsUnitsAndLock)
{
    OpenWithGoods();
    GoodComponentLists lists;
    // One component: 2 units of Gold Ore, which the buyer must hand over on top of the credits.
    lists.second = {{"Gold Ore", 21, 2}};
    // The last argument is the number of units sold as one lot, which becomes the 3 in front of
    // the name.
    trade.AddGood(Good(40, "Crate", 5), Values(1500, 0, 0, 10, 5), &lists, 3);
    // Empty lists are not the same as a null pointer: a null makes a plain good, while lists
    // without entries still make a complex one.
    const GoodComponentLists none;
    trade.AddGood(Good(41, "Relic", 5), Values(0, 0, 0, 10, 5), &none, 1);
    // A second message with lists turns the plain ore row into a complex one in place.
    trade.AddGood(Good(20, "Iron Ore", 0), Values(0, 0, 0, 10, 5), &none, 1);
    const GoodInfo* crate = trade.FindGoodInfo(40);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->cells.at("sell"), "1,500 Credits, 2 Gold Ore");
    EXPECT_EQ(crate->cells.at("buy"), "            -");
    EXPECT_EQ(crate->cells.at("item"), "3 Crate");
    // The 10000 credits would cover the price of 1500, but the ship holds no Gold Ore.
    EXPECT_FALSE(crate->affordable);
    const GoodInfo* relic = trade.FindGoodInfo(41);
    // Neither a price nor components, so there is nothing to pay with and the good shows as
    // locked.
    EXPECT_EQ(relic->cells.at("sell"), "      LOCKED");
    EXPECT_FALSE(relic->affordable);
    EXPECT_NE(dynamic_cast<const GoodInfoComplexVendible*>(trade.FindGoodInfo(20)), nullptr);
    // The three goods of the opening plus crate and relic. The ore was replaced and not listed a
    // second time, and it keeps its first place.
    EXPECT_EQ(table.last.size(), 5u);
    EXPECT_EQ(table.last[0].substr(0, 3), L"20|");
}

TEST_F(TradePropManagerTest, BuyAndSellMaximaFollowCreditsHullStockAndCargo)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t size;
        StationGoodValues values;
        int32_t held;
        int32_t buyMax;
        int32_t sellMax;
    };
    // The buy maximum is the smallest of several bounds. For the first row 10000 credits at 1000
    // each give 10, below the stock of 50. For the second the one item held takes 30 of the hull's
    // 100, and the remaining 70 fit 2 more. A sell maximum of -1 means that the station does not
    // take the good, for want of a price or of room; 0 means that it would, but none is aboard.
    const Case cases[] = {
        {"credits bound", 1, 1, Values(1000, 0, 0, 100, 50), 0, 10, -1},
        {"hull bound", 1, 30, Values(10, 5, 0, 100, 50), 1, 2, 1},
        {"stock at its minimum", 1, 1, Values(10, 5, 50, 100, 50), 0, 0, 0},
        {"no room to buy back", 1, 1, Values(10, 5, 0, 50, 50), 4, 50, -1},
        {"size 0 takes at most 50", 1, 0, Values(1, 5, 0, 1000, 900), 900, 50, 100},
        {"free goods are not bought", 1, 1, Values(0, 5, 0, 100, 50), 2, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The hold is emptied first, as cargo of the case before would lower the hull bound and
        // raise the sell maximum.
        ship->Clear();
        if (c.held > 0)
            AddCargo(60, c.held, c.size);
        // Each case reuses key 60, so the good replaces the one before it.
        trade.AddGood(Good(60, "Probe", c.kind, 0, c.size), c.values, nullptr, 1);
        EXPECT_EQ(BuyMaxQuantity(trade.FindGoodInfo(60)), c.buyMax);
        EXPECT_EQ(SellMaxQuantity(trade.FindGoodInfo(60)), c.sellMax);
    }
    // A missing row is allowed: nothing can be bought, and selling gives the same -1 as a good the
    // station does not take.
    EXPECT_EQ(BuyMaxQuantity(nullptr), 0);
    EXPECT_EQ(SellMaxQuantity(nullptr), -1);
}

TEST_F(TradePropManagerTest, AShipOfferAtAStationIsBoundToOneWithoutAHullBound)
{
    // With no hull at all and a size of 500, a hull bound would give 0. Credits would allow 100
    // and stock 5, so the result of 1 comes from the rule for kind 3.
    ship->m_cargoCapacity = 0;
    trade.AddGood(Good(70, "Corvette", 3, 0, 500), Values(100, 0, 0, 10, 5), nullptr, 1);
    EXPECT_EQ(BuyMaxQuantity(trade.FindGoodInfo(70)), 1);
}

TEST_F(TradePropManagerTest, TheSelectedRowSetsTheButtonsAndTheTooltip)
{
    AddCargo(10, 4, 2);
    OpenWithGoods();
    Select(10);
    EXPECT_EQ(host.tooltips, std::vector<int16_t>{10});
    // Credits give 10000 / 250 = 40 and the stock is 40 as well, while the hull has room for 46:
    // four lances of size 2 leave 92 free. The station could take 60 more, so the sell maximum is
    // the 4 aboard.
    EXPECT_EQ(recorder.Last("static_buymaxnum_text"), L"40");
    EXPECT_EQ(recorder.Last("static_sellmaxnum_text"), L"4");
    EXPECT_EQ(recorder.Last("button_buy_enabled"), L"true");
    // Leaving the page through the station window closes the tooltip.
    station.SetTradeTab();
    // The tooltip closes only on the way out of the trade page, so that page has to be the current
    // one first.
    station.SetGeneralTab();
    EXPECT_EQ(host.tooltipHides, 1);
    EXPECT_FALSE(trade.TooltipOpen());
    // On the Commodity tab the row of type 0 is no selection.
    trade.AddGood(Good(0, "Water", 0), Values(1, 1, 0, 100, 50), nullptr, 1);
    // Tab 1 is Commodity, since tab 0 shows all goods. Key 0 is a real good in the list, yet on
    // this tab it leaves both buttons off.
    ASSERT_TRUE(slots.Text("OnSelchangeGoodSelTab", L"1"));
    Select(0);
    EXPECT_EQ(recorder.Last("button_buy_enabled"), L"false");
    EXPECT_EQ(recorder.Last("button_sell_enabled"), L"false");
    ClearSent();
    // The slots take the calls although the buttons are disabled, so each order has to check the
    // selection for itself.
    for (const char* order : {"OnBuy", "OnSell", "OnBuyMax", "OnSellMax", "OnTradeButton"})
        ASSERT_TRUE(slots.Fire(order));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TradePropManagerTest, OrdersSendTheKeyAndTheTypedQuantity)
{
    AddCargo(10, 4, 2);
    OpenWithGoods();
    Select(10);
    ASSERT_TRUE(slots.Text("OnQuantChanged", L"1,000"));
    // The comma is read as a thousands separator, giving 1000. Only 4 are aboard, but the order
    // goes out as typed and is not cut to the sell maximum.
    ASSERT_TRUE(slots.Fire("OnSell"));
    ASSERT_TRUE(slots.Text("OnQuantChanged", L"3"));
    ASSERT_TRUE(slots.Fire("OnBuy"));
    ASSERT_TRUE(slots.Fire("OnBuyMax"));
    // The maxima are still 40 and 4, as an order only sends its message and changes neither cargo
    // nor credits here.
    ASSERT_TRUE(slots.Fire("OnSellMax"));
    ASSERT_TRUE(slots.Fire("OnUndo"));
    // Nothing goes out for a quantity that reads as none or overflows.
    for (const wchar_t* typed : {L"0", L"lots", L"99999999999"})
    {
        ASSERT_TRUE(slots.Text("OnQuantChanged", typed));
        ASSERT_TRUE(slots.Fire("OnBuy"));
    }
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{
                          {13, WireBytes().I16(10).I32(1000)},
                          {11, WireBytes().I16(10).I32(3)},
                          {11, WireBytes().I16(10).I32(40)},
                          {13, WireBytes().I16(10).I32(4)},
                          {80, {}},
                      }));
    EXPECT_FALSE(trade.GoodsListComplete());
    // A key no row holds warns with the handler's code.
    trade.ClearGoods();
    // The selected key 10 is still remembered although its row is gone. The quantity is still the
    // overflowing one from the loop, so the warning shows that the missing row is noticed before
    // the quantity is judged.
    ASSERT_TRUE(slots.Fire("OnBuy"));
    ASSERT_TRUE(slots.Text("OnDblclkTradeItems", L"12"));
    EXPECT_EQ(events.lines, (std::vector<std::wstring>{
                                L"Invalid Item data. Goods data potentially corrupted code 2. Try reconnecting",
                                L"Invalid Item data. Goods data potentially corrupted code 6. Try reconnecting",
                            }));
}

TEST_F(TradePropManagerTest, TheTradeButtonChecksTheHullAndAsksForMissingSkill)
{
    OpenWithGoods();
    Select(10);
    // 60 of size 2 overflow the hull of 100 by 20.
    ASSERT_TRUE(slots.Text("OnQuantChanged", L"60"));
    // Sixty lances need 120 of the hull's 100. They would also cost 15000 of the 10000 credits,
    // yet the box that appears is the one about space.
    ASSERT_TRUE(slots.Fire("OnTradeButton"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{
                                  L"Quorvane Error", L"Not enough space in your ship to buy this. You would overflow by 20"}));
    // The skill question: No, closed, then Yes; the order is the one asked about.
    ASSERT_TRUE(slots.Text("OnQuantChanged", L"2"));
    // The lance has tech level 3 and the player's skill is 0, so each attempt asks. Only the Yes
    // sends, which leaves one order after three tries.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(slots.Fire("OnTradeButton"));
    // The hull box from above plus one question per attempt.
    EXPECT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown[1].second.rfind(L"Really buy this even though you don't have the skill in ", 0), 0u);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{11, WireBytes().I16(10).I32(2)}}));
    // An augmenter is bought by double click without the question.
    trade.AddGood(Good(80, "Booster", 13, 9), Values(5, 0, 0, 10, 5), nullptr, 1);
    // Its tech level of 9 is above the skill of 0 and would otherwise bring the question. The
    // double click orders one piece, although 2 is still the typed quantity.
    ASSERT_TRUE(slots.Text("OnDblclkTradeItems", L"80"));
    EXPECT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(Sent().back(), (StationMessage{11, WireBytes().I16(80).I32(1)}));
}

TEST_F(TradePropManagerTest, TheContextMenuOffersTheOwnersEntriesOnlyWithControl)
{
    OpenWithGoods();
    ASSERT_TRUE(slots.Text("OnRclickTradeItems", L"10"));
    EXPECT_EQ(recorder.Last("trade_context_text"), L"Check Market Price|Link Item in Chat");
    // The data runs in step with the captions, and it is the value that comes back in
    // OnMenuTradeOptions: 2 for the market price and 3 for the link.
    EXPECT_EQ(recorder.Last("trade_context_data"), L"2|3");
    EXPECT_EQ(recorder.Last("trade_context_popup"), L"120|45");
    station.controlLevel = 2;
    ASSERT_TRUE(slots.Text("OnRclickTradeItems", L"10"));
    EXPECT_EQ(recorder.Last("trade_context_text"),
              L"Check Market Price|__isseparator__|Remove|__isseparator__|Modify|__isseparator__|Link Item in Chat");
    // Separators have an empty entry, which keeps the seven data fields level with the seven
    // captions.
    EXPECT_EQ(recorder.Last("trade_context_data"), L"2||0||1||3");

    NewVendibleManager vendor(registry);
    // Registered so that Modify finds the window it has to fill with the good's values.
    logic.RegisterHandler(NewVendibleManager::kName, &vendor);
    RecordingHolder vendorValues(registry, NewVendibleManager::kName, NewVendibleManager::Window().ValueNames());
    // These are the data values and not positions in the menu. 0 removes, 1 opens the vendor
    // dialog, 2 asks for the market price, 3 writes the link to the chat, and 9 is no entry and
    // does nothing.
    for (const wchar_t* choice : {L"0", L"1", L"2", L"3", L"9"})
        ASSERT_TRUE(slots.Text("OnMenuTradeOptions", choice));
    // The vendor is a local of this test, so it is taken out before the logic manager could reach
    // it after its end.
    logic.UnregisterHandler(NewVendibleManager::kName, &vendor);
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{27, 15}));
    // Removing a good sends its key with all prices and stock values at zero.
    EXPECT_EQ(Sent()[0].payload, std::vector<uint8_t>(WireBytes().I16(10).I64(0).I64(0).I32(0).I32(0).I32(0)));
    EXPECT_EQ(host.vendorDialogs, 1);
    EXPECT_EQ(vendorValues.Last("static_goodname_text"), L"Good: Ion Lance");
    // The dialog starts from the values the station holds now: the buy price of 200 and the
    // maximum stock of 100.
    EXPECT_EQ(vendorValues.Last("edit_buy_text"), L"200");
    EXPECT_EQ(vendorValues.Last("edit_buymax_text"), L"100");
    EXPECT_EQ(host.chat, std::vector<std::wstring>{L"[[Ion Lance]]"});
    // A right click on a row that is gone: the error box.
    ASSERT_TRUE(slots.Text("OnRclickTradeItems", L"99"));
    ASSERT_TRUE(slots.Text("OnMenuTradeOptions", L"1"));
    // Calling back() on an empty list is undefined, so the test stops here if no box came.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back(), (std::pair<std::wstring, std::wstring>{L"Quorvane Error", L"no such item: 99"}));
}

TEST_F(TradePropManagerTest, GoodsTabsAskOnlyOnceAndTheFilterHidesEmptyTabs)
{
    OpenWithGoods();
    // Tab 2 is Weapon: asked already with all categories, so rebuilt from the rows held.
    ASSERT_TRUE(slots.Text("OnSelchangeGoodSelTab", L"2"));
    // The opening request was for category -1, which covers the weapons, so no new message is
    // needed.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(table.last, std::vector<std::wstring>{L"10|0||Ion Lance|3|    2|           250|           200"});
    ASSERT_TRUE(slots.Text("TradeFilterChanged", L"ore"));
    // The filter ignores case, as ore finds Iron Ore. Weapon and Shield have no match left and
    // lose their tabs.
    EXPECT_EQ(recorder.Last("tab_good_text"), L"All|Commodity");
    // The Weapon tab that was selected no longer exists, so the choice falls back to all goods.
    EXPECT_EQ(TradePropManager::selectedCategory, -1);
    EXPECT_EQ(table.last.size(), 1u);
    EXPECT_EQ(trade.TabCategory(1), 0);
    // An index beyond the last tab is answered and not rejected; with two tabs left it gives 0 as
    // well.
    EXPECT_EQ(trade.TabCategory(7), 0);
    EXPECT_EQ(trade.TabCategory(0), -1);
}

TEST_F(TradePropManagerTest, BurstsOfRefreshesRebuildOnceAfterTheDelay)
{
    GenericTaskManager pool(0);
    // With a task manager active the rebuild is posted to the main thread with a delay. The other
    // tests have none, so there it runs at once.
    ScopedActiveTaskManager active(pool);
    ASSERT_TRUE(slots.Fire("OnInitTrade"));
    trade.AddGood(Good(10, "Ion Lance", 1), Values(250, 200, 0, 100, 40), nullptr, 1);
    trade.AddGood(Good(20, "Iron Ore", 0), Values(10, 8, 0, 100, 40), nullptr, 1);
    trade.AddGood(Good(30, "Aegis Shield", 2), Values(900, 0, 0, 100, 12), nullptr, 1);
    trade.GoodsListEnd();
    // Ten refreshes on top of those from the goods themselves, all at the same clock time.
    for (int i = 0; i < 10; ++i)
        trade.ScheduleRefresh();
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(trade.RebuildCount(), 0);
    // The delay is measured on GameClock, so the test moves time itself; one millisecond short of
    // it, nothing may run yet.
    GameClock += TradePropManager::kRefreshDelayMs - 1;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(trade.RebuildCount(), 0);
    GameClock += 1;
    pool.RunMainThreadTasks(50);
    pool.RunMainThreadTasks(50);
    // The whole burst of goods, list end and ten refreshes comes down to two rebuilds.
    EXPECT_EQ(trade.RebuildCount(), 2);
    EXPECT_EQ(table.last.size(), 3u);
    // Nothing waits any more; a new refresh posts one task again.
    trade.ScheduleRefresh();
    // Waits the full delay again, since a refresh after the burst starts its own. It adds exactly
    // one rebuild.
    GameClock += TradePropManager::kRefreshDelayMs;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(trade.RebuildCount(), 3);
}

TEST_F(TradePropManagerTest, TheDeclarationAndTheShipPictureStep)
{
    // The recorder takes texts, flags and events: only the two index values are left to it.
    EXPECT_EQ(recorder.Unbound(), (std::vector<std::string>{"tab_good_selected", "combo_galaxyfilter_selected"}));
    // The two names reported above are missing only from the recorder; the registry does hold them
    // as signals, as this shows for one of the two.
    EXPECT_NE(registry.FindSignal({TradePropManager::kName, "tab_good_selected"}), nullptr);
    EXPECT_NE(registry.FindSignal({TradePropManager::kName, "table_tradecommodities_all"}), nullptr);
    EXPECT_NE(registry.FindSignal({TradePropManager::kName, "table_tradeitems_percrect"}), nullptr);
    // Without render targets there is no ship picture; its per-frame step runs before the page too.
    EXPECT_FALSE(trade.HasRenderTarget());
    EXPECT_TRUE(slots.Fire("UpdateTradeShipImage"));
    EXPECT_TRUE(slots.Fire("OnFocus"));
}

} // namespace
