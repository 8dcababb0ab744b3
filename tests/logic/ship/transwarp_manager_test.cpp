// The transwarp window: its rows and colours, the range checks and the confirmation before the request.
#include "logic/ship/transwarp_manager.h"

#include "net/framing.h"
#include "services/logic_manager.h"
#include "support/event_line_capture.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Holds a small galaxy map and records what the window asks of its host. The galaxies cover the
// cases the window tells apart: within reach, too far, the current one, and one with a jump count
// of -1, which is shown as unexplored.
class FakeTranswarpHost final : public TranswarpHost
{
public:
    Galaxy Describe(int32_t id) override
    {
        const auto found = galaxies.find(id);
        if (found != galaxies.end())
            return found->second;
        // An id outside the map gets a galaxy with nothing but this name set. The warnings print
        // the name, while the table shows its own wording for such a row.
        Galaxy unknown;
        unknown.name = "GALAXY NOT FOUND";
        return unknown;
    }
    void HideWindow() override { ++hidden; }
    void ShowOnGalaxyMap(const std::string& name) override { shownOnMap.push_back(name); }
    void InsertChatLink(const std::string& name) override { links.push_back(name); }
    bool ServerSendsDestinationUpdates() override { return updates; }

    std::map<int32_t, Galaxy> galaxies{
        {10, {true, "Kessel Reach", L"Outer Rim", 2, false}},
        {11, {true, "Far Harbor", L"Deep Core", 3, false}},
        {12, {true, "Home", L"Outer Rim", 0, true}},
        {13, {true, "Lost Shoal", L"", -1, false}},
    };
    int hidden = 0;
    std::vector<std::string> shownOnMap;
    std::vector<std::string> links;
    bool updates = false;
};

// Flattens each row to "key|name|jumps|region|colour" so that a whole table compares as plain
// texts. The colour is that of the first cell.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Starting afresh makes the list hold the latest emission alone.
        last.clear();
        for (const auto& row : rows)
        {
            wchar_t colour[16];
            std::swprintf(colour, 16, L"%08X", row.cells[0].color.color);
            last.push_back(std::wstring(row.userData.c_str()) + L"|" + row.cells[0].text.c_str() + L"|" +
                           row.cells[1].text.c_str() + L"|" + row.cells[2].text.c_str() + L"|" + colour);
        }
    }
    std::vector<std::wstring> last;
};

class TranswarpManagerTest : public testing::Test
{
protected:
    TranswarpManagerTest()
    {
        // The registry hands out signals by name, and the cast checks that this one really carries
        // table rows. It yields null for a wrong name or type. The expectation does not stop the
        // constructor, so the connection needs its own null check.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({TranswarpManager::kName, std::string(TranswarpManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
        // 99 is not in the host's map and gives the row of an unknown galaxy.
        manager.SetDestinations({10, 11, 12, 13, 99});
        // 777 is the value the request must echo and 2 is the reach, so Kessel Reach at 2 jumps is
        // just within it and Far Harbor at 3 is just outside.
        manager.SetJump(777, 2);
    }
    // The transwarp requests' payloads.
    std::vector<std::vector<uint8_t>> Requests() const
    {
        std::vector<std::vector<uint8_t>> requests;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            if (ReadPacketHeader(packet.data()).type == 138)
                requests.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return requests;
    }
    // The expected payload: the galaxy's id, then the echo value, as two 32-bit numbers.
    static std::vector<uint8_t> Request(int32_t galaxy, int32_t echo)
    {
        return WireBytes().I32(galaxy).I32(echo);
    }

    PacketCapture capture;
    ScriptedMessageBoxes boxes;
    EventLineCapture events;
    qvgui::BindingRegistry registry;
    FakeTranswarpHost host;
    // Members are built in the order they are declared, so the registry and the host must stay
    // above the manager that takes them.
    TranswarpManager manager{registry, host};
    SlotDriver slots{registry, manager};
    TableProbe table;
};

TEST_F(TranswarpManagerTest, RowsShowNameJumpsRegionAndReachInColour)
{
    manager.UpdateDestinationTable();
    // The light colour marks a place one can jump to, here Kessel Reach alone. Grey covers the one
    // too far away, the current galaxy, the unexplored one and the unknown id, whose region is a
    // single space rather than empty.
    EXPECT_EQ(table.last, (std::vector<std::wstring>{
                              L"10|Kessel Reach|(2)|Outer Rim|FFB7F9FF",
                              L"11|Far Harbor|(3)|Deep Core|FF666666",
                              L"12|Home|(0)|Outer Rim|FF666666",
                              L"13|Lost Shoal|unexplored||FF666666",
                              L"99|Unexplored Beacon|unexplored| |FF666666",
                          }));
    // A new list waits for the next rebuild.
    manager.SetDestinations({10});
    // Setting the list emits nothing by itself, so the probe still holds the five old rows until
    // the slot is fired.
    EXPECT_EQ(table.last.size(), 5u);
    ASSERT_TRUE(slots.Fire("UpdateDestinationTable"));
    EXPECT_EQ(table.last.size(), 1u);
}

TEST_F(TranswarpManagerTest, OnlyAnExplicitYesJumpsWithTheEchoValue)
{
    // The boxes take these answers in turn: yes and no for the two OnWarp calls, closed for the
    // double click on 10, yes for the one on 12.
    boxes.answers = {kMessageBoxAnsweredYes, kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer,
                     kMessageBoxAnsweredYes};
    // A single click just selects. OnWarp then uses that selection, while a double click selects
    // and warps in one step.
    ASSERT_TRUE(slots.Text("OnClickList", L"10"));
    ASSERT_TRUE(slots.Fire("OnWarp"));
    ASSERT_TRUE(slots.Fire("OnWarp"));
    ASSERT_TRUE(slots.Text("OnDblclkWarp", L" 10"));
    // The current galaxy still asks and jumps.
    ASSERT_TRUE(slots.Text("OnDblclkWarp", L"12"));
    // Two requests from four boxes: closing the box counts as a no.
    EXPECT_EQ(Requests(), (std::vector<std::vector<uint8_t>>{Request(10, 777), Request(12, 777)}));
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown[0].second,
              L"You are about to transdimensionally jump to Kessel Reach. Would you like to proceed?");
    // The window is hidden on each of the four attempts, whatever the answer was.
    EXPECT_EQ(host.hidden, 4);
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(TranswarpManagerTest, DestinationsOutOfReachAreRefusedWithAWarning)
{
    // "none" is not a number and ends up with the same warning as the unknown id 99.
    for (const wchar_t* row : {L"11", L"13", L"99", L"none"})
        ASSERT_TRUE(slots.Text("OnDblclkWarp", row));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(boxes.shown.empty());
    // There are two kinds of refusal: 3 jumps against a reach of 2 is too far, while a galaxy that
    // is unexplored or unknown cannot be attuned to. Both come before the question, so no box
    // appears.
    EXPECT_EQ(events.Narrow(), (std::vector<std::string>{
                                   "Your warp device is incapable of traversing the distance needed to jump to Far Harbor",
                                   "Your warp device cannot attune to the beacon in Lost Shoal",
                                   "Your warp device cannot attune to the beacon in GALAXY NOT FOUND",
                                   "Your warp device cannot attune to the beacon in GALAXY NOT FOUND",
                               }));
    EXPECT_EQ(host.hidden, 4);
}

TEST_F(TranswarpManagerTest, RightAndMiddleClicksShowAndLinkTheGalaxy)
{
    ASSERT_TRUE(slots.Text("OnRightClickWarp", L"11"));
    ASSERT_TRUE(slots.Text("OnMiddleClickWarp", L"10"));
    ASSERT_TRUE(slots.Text("OnMiddleClickWarp", L"99"));
    EXPECT_EQ(host.shownOnMap, std::vector<std::string>{"Far Harbor"});
    // An unknown galaxy is linked with an empty name, not with the "GALAXY NOT FOUND" that the
    // warnings print.
    EXPECT_EQ(host.links, (std::vector<std::string>{"Kessel Reach", ""}));
    // A middle click selects its row too, so the last one clicked stays selected.
    EXPECT_EQ(manager.SelectedDestination(), 99);
    ASSERT_TRUE(slots.Fire("OnTranswarpCancel"));
    // The three clicks left the window open; the cancel button accounts for the single hide.
    EXPECT_EQ(host.hidden, 1);
}

TEST_F(TranswarpManagerTest, TheServersHelloAsksForTheListWhereItIsOffered)
{
    manager.OnLogicEvent(kLogicEventServerGreeting);
    host.updates = true;
    manager.OnLogicEvent(kLogicEventCharacterSelected);
    manager.OnLogicEvent(kLogicEventServerGreeting);
    // Three events, one packet: the first greeting came before the host offered updates, and
    // selecting a character is not a greeting.
    ASSERT_EQ(capture.Packets().size(), 1u);
    EXPECT_EQ(ReadPacketHeader(capture.Packets()[0].data()).type, 152);
}

} // namespace
