// The station's Bulletin Board page: the board and the three top lists read from their payloads (cuts keep
// what was shown), the team's influence values, the requests for more, and a new bulletin sent from its
// dialog's texts.
#include "logic/station/bulletin_board_manager.h"

#include "messages/message_catalogue.h"
#include "net/bufio.h"
#include "net/dispatcher.h"

#include "support/log_capture.h"

#include "station_test_fixture.h"

namespace
{

// Keeps the dialog requests in the order they were made, so a test can compare the whole sequence
// of opens and closes at once.
class FakeBulletinBoardHost final : public BulletinBoardHost
{
public:
    void OpenNewBulletinDialog() override { calls.push_back("open"); }
    void CloseNewBulletinDialog() override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

// These number the messages received. The numbers sent are a separate set: a 44 received is the
// top players, while a 44 sent asks for the top teams, and 30 is the board when received but a new
// bulletin when sent.
constexpr uint8_t kBoardMessage = 30;
constexpr uint8_t kTopPlayers = 44;
constexpr uint8_t kTopTeams = 50;
constexpr uint8_t kTopSquads = 177;

// Payloads go in through Receive and user actions through the slot drivers. The results are read
// back from the recorders, which hold the window values, from Sent() for requests and from the
// host for dialogs.
class BulletinBoardManagerTest : public StationTest
{
protected:
    BulletinBoardManagerTest()
    {
        InstallServerMessages();
        logic.RegisterHandler(BulletinBoardManager::kName, &board);
        logic.RegisterHandler(NewBulletinManager::kName, &newBulletin);
    }
    ~BulletinBoardManagerTest() override
    {
        // This body runs before the members are destroyed, so both handlers are taken out of logic
        // while board and newBulletin still exist. Otherwise logic would keep pointers to
        // destroyed objects.
        logic.UnregisterHandler(NewBulletinManager::kName, &newBulletin);
        logic.UnregisterHandler(BulletinBoardManager::kName, &board);
    }

    // The message as the server sends it: "" when it was read whole, else the dispatcher's line about it.
    static std::string Receive(uint8_t type, const std::vector<uint8_t>& payload)
    {
        // The capture has to exist before the dispatch, or the warning would be missed. Only the
        // last warning is returned; a test that needs the first one keeps a capture of its own
        // around the call.
        LogCapture log;
        DispatchPacket(type, payload);
        const std::vector<std::string> warnings = log.Warnings();
        return warnings.empty() ? "" : warnings.back();
    }
    // Opens the page docked: the top lists' replies reach the page from then on.
    void Open()
    {
        // A failed ASSERT leaves only Open, not the test that called it. The opening requests are
        // cleared so that Sent() afterwards holds just what the test itself causes.
        ASSERT_TRUE(slots.Fire("OnInitBulletinBoard"));
        ClearSent();
    }

    // Members are built in this order, and board takes a reference to host, so host has to stay
    // above it.
    FakeBulletinBoardHost host;
    BulletinBoardManager board{registry, host};
    NewBulletinManager newBulletin{registry};
    RecordingHolder recorder{registry, BulletinBoardManager::kName, BulletinBoardManager::Window().ValueNames()};
    RecordingHolder newRecorder{registry, NewBulletinManager::kName, NewBulletinManager::Window().ValueNames()};
    SlotDriver slots{registry, board};
    SlotDriver newSlots{registry, newBulletin};
};

TEST_F(BulletinBoardManagerTest, TheBoardIsShownForThisStationAndKeptWhenCutOrEmpty)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    EXPECT_TRUE(newRecorder.Unbound().empty());
    // A station id and a count come first, then for each bulletin a number, the text, a second
    // number and the author. The table puts the author first, turns the "|" inside a text into "/"
    // because a bar ends a cell, and leaves out the second number, which is only stored.
    const std::vector<uint8_t> two = WireBytes()
                                         .I32(0)
                                         .I16(2)
                                         .I32(500).Str("Buying ore|fuel").I32(9).Str("Kell")
                                         .I32(-3).Str("Escort wanted").I32(0).Str("Ilo");
    EXPECT_EQ(Receive(kBoardMessage, two), "");
    EXPECT_EQ(recorder.Last("table_bboard_text"), L"Kell|500|Buying ore/fuel|Ilo|-3|Escort wanted|");
    ASSERT_EQ(board.Bulletins().size(), 2u);
    EXPECT_EQ(board.Bulletins()[0].secondNumber, 9);

    // Count 0 leaves the board; another station's board is refused; this station's id is accepted.
    recorder.Clear();
    EXPECT_EQ(Receive(kBoardMessage, WireBytes().I32(kBaseId).I16(0)), "");
    LogCapture log;
    // The count of -1 would empty the board if the message were accepted, so the two bulletins
    // still there show that the id is checked before the count takes effect.
    Receive(kBoardMessage, WireBytes().I32(13).I16(-1));
    ASSERT_FALSE(log.Warnings().empty());
    EXPECT_EQ(log.Warnings()[0], "Invalid bboard target: 13");
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(board.Bulletins().size(), 2u);

    // A board cut anywhere keeps the one shown.
    for (size_t length = 0; length < two.size(); ++length)
    {
        const std::string dropped = Receive(kBoardMessage, std::vector<uint8_t>(two.begin(), two.begin() + static_cast<long>(length)));
        EXPECT_TRUE(dropped.find("Message too short!") != std::string::npos ||
                    dropped.find("String not terminated!") != std::string::npos)
            << length << ": " << dropped;
    }
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(board.Bulletins().size(), 2u);

    // A negative count empties it.
    EXPECT_EQ(Receive(kBoardMessage, WireBytes().I32(kBaseId).I16(-1)), "");
    EXPECT_EQ(recorder.Last("table_bboard_text"), L"");
    EXPECT_TRUE(board.Bulletins().empty());
}

TEST_F(BulletinBoardManagerTest, OpeningAsksForTheBoardAndFiveOfEachListAndMoreAsksFiveMore)
{
    // With no station the slot still reports success but sends nothing, and it doesn't use up a
    // step of the counts: the docked opening below starts at five.
    dockedBaseId = 0;
    ASSERT_TRUE(slots.Fire("OnInitBulletinBoard"));
    EXPECT_TRUE(Sent().empty());
    Dock();
    ASSERT_TRUE(slots.Fire("OnInitBulletinBoard"));
    EXPECT_EQ(recorder.Last("static_teaminfo_text"), L"");
    ASSERT_TRUE(slots.Fire("OnMoreTop"));
    ASSERT_TRUE(slots.Fire("OnMoreTopTeams"));
    ASSERT_TRUE(slots.Text("OnItemchangedTopTeams", L"0"));
    // The number sent is the total wanted, not the increase, and each list counts for itself:
    // players go 5, 10 and teams 5, 10, 15. Row 0 equals the team count of zero, so choosing it
    // works like the button for more teams.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{29, WireBytes().I32(kBaseId)},
                                                   {39, WireBytes().U16(5)},
                                                   {44, WireBytes().U16(5)},
                                                   {157, WireBytes().U16(5)},
                                                   {39, WireBytes().U16(10)},
                                                   {44, WireBytes().U16(10)},
                                                   {44, WireBytes().U16(15)}}))
        << "the row after the last team (none yet) asks for five more";
}

TEST_F(BulletinBoardManagerTest, TheTopListsShowTheirCellsAndATeamsInfluence)
{
    Open();
    // Each player is a level, a name and a team. An empty team still gets its cell, hence the two
    // bars at the end; without it the following rows would shift by one column.
    EXPECT_EQ(Receive(kTopPlayers, WireBytes().I16(2).I16(12).Str("Kell").Str("Wardens").I16(3).Str("Ilo|x").Str("")), "");
    // The level by its name; a "|" in a name would end its cell.
    EXPECT_EQ(recorder.Last("table_topplayers_text"), L"Harmless|Kell|Wardens|Poor|Ilo/x||");
    // The score is shown in thousandths without trailing zeros, so 12345 becomes 12.345 and 2000
    // becomes 2. Member names are joined into one cell, which stays empty for a squad with none.
    EXPECT_EQ(Receive(kTopSquads, WireBytes().I16(2).I16(12345).Str("Vanguard").I16(2).Str("Kell").Str("Ilo").I16(2000)
                                      .Str("Solo").I16(0)),
              "");
    EXPECT_EQ(recorder.Last("table_topdgsquad_text"), L"12.345|Vanguard|Kell, Ilo|2|Solo||");

    // Eleven values lose the first, twelve keep the second to the eleventh; fewer leave zeros.
    WireBytes teams;
    teams.I16(3);
    teams.Str("Crowns").I32(900).I16(11);
    for (uint16_t v = 0; v < 11; ++v)
        teams.U16(static_cast<uint16_t>(100 + v));
    teams.Str("Wardens").I32(40).I16(12);
    for (uint16_t v = 0; v < 12; ++v)
        teams.U16(static_cast<uint16_t>(200 + v));
    // With only two values nothing is skipped, so 7 lands in Stations. 65535 checks that influence
    // is read as unsigned, while the -1 before it checks that the record is signed.
    teams.Str("Drift").I32(-1).I16(2).U16(7).U16(65535);
    EXPECT_EQ(Receive(kTopTeams, teams), "");
    EXPECT_EQ(recorder.Last("table_topteams_text"), L"Crowns|900|Wardens|40|Drift|-1|");
    const auto influence = [&](const wchar_t* row)
    {
        // EXPECT is used because the lambda returns a string, and a fatal ASSERT works only in
        // functions returning void.
        EXPECT_TRUE(slots.Text("OnItemchangedTopTeams", row));
        return recorder.Last("static_teaminfo_text");
    };
    EXPECT_EQ(influence(L"0"), L"Stations: 101, Trading: 102, Loyalty: 103, Ownership: 104, Deadliness: 105, "
                               L"Population: 106, Mining: 107, Activity: 108, Experience: 109, Production: 110");
    EXPECT_EQ(influence(L"1").substr(0, 28), L"Stations: 201, Trading: 202,");
    // Of the twelve values 200 to 211, the first and the last are dropped, so the tenth label gets
    // 210.
    EXPECT_NE(influence(L"1").find(L"Production: 210"), std::wstring::npos);
    EXPECT_EQ(influence(L"2"), L"Stations: 7, Trading: 65535, Loyalty: 0, Ownership: 0, Deadliness: 0, "
                               L"Population: 0, Mining: 0, Activity: 0, Experience: 0, Production: 0");

    // A teams list cut short keeps the names and records shown.
    WireBytes cut;
    // The first team is complete and the second promises three values but holds one. Even the
    // complete team must not get in, neither its name nor its influence.
    cut.I16(2).Str("Other").I32(1).I16(1).U16(5).Str("Cut").I32(2).I16(3).U16(1);
    EXPECT_NE(Receive(kTopTeams, cut).find("Message too short!"), std::string::npos);
    EXPECT_EQ(board.TeamNames(), (std::vector<std::string>{"Crowns", "Wardens", "Drift"}));
    EXPECT_EQ(influence(L"2").substr(0, 12), L"Stations: 7,");
    ClearSent();
    EXPECT_TRUE(slots.Text("OnItemchangedTopTeams", L"-1"));
    EXPECT_TRUE(Sent().empty()) << "no row has a negative index";
}

TEST_F(BulletinBoardManagerTest, ANewBulletinSendsTheTypedTextAndCreditsWithTheirSeparators)
{
    // The slot belongs to the board, but the suggested 100 credits appear in the new bulletin
    // window.
    ASSERT_TRUE(slots.Fire("OnAddGlobal"));
    EXPECT_EQ(newRecorder.Last("edit_credits_text"), L"100");
    const struct
    {
        const wchar_t* credits;
        // Separators are dropped, reading stops at the first text after the digits, an empty field
        // counts as 0 and a minus sign is kept rather than raised to zero.
        int32_t sent;
    } cases[] = {{L"1,000", 1000}, {L"", 0}, {L"250 credits", 250}, {L"-5", -5}};
    for (const auto& test : cases)
    {
        ASSERT_TRUE(newSlots.Text("CreditsChanged", test.credits));
        // The typed character leaves as the single byte e9, not as a UTF-8 pair. It stands last in
        // the literal because a hex escape would swallow any hex digits after it.
        ASSERT_TRUE(newSlots.Text("MessageChanged", L"Buying ore \x00e9"));
        ASSERT_TRUE(slots.Fire("OnNewBulletin"));
        EXPECT_EQ(Sent().back(), (StationMessage{30, WireBytes().I32(0).I32(test.sent).Str("Buying ore \xe9")}))
            << test.sent;
    }
    // The texts stay for the next bulletin.
    ASSERT_TRUE(slots.Fire("OnNewBulletin"));
    EXPECT_EQ(Sent().back(), (StationMessage{30, WireBytes().I32(0).I32(-5).Str("Buying ore \xe9")}));
    // One open comes from OnAddGlobal, and five closes from the four cases plus the repeated send.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open", "close", "close", "close", "close", "close"}));
}

} // namespace
