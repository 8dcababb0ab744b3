// The commands that act on the galaxies, the player's ship and the network statistics.
#include "chat_fixture.h"

#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "model/objects/spaceship.h"
#include "net/network_statistics.h"
#include "support/wire_bytes.h"

namespace
{

constexpr int32_t kShipId = 500;
constexpr int8_t kRegion = 90;
constexpr int32_t kLayer = 7;

// The galaxy list, regions, hooks, autopilot and player ship used here outlive a test, so what the
// constructor and AddShip set up, the destructor has to undo. A test that changes further shared
// state must restore it itself, or the next test starts from it.
class WorldCommandsTest : public ChatTest
{
protected:
    WorldCommandsTest()
    {
        InstallGameStatusServices();
        // Four mappable galaxies on the layer, one of them owned; one owned but not on the map.
        for (int32_t id = 1; id <= 5; ++id)
        {
            GalaxyRecord& galaxy = galaxies[id];
            galaxy.id = id;
            galaxy.name = id == 1 ? "Alpha" : "Gal" + std::to_string(id);
            galaxy.regionId = kRegion;
            // Galaxies 2 and 5 are owned by team 3, and galaxy 5 is off the map. A count that
            // forgot the map check would give 2 owned of 5 instead of 1 of 4.
            galaxy.onMap = id == 5 ? 0 : 1;
            galaxy.owningTeamId = id == 2 || id == 5 ? 3 : 0;
        }
        regions.push_back({L"Test region", kRegion, kLayer});
        galaxyListComplete = true;
        // The list is static so that the hook can reach it without a capture, which also means
        // that it keeps the names from an earlier test until cleared.
        centred_.clear();
        chat::GetChatHooks().centreGalaxyMap = [](const std::string& name) { centred_.push_back(name); };
    }
    ~WorldCommandsTest() override
    {
        chat::GetChatHooks().centreGalaxyMap = nullptr;
        AutopilotStop();
        ClearAllSobs();
        SetPlayerShipId(0);
        galaxies.clear();
        // Drops only the last region, so this undoes the constructor's push_back as long as a test
        // appends none of its own.
        regions.pop_back();
        pendingAvoidNames.clear();
        galaxyListComplete = false;
    }
    void AddShip()
    {
        auto* ship = new Spaceship();
        ship->SetId(kShipId);
        // The fractions show how coordinates become integers in a packet: 1234.9 must arrive as
        // 1234 and -56.2 as -56, which is truncation towards zero and neither rounding nor
        // flooring.
        ship->m_x = 1234.9;
        ship->m_y = -56.2;
        addSob(ship);
        SetPlayerShipId(kShipId);
    }
    static inline std::vector<std::string> centred_;
};

} // namespace

TEST_F(WorldCommandsTest, SearchAndAutopilotFindTheGalaxyAndADockTarget)
{
    EXPECT_EQ(Run(L"/search Alpha :x"), 0);
    EXPECT_EQ(centred_, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(Run(L"/ap Alpha :12"), 0);
    EXPECT_EQ(AutopilotState, 4);
    EXPECT_EQ(Autopilot().finalBaseId, 12);
    // ":" and one digit is a station id too; ":x" is left out.
    EXPECT_EQ(Run(L"/ap Alpha :1 :x"), 0);
    EXPECT_EQ(Autopilot().finalBaseId, 1);
    // A command can return 0 and still print a complaint, so the lines shown by all three commands
    // are checked for the red colour.
    for (const ShownLine& line : Lines())
        EXPECT_NE(line.colour, chat::kCommandRed) << line;
}

TEST_F(WorldCommandsTest, AvoidWaitsForTheGalaxyListWhileItIsIncomplete)
{
    // The fixture marks the list as complete, so the waiting state has to be switched on here.
    // Both commands then return 1, but only the name given to /avoid is queued.
    galaxyListComplete = false;
    EXPECT_EQ(Run(L"/avoid Not Yet"), 1);
    EXPECT_EQ(Run(L"/avoidteam Later"), 1);
    EXPECT_EQ(pendingAvoidNames, std::set<std::string>{"Not Yet"});
}

TEST_F(WorldCommandsTest, CountOwnedGalsCountsTheMappableGalaxiesOfTheLayer)
{
    AddShip();
    // Layer 7 is reached through the test region. It holds galaxies 1 to 4 on the map and one of
    // them is owned, so 1 of 4 gives 25%. Layer 99999 matches nothing and must give 0% despite a
    // total of zero.
    EXPECT_EQ(Run(L"/CountOwnedGals 7"), 0);
    EXPECT_EQ(Run(L"/CountOwnedGals 99999"), 0);
    EXPECT_EQ(Lines(),
              (std::vector<ShownLine>{{"", chat::kInfoGrey, L"Galaxies Owned: 1 Total Gals: 4 (25%)"},
                                      {"", chat::kInfoGrey, L"Galaxies Owned: 0 Total Gals: 0 (0%)"}}));
}

TEST_F(WorldCommandsTest, TheAdministrativeRequestsGoToTheServerWhoDecides)
{
    EXPECT_EQ(Run(L"/AdminAddSOB 3"), 1) << "without a ship";
    AddShip();
    // 70000 does not fit the packet's 16-bit field and is sent as 32767, the largest value it can
    // hold, rather than wrapped round to 4464.
    EXPECT_EQ(Run(L"/AdminAddSOB 70000"), 0);
    // The arguments travel in reverse order: 77 5 is sent as 5 and then 77.
    EXPECT_EQ(Run(L"/AdminCheatTranswarp 77 5"), 0);
    EXPECT_EQ(Run(L"/AdminCheatTranswarp 77"), 4);
    EXPECT_EQ(Run(L"/AdminCheatTeleport 10 -20"), 0);
    const std::vector<SentPacket> sent = Sent();
    // Five commands ran but three packets went out: the call without a ship and the one with a
    // missing argument send nothing.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (SentPacket{51, WireBytes().Str("New SOB").I16(32767).I32(1234).I32(-56)}));
    EXPECT_EQ(sent[1], (SentPacket{138, WireBytes().I32(5).I32(77)}));
    EXPECT_EQ(sent[2].type, 245);
    // The teleport also moves the local ship at once. The first packet still carries the old
    // position because it was sent before that.
    const SpaceObject* ship = GetPlayerShip();
    EXPECT_EQ(ship->m_x, 10.0);
    EXPECT_EQ(ship->m_y, -20.0);
}

TEST_F(WorldCommandsTest, DebugNetSummarisesTheLastMinutePerMessageType)
{
    static std::wstring shown;
    chat::GetChatHooks().openTextEntry = [](const std::wstring& caption, const std::wstring& text,
                                            ILogicHandler*, const std::string&, int32_t, int32_t)
    { shown = caption + L"|" + text; };
    NetworkStatistics& statistics = NetworkStatistics::Instance();
    statistics.Clear();
    // Five records of 5000 bytes must merge into one line of 25000. With the 4 bytes below, the
    // upload is 25004 bytes, shown as 24 KB after dividing by 1024 and dropping the rest, while
    // the 10240 bytes received are still shown in bytes.
    for (int i = 0; i < 5; ++i)
        statistics.RecordSent(15, 5000);
    statistics.RecordSent(50, 4);
    statistics.RecordReceived(16, 10240);
    EXPECT_EQ(Run(L"/debug net"), 0);
    statistics.Clear();
    chat::GetChatHooks().openTextEntry = nullptr;
    EXPECT_EQ(shown, L"Copy paste me in a notepad or something.| Last minute worth of network data\n"
                     L"UPLOADS -- Total: 24 KB\n-- Summary -- \n-- msgId:15 total:25000 bytes\n"
                     L"-- msgId:50 total:4 bytes\n"
                     L"DOWNLOADS -- Total: 10240 B\n-- Summary -- \n-- msgId:16 total:10240 bytes\n");
}
