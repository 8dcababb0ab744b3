// The visage cache end to end: the client against the scripted test server's "visages" scenario, which checks
// the visage requests the client sends; the client's probe after each step shows the visages the objects
// hold.
#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"
#include "app/end_to_end/login_screen.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

namespace
{

using Pixel = std::function<bool(uint8_t red, uint8_t green, uint8_t blue)>;

// Where the last probe put each object in the window, by id.
std::map<int32_t, std::pair<int, int>> ScreenPlaces(const TempFolder& home)
{
    std::map<int32_t, std::pair<int, int>> places;
    const std::vector<std::string> lines = LogLinesStartingWith(home, "screen");
    if (lines.empty())
        return places;
    std::istringstream words(lines.back());
    std::string word;
    words >> word;
    int32_t id = 0;
    int x = 0;
    int y = 0;
    char colon = 0;
    char comma = 0;
    while (words >> id >> colon >> x >> comma >> y)
        places[id] = {x, y};
    return places;
}

// The pixels of the window's box (left, top, width, height) that are of the kind.
int PixelsOfKind(const std::vector<uint8_t>& window, int windowWidth, int left, int top, int width, int height,
                 const Pixel& kind)
{
    int count = 0;
    const int windowHeight = static_cast<int>(window.size() / 3) / windowWidth;
    for (int y = std::max(top, 0); y < std::min(top + height, windowHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, windowWidth); ++x)
        {
            const std::size_t at = (static_cast<std::size_t>(y) * windowWidth + x) * 3;
            count += kind(window[at], window[at + 1], window[at + 2]) ? 1 : 0;
        }
    return count;
}

bool Red(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && r > g + 60 && r > b + 60;
}
bool Bright(uint8_t r, uint8_t g, uint8_t b)
{
    return r + g + b >= 240;
}
// The hulls' red where only the ambient light reaches: the faces towards the camera (the sun's lamp stands in
// the plane of the objects, so it lights their sides).
bool HullRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 60 && r > g + 40 && r > b + 40;
}
bool Green(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 150 && g > r + 60 && g > b + 60;
}
// The name tags' relation colours: orange (relation 2) and deep sky blue (relation 3).
bool Orange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 180 && g >= 60 && g <= 170 && b <= 80;
}
bool SkyBlue(uint8_t r, uint8_t g, uint8_t b)
{
    return r <= 80 && g >= 130 && b >= 180;
}

} // namespace

// The visages drawn in the game, in through the login screen: the player's ship and two other ships on the
// three-material hull, a planet, a player base, then a laser from the player's ship toward Vega and a plasma
// shot. Once the camera has settled, the last probe gives each object's place in the window (the game view's
// projection); there the window shows the hulls' red, the sunlit sides of the planet and the base, Vega's
// orange and Deneb's blue name tags over their ships, the green beam halfway to Vega and the shot's red glow;
// the log has no read error. The faces towards the camera take the ambient light only (at the default
// ambient level, a third of the hulls' colour and an eighth of the planet's): the sun's lamp stands in the
// objects' plane and lights the sides that face the sun, where the planet shows the lamp's yellow.
TEST(ClientEndToEnd, ShipsAPlanetABaseALaserAndAPlasmaShotAreDrawnWhereTheProbePutsThem)
{
    TempFolder home;
    std::vector<std::string> arguments = kLoginArguments;
    arguments.insert(arguments.end(), {"--skill-stamp", DefaultSkillStamp()});
    TestServerProcess server("visages-drawn", arguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"asked-for 90 of 500", "asked-for 94 of 640", "asked-for 91 of 650", "asked-for 92 of 610", "arrived",
                         "asked-for 93 of 700", "asked-for 95 of 900", "shots"});
    Keyboard& keyboard = atTheDialog.keyboard;
    // The camera glides onto the player's ship over its first frames.
    keyboard.WaitForFrames(30);
    server.Signal(SIGUSR1);
    ExpectLines(server, {"settled"});
    const std::map<int32_t, std::pair<int, int>> places = ScreenPlaces(home);
    for (const int32_t id : {500, 501, 502, 610, 650, 900})
        ASSERT_TRUE(places.contains(id)) << id << " has no place in the window";
    const auto [width, height] = keyboard.WindowSize();
    ASSERT_GT(width, 0);

    struct Look
    {
        const char* what;
        std::pair<int, int> at;
        int left, top, right, bottom;
        bool (*kind)(uint8_t, uint8_t, uint8_t);
        int least;
    };
    const auto middle = [](std::pair<int, int> a, std::pair<int, int> b)
    { return std::pair<int, int>{(a.first + b.first) / 2, (a.second + b.second) / 2}; };
    // Boxes around each place: the hulls and bodies at their places, the tags around their ships.
    const Look looks[] = {
        {"the player's hull", places.at(500), -12, -12, 12, 12, &HullRed, 10},
        {"Vega's hull", places.at(501), -12, -12, 12, 12, &HullRed, 10},
        {"Deneb's hull", places.at(502), -12, -12, 12, 12, &HullRed, 10},
        {"the ocean planet's sunlit side", places.at(650), -20, -20, 20, 20, &Bright, 40},
        {"the player base's sunlit side", places.at(610), -15, -15, 15, 15, &Bright, 12},
        {"Vega's name tag", places.at(501), -60, -70, 60, 70, &Orange, 5},
        {"Deneb's name tag", places.at(502), -60, -70, 60, 70, &SkyBlue, 5},
        {"the beam halfway to Vega", middle(places.at(500), places.at(501)), -15, -15, 15, 15, &Green, 3},
        {"the plasma shot's glow", places.at(900), -10, -10, 10, 10, &Red, 10},
    };
    std::vector<uint8_t> window;
    std::vector<std::string> missing;
    const bool drawn = WaitUntil(
        [&]
        {
            window = ::WindowPixels(0, 0, width, height);
            missing.clear();
            for (const Look& look : looks)
                if (PixelsOfKind(window, width, look.at.first + look.left, look.at.second + look.top,
                                 look.right - look.left, look.bottom - look.top, look.kind) < look.least)
                    missing.push_back(look.what);
            return missing.empty();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(100));
    KeepPicture(window, width, height, "visages_drawn_window");
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const auto last = [&home](const char* word)
    {
        const std::vector<std::string> lines = LogLinesStartingWith(home, word);
        return lines.empty() ? std::string() : lines.back();
    };
    EXPECT_TRUE(drawn) << "not drawn where the probe puts them: " << testing::PrintToString(missing) << "\n"
                       << last("probe") << "\n" << last("nodes") << "\n" << last("screen");
    const std::string log = ReadFile(ClientLog(home));
    for (const char* refused : {" dropped at byte ", "Message too short", "Invalid parameters in", "nullirrmesh"})
        EXPECT_EQ(log.find(refused), std::string::npos) << refused;
}
