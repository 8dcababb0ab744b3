// The station window: its tab row from the station's flags, the page kept across dockings, the undock
// request with its shield question and the dock key's delay.
#include "logic/station/station_manager.h"

#include "station_test_fixture.h"

namespace
{

// Runs a StationManager on the real registry, with a fake host in place of the application. RowFor
// puts the player at a station: it writes the flags, the docked id and the host's answers, calls
// OnDocked and hands back the tab row the window then showed. The tests go on from there through
// the window's slots, by name, or through its methods. What came of it is read from three places:
// the recorder for window values, the host for page changes, and Sent for the messages to the
// server.
class StationManagerTest : public StationTest
{
protected:
    // The logic base member outlives station, so the handler is taken out again in the destructor
    // body, which runs before station is destroyed.
    StationManagerTest()
    {
        logic.RegisterHandler(StationManager::kName, &station);
    }
    ~StationManagerTest() override { logic.UnregisterHandler(StationManager::kName, &station); }

    // Docks at a station of the kind and flags, as the dock message does.
    std::wstring RowFor(bool userBase, uint8_t flags, int16_t control, uint8_t construction, bool storage,
                        bool tradeBay = false, bool colony = false)
    {
        // A player's station is a new UserBase under kBaseId + 1, beside the fixture's base. A
        // caller that loops removes it again before the next call, so that the id is free.
        SpaceBase* at = base;
        if (userBase)
        {
            auto* owned = AddRegistered<UserBase>(kBaseId + 1, 0, 0);
            owned->m_hasTradeBay = tradeBay;
            owned->m_hasColony = colony;
            at = owned;
        }
        // Everything the row depends on is written before OnDocked, and the flags are assigned,
        // not added to, so no bit of an earlier call remains on the shared base.
        at->m_baseFlags = flags;
        dockedBaseId = at->m_id;
        host.storage = storage;
        station.stationFlag = construction;
        station.controlLevel = control;
        station.OnDocked();
        return recorder.Last("tab_text");
    }

    // Members are built in this order: station takes host, and slots takes station, so neither can
    // move above what it refers to.
    FakeStationHost host;
    StationManager station{registry, host};
    RecordingHolder recorder{registry, StationManager::kName, StationManager::Window().ValueNames()};
    SlotDriver slots{registry, station};
};

TEST_F(StationManagerTest, TheTabRowFollowsTheStationsFlagsControlAndConstruction)
{
    struct Case
    {
        bool userBase;
        uint8_t flags;
        int16_t control;
        uint8_t construction;
        bool storage;
        bool tradeBay;
        bool colony;
        const wchar_t* row;
    };
    // The rows also pin what must not appear. In the third, control level 5 and construction 1
    // bring no Control or Construction tab, as the base is no UserBase. Among the players'
    // stations Construction needs both values: control 1 with construction 1 shows it, while
    // control 1 with 0, or control 0 with 1, does not.
    const Case cases[] = {
        // Stations not run by players.
        {false, 0x4, 0, 0, true, false, false, L"General|Trade|Storage|Ships|Towing"},
        {false, 0x4, 0, 0, false, false, false, L"General|Trade|Ships|Towing"},
        {false, 0x4 | 0x1 | 0x10, 5, 1, true, false, false, L"General|Trade|Skills|Ships|Towing"},
        // A station without the branch bit that is not a player's.
        {false, 0x1 | 0x2, 0, 0, true, false, false,
         L"General|Trade|Skills|Neural Replacement|Storage|Ships|Bulletin Board"},
        // Players' stations: never Skills or Storage (the locker is not offered there).
        {true, 0, 0, 0, true, false, false, L"General|Ships|Bulletin Board"},
        {true, 0, 1, 1, true, false, false, L"General|Control|Items|Construction|Ships|Bulletin Board"},
        {true, 0x1 | 0x2, 1, 0, true, true, true,
         L"General|Trade|Colony|Neural Replacement|Control|Items|Ships|Bulletin Board"},
        {true, 0x10, 0, 1, true, true, false, L"General|Trade|Ships"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " user base " << c.userBase);
        EXPECT_EQ(RowFor(c.userBase, c.flags, c.control, c.construction, c.storage, c.tradeBay, c.colony), c.row);
        // The next player's station is registered under the same id, so this one has to go first.
        if (c.userBase)
            RemoveSob(kBaseId + 1, true);
    }
}

TEST_F(StationManagerTest, DockingAsksForTheGoodsRecordAndShipsOnceAndShowsTheGeneralPage)
{
    RowFor(false, 0x4, 0, 0, true);
    // Two requests in one docking give a single message 18; the 42 ahead of it comes from the
    // docking itself.
    station.RequestStationShips();
    station.RequestStationShips();
    const std::vector<uint8_t> id = WireBytes().I32(kBaseId);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{42, id}, {18, id}}));
    EXPECT_EQ(station.CurrentTabDialog(), "generalDialog");
    EXPECT_EQ(host.firstTabSelections, 1);
    station.SetTitle("Harbor Nine");
    station.SetStationVisible(true);
    EXPECT_EQ(recorder.Last("dialog_text"), L"Harbor Nine");
    EXPECT_EQ(recorder.Last("dialog_visible"), L"true");
    // A new docking asks for the ships again.
    RowFor(false, 0x4, 0, 0, true);
    // It is the same station as before, so the request is tied to the docking and not to the
    // base's id. Sent still holds the first pair, hence four types.
    station.RequestStationShips();
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{42, 18, 42, 18}));
}

TEST_F(StationManagerTest, TheShownPageSurvivesARedockingThatStillOffersIt)
{
    // Flag 0x4 puts Trade in the row, so the page chosen next is one that the second docking
    // offers again.
    RowFor(false, 0x4, 0, 0, true);
    ASSERT_TRUE(slots.Text("OnTabChanged", L"Trade"));
    EXPECT_EQ(station.CurrentTabDialog(), "tradeDialog");
    EXPECT_EQ(host.shown["generalDialog"], false);
    EXPECT_EQ(host.shown["tradeDialog"], true);
    // Still offered: nothing changes, the tab control is not touched.
    host.calls.clear();
    RowFor(false, 0x4, 0, 0, true);
    EXPECT_EQ(station.CurrentTabDialog(), "tradeDialog");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.firstTabSelections, 1);
    // A player's station without a trade bay: back to General, first tab.
    RowFor(true, 0, 0, 0, true);
    // The row is now General, Ships and Bulletin Board, so the trade page cannot stay. The count
    // of 2 is the first docking's selection plus this one.
    EXPECT_EQ(station.CurrentTabDialog(), "generalDialog");
    EXPECT_EQ(host.firstTabSelections, 2);
}

TEST_F(StationManagerTest, UnknownCaptionsAndPagesChangeNothing)
{
    RowFor(false, 0x4, 0, 0, true);
    host.calls.clear();
    ASSERT_TRUE(slots.Text("OnTabChanged", L"Casino"));
    // "Towing" is a known caption whose page is not built.
    ASSERT_TRUE(slots.Text("OnTabChanged", L"Towing"));
    // The fake host's page set has no colony page either. The slot still takes the call, so a true
    // result says nothing about a page change.
    ASSERT_TRUE(slots.Fire("SetColonyTab"));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(station.CurrentTabDialog(), "generalDialog");
    // The trade page twice: hidden and shown again.
    ASSERT_TRUE(slots.Fire("SetTradeTab"));
    // Choosing the page already shown is not skipped: it goes through the same hide and show,
    // which gives the last two of the four calls.
    ASSERT_TRUE(slots.Fire("SetTradeTab"));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"generalDialog hidden", "tradeDialog shown",
                                                    "tradeDialog hidden", "tradeDialog shown"}));
}

TEST_F(StationManagerTest, TheServersUndockHidesThePageAndReturnsToGeneral)
{
    RowFor(false, 0x4, 0, 0, true);
    ASSERT_TRUE(slots.Fire("SetShipsTab"));
    // Hiding the window also resets it: the ships page is hidden and General becomes current, so
    // the next docking does not start on the old page.
    station.SetStationVisible(false);
    EXPECT_EQ(host.shown["shipsDialog"], false);
    EXPECT_EQ(host.shown["generalDialog"], true);
    EXPECT_EQ(station.CurrentTabDialog(), "generalDialog");
    EXPECT_EQ(recorder.Last("dialog_visible"), L"false");
}

TEST_F(StationManagerTest, UndockSendsTheGoodsRecordThenTheUndockAndClearsTheDockTime)
{
    // The clock stands at 100000, so the ship docked 1000 ms ago. The Undock button goes through
    // all the same; the delay belongs to the dock key alone.
    DockTime = 99000;
    ASSERT_TRUE(slots.Fire("OnUndock"));
    const std::vector<uint8_t> id = WireBytes().I32(kBaseId);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{42, id}, {9, id}}));
    EXPECT_EQ(DockTime, 0);
    EXPECT_EQ(host.inventoryClosings, 1);
    // The fixture's ship has shield 50 of 100, so no question is asked.
    EXPECT_TRUE(boxes.shown.empty());
    // Not docked: nothing.
    dockedBaseId = 0;
    // Sent still returns the two messages from above, so a size of 2 means that this call added
    // none.
    ASSERT_TRUE(slots.Fire("OnUndock"));
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(StationManagerTest, WithoutShieldsOnlyAnExplicitYesUndocks)
{
    ship->m_shield = 0;
    // One answer per attempt. No and a closed box both leave the ship docked with nothing sent, so
    // the 42 and 9 below come from the third attempt.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes};
    DockTime = 99000;
    for (int i = 0; i < 3; ++i)
        station.OnUndock();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{L"", L"Leave the station with no shielding?"}));
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{42, 9}));
    EXPECT_EQ(DockTime, 0);
    // A shield capacity of 0 asks as well.
    ship->m_shield = 10;
    // The current shield is 10 here, so the zero capacity alone brings the question. The scripted
    // answers were meant for the three attempts above, and only the number of boxes is checked.
    ship->m_maxShield = 0;
    station.OnUndock();
    EXPECT_EQ(boxes.shown.size(), 4u);
}

TEST_F(StationManagerTest, TheDockKeyUndocksOnlyAfterTwoSeconds)
{
    // Exactly 2000 ms after docking is still too early, and the refused key leaves DockTime as it
    // was. One more millisecond, 2001 in all, undocks.
    DockTime = GameClock - 2000;
    station.OnDockKey();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(DockTime, GameClock - 2000);
    GameClock += 1;
    station.OnDockKey();
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{42, 9}));
}

TEST_F(StationManagerTest, TheDeclarationAndTheLayoutValuesAgree)
{
    // An empty list means that each value name the window declares was found in the registry.
    EXPECT_TRUE(recorder.Unbound().empty());
    EXPECT_NE(registry.FindSignal({StationManager::kDestroyPermission, StationManager::kDestroyPermission}), nullptr);
    for (const char* slot : {"SetBBoardTab", "SetGoodsRecordTab", "SetItemsTab", "SetTSLTab",
                             "SetNeuralReplacementTab", "SetSkillzTab", "SetConstructionTab", "SetControlTab",
                             "SetGeneralTab"})
        EXPECT_TRUE(slots.Fire(slot)) << slot;
    // OnUndock takes no argument, so a call with a text finds no matching slot.
    EXPECT_FALSE(slots.Text("OnUndock", L"x"));
}

} // namespace
