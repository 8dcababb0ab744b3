// The station's Colony page: the colony status read whole (cuts keep what was shown), its texts and demand
// table, the colony trading switch, and the demand menu's market check and vendor price dialog.
#include "logic/station/colony_manager.h"

#include "logic/station/new_vendible_manager.h"
#include "logic/station/trade_prop_manager.h"
#include "messages/message_catalogue.h"
#include "model/items/item.h"
#include "model/objects/solar_body.h"
#include "net/bufio.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"

#include "support/log_capture.h"

#include "station_test_fixture.h"
#include "table_rows_probe.h"

namespace
{

// Answers the page's questions with fixed, recognisable values: string ids come back in angle
// brackets, the cursor stands still, and priced records exist only when a test puts them in
// vendibles.
class FakeColonyHost final : public ColonyHost
{
public:
    // Widens the id character by character, which is enough for the plain ASCII ids used here.
    std::wstring GetString(const std::string& id) override { return L"<" + std::wstring(id.begin(), id.end()) + L">"; }
    void CursorPosition(int32_t& x, int32_t& y) override
    {
        x = 320;
        y = 48;
    }
    void OpenVendorDialog() override { ++vendorDialogs; }
    std::optional<Vendible> FindVendible(int16_t itemType) override
    {
        const auto found = vendibles.find(itemType);
        // An empty result means that no priced record is known, which makes the page fall back to
        // the colony's own price.
        return found != vendibles.end() ? std::optional<Vendible>(found->second) : std::nullopt;
    }

    std::map<int16_t, Vendible> vendibles;
    int vendorDialogs = 0;
};

constexpr int32_t kPlanetId = 900;
constexpr int32_t kPlayerBaseId = 710;
constexpr uint8_t kColonyStatusMessage = 59;

// The fields stand in the order in which Status writes them. The item type comes last and has a
// default, because it is sent only under a feature bit and some entries have none.
struct Entry
{
    std::string name;
    double amount;
    int64_t price;
    int32_t count;
    int16_t itemType = 0;
};

// The status after the skipped field; the entries' item types only when asked, the trading byte when given.
std::vector<uint8_t> Status(int32_t planet, int32_t change, const std::vector<Entry>& entries, int32_t count,
                            bool withTypes, std::optional<uint8_t> trading)
{
    WireBytes bytes;
    // This fixed part takes 36 bytes: five fields of four bytes and two doubles of eight. The cut
    // test relies on that offset. The count is passed separately from the entries so that a test
    // can send a negative one.
    bytes.U32(0).U32(static_cast<uint32_t>(planet)).I32(change).F64(0.456).F64(2.9).I32(12).I32(count);
    for (const Entry& entry : entries)
    {
        bytes.Str(entry.name).F64(entry.amount).I64(entry.price).I32(entry.count);
        if (withTypes)
            bytes.I16(entry.itemType);
    }
    // Tests whether a value was given, not what it is: a 0 is written as a byte, and only nullopt
    // leaves the byte out.
    if (trading)
        bytes.U8(*trading);
    return bytes;
}

// Rations appear twice on purpose. The rations text shows 1,234, the second amount cut to a whole
// number, and not 10 from the first or 1,245 from their sum.
const std::vector<Entry> kEntries = {{"Peasants", 12345.6, 0, 0},  {"Rations", 10.7, 0, 0}, {"Ore", 3.0, 200, 1500, 20},
                                     {"Rations", 1234.9, 40, 7, 21}};

class ColonyManagerTest : public StationTest
{
protected:
    ColonyManagerTest()
    {
        InstallServerMessages();
        logic.RegisterHandler(ColonyManager::kName, &colony);
        planet = AddRegistered<Planet>(kPlanetId, 0, 0);
        planet->m_name = "Verdant";
        playerBase = AddRegistered<UserBase>(kPlayerBaseId, 0, 0);
        // A constructor can't use a fatal ASSERT, because that returns from the function, so a
        // failed Listen is only recorded.
        EXPECT_TRUE(rows.Listen(registry, ColonyManager::kName, ColonyManager::kDemandRowsValue));
    }
    ~ColonyManagerTest() override
    {
        logic.UnregisterHandler(ColonyManager::kName, &colony);
        // The feature bits are global. Left set, they would make later tests read item types from
        // payloads that have none.
        ServerFeaturesLow = 0;
    }

    // Unlike a returned log line, nothing is reported here; a test that expects a warning puts a
    // LogCapture around the call.
    void Receive(const std::vector<uint8_t>& payload) { DispatchPacket(kColonyStatusMessage, payload); }
    void DockAtPlayerBase() { dockedBaseId = kPlayerBaseId; }

    FakeColonyHost host;
    ColonyManager colony{registry, host};
    RecordingHolder recorder{registry, ColonyManager::kName, ColonyManager::Window().ValueNames()};
    SlotDriver slots{registry, colony};
    TableRowsProbe rows;
    // Plain pointers to the objects AddRegistered made, which this class never deletes.
    Planet* planet = nullptr;
    UserBase* playerBase = nullptr;
};

TEST_F(ColonyManagerTest, TheStatusShowsTheColonyAndItsDemand)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    DockAtPlayerBase();
    Receive(Status(kPlanetId, 40, kEntries, 4, false, 1));
    // The whole log is compared, so the order of the texts counts too. Amounts and the food factor
    // are cut off (12345.6 gives 12,345 and 2.9 gives +2), while the suitability is rounded: 0.456
    // gives 46%.
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{
                                  {"static_planetname_text", L"Verdant"},
                                  {"static_population_text", L"12,345 (+40)"},
                                  {"static_suitability_text", L"46%"},
                                  {"static_rations_text", L"1,234 / 7,500 -> +2 food factor"},
                                  {"static_age_text", L"12 years"},
                                  {"static_togglecolonytrading_text", L"Station Colony Trading: Enabled"},
                              }));
    // A row carries the name, the price and the count; the amount isn't among them.
    EXPECT_EQ(rows.last, (std::vector<std::wstring>{L"0: Peasants 0 0", L"1: Rations 0 0", L"2: Ore 200 1,500",
                                                    L"3: Rations 40 7"}));
    EXPECT_EQ(playerBase->m_colonyStatus, 1);
    EXPECT_EQ(colony.Entries()[2].itemType, 0) << "without the feature bit no item types";

    // A falling population, no trading byte, and the item types under the feature bit.
    ServerFeaturesLow = ColonyManager::kItemTypeFeature;
    recorder.Clear();
    Receive(Status(kPlanetId, -7, kEntries, 4, true, std::nullopt));
    EXPECT_EQ(recorder.Last("static_population_text"), L"12,345 ( -7)");
    // A status that ends before the trading byte is still whole, and the switch then counts as
    // off.
    EXPECT_EQ(recorder.Last("static_togglecolonytrading_text"), L"Station Colony Trading: Disabled");
    EXPECT_EQ(colony.Entries()[3].itemType, 21);

    // An unknown planet changes no text but the table; no entries (or a negative count) empty it.
    recorder.Clear();
    Receive(Status(kPlanetId + 1, 0, {}, 0, true, 0));
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_TRUE(rows.last.empty());
    Receive(Status(kPlanetId, 0, {}, -3, true, 0));
    EXPECT_TRUE(colony.Entries().empty());

    // Undocked the entries are kept, nothing is shown.
    dockedBaseId = 0;
    recorder.Clear();
    // rows.last would still hold the earlier rows, so only the number of emissions can show that
    // no new table was sent.
    const int shown = rows.emitted;
    Receive(Status(kPlanetId, 0, kEntries, 4, true, 0));
    EXPECT_EQ(colony.Entries().size(), 4u);
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(rows.emitted, shown);
}

TEST_F(ColonyManagerTest, ACutStatusKeepsTheEntriesAndTextsShown)
{
    DockAtPlayerBase();
    Receive(Status(kPlanetId, 40, kEntries, 4, false, 1));
    recorder.Clear();
    const int shown = rows.emitted;
    // Ore takes bytes 36 to 59 and Fuel 60 to 84, with the trading byte at 85, for a size of 86.
    const std::vector<uint8_t> whole = Status(kPlanetId, 40, {{"Ore", 3.0, 200, 1500}, {"Fuel", 1.0, 9, 2}}, 2, false, 0);
    // The loop ends at length 84. A length of 85 lacks only the trading byte, which is optional,
    // so it would be accepted as a whole status.
    for (size_t length = 0; length < whole.size() - 1; ++length)
    {
        LogCapture log;
        Receive(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        ASSERT_EQ(log.Warnings().size(), 1u) << length;
        // The names begin at bytes 36 and 60.
        const bool inName = (length >= 36 && length <= 39) || (length >= 60 && length <= 64);
        EXPECT_NE(log.Warnings()[0].find(inName ? "String not terminated!" : "Message too short!"), std::string::npos)
            << length << ": " << log.Warnings()[0];
    }
    // Lengths from 60 on contain the complete Ore entry, so entries must be gathered aside and
    // take the place of the old ones only at the end.
    EXPECT_EQ(colony.Entries().size(), 4u) << "the entries of the last whole status";
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(rows.emitted, shown);
}

TEST_F(ColonyManagerTest, TheTradingSwitchFlipsThePlayerBasesFlagAtOnce)
{
    ASSERT_TRUE(slots.Fire("OnColonyTrading"));
    EXPECT_TRUE(Sent().empty()) << "not at a player's base";
    DockAtPlayerBase();
    ASSERT_TRUE(slots.Fire("OnColonyTrading"));
    ASSERT_TRUE(slots.Fire("OnColonyTrading"));
    // No server reply arrives between the two clicks. The second one sends "0" only because the
    // first already changed the base's own flag; waiting for an answer would send "1" twice.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{25, WireBytes().U32(kPlayerBaseId).U8(6).Str("1")},
                                                   {25, WireBytes().U32(kPlayerBaseId).U8(6).Str("0")}}));
    EXPECT_EQ(recorder.Values("static_togglecolonytrading_text"),
              (std::vector<std::wstring>{L"Station Colony Trading: Enabled", L"Station Colony Trading: Disabled"}));
    ClearSent();

    // Asking for the status empties the name and population; undocked it asks nothing.
    recorder.Clear();
    ASSERT_TRUE(slots.Fire("RequestColonyInfo"));
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"static_planetname_text", L""}, {"static_population_text", L""}}));
    dockedBaseId = 0;
    ASSERT_TRUE(slots.Fire("RequestColonyInfo"));
    // Two requests were fired but only the docked one was sent, with an empty payload.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{58, {}}}));
}

TEST_F(ColonyManagerTest, TheMenuChecksTheMarketOrOpensTheVendorDialogWithTheBestPricesKnown)
{
    FakeTradeHost tradeHost;
    TradePropManager trade(registry, tradeHost);
    NewVendibleManager vendor(registry);
    RecordingHolder vendorValues(registry, NewVendibleManager::kName, {"static_goodname_text", "edit_buy_text",
                                                                       "edit_sell_text", "edit_buymax_text",
                                                                       "edit_sellmax_text", "edit_makemax_text"});
    logic.RegisterHandler(TradePropManager::kName, &trade);
    logic.RegisterHandler(NewVendibleManager::kName, &vendor);
    // Item types are needed here: type 20 of the Ore entry is what links it to the host's priced
    // record and to the trade tab's good.
    ServerFeaturesLow = ColonyManager::kItemTypeFeature;
    DockAtPlayerBase();
    Receive(Status(kPlanetId, 0, kEntries, 4, true, 0));

    // A right click only opens the menu at the cursor and doesn't choose the row. The choice comes
    // from OnColonyTableChanged, so the first market check below has nothing to ask about.
    ASSERT_TRUE(slots.Text("OnColonyRightClick", L"2"));
    EXPECT_EQ(recorder.Last("storehouse_context_popup"), L"320|48");
    EXPECT_EQ(recorder.Last("storehouse_context_text"), L"<id_colony_market_check>|<id_colony_add_trade_good>|");
    // Runs parallel to the texts: 0 is the market check and 1 adds the trade good. These are the
    // values that OnColonyContextMenu gets back.
    EXPECT_EQ(recorder.Last("storehouse_context_data"), L"0|1|");
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"0"));
    EXPECT_TRUE(Sent().empty()) << "no entry chosen yet";
    ASSERT_TRUE(slots.Text("OnColonyTableChanged", L"2"));
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"0"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{15, WireBytes().U8(3).Str("/mc Ore").Str("")}}));

    // The vendor dialog: with no row and no priced record, the colony's price and 5 % above.
    const auto opened = [&] { return vendorValues.Log(); };
    // The colony's 200 becomes the buying price, and 5 % more, 210, the selling price. The limits
    // are the starting values for a good not yet traded.
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"1"));
    EXPECT_EQ(opened(), (std::vector<EmittedValue>{{"static_goodname_text", L"Good: Ore"}, {"edit_buy_text", L"200"},
                                                   {"edit_sell_text", L"210"}, {"edit_sellmax_text", L"0"},
                                                   {"edit_buymax_text", L"100"}, {"edit_makemax_text", L"0"}}));
    // A priced record of the control tab: its name and prices.
    vendorValues.Clear();
    // The record's prices are taken as they are, even with 170 for selling below 180 for buying;
    // the 5 % applies only without a record.
    host.vendibles[20] = {"Raw Ore", 180, 170};
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"1"));
    EXPECT_EQ(vendorValues.Last("static_goodname_text"), L"Good: Raw Ore");
    EXPECT_EQ(vendorValues.Last("edit_buy_text"), L"180");
    EXPECT_EQ(vendorValues.Last("edit_sell_text"), L"170");
    // The trade tab's row wins.
    vendorValues.Clear();
    // Has the same type as the host's record, which stays in place, so the result shows which
    // source goes first. The item is moved into the trade tab, and this pointer is empty
    // afterwards.
    auto item = std::make_unique<Item>();
    item->m_typeId = 20;
    item->m_name = "Ore";
    StationGoodValues values;
    // Each value is different, so a swapped field would show. The minimum stock goes to
    // edit_sellmax_text and the maximum stock to edit_buymax_text.
    values.sellPrice = 250;
    values.buyPrice = 190;
    values.minStock = 5;
    values.maxStock = 900;
    values.makeMax = 3;
    trade.AddGood(std::move(item), values, nullptr, 1);
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"1"));
    EXPECT_EQ(opened(), (std::vector<EmittedValue>{{"static_goodname_text", L"Good: Ore"}, {"edit_buy_text", L"190"},
                                                   {"edit_sell_text", L"250"}, {"edit_sellmax_text", L"5"},
                                                   {"edit_buymax_text", L"900"}, {"edit_makemax_text", L"3"}}));
    EXPECT_EQ(host.vendorDialogs, 3);

    // A selection past the end of a shorter list does nothing.
    ASSERT_TRUE(slots.Text("OnColonyTableChanged", L"9"));
    ClearSent();
    ASSERT_TRUE(slots.Text("OnColonyContextMenu", L"0"));
    EXPECT_TRUE(Sent().empty());
    // Both handlers are locals of this test and have to leave logic before they go out of scope.
    logic.UnregisterHandler(NewVendibleManager::kName, &vendor);
    logic.UnregisterHandler(TradePropManager::kName, &trade);
}

} // namespace
