/*
 * Checks the missions manager from the server's lists and details messages to the table rows, the
 * text pane, the portrait and the client messages it sends. SetMissionList and Receive bring data
 * in, the driver plays the window's slots, and Pump moves GameClock and runs Update, which drains
 * the queue of details requests. The results are read from the table probe, the value recorder and
 * Sent. Selecting queues a request, while searching sends its requests without waiting for Update.
 */
#include "logic/character/missions_manager.h"

#include "core/process_values.h"
#include "messages/missions/mission_messages.h"
#include "net/bufio.h"
#include "services/game_state.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// Keeps the missions table's rows as "id|colour|status|name" texts, "*" marking the selected row.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
        {
            // Room for eight hex digits and the terminator. The fixed width keeps leading zeros,
            // and only the eight digits are copied into the row text.
            char colour[12];
            std::snprintf(colour, sizeof colour, "%08x", row.cells[2].color.color);
            last.push_back(std::wstring(row.selected ? L"*" : L"") + row.userData.c_str() + L"|" +
                           std::wstring(colour, colour + 8) + L"|" + row.cells[2].text.c_str() + L"|" +
                           row.cells[3].text.c_str());
        }
    }
    std::vector<std::wstring> last;
};

MissionInfo Listed(int16_t id, uint8_t status, const char* name, int16_t type = 1, uint8_t flags = 0)
{
    MissionInfo mission;
    mission.id = id;
    mission.status = status;
    mission.type = type;
    mission.flags = flags;
    mission.texts[kMissionName] = name;
    return mission;
}

// The server's details message for one mission with the texts of the mask.
std::vector<uint8_t> Details(int16_t id, uint8_t status, uint16_t mask, int16_t portrait, int16_t completion,
                             std::initializer_list<const char*> texts, bool trailing = true)
{
    // The texts carry no number of their own; the mask says which ones follow, so they must be
    // given in its order. Mask 15 means name, description, summary and objectives.
    WireBytes bytes;
    bytes.I16(id).U8(status).I16(static_cast<int16_t>(mask)).I16(portrait).I16(completion);
    for (const char* text : texts)
        bytes.Str(text);
    // The end of the message, with the flags in its last byte, can be left out. With it, the
    // mission becomes inactive.
    if (trailing)
        bytes.I16(77).U8(kMissionFlagInactive);
    return bytes;
}

class MissionsManagerTest : public testing::Test
{
protected:
    MissionsManagerTest() : previous(LogicManager::SetLogicManager(&logic))
    {
        // A fixed start keeps the times of the request queue independent of what earlier tests did
        // to the clock.
        GameClock = 100'000;
        logic.RegisterHandler(MissionsManager::kName, &manager);
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({MissionsManager::kName, std::string(MissionsManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
    }
    ~MissionsManagerTest() override
    {
        LoginState = kLoginStateDisconnected;
        LogicManager::SetLogicManager(previous);
    }

    // The client messages sent since the last call: the type, then the payload's 16-bit numbers.
    std::vector<std::vector<int>> Sent()
    {
        std::vector<std::vector<int>> sent;
        const auto packets = capture.Packets();
        for (size_t at = taken; at < packets.size(); ++at)
        {
            // Payload numbers are read as signed, low byte first, so a details request shows as
            // {62, id, mask}.
            std::vector<int> message{packets[at][2]};
            for (size_t byte = 3; byte + 1 < packets[at].size(); byte += 2)
                message.push_back(static_cast<int16_t>(packets[at][byte] | (packets[at][byte + 1] << 8)));
            sent.push_back(message);
        }
        taken = packets.size();
        return sent;
    }
    void Receive(const std::vector<uint8_t>& payload)
    {
        BufIn in(payload);
        // The constructor decodes the message and passes the details on to the registered manager.
        SCMmissiondetails details(in);
    }
    void ListThree()
    {
        // One mission for each status that the table shows; the second is also inactive, and the
        // types differ.
        manager.SetMissionList({{1, Listed(1, kMissionAvailable, "Scout")},
                                {2, Listed(2, kMissionInProgress, "Haul", 2, kMissionFlagInactive)},
                                {3, Listed(3, kMissionComplete, "Guard", 7)}});
    }
    void Select(const wchar_t* data) { EXPECT_TRUE(driver.Text("OnMissionViewerTableSelect", data)); }
    // Pump(0) runs the queue without letting time pass, which shows whether a request may leave at
    // once.
    void Pump(int64_t ms)
    {
        GameClock += ms;
        manager.Update();
    }

    LogicManager logic;
    LogicManager* previous;
    PacketCapture capture;
    size_t taken = 0;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    MissionsManager manager{registry, host};
    RecordingHolder values{registry, MissionsManager::kName, MissionsManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
    TableProbe table;
};

TEST(MissionRecords, PartsMasksAndDetailsRouting)
{
    // The masks build on each other: the giver window wants everything the missions window does
    // and more, and the two after it add one part each.
    EXPECT_EQ(kMissionWindowParts, kMissionName | kMissionDescription | kMissionSummary | kMissionObjectives);
    EXPECT_EQ(kMissionGiverParts, kMissionWindowParts | kMissionGiverName | kMissionToGiverWindow);
    EXPECT_EQ(kMissionFollowUpParts, kMissionGiverParts | kMissionSound);
    EXPECT_EQ(kMissionCompletedAtStationParts, kMissionGiverParts | 0x200);
    struct Case
    {
        uint8_t status;
        uint16_t parts;
        bool toGiver;
    };
    // A conversation goes to the giver window whatever its parts are. Otherwise the bit 0x80
    // decides: 191 is 0x80 + 0x3f and goes there, while 15 and 0x40 do not.
    for (const Case& c : {Case{kMissionConversation, 15, true}, Case{kMissionInProgress, 0x80, true},
                          Case{kMissionInProgress, 15, false}, Case{kMissionAvailable, 191, true},
                          Case{kMissionComplete, 0x40, false}})
        EXPECT_EQ(MissionDetailsGoToGiver(c.status, c.parts), c.toGiver) << int{c.status} << " " << c.parts;

    MissionInfo mission = Listed(4, kMissionComplete, "Done");
    mission.giverPortrait = 3;
    // The completion portrait is used for complete and turned-in missions, the giver's for one in
    // progress.
    mission.completionPortrait = 9;
    EXPECT_EQ(mission.Portrait(), 9);
    mission.status = kMissionTurnedIn;
    EXPECT_EQ(mission.Portrait(), 9);
    mission.status = kMissionInProgress;
    EXPECT_EQ(mission.Portrait(), 3);
    EXPECT_EQ(mission.Text(kMissionSummary), "");
    EXPECT_EQ(mission.texts.size(), 1u); // reading a missing text adds nothing
}

TEST_F(MissionsManagerTest, RowsColourStatusAndInactiveMarkAndTurnedInMissionsStayHidden)
{
    EXPECT_TRUE(values.Unbound().empty());
    ListThree();
    // An available mission has a colour of its own, here white for type 1. In progress and
    // complete are both grey, although their types 2 and 7 differ.
    EXPECT_THAT(table.last, ElementsAre(L"1|ffffffff|Available|Scout", L"2|ff5a5a5a|In Progress|Haul(Inactive)",
                                        L"3|ff5a5a5a|Complete|Guard"));
    // The turned-in mission is stored but gets no row. Status 9 is outside the known range and is
    // shown as invalid instead of being dropped.
    manager.SetMissionList({{5, Listed(5, kMissionTurnedIn, "Old")}, {6, Listed(6, 9, "Odd", 4)}});
    EXPECT_THAT(table.last, ElementsAre(L"6|ffff3737|(invalid)|Odd"));
    // A list that leaves out the turned-in mission keeps it; other missions go.
    manager.SetMissionList({{1, Listed(1, kMissionAvailable, "Scout", 0)}});
    EXPECT_THAT(table.last, ElementsAre(L"1|ff9b9b9b|Available|Scout"));
    EXPECT_EQ(manager.Missions().count(5), 1u);
    EXPECT_EQ(manager.Missions().count(6), 0u);
    // The lookup also finds the hidden mission. It compares names exactly, so "scout" does not
    // find "Scout".
    EXPECT_EQ(manager.FindMissionStatus("Old"), kMissionTurnedIn);
    EXPECT_EQ(manager.FindMissionStatus("scout"), MissionsManager::kUnknownStatus);
}

TEST_F(MissionsManagerTest, FindMissionStatusWalksPastANamelessMission)
{
    // The nameless mission has the lower id and is met first, so the search has to go on past it.
    // An empty name asked for matches nothing, not even that mission.
    manager.SetMissionList({{1, Listed(1, kMissionInProgress, "")}, {2, Listed(2, kMissionComplete, "Guard")}});
    EXPECT_EQ(manager.FindMissionStatus("Guard"), kMissionComplete);
    EXPECT_EQ(manager.FindMissionStatus(""), MissionsManager::kUnknownStatus);
}

TEST_F(MissionsManagerTest, SelectingShowsLoadingRequestsOnceThenShowsTextAndPortrait)
{
    ListThree();
    values.Clear();
    Select(L"1");
    // The details are not there yet, so a waiting text stands in. The button's caption follows
    // from the flags in the list: mission 1 is active and can be deactivated.
    EXPECT_EQ(values.Last("static_display_text"), L"Loading...");
    EXPECT_EQ(values.Last("button_activate_caption"), L"Deactivate");
    EXPECT_TRUE(Sent().empty()); // the queue is drained on the game clock
    Pump(0);
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{62, 1, 15}));
    // Choosing the mission again sends nothing, even a second later and with no answer yet: the
    // request is remembered.
    Select(L"1");
    Pump(1000);
    EXPECT_TRUE(Sent().empty());

    values.Clear();
    // The pane shows name, summary, description and objectives, which is not the order on the
    // wire. The marker "%rewards" is cut out of the description, and portrait 5 is padded to "05".
    Receive(Details(1, kMissionAvailable, 15, 5, 123, {"Scout", "Fly out %rewardsnow", "Look", "0/1"}));
    EXPECT_EQ(values.Last("static_display_text"), L"Scout\r\n\r\nLook\r\nFly out now\r\n\r\n0/1\r\n");
    EXPECT_EQ(values.Last("set_image_missions_portrait"), L"UI/Images/MissionGivers/05.png");
    // With the status complete the completion portrait takes over; 123 has three digits and needs
    // no padding.
    Receive(Details(1, kMissionComplete, 15, 5, 123, {"Scout", "", "", ""}));
    EXPECT_EQ(values.Last("set_image_missions_portrait"), L"UI/Images/MissionGivers/123.png");
    // The details' flags made it inactive; the row shows it at once as the selected one changed.
    EXPECT_THAT(table.last[0], L"*1|ff5a5a5a|Complete|Scout(Inactive)");

    values.Clear();
    Select(L"2");
    Pump(0);
    EXPECT_EQ(values.Last("button_activate_caption"), L"Activate");
    // The caption turns at once, without waiting for the server. The first press sends activate
    // (116), and the second, seeing the mission active, sends deactivate (117).
    EXPECT_TRUE(driver.Fire("OnToggleActiveMission"));
    EXPECT_EQ(values.Last("button_activate_caption"), L"Deactivate");
    EXPECT_TRUE(driver.Fire("OnToggleActiveMission"));
    EXPECT_TRUE(driver.Fire("OnAbortMission"));
    Select(L"99"); // not a mission: nothing is sent for it
    EXPECT_TRUE(driver.Fire("OnAbortMission"));
    // Abort (64) appears once, for mission 2: the press after choosing 99 has no mission to act
    // on.
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{62, 2, 15}, std::vector<int>{116, 2},
                                    std::vector<int>{117, 2}, std::vector<int>{64, 2}));
    EXPECT_EQ(values.Last("static_display_text"), L"");
}

TEST_F(MissionsManagerTest, UrgentRequestsLeaveOneEveryTwoTenthsOfASecond)
{
    ListThree();
    // Urgent requests go to the front of the queue, so the last one asked for, mission 3, leaves
    // first.
    for (int16_t id : {1, 2, 3})
        manager.RequestMissionDetails(id, true);
    manager.RequestMissionDetails(2, false); // already queued: the pump takes it once
    std::vector<std::pair<int64_t, int>> sentAt;
    const int64_t start = GameClock;
    // Sixty steps of 10 ms cover 0 to 590 ms. The fine steps show the exact send times, and the
    // stretch after 400 ms shows that mission 2, asked for twice, is not sent again.
    for (int step = 0; step < 60; ++step)
    {
        manager.Update();
        for (const std::vector<int>& message : Sent())
            sentAt.emplace_back(GameClock - start, message[1]);
        GameClock += 10;
    }
    EXPECT_THAT(sentAt, ElementsAre(std::pair<int64_t, int>{0, 3}, std::pair<int64_t, int>{200, 2},
                                    std::pair<int64_t, int>{400, 1}));
}

TEST_F(MissionsManagerTest, SearchRequestsMissingDetailsAtOnceAndFiltersByNameOrDescription)
{
    ListThree();
    // Requests the details of mission 3 beforehand, so the search below has only missions 1 and 2
    // left to ask for.
    Select(L"3");
    Pump(0);
    Sent();
    EXPECT_TRUE(driver.Text("OnMissionViewerTableSearchChanged", L"ha"));
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{62, 1, 15}, std::vector<int>{62, 2, 15}));
    // "ha" finds "Haul" in any case. The description of mission 1 has not arrived, so only its
    // name could match, and it does not.
    EXPECT_THAT(table.last, ElementsAre(L"2|ff5a5a5a|In Progress|Haul(Inactive)"));
    // The selection was filtered out: cleared with the text pane and the portrait.
    EXPECT_EQ(manager.SelectedMission(), -1);
    EXPECT_EQ(values.Last("static_display_text"), L"");
    // The filter stays in force when details arrive: the "ha" in "Chase" brings mission 1 into the
    // table. The message has no flags at its end, so the mission stays active.
    Receive(Details(1, kMissionAvailable, 15, 1, 1, {"Scout", "Chase the hauler", "", ""}, false));
    EXPECT_THAT(table.last, ElementsAre(L"1|ffffffff|Available|Scout", L"2|ff5a5a5a|In Progress|Haul(Inactive)"));
    EXPECT_TRUE(driver.Text("OnMissionViewerTableSearchChanged", L""));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(table.last.size(), 3u);
}

TEST_F(MissionsManagerTest, FirstOpeningWhileLoggedInAsksForTheListOnceUntilReset)
{
    // An opening before login must not use up the single request, or the list would not be asked
    // for once in the game.
    EXPECT_TRUE(driver.Fire("InitMissionViewer"));
    EXPECT_TRUE(Sent().empty()); // not logged in
    LoginState = kLoginStateInGame;
    EXPECT_TRUE(driver.Fire("InitMissionViewer"));
    EXPECT_TRUE(driver.Fire("InitMissionViewer"));
    // The reset forgets that the list was asked for, so the next opening sends 66 a second time.
    // The message has no payload, hence the single number.
    manager.Reset();
    EXPECT_TRUE(driver.Fire("InitMissionViewer"));
    EXPECT_THAT(Sent(), ElementsAre(std::vector<int>{66}, std::vector<int>{66}));
}

} // namespace
