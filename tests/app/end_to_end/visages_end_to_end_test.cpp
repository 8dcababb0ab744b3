// The visage cache end to end: the client against the scripted test server's "visages" scenario, which checks
// the visage requests the client sends; the client's probe after each step shows the visages the objects
// hold.
#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>

namespace
{

// The pixels of a picture (RGB bytes) that show the "Ion Bolt" particles' green: the shot's own glow is red.
int GreenPixels(const std::vector<uint8_t>& rgb)
{
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        if (rgb[at + 1] >= 100 && rgb[at + 1] > rgb[at] + 50 && rgb[at + 1] > rgb[at + 2] + 30)
            ++count;
    return count;
}

} // namespace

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
                         "asked-for 84 of 664", "bodies", "bodies-drawn"});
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

// A plasma shot whose visage names an advanced particle system ("Ion Bolt" of the data's particle systems,
// drawn green around the shot's red glow): the particles show in the window right of the player's ship, where
// the shot stands, and the probe lists the system by the shot's id; once the server removes the shot the
// system is gone from the probe and its particles from the window.
TEST(ClientEndToEnd, APlasmaShotsAdvancedParticlesShowAndGoWithTheShot)
{
    TempFolder home;
    TestServerProcess server("plasma-particles");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "asked-for 95 of 900", "shot-shown"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    const auto [width, height] = keyboard.WindowSize();
    ASSERT_GT(width, 0);
    // The camera looks down on the player's ship at the window's centre; the shot stands 150 units right of it.
    const int left = width / 2 + 20;
    const int top = height / 2 - 100;
    constexpr int kSide = 200;
    std::vector<uint8_t> picture;
    const bool shown = WaitUntil(
        [&]
        {
            picture = WindowPixels(left, top, kSide, kSide);
            return GreenPixels(picture) >= 30;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
    // The picture the test judged, for a look after the run.
    std::ofstream(QV_TEST_OUTPUT_DIR "/plasma_particles.ppm", std::ios::binary)
        << "P6\n" << kSide << " " << kSide << "\n255\n" << std::string(picture.begin(), picture.end());
    ASSERT_TRUE(shown) << GreenPixels(picture) << " green pixels where the shot stands";
    server.Signal(SIGUSR1);
    ExpectLines(server, {"particles-seen", "shot-gone"});
    EXPECT_TRUE(WaitUntil([&] { return GreenPixels(WindowPixels(left, top, kSide, kSide)) == 0; },
                          std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << "the particles outlived the shot";
    CloseAndExpectBothPassed(server, client);
    const std::vector<std::string> probes = ProbeLines(home);
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_NE(probes[1].find(" visages=900:95:13 adv-plasma=900"), std::string::npos) << probes[1];
    EXPECT_EQ(probes[2].find("900"), std::string::npos) << probes[2];
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a message was refused";
}
