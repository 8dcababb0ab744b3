// The slave order window: the server's list into rows with broken jumps, the target lists with their search,
// editing, the limit, routes from the jump map, and the list sent back.
#include "logic/ship/slave_order_manager.h"

#include "messages/possessions/possession_messages.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "services/logic_manager.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using managers::SlaveOrder;

// These aliases take the manager's own values, and the expected lists and wire bytes are built
// from them. Renumbering a kind in the manager therefore changes both sides of a comparison and
// fails no test here.
constexpr uint8_t kBuy = SlaveOrderManager::kBuy;
constexpr uint8_t kSell = SlaveOrderManager::kSell;
constexpr uint8_t kDock = SlaveOrderManager::kDock;
constexpr uint8_t kJump = SlaveOrderManager::kJump;
constexpr uint8_t kDeactivate = SlaveOrderManager::kDeactivate;

// Galaxies 1-2-3 in a ring, 4 linked to 1 only, 5 a dead end; bases in galaxy 2.
class FakeSlaveOrderHost final : public SlaveOrderHost
{
public:
    // An unknown id gives a galaxy with id 0 and no links or bases instead of failing. The dock
    // test sets the current galaxy to 50 to reach this case and expects a caption without the
    // placeholder name.
    Galaxy GetGalaxy(int32_t id) override
    {
        const auto found = galaxies.find(id);
        if (found != galaxies.end())
            return found->second;
        return {0, "GALAXY NOT FOUND", {}, {}};
    }
    // Searches the bases of all galaxies, so a dock order gets its name wherever the route stands:
    // base 21 lies in Beta but is still named after a jump to Eps. No match gives nullopt, which
    // the rows show as an unknown base.
    std::optional<std::string> BaseName(int32_t id) override
    {
        for (const auto& [galaxyId, galaxy] : galaxies)
            if (const auto base = galaxy.bases.find(id); base != galaxy.bases.end())
                return base->second;
        return std::nullopt;
    }
    // Carries the id but no links or bases, even for galaxies the map below describes. Those
    // details have to come from GetGalaxy with this id.
    Galaxy CurrentGalaxy() override { return {current, "Current", {}, {}}; }
    // Answers from the same flag as HasJumpMap, so clearing mapBuilt takes away the dialog and its
    // map together.
    bool JumpMapDialogBuilt() override { return mapBuilt; }
    void SetJumpMapDialogVisible(bool visible) override { mapVisible.push_back(visible); }
    bool HasJumpMap() override { return mapBuilt; }
    void SetJumpMapSegments(const std::vector<std::pair<int32_t, int32_t>>& value) override { segments = value; }
    void SetJumpMapOrigin(int32_t id, const std::string&) override { origin = id; }
    void HideJumpMapTooltip() override { ++tooltipsHidden; }

    // Each entry is id, name, links and bases, and a link counts in the direction written: Gamma
    // lists Alpha, but Alpha does not list Gamma, so 3 to 1 is a good jump and 1 to 3 a broken
    // one. The base names include a pipe and a lower-case start to exercise cleaning and sorting.
    std::map<int32_t, Galaxy> galaxies{
        {1, {1, "Alpha", {2, 4}, {}}},
        {2, {2, "Beta", {1, 3}, {{20, "Zeta Dock"}, {21, "Port|Arms"}, {22, "alpha yard"}}}},
        {3, {3, "Gamma", {2, 1}, {}}},
        {4, {4, "Delta", {1}, {}}},
        {5, {5, "Eps", {}, {}}},
    };
    int32_t current = 1;
    bool mapBuilt = true;
    std::vector<bool> mapVisible;
    std::vector<std::pair<int32_t, int32_t>> segments;
    int32_t origin = 0;
    int tooltipsHidden = 0;
};

// Connected to the manager's rows signal, it flattens the latest table into one string per row:
// the row's key, its text and a mark for red. The rows arrive by reference during the signal, so
// it keeps its own copies.
struct RowProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Each emission replaces the previous one. A test that wants to prove nothing was emitted
        // has to clear this itself first and then find it still empty.
        last.clear();
        for (const auto& row : rows)
        {
            const bool red = row.cells[0].color.color == 0xFFFF0000;
            // The pipe is not escaped here, so "4|Dock Port|Arms" is one unmarked row with key 4
            // whose text holds a pipe.
            last.push_back(std::wstring(row.userData.c_str()) + L"|" + row.cells[0].text.c_str() + (red ? L"|red" : L""));
        }
    }
    std::vector<std::wstring> last;
};

// Builds the message body in the order it is read: ship, limit, name count and names, order count
// and orders. Each order takes 7 bytes, one for the kind, four for the target and two for the
// extra value, and the cut-list test relies on that size.
std::vector<uint8_t> OrdersPayload(int32_t ship, int16_t max, const std::vector<std::pair<int16_t, std::string>>& names,
                                   const std::vector<SlaveOrder>& orders)
{
    WireBytes bytes;
    bytes.I32(ship).I16(max).I16(static_cast<int16_t>(names.size()));
    for (const auto& [id, name] : names)
        bytes.I16(id).Str(name);
    bytes.I16(static_cast<int16_t>(orders.size()));
    for (const SlaveOrder& order : orders)
        bytes.U8(order.kind).I32(order.target).I16(order.extra);
    return bytes;
}

// Wires a real manager to the fake host, with probes for its values, rows, message boxes and
// packets. Members are built in declaration order, so the registry and host exist before the
// manager that takes them, and the manager goes before they do.
class SlaveOrderManagerTest : public testing::Test
{
protected:
    // The swap happens while members are being initialised: logic is declared first and already
    // built, and the manager below is built with the new LogicManager in place. The old pointer is
    // kept for the destructor.
    SlaveOrderManagerTest() : previousLogic(LogicManager::SetLogicManager(&logic))
    {
        // Receive hands the message nothing but bytes, so the manager has to be reachable by name
        // before a list arrives.
        logic.RegisterHandler(SlaveOrderManager::kName, &manager);
        // The cast gives null both for a missing signal and for one with another argument type, so
        // a changed signature shows up here as a failed expectation.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({SlaveOrderManager::kName, std::string(SlaveOrderManager::kRowsValue)}));
        EXPECT_NE(rows, nullptr);
        // EXPECT_NE reports a failure but carries on, so the pointer still needs its own check
        // before use.
        if (rows != nullptr)
            rows->connect(&table, &RowProbe::OnRows);
    }
    // Runs before the members are destroyed, so the global pointer no longer refers to logic when
    // logic goes.
    ~SlaveOrderManagerTest() override { LogicManager::SetLogicManager(previousLogic); }

    // The server's order list, read by its message as it arrives.
    void Receive(const std::vector<uint8_t>& payload)
    {
        // Building the message does the work: it reads the buffer and updates the manager, and the
        // object itself is then dropped.
        BufIn in(payload);
        SCMorders message(in);
    }
    // Uses ship 77 and three named goods, one with a negative id. Good 8 is left out on purpose of
    // the table, so an order for it shows as unknown.
    void Receive(int16_t max, const std::vector<SlaveOrder>& orders,
                 const std::vector<std::pair<int16_t, std::string>>& names = {{7, "Ore"}, {9, "Spice"}, {-3, "Gold Bars"}})
    {
        Receive(OrdersPayload(77, max, names, orders));
    }
    std::vector<std::tuple<uint8_t, int32_t, int16_t>> Orders() const
    {
        std::vector<std::tuple<uint8_t, int32_t, int16_t>> orders;
        for (const SlaveOrder& order : manager.Orders())
            orders.emplace_back(order.kind, order.target, order.extra);
        return orders;
    }
    // Keeps the packets of type 46, the type the order list goes out as, and strips the header so
    // that a test compares bodies alone.
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            if (ReadPacketHeader(packet.data()).type == 46)
                sent.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return sent;
    }

    LogicManager logic;
    LogicManager* previousLogic;
    PacketCapture capture;
    ScriptedMessageBoxes boxes;
    qvgui::BindingRegistry registry;
    FakeSlaveOrderHost host;
    SlaveOrderManager manager{registry, host};
    RecordingHolder values{registry, SlaveOrderManager::kName, SlaveOrderManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
    RowProbe table;
};

TEST_F(SlaveOrderManagerTest, TheServersListShowsRowsWithBrokenJumpsAndTheLoop)
{
    EXPECT_TRUE(values.Unbound().empty());
    // Jump Alpha, Buy, Jump Delta (linked), Jump Eps (not linked from Delta), Dock, Sell unknown, Deactivate,
    // kind 9: Eps does not lead back to Alpha.
    Receive(10, {{kJump, 1, 0}, {kBuy, 7, 5}, {kJump, 4, 0}, {kJump, 5, 0}, {kDock, 21, 0}, {kSell, 8, 0},
                 {kDock, 99, 0}, {kDeactivate, 0, 0}, {9, 42, -2}});
    EXPECT_EQ(values.Log().front(), (EmittedValue{"dialog_slaveorder_visible", L"true"}));
    // An order's row carries its index, and a red row carries the negated index of the jump it
    // stands before: -3 precedes order 3. The closing row uses the negated order count, here -9.
    EXPECT_EQ(table.last, (std::vector<std::wstring>{
                              L"0|Jump to Alpha", L"1|Buy Ore", L"2|Jump to Delta", L"-3|Broken Jump|red",
                              L"3|Jump to Eps", L"4|Dock Port|Arms", L"5|Sell *unknown good*",
                              L"6|Dock *unknown base*", L"7|Deactivate", L"8|Unknown",
                              L"-9|Broken Jump (No Loop)|red"}));
    // Red rows are not counted: the table has 11 rows, but 9 orders stand against the limit of 10.
    EXPECT_EQ(values.Last("static_maxorders_text"), L"9 / 10 Orders");
    EXPECT_EQ(manager.ShipId(), 77);
    // The map shows the jumps that leave a known galaxy.
    EXPECT_EQ(host.segments, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {4, 5}}));

    // A ring closes the loop; one jump alone never breaks it; a list without jumps has no red rows.
    const std::vector<std::pair<std::vector<SlaveOrder>, size_t>> lists = {
        {{{kJump, 1, 0}, {kJump, 2, 0}, {kJump, 3, 0}}, 3},
        {{{kJump, 5, 0}}, 1},
        {{{kBuy, 7, 0}, {kSell, 9, 0}}, 2},
        {{}, 0},
    };
    // In the first list 2 is among Alpha's links, 3 among Beta's and 1 among Gamma's, so three
    // orders give three rows. The lone jump to Eps passes although the current galaxy, 1, does not
    // link there: a first jump is not checked against the ship's place.
    for (const auto& [orders, rows] : lists)
    {
        // The limit of 0 does not shorten a received list; its rows still appear in full.
        Receive(0, orders);
        EXPECT_EQ(table.last.size(), rows);
    }
    EXPECT_EQ(values.Last("static_maxorders_text"), L"0 / 0 Orders");
}

TEST_F(SlaveOrderManagerTest, NamesAccumulateAndACutListKeepsTheWindowAsItWas)
{
    // Good 7 comes twice in one message, and the later name replaces the earlier one.
    Receive(5, {{kBuy, 7, 0}}, {{7, "Ore"}, {7, "Refined Ore"}});
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"0|Buy Refined Ore"}));
    // The limit travels signed; it is a count.
    Receive(OrdersPayload(77, -2, {}, {}));
    // The 16 bits of -2 read as an unsigned count are 65536 - 2 = 65534.
    EXPECT_EQ(manager.MaxOrders(), 65534);
    table.last.clear();
    std::vector<uint8_t> cut = OrdersPayload(78, 5, {{9, "Spice"}}, {{kSell, 9, 0}});
    // The last order is 7 bytes long, so cutting 3 removes its extra value and the last byte of
    // its target. The counts before it stay intact, and the read fails in the middle of an order.
    cut.resize(cut.size() - 3);
    EXPECT_ANY_THROW(Receive(cut));
    EXPECT_TRUE(table.last.empty());
    // The new ship id, 78, was the first field and was read before the failure. Seeing 77 proves
    // that nothing is applied until the whole message has been read.
    EXPECT_EQ(manager.ShipId(), 77);
}

TEST_F(SlaveOrderManagerTest, EveryAddingButtonStopsAtTheLimit)
{
    // With a limit of 0 even an empty list is full, so each button must refuse before it changes
    // anything.
    Receive(0, {});
    for (const char* slot : {"OrderBuy", "OrderSell", "OrderDock", "OrderJump", "Deactivate"})
        ASSERT_TRUE(slots.Fire(slot)) << slot;
    ASSERT_EQ(boxes.shown.size(), 5u);
    EXPECT_EQ(boxes.shown[0].second,
              L"You've already reached your maximum order length at your current skill level in Programming.");
    EXPECT_TRUE(manager.Orders().empty());
    // The limit is checked before a dialog or the map opens. The value log below must hold no
    // entry at all, not even a "false".
    EXPECT_TRUE(host.mapVisible.empty());
    EXPECT_EQ(values.Values("dialog_buylistselect_visible").size(), 0u);
}

TEST_F(SlaveOrderManagerTest, BuyAndSellListsSearchUpperCasedAndPickAfterTheSelection)
{
    Receive(10, {{kDeactivate, 0, 0}, {kDeactivate, 0, 0}});
    ASSERT_TRUE(slots.Fire("OrderBuy"));
    // Each entry ends with a pipe, the last one included, so the list with no entries is an empty
    // string.
    EXPECT_EQ(values.Last("list_orderlistselect_text"), L"Gold Bars|Ore|Spice|");
    EXPECT_EQ(values.Last("static_orderlistselect_text"), L"Buy");
    EXPECT_EQ(values.Last("dialog_buylistselect_visible"), L"true");
    // Case does not matter; the same text in other case changes nothing.
    ASSERT_TRUE(slots.Text("BuyOrderListSearchChanged", L"o"));
    EXPECT_EQ(values.Last("list_orderlistselect_text"), L"Gold Bars|Ore|");
    values.Clear();
    ASSERT_TRUE(slots.Text("BuyOrderListSearchChanged", L"O"));
    EXPECT_TRUE(values.Log().empty());
    // Pick "Ore" after order 0.
    ASSERT_TRUE(slots.Text("OrderSelected", L"0"));
    // The leading space is accepted and the text read as entry 1, which is Ore, good 7. This slot
    // both picks and confirms, while ListSelectData picks and leaves the confirming to
    // ListSelectOk.
    ASSERT_TRUE(slots.Text("ListSelectOkData", L" 1"));
    EXPECT_EQ(Orders(), (std::vector<std::tuple<uint8_t, int32_t, int16_t>>{
                            {kDeactivate, 0, 0}, {kBuy, 7, 0}, {kDeactivate, 0, 0}}));
    // The new order lands behind the selected one and becomes the selection itself, so a further
    // pick would follow it.
    EXPECT_EQ(manager.SelectedOrder(), 1);
    EXPECT_EQ(values.Last("list_orders_select"), L"1");
    EXPECT_EQ(values.Last("dialog_buylistselect_visible"), L"false");
    // The pick is spent: a second OK adds nothing; an entry the list does not hold picks nothing.
    ASSERT_TRUE(slots.Fire("ListSelectOk"));
    ASSERT_TRUE(slots.Fire("OrderSell"));
    // The search "O" still applies to the sell list, leaving entries 0 and 1. Entry 2 is just past
    // the end, though without the search it would have been Spice.
    ASSERT_TRUE(slots.Text("ListSelectOkData", L"2"));
    ASSERT_TRUE(slots.Text("ListSelectOkData", L"-7"));
    EXPECT_EQ(manager.Orders().size(), 3u);
    // Sell shares the search; without a selection the order goes to the end.
    ASSERT_TRUE(slots.Text("OrderSelected", L"-1"));
    ASSERT_TRUE(slots.Text("ListSelectData", L"0"));
    ASSERT_TRUE(slots.Fire("ListSelectOk"));
    EXPECT_EQ(Orders().back(), std::make_tuple(kSell, -3, int16_t{0}));
    EXPECT_EQ(manager.SelectedOrder(), 3);
}

TEST_F(SlaveOrderManagerTest, DockListIsTheInsertionPointsGalaxyCleanedAndSorted)
{
    // The jump before the selection leads to Beta.
    Receive(10, {{kJump, 2, 0}, {kDeactivate, 0, 0}, {kJump, 3, 0}});
    // Order 1 is not a jump, so the search for a galaxy goes back to order 0 and finds Beta. The
    // jump to Gamma comes after the insertion point and has no say.
    ASSERT_TRUE(slots.Text("OrderSelected", L"1"));
    ASSERT_TRUE(slots.Fire("OrderDock"));
    EXPECT_EQ(values.Last("static_orderlistselect_text"), L"Dock in galaxy Beta");
    // A pipe separates entries, so the one inside a base name is replaced by "l" to keep it from
    // splitting the entry. Sorting goes by character code, which puts lower-case "alpha yard"
    // behind both capitals.
    EXPECT_EQ(values.Last("list_orderlistselect_text"), L"PortlArms|Zeta Dock|alpha yard|");
    ASSERT_TRUE(slots.Text("DockOrderListSearchChanged", L"ARM"));
    EXPECT_EQ(values.Last("list_orderlistselect_text"), L"PortlArms|");
    ASSERT_TRUE(slots.Text("ListSelectOkData", L"0"));
    // The cleaned name still leads to base 21. The order stands at index 2, between the selected
    // order and the jump to Gamma.
    EXPECT_EQ(Orders()[2], std::make_tuple(kDock, 21, int16_t{0}));
    EXPECT_EQ(values.Last("dialog_docklistselect_visible"), L"false");
    // A galaxy the universe lacks lists nothing.
    host.current = 50;
    // An empty list has no jump to go by, so the current galaxy, 50, decides what is listed.
    Receive(10, {});
    ASSERT_TRUE(slots.Fire("OrderDock"));
    EXPECT_EQ(values.Last("static_orderlistselect_text"), L"Dock in galaxy ");
    EXPECT_EQ(values.Last("list_orderlistselect_text"), L"");
}

TEST_F(SlaveOrderManagerTest, BrokenJumpRowsSelectThePlaceBeforeTheirJump)
{
    // Jump Alpha, Buy, Jump Gamma, Jump Eps (broken: Gamma does not link Eps).
    Receive(10, {{kJump, 1, 0}, {kBuy, 7, 0}, {kJump, 3, 0}, {kJump, 5, 0}});
    // Alpha does not link Gamma either, so the rows run 0, 1, -2, 2, -3, 3, -4, and the break
    // before order 3 is at position 4.
    ASSERT_EQ(table.last[4], L"-3|Broken Jump|red");
    ASSERT_TRUE(slots.Text("OrderSelected", L"-3"));
    ASSERT_TRUE(slots.Fire("Deactivate"));
    // Key -3 stands for the gap before order 3, so the new order takes index 3 and pushes the jump
    // to Eps to 4. A plain selection of 3 would have inserted behind it.
    EXPECT_EQ(std::get<0>(Orders()[3]), kDeactivate);
    EXPECT_EQ(std::get<1>(Orders()[4]), 5);
    // The closing row selects the end.
    const int32_t closing = -static_cast<int32_t>(manager.Orders().size());
    ASSERT_TRUE(slots.Text("OrderSelected", std::to_wstring(closing)));
    ASSERT_TRUE(slots.Fire("Deactivate"));
    EXPECT_EQ(std::get<0>(Orders().back()), kDeactivate);
}

TEST_F(SlaveOrderManagerTest, EditingMovesDeletesAndCopiesTheLastList)
{
    Receive(4, {{kBuy, 7, 0}, {kSell, 9, 0}, {kDeactivate, 0, 0}});
    // The steps share one list, so each expected result is the starting point of the next step and
    // their order matters.
    struct Step
    {
        const char* select;
        const char* slot;
        std::vector<uint8_t> kinds;
        int32_t selected;
    };
    // Moves past either end change nothing, and a good move takes the selection along. Deleting
    // selects the order before the deleted one: index 1 gives 0, and index 0 gives -1, no
    // selection.
    const Step steps[] = {
        {"0", "MoveOrderUp", {kBuy, kSell, kDeactivate}, 0},
        {"2", "MoveOrderDown", {kBuy, kSell, kDeactivate}, 2},
        {"1", "MoveOrderUp", {kSell, kBuy, kDeactivate}, 0},
        {"0", "MoveOrderDown", {kBuy, kSell, kDeactivate}, 1},
        {"0", "Delete", {kSell, kDeactivate}, -1},
        {"1", "Delete", {kSell}, 0},
    };
    for (const Step& step : steps)
    {
        // The slot takes wide text, so the narrow string is converted. The temporary lives to the
        // end of the full expression, which keeps its c_str valid throughout the call.
        ASSERT_TRUE(slots.Text("OrderSelected", irr::core::stringw(step.select).c_str()));
        ASSERT_TRUE(slots.Fire(step.slot));
        std::vector<uint8_t> kinds;
        for (const SlaveOrder& order : manager.Orders())
            kinds.push_back(order.kind);
        EXPECT_EQ(kinds, step.kinds) << step.slot << " " << step.select;
        EXPECT_EQ(manager.SelectedOrder(), step.selected) << step.slot << " " << step.select;
    }
    EXPECT_EQ(values.Last("list_orders_select"), L"0");

    // Delete all asks first.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxAnsweredYes};
    ASSERT_TRUE(slots.Fire("DeleteAll"));
    // The first answer was No, so the one order left by the steps survives; the Yes that follows
    // clears it.
    EXPECT_EQ(manager.Orders().size(), 1u);
    ASSERT_TRUE(slots.Fire("DeleteAll"));
    EXPECT_TRUE(manager.Orders().empty());
    EXPECT_EQ(boxes.shown.back().first, L"Really delete all orders?");
    EXPECT_EQ(values.Last("list_orders_select"), L"-1");

    // OK remembers the list; exactly the limit may be copied back, one more may not.
    Receive(4, {{kBuy, 7, 0}, {kBuy, 7, 0}, {kBuy, 7, 0}, {kBuy, 7, 0}});
    ASSERT_TRUE(slots.Fire("OnOK"));
    // An empty list from the server replaces the orders but not the remembered copy, which still
    // holds four.
    Receive(4, {});
    boxes.answers = {kMessageBoxAnsweredYes};
    ASSERT_TRUE(slots.Fire("CopyLastOrders"));
    EXPECT_EQ(boxes.shown.back().second, L"This will override current orders. Continue?");
    EXPECT_EQ(manager.Orders().size(), 4u);
    // The copy is measured against the limit received last: 4 orders fit a limit of 4 but not one
    // of 3, and the refusal leaves the list empty.
    Receive(3, {});
    ASSERT_TRUE(slots.Fire("CopyLastOrders"));
    EXPECT_EQ(boxes.shown.back().second, L"The last order list is too long for your current skill in programming.");
    EXPECT_TRUE(manager.Orders().empty());
}

TEST_F(SlaveOrderManagerTest, OkSendsTheListWithItsExtrasAndCloses)
{
    Receive(10, {{kJump, 1, 0}, {kBuy, 7, 300}, {kDock, 20, -1}});
    // Drops whatever opening the window recorded, so the check at the end sees just what OK does
    // to the map.
    host.mapVisible.clear();
    ASSERT_TRUE(slots.Fire("OnOK"));
    // The list goes back as ship, count and 7-byte orders; the limit and the names are not sent.
    // The extras 300 and -1 show that the field keeps its full signed 16 bits.
    const std::vector<uint8_t> expected = WireBytes()
                                              .I32(77)
                                              .I16(3)
                                              .U8(kJump).I32(1).I16(0)
                                              .U8(kBuy).I32(7).I16(300)
                                              .U8(kDock).I32(20).I16(-1);
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{expected}));
    EXPECT_EQ(values.Last("dialog_slaveorder_visible"), L"false");
    EXPECT_EQ(host.mapVisible, (std::vector<bool>{false}));
}

TEST_F(SlaveOrderManagerTest, RoutesFromTheJumpMapInsertAroundTheSelection)
{
    // No selection: the route's start is not repeated after a jump there.
    Receive(20, {{kJump, 1, 0}});
    ASSERT_TRUE(slots.Fire("OrderJump"));
    EXPECT_EQ(host.mapVisible, (std::vector<bool>{true}));
    manager.AddJumpPath({1, 2, 3});
    EXPECT_EQ(Orders(), (std::vector<std::tuple<uint8_t, int32_t, int16_t>>{
                            {kJump, 1, 0}, {kJump, 2, 0}, {kJump, 3, 0}}));
    // The selection moves to the last inserted jump, so another route would carry on from there.
    EXPECT_EQ(manager.SelectedOrder(), 2);
    EXPECT_EQ(host.mapVisible.back(), false);
    EXPECT_EQ(host.tooltipsHidden, 1);

    // After order 0 (Jump 1): 1 is already the latest jump, 4 follows; the next jump (2) is not 4's end.
    ASSERT_TRUE(slots.Text("OrderSelected", L"0"));
    // Selecting an order moves the map's starting point to the galaxy the route has reached by
    // then, here Alpha after order 0.
    EXPECT_EQ(host.origin, 1);
    manager.AddJumpPath({1, 4});
    EXPECT_EQ(Orders(), (std::vector<std::tuple<uint8_t, int32_t, int16_t>>{
                            {kJump, 1, 0}, {kJump, 4, 0}, {kJump, 2, 0}, {kJump, 3, 0}}));
    EXPECT_EQ(manager.SelectedOrder(), 1);
    // A route ending where the next jump goes does not repeat it; its start is inserted when it differs.
    ASSERT_TRUE(slots.Text("OrderSelected", L"1"));
    // The latest jump goes to 4, so 5 is inserted; the next one already goes to 2, so the route's
    // end is left out. Links are not checked here: 4 does not lead to 5, and the jump is added all
    // the same.
    manager.AddJumpPath({5, 2});
    EXPECT_EQ(Orders(), (std::vector<std::tuple<uint8_t, int32_t, int16_t>>{
                            {kJump, 1, 0}, {kJump, 4, 0}, {kJump, 5, 0}, {kJump, 2, 0}, {kJump, 3, 0}}));
    EXPECT_EQ(manager.SelectedOrder(), 2);
    // An empty route (no way there) adds nothing.
    manager.AddJumpPath({});
    EXPECT_EQ(manager.Orders().size(), 5u);
}

TEST_F(SlaveOrderManagerTest, ARouteFillsTheListUpToItsLimitAndSaysSo)
{
    Receive(3, {{kBuy, 7, 0}});
    // One order against a limit of 3 leaves room for two jumps, so 3, 1 and 4 are dropped with a
    // single message. The leading 1 is inserted although the ship is in galaxy 1, because the
    // start is compared with the list's jumps and there are none.
    manager.AddJumpPath({1, 2, 3, 1, 4});
    EXPECT_EQ(Orders(), (std::vector<std::tuple<uint8_t, int32_t, int16_t>>{
                            {kBuy, 7, 0}, {kJump, 1, 0}, {kJump, 2, 0}}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second,
              L"You've already reached your maximum order length at your current skill level in Programming.");
    // Without a built map the jump button and the route still work on the list.
    host.mapBuilt = false;
    host.mapVisible.clear();
    Receive(3, {});
    ASSERT_TRUE(slots.Fire("OrderJump"));
    manager.AddJumpPath({4});
    EXPECT_EQ(manager.Orders().size(), 1u);
    EXPECT_TRUE(host.mapVisible.empty());
}

} // namespace
