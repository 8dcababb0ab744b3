// The tutorial end to end: the client against the scripted test server's "tutorial" scenario, logged in with
// nothing near the player's ship and a wormhole far away. The lost-player hint waits for thirty seconds of
// the client's game clock (its wait after a mission accepted, none since the start): the tests start that
// clock there, so the hint is due from the first frame in the world.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The client's tutorial file, in the folder of its settings.
void WriteTutorialFile(const TempFolder& home, const std::string& text)
{
    const std::string path = home.File("settings/quorvane/config/tutorial.xml");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

const std::vector<std::string> kClockPastTheHintsWait = {"ALSOFT_DRIVERS=null", "QUORVANE_TEST_GAME_CLOCK=30000"};
} // namespace

TEST(ClientEndToEnd, ALostPlayersHintTargetsTheFarWormhole)
{
    TempFolder home;
    TestServerProcess server("tutorial");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port(), QV_DATA_DIR, "", kClockPastTheHintsWait);
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "world", "targeted 700"});
    CloseAndExpectBothPassed(server, client);
}

TEST(ClientEndToEnd, ALostPlayersHintPresetAsShownTargetsNothing)
{
    TempFolder home;
    WriteTutorialFile(home, "<?xml version=\"1.0\"?>\n<events>\n  <!-- shown in an earlier run -->\n"
                            "  <event name=\"HINTlogintoofarway\" instances=\"3\"/>\n</events>\n");
    TestServerProcess server("tutorial", {"--quiet-pings", "10"});
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port(), QV_DATA_DIR, "", kClockPastTheHintsWait);
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "world", "no-target"});
    CloseAndExpectBothPassed(server, client);
}
