// The visage cache end to end: the client against the scripted test server's "visages" scenario, which checks
// the visage requests the client sends; the client's probe after each step shows the visages the objects
// hold.
#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <csignal>
#include <string>
#include <vector>

// An object naming an uncached visage is asked for exactly once and shows a plain placeholder (no visage id
// in the probe); the visage message replaces the placeholder; a second object naming the same id takes the
// cached visage without asking; new server globals empty the cache, so the id is asked for again. Then an AI
// station, a drone, a moon, an asteroid and a wormhole of the sample declarations are built: their graphs'
// main nodes are listed, and the log has no read or build error.
TEST(ClientEndToEnd, AnUncachedVisageIsAskedForOnceAndReplacesThePlaceholderUntilNewGlobalsEmptyTheCache)
{
    TempFolder home;
    TestServerProcess server("visages");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "asked-for 77 of 650", "placeholder", "replaced", "shared",
                         "new-globals", "asked-for 77 of 652", "asked-again", "asked-for 80 of 660",
                         "asked-for 81 of 661", "asked-for 82 of 662", "asked-for 83 of 663",
                         "asked-for 84 of 664", "bodies"});
    // The last visages are put on at their objects' next update: a drawn frame or two later.
    Keyboard frames;
    ASSERT_TRUE(frames.Ready());
    frames.WaitForFrames(2);
    server.Signal(SIGUSR1);
    ExpectLines(server, {"bodies-drawn"});
    CloseAndExpectBothPassed(server, client);
    const std::string rock = "650:SOB_PLANET:-400,200";
    const std::vector<std::string> probes = ProbeLines(home);
    ASSERT_EQ(probes.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(probes.begin(), probes.begin() + 5),
              (std::vector<std::string>{
                  "probe ship=0 docked=0 galaxy=0 objects=" + rock + " detached=",
                  "probe ship=0 docked=0 galaxy=0 objects=" + rock + " detached= visages=650:77:1",
                  "probe ship=0 docked=0 galaxy=0 objects=" + rock +
                      " 651:SOB_PLANET:100,100 detached= visages=650:77:1 651:77:1",
                  "probe ship=0 docked=0 galaxy=0 objects= detached=",
                  "probe ship=0 docked=0 galaxy=0 objects=652:SOB_PLANET:0,300 detached=",
              }));
    EXPECT_NE(probes.back().find(" visages=660:80:1 661:81:1 662:82:1 663:83:1 664:84:1"), std::string::npos)
        << probes.back();
    const std::vector<std::string> nodes = LogLinesStartingWith(home, "nodes");
    ASSERT_FALSE(nodes.empty());
    EXPECT_NE(nodes.back().find(" 660:base_mesh 661:base_mesh 662:moon_mesh 663:asteroid_mesh "
                                "664:wormhole_visage_container"),
              std::string::npos)
        << nodes.back();
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    for (const char* refused : {" dropped at byte ", "Message too short", "Invalid parameters in", "nullirrmesh"})
        EXPECT_EQ(log.find(refused), std::string::npos) << refused;
}

// A ship visage and a planet visage asked for and read in their own kinds: the objects show them, and the
// builders read the sample declarations without a read error in the log.
TEST(ClientEndToEnd, AShipAndAPlanetVisageArriveInTheirKindsAndBuildWithoutReadErrors)
{
    TempFolder home;
    TestServerProcess server("visage_kinds");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "asked-for 90 of 500", "asked-for 91 of 650", "kinds", "drawn"});
    CloseAndExpectBothPassed(server, client);
    const std::vector<std::string> probes = ProbeLines(home);
    ASSERT_GE(probes.size(), 2u);
    EXPECT_NE(probes.back().find(" visages=500:90:2 650:91:17"), std::string::npos) << probes.back();
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    for (const char* refused : {" dropped at byte ", "Message too short", "Invalid parameters in", "nullirrmesh"})
        EXPECT_EQ(log.find(refused), std::string::npos) << refused;
}
