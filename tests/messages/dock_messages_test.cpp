// SC_dock and SC_undock through the dispatcher: the order in which the windows hear of them, the optional
// bytes and their defaults, the docked ships, the warnings and every cut.
#include "game/autopilot.h"
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "core/process_values.h"
#include "services/game_values.h"
#include "support/event_line_capture.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kUndock = 19;

// The defaults form a complete message that docks at base 600, so a test names just the fields it
// changes. The flag bytes are kept as numbers, not bools, so that values such as 2 and 3 can show
// which bit is read.
struct DockFields
{
    int32_t base = 600;
    int16_t control = 2;
    std::string description = "Fine goods";
    uint8_t stationFlag = 3;
    uint8_t flag1 = 1;
    uint8_t flag2 = 0;
    // The optional bytes that follow, in order: full service, base flag 0, base flag 4.
    std::vector<uint8_t> optional = {1, 0, 1};
};

// Writes the fields in wire order. The two 64-bit values are fixed for every test; the second is
// above the signed range, so a handler that narrowed it would fail the comparison with
// m_baseValueB.
std::vector<uint8_t> DockPayload(const DockFields& fields)
{
    WireBytes bytes;
    bytes.I32(fields.base).I16(fields.control).Str(fields.description).U64(7).U64(0xFFFFFFFFFFFFFFF9ull);
    bytes.U8(fields.stationFlag).U8(fields.flag1).U8(fields.flag2);
    for (uint8_t value : fields.optional)
        bytes.U8(value);
    return bytes;
}

// Sets up a player who has asked to dock but is still in space: ship 500 is under control, bases
// 600 and 601 and planet 650 exist, and the windows, sounds and music write to one shared call
// list. That single list is what lets the tests check the order between different windows.
class DockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Base 601 is left unnamed for the fallback title, and planet 650 is an object that exists
        // without being a base.
        for (const std::vector<uint8_t>& object :
             {ShipPayload(500, {0, 0, "Mine"}), StationPayload(600, {300, 0, "Haven"}), StationPayload(601, {}),
              PlanetPayload(650, {})})
            harness_.Dispatch(kNewSob, object);
        // The control message has to follow the object messages, because it names a ship that must
        // already be there.
        harness_.Dispatch(kNewControl, WireBytes().I32(500));
        base_ = dynamic_cast<SpaceBase*>(sobs.at(600));
        ship_ = dynamic_cast<Spaceship*>(sobs.at(500));
        // A failed cast gives null. A fatal check in SetUp also keeps the test body from running,
        // so the tests may use both pointers unchecked.
        ASSERT_NE(base_, nullptr);
        ASSERT_NE(ship_, nullptr);
        AddObjectWindowManagers(harness_);
        AddStationWindowManagers(harness_);
        general_ = &harness_.AddManager<RecordingGeneralPropManager>(managers::GeneralPropManager::kName);
        GetSobServices().playSoundFile = [](const std::string& file) { MessageHarness::RecordCall("sound " + file); };
        GetServerMessageHooks().playRandomMusic = [](const std::string& a, const std::string& b)
        { MessageHarness::RecordCall("music " + a + " " + b); };
        // Undocking hands these two names to the music hook, seen there as "music Calm random",
        // while docking passes DockedMusic twice.
        CurrentGalaxy.musicTrack = "Calm";
        CurrentGalaxy.secondMusicTrack = "random";
        // The state of a request still waiting for its answer. A successful dock moves it to
        // DOCK_DONE and a failed one leaves it, so both outcomes can be told apart.
        DockReplyState = DOCK_SENT;
        GameClock = 123456;
    }
    // The sound hook and the reply state are global and outlive the fixture, so they are put back
    // for the tests that follow.
    void TearDown() override
    {
        GetSobServices().playSoundFile = nullptr;
        DockReplyState = DOCK_NONE;
    }

    MessageHarness harness_;
    // Plain pointers to objects held in the object tables. They stay usable across docking and
    // undocking because the ship is moved between the tables, not created again, which the undock
    // test checks by comparing addresses.
    SpaceBase* base_ = nullptr;
    Spaceship* ship_ = nullptr;
    RecordingGeneralPropManager* general_ = nullptr;
};

// Docking and undocking both refill the inventories with this pair of calls, in this order.
const std::vector<std::string> kDockRefills = {"InventoryManager::MatchShipItems",
                                           "MyPropertyManager::MatchAllInventories"};

// Flattens the lists in the order given, so the shared refill pair can sit between literal call
// names in an expected sequence.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> joined;
    for (const std::vector<std::string>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}
} // namespace

TEST_F(DockTest, DockingMakesTheBaseTheDockedBaseAndOpensTheStationWindowInOrder)
{
    LogCapture log;
    EventLineCapture events;
    // Without this flag docking makes no RepairPlayerShip call, which is why the other tests do
    // not expect one.
    general_->autoRepair = true;
    harness_.ClearCalls();
    harness_.Dispatch(kDock, DockPayload({}));

    // The first number of OnDocked is the station flag byte and the second the control level. The
    // description, repair and service button come after the station window is shown.
    EXPECT_EQ(harness_.Calls(),
              Join({{"sound undock2.wav", "music DockedMusic DockedMusic"},
                    kDockRefills,
                    {"StationManager::OnDocked 3 2", "StationManager::SetTitle Haven",
                     "StationManager::RequestStationShips", "StationManager::SetStationVisible 1",
                     "ControlManager::RequestVendibles", "GeneralPropManager::SetDescriptionText Fine goods",
                     "GeneralPropManager::RepairPlayerShip 0", "GeneralPropManager::SetFullServiceVisible 1"}}));
    EXPECT_EQ(dockedBaseId, 600);
    EXPECT_EQ(base_->m_baseValueA, 7u);
    EXPECT_EQ(base_->m_baseValueB, 0xFFFFFFFFFFFFFFF9ull);
    // Flag 1 and flag 4 set, flag 2 and flag 0 clear.
    EXPECT_EQ(base_->m_baseFlags, 0x12);
    EXPECT_EQ(base_->m_dockedShips, std::list<int32_t>{500});
    EXPECT_TRUE(ship_->m_suppressed);
    EXPECT_EQ(playerShipId, 500);
    EXPECT_EQ(DockReplyState, DOCK_DONE);
    EXPECT_EQ(DockTime, 123456);
    EXPECT_EQ(log.Containing("SCMdock received.").size(), 1u);
    EXPECT_EQ(log.Containing("Docking at: Haven.").size(), 1u);
    EXPECT_EQ(events.Narrow(), std::vector<std::string>{"Docking at Haven"});

    // Docked already: a second dock changes nothing and says nothing.
    harness_.ClearCalls();
    // Base 601 exists and could be docked at, so the lack of any reaction comes from the player
    // being docked already.
    harness_.Dispatch(kDock, DockPayload({.base = 601}));
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(dockedBaseId, 600);
    EXPECT_EQ(log.Containing("SCMdock received.").size(), 1u);
}

TEST_F(DockTest, OptionalBytesTakeTheirDefaultsAndAnEmptyNameTitlesTheStation)
{
    struct Case
    {
        const char* name;
        DockFields fields;
        uint8_t flags;
        std::vector<std::string> station;
        bool fullService;
    };
    const std::vector<std::string> haven = {"StationManager::SetTitle Haven", "StationManager::RequestStationShips",
                                            "StationManager::SetStationVisible 1"};
    // Base flag n is bit n of the flag word, and a byte counts by its lowest bit. In "only bit 0
    // counts", flag 1 sends 2 and stays clear, flag 2 sends 3 and gives 0x04, flag 0 sends 2 and
    // stays clear, and flag 4 sends 3 and gives 0x10: together 0x14.
    const Case cases[] = {
        // Nothing after flag 2: full service 0, flag 0 set, flag 4 clear.
        {"none", {.optional = {}}, 0x03, haven, false},
        {"full service", {.optional = {1}}, 0x03, haven, true},
        {"flag 0", {.optional = {0, 0}}, 0x02, haven, false},
        {"only bit 0 counts", {.flag1 = 2, .flag2 = 3, .optional = {0, 2, 3}}, 0x14, haven, false},
        {"empty name", {.base = 601, .control = 0},
         0x12,
         {"StationManager::SetTitle Space Station", "StationManager::RequestStationShips",
          "StationManager::SetStationVisible 1"},
         true},
    };
    for (const Case& c : cases)
    {
        // The previous pass left the player docked, and a docked player's next dock message is
        // ignored, so the docked base and the list of docked ships are reset before each case.
        dockedBaseId = 0;
        base_->m_dockedShips.clear();
        auto* base = dynamic_cast<SpaceBase*>(sobs.at(c.fields.base));
        // Cleared so that the comparison sees the bits this message sets and none from an earlier
        // case on the same base.
        base->m_baseFlags = 0;
        harness_.ClearCalls();
        harness_.Dispatch(kDock, DockPayload(c.fields));
        EXPECT_EQ(base->m_baseFlags, c.flags) << c.name;
        std::vector<std::string> expected = {"sound undock2.wav", "music DockedMusic DockedMusic"};
        expected.insert(expected.end(), kDockRefills.begin(), kDockRefills.end());
        expected.push_back("StationManager::OnDocked 3 " + std::to_string(c.fields.control));
        expected.insert(expected.end(), c.station.begin(), c.station.end());
        // Control level 0 asks for no vendor lists.
        if (c.fields.control > 0)
            expected.push_back("ControlManager::RequestVendibles");
        expected.push_back("GeneralPropManager::SetDescriptionText Fine goods");
        expected.push_back(std::string("GeneralPropManager::SetFullServiceVisible ") + (c.fullService ? "1" : "0"));
        EXPECT_EQ(harness_.Calls(), expected) << c.name;
    }
}

TEST_F(DockTest, WithoutTheStationWindowTheControlTabAsksForNothing)
{
    // The control level is still 2 here, so the missing RequestVendibles call is due to the
    // missing station window. Docking itself goes through without it.
    harness_.Logic().UnregisterHandler(managers::StationManager::kName,
                                       harness_.Logic().GetHandler(managers::StationManager::kName));
    harness_.ClearCalls();
    harness_.Dispatch(kDock, DockPayload({}));
    EXPECT_EQ(harness_.Calls(), Join({{"sound undock2.wav", "music DockedMusic DockedMusic"},
                                      kDockRefills,
                                      {"GeneralPropManager::SetDescriptionText Fine goods",
                                       "GeneralPropManager::SetFullServiceVisible 1"}}));
    EXPECT_EQ(dockedBaseId, 600);
}

TEST_F(DockTest, DockingAtWhatIsNotABaseWarnsAndChangesNothing)
{
    LogCapture log;
    harness_.ClearCalls();
    // An id nobody has, a planet and the player's own ship: the lookup and the type check end in
    // the same warning. The reply state stays DOCK_SENT, so the request still counts as open.
    for (int32_t id : {404, 650, 500})
        harness_.Dispatch(kDock, DockPayload({.base = id}));
    for (int32_t id : {404, 650, 500})
        EXPECT_EQ(log.Containing("SOB " + std::to_string(id) + " not found in SCMdock.").size(), 1u) << id;
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(dockedBaseId, 0);
    EXPECT_EQ(DockReplyState, DOCK_SENT);
    // A base is still there to dock at afterwards.
    harness_.Dispatch(kDock, DockPayload({}));
    EXPECT_EQ(dockedBaseId, 600);
}

TEST_F(DockTest, EveryCutOfTheFixedFieldsIsRefusedAndTheOptionalBytesNever)
{
    const std::vector<uint8_t> payload = DockPayload({});
    // The three optional bytes close the payload, so cutting there gives the forms with 0, 1 and 2
    // of them.
    const size_t fixed = payload.size() - 3;
    // The callback clears the docked base, because an accepted cut docks the player and would make
    // the handler ignore the messages after it.
    EXPECT_EQ(harness_.CutsNotRefused(kDock, payload, [] { dockedBaseId = 0; }),
              (std::vector<size_t>{fixed, fixed + 1, fixed + 2}));
    LogCapture log;
    dockedBaseId = 0;
    std::vector<uint8_t> longer = payload;
    // One byte beyond the last optional one fails the whole message. The docked base staying 0
    // shows that the length is checked before anything is changed.
    longer.push_back(0);
    harness_.Dispatch(kDock, longer);
    EXPECT_EQ(log.Containing("SC_dock too long").size(), 1u);
    EXPECT_EQ(dockedBaseId, 0);

    // The id alone, 4 bytes, is a complete undock message; the fifth byte is the optional clear
    // byte.
    EXPECT_EQ(harness_.CutsNotRefused(kUndock, WireBytes().I32(500).U8(1)), std::vector<size_t>{4});
}

TEST_F(DockTest, UndockingReturnsTheShipAndLeavesOrDeletesTheOtherDockedShips)
{
    LogCapture log;
    EventLineCapture events;
    harness_.Dispatch(kDock, DockPayload({}));
    // Ships announced as docked join the list of the base the player is docked at, in order of
    // arrival, so the dock message has to come first.
    harness_.Dispatch(kNewDockedSob, ShipPayload(501, {}));
    harness_.Dispatch(kNewDockedSob, ShipPayload(502, {}));
    ASSERT_EQ(base_->m_dockedShips, (std::list<int32_t>{500, 501, 502}));
    harness_.ClearCalls();

    // Without the clear byte the other ships stay docked, alive out of space.
    harness_.Dispatch(kUndock, WireBytes().I32(500));
    EXPECT_EQ(harness_.Calls(), Join({{"music Calm random", "StationManager::SetStationVisible 0"},
                                      kDockRefills,
                                      {"ControlManager::ClearVendorLists", "ConstructionManager::ResetConstruction"}}));
    EXPECT_EQ(dockedBaseId, 0);
    // The same object is back in the space table, so pointers to the ship survive a stay at the
    // base.
    EXPECT_EQ(sobs.at(500), ship_);
    EXPECT_FALSE(ship_->m_suppressed);
    EXPECT_EQ(base_->m_dockedShips, (std::list<int32_t>{501, 502}));
    EXPECT_TRUE(detachedSobs.contains(501));
    EXPECT_TRUE(detachedSobs.contains(502));
    EXPECT_EQ(log.Containing("Undocking 500.").size(), 1u);
    EXPECT_EQ(events.Narrow(), (std::vector<std::string>{"Docking at Haven", "Undocking from Haven"}));

    // With it they are deleted.
    harness_.Dispatch(kDock, DockPayload({}));
    harness_.Dispatch(kUndock, WireBytes().I32(500).U8(1));
    EXPECT_TRUE(base_->m_dockedShips.empty());
    EXPECT_FALSE(detachedSobs.contains(501));
    EXPECT_FALSE(detachedSobs.contains(502));
    EXPECT_EQ(sobs.at(500), ship_);
    EXPECT_EQ(GetPlayerShip(), ship_);
}

TEST_F(DockTest, UndockingWhileNotDockedOrForAShipTheBaseDoesNotHoldWarns)
{
    LogCapture log;
    harness_.ClearCalls();
    // The clear byte is set on purpose: with no docked base there is no list to clear, and the
    // ship in space must be untouched.
    harness_.Dispatch(kUndock, WireBytes().I32(500).U8(1));
    EXPECT_EQ(log.Containing("Received SCMundocked while not docked.").size(), 1u);
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_EQ(sobs.at(500), ship_);

    harness_.Dispatch(kDock, DockPayload({}));
    // Two things happen independently: removing the ship fails with a warning, and the player
    // still leaves the base. Ship 500 therefore stays in the list.
    harness_.Dispatch(kUndock, WireBytes().I32(777));
    EXPECT_EQ(log.Containing("Failed to remove ship from base in SCMundock.").size(), 1u);
    // The player leaves all the same; the player's ship, still listed, keeps its docked mark.
    EXPECT_EQ(dockedBaseId, 0);
    EXPECT_EQ(base_->m_dockedShips, std::list<int32_t>{500});
    EXPECT_TRUE(ship_->m_suppressed);
}
