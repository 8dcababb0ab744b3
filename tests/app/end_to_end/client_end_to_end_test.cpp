// The client program under the test display against the scripted test server: it starts on a fresh
// settings folder, connects through the test hook, answers pings, survives the server dropping the
// connection, connects again, and shuts down in order when its window is closed.
#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "support/spawn_arguments.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/settings_on_disk.h"
#include "support/tga_image.h"
#include "support/wait_until.h"
#include "support/loopback_http_server.h"
#include "support/x11_window_name.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"
#include "app/end_to_end/login_screen.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// An X server of the test's own, which it can take away from the client.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        const std::string fd = std::to_string(pipeEnds[1]);
        // -noreset: without it the server resets whenever its last client leaves (the probe below), and
        // refuses connections while it does, which on a loaded machine outlasts the client's own retry.
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24",
                                              "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv = SpawnArguments(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        // The server writes the number and the newline in two writes, and ends when the second finds the
        // pipe closed: read up to the newline.
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (!number.empty() && c == '\n')
            name_ = ":" + number;
        // A new server on a loaded machine may still refuse its first connections; the client's own retry
        // is short, so wait here until the display answers.
        WaitUntil(
            [this]
            {
                Display* display = name_.empty() ? nullptr : XOpenDisplay(name_.c_str());
                if (display != nullptr)
                    XCloseDisplay(display);
                return name_.empty() || display != nullptr;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(20));
    }
    ~PrivateDisplay() { Stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& Name() const { return name_; }
    void Stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The atoms of a window's 32-bit property (a window type, a pid), empty when it has none.
std::vector<unsigned long> WindowProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr && actualFormat == 32)
    {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

// The first top-level window that process maps after the caller selected SubstructureNotify on the root;
// 0 when none comes within the limit. Event-driven: no polling of the window tree.
Window WaitForMappedWindowOf(Display* display, pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        while (XPending(display) > 0)
        {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == MapNotify &&
                WindowProperty(display, event.xmap.window, "_NET_WM_PID", XA_CARDINAL) ==
                    std::vector<unsigned long>{static_cast<unsigned long>(pid)})
                return event.xmap.window;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// A loopback port nobody listens on (free when asked; the test then starts its server there).
int FreeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(probe);
    return port;
}

// Places in the character, new account, faction and ship dialogs (data/UI/XML/character_select.xml,
// new_account.xml, faction_select.xml and ship_select_volcom.xml), in the 1024 x 768 window; the login
// dialog's and the character buttons' are in login_screen.h.
constexpr int kNewCharacterX = kCharacterLeft + 416 + 94;
constexpr int kNewCharacterNameY = kCharacterTop + 28 + 36;
constexpr int kCreateCharacterY = kCharacterTop + 28 + 66;
constexpr int kChooseFactionY = kCharacterTop + 28 + 96;
constexpr int kAccountLeft = 512 - 180;
constexpr int kAccountTop = 384 - 132;
constexpr int kAccountFieldX = kAccountLeft + 230;
constexpr int AccountFieldY(int row) { return kAccountTop + 51 + row * 30; }
constexpr int kCreateAccountX = kAccountLeft + 188;
constexpr int kCreateAccountY = kAccountTop + 235;
constexpr int kFactionVolcomX = 512 - 180 + 96;
constexpr int kFactionY = 384 - 84 + 101;
constexpr int kSecondShipX = 512 - 180 + 264;
constexpr int kFirstShipRowY = 384 - 105 + 101;

// Places in the start-up options screen's layout (data/UI/XML/startup_options.xml), in the window: the
// dialog, the level list and its first entry, the start-up box, the start button, and the rows that the
// display's size (the resolution) and the available memory (the full-quality box) decide.
constexpr int kStartupLeft = 312;
constexpr int kStartupTop = 200;
constexpr int kStartupWidth = 400;
constexpr int kStartupHeight = 230;
constexpr int kStartupLevelX = 584;
constexpr int kStartupLevelY = 251;
constexpr int kStartupFirstEntryY = 271;
constexpr int kStartupShowBoxX = 340;
constexpr int kStartupShowBoxY = 366;
constexpr int kStartupStartX = 629;
constexpr int kStartupStartY = 403;
constexpr int kStartupResolutionRowTop = 70;
constexpr int kStartupResolutionRowBottom = 92;
constexpr int kStartupMemoryRowTop = 130;
constexpr int kStartupMemoryRowBottom = 152;

// The client's window is up (within half a minute) and the start-up options screen drawn: a keyboard (and
// mouse) for it, asked again until it finds the window.
void AtTheStartupScreen(std::optional<Keyboard>& keyboard)
{
    WaitUntil(
        [&]
        {
            keyboard.emplace();
            return keyboard->Ready();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20));
    // Drawn: the dialog's title bar is no longer black.
    EXPECT_TRUE(WaitUntil(
        []
        {
            const std::vector<uint8_t> title = WindowPixels(kStartupLeft, kStartupTop, kStartupWidth, 4);
            return std::any_of(title.begin(), title.end(), [](uint8_t v) { return v > 0; });
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the start-up options screen was not drawn within half a minute";
    if (keyboard->Ready())
        keyboard->WaitForFrames(2);
}

// As a new player: with untick, the start-up box is unticked; then Start.
void PressStartOnTheStartupScreen(Keyboard& keyboard, bool untick)
{
    if (untick)
        keyboard.Click(kStartupShowBoxX, kStartupShowBoxY);
    keyboard.Click(kStartupStartX, kStartupStartY);
}

// How many pixels of two RGB pictures of one size differ by more than a rounding, the masked rows (from, to)
// left out.
int DifferingPixels(const std::vector<uint8_t>& a, const std::string& b, int width, int height,
                    const std::vector<std::pair<int, int>>& masked)
{
    int differing = 0;
    for (int y = 0; y < height; ++y)
    {
        if (std::any_of(masked.begin(), masked.end(),
                        [y](const std::pair<int, int>& rows) { return y >= rows.first && y < rows.second; }))
            continue;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::size_t at = static_cast<std::size_t>((y * width + x) * 3 + c);
                if (std::abs(int(a[at]) - int(uint8_t(b[at]))) > 12)
                {
                    ++differing;
                    break;
                }
            }
    }
    return differing;
}

// The window's rectangle comes to match a stored binary PPM of the end-to-end references within half a
// minute (the client draws at its own pace), the masked rows (from, to) left out, a few pixels allowed to
// differ slightly. QV_UPDATE_REFERENCES=1 stores the rectangle once the client has drawn it.
void ExpectWindowMatchesReference(int left, int top, int width, int height, const std::string& name,
                                  const std::vector<std::pair<int, int>>& masked)
{
    const std::string path = (std::string(QV_E2E_REFERENCE_DIR) + "/") + name + ".ppm";
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::size_t size = static_cast<std::size_t>(width * height * 3);
    if (const char* update = std::getenv("QV_UPDATE_REFERENCES"); update != nullptr && std::string(update) == "1")
    {
        // Drawn: its pixels have stopped changing.
        std::vector<uint8_t> last;
        for (int tries = 0; tries < 60; ++tries)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::vector<uint8_t> now = WindowPixels(left, top, width, height);
            if (now.size() == size && now == last && std::any_of(now.begin(), now.end(), [](uint8_t v) { return v > 0; }))
                break;
            last = std::move(now);
        }
        std::ofstream(path, std::ios::binary) << header << std::string(last.begin(), last.end());
    }
    const std::string stored = ReadFile(path);
    ASSERT_EQ(stored.size(), header.size() + size) << path << " is missing or of another size";
    ASSERT_EQ(stored.substr(0, header.size()), header);
    const std::string reference = stored.substr(header.size());
    std::vector<uint8_t> rgb;
    int differing = width * height;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (differing > width * height / 200 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rgb = WindowPixels(left, top, width, height);
        if (rgb.size() == size)
            differing = DifferingPixels(rgb, reference, width, height, masked);
    }
    if (differing > width * height / 200)
    {
        const std::string actual = (std::string(QV_TEST_OUTPUT_DIR) + "/") + name + ".actual.ppm";
        std::ofstream(actual, std::ios::binary) << header << std::string(rgb.begin(), rgb.end());
        ADD_FAILURE() << differing << " pixels differ from " << path << "; the window's are in " << actual;
    }
}

// Frames after the world's arrival until the ship sees its objects.
constexpr int kFramesToSeeTheWorld = 2;

// The world the server sends has arrived, and the ship can see it: a keyboard for the client's window.
Keyboard InTheWorld(TestServerProcess& server)
{
    ExpectLines(server, {"asked-for-globals", "world-taken"});
    Keyboard keyboard;
    // The objects become visible to the ship in the frames after their arrival.
    if (keyboard.Ready())
        keyboard.WaitForFrames(kFramesToSeeTheWorld);
    return keyboard;
}

} // namespace

TEST(ClientEndToEnd, ConnectsReconnectsAndShutsDownInOrderThenStartsAgainFromItsSettings)
{
    TempFolder home;
    {
        TestServerProcess server("reconnect");
        ASSERT_GT(server.Port(), 0);
        ClientProcess client(home, server.Port(), QV_DATA_DIR, "", {"ALSOFT_DRIVERS=null"}, {}, QV_CLIENT, true);
        ASSERT_TRUE(client.Started());
        std::optional<Keyboard> keyboard;
        AtTheStartupScreen(keyboard);
        ASSERT_TRUE(keyboard->Ready());
        PressStartOnTheStartupScreen(*keyboard, true);
        ExpectLines(server, {"asked-for-globals", "ponged", "closed", "asked-for-globals", "reconnected",
                             "ponged-again"});
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(server.ReadLine(), "passed") << "the client logged out before it closed";
        EXPECT_EQ(server.Wait(), 0);
        EXPECT_EQ(client.Wait(), 0);
    }
    const std::string log = ClientLog(home);
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    ASSERT_TRUE(std::filesystem::exists(settings));
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_NE(ReadFile(log).find("Settings created in " + settings), std::string::npos);
    EXPECT_NE(ReadFile(log).find("Quorvane ended"), std::string::npos);

    // The second start reads the settings back and appends to the same log.
    {
        TestServerProcess server("silent");
        ClientProcess client(home, server.Port());
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(server.ReadLine(), "passed");
        EXPECT_EQ(client.Wait(), 0);
    }
    const std::string appended = ReadFile(log);
    EXPECT_NE(appended.find("Settings read from " + settings), std::string::npos);
    EXPECT_NE(appended.find("Settings created in"), std::string::npos) << "the first start's lines stay";
}

// A new player's first start shows the start-up options screen; "Low" chosen, the start-up box unticked and
// Start pressed, the client goes on to its login screen with the choice saved, and the next start goes
// there at once.
TEST(ClientEndToEnd, AFirstStartAsksForTheGraphicsSettingsAndTheNextGoesStraightOn)
{
    TempFolder home;
    {
        TestServerProcess server("silent");
        ASSERT_GT(server.Port(), 0);
        ClientProcess client(home, server.Port(), QV_DATA_DIR, "", {"ALSOFT_DRIVERS=null"}, {}, QV_CLIENT, true);
        ASSERT_TRUE(client.Started());
        std::optional<Keyboard> keyboard;
        AtTheStartupScreen(keyboard);
        ASSERT_TRUE(keyboard->Ready());
        keyboard->Click(kStartupLevelX, kStartupLevelY);
        keyboard->Click(kStartupLevelX, kStartupFirstEntryY);
        keyboard->Click(kStartupShowBoxX, kStartupShowBoxY);
        ExpectWindowMatchesReference(kStartupLeft, kStartupTop, kStartupWidth, kStartupHeight, "startup_screen_low",
                                     {{kStartupResolutionRowTop, kStartupResolutionRowBottom},
                                      {kStartupMemoryRowTop, kStartupMemoryRowBottom}});
        keyboard->Click(kStartupStartX, kStartupStartY);
        // Connected after the set-up, from the main loop: the screen has ended and the login screen is up.
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        CloseAndExpectBothPassed(server, client);
    }
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    EXPECT_EQ(SettingOnDisk(settings, "show_startup_options"), "0");
    EXPECT_EQ(SettingOnDisk(settings, "graphics_level", true), "LOW");
    EXPECT_EQ(SettingOnDisk(settings, "aa", true), "1");

    {
        TestServerProcess server("silent");
        ClientProcess client(home, server.Port());
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        CloseAndExpectBothPassed(server, client);
    }
    const std::string log = ReadFile(ClientLog(home));
    const std::string shown = "The start-up options screen is shown";
    ASSERT_NE(log.find(shown), std::string::npos);
    EXPECT_EQ(log.find(shown, log.find(shown) + 1), std::string::npos) << "shown again at the second start";
}

// Closing the window on the start-up options screen ends the client in order.
TEST(ClientEndToEnd, ClosingTheWindowOnTheStartupScreenEndsInOrder)
{
    TempFolder home;
    ClientProcess client(home, 0, QV_DATA_DIR, "", {"ALSOFT_DRIVERS=null"}, {}, QV_CLIENT, true);
    ASSERT_TRUE(client.Started());
    std::optional<Keyboard> keyboard;
    AtTheStartupScreen(keyboard);
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(client.Wait(), 0);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_NE(log.find("The window was closed on the start-up options screen"), std::string::npos);
    EXPECT_NE(log.find("Quorvane ended"), std::string::npos);
}

// A desktop logout (SIGTERM) on the start-up options screen ends the client in order, its settings saved
// and the reason on standard error.
TEST(ClientEndToEnd, ATerminationRequestOnTheStartupScreenEndsInOrderAndSaves)
{
    TempFolder home;
    ClientProcess client(home, 0, QV_DATA_DIR, "", {"ALSOFT_DRIVERS=null"}, {}, QV_CLIENT, true);
    ASSERT_TRUE(client.Started());
    std::optional<Keyboard> keyboard;
    AtTheStartupScreen(keyboard);
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    ASSERT_TRUE(std::filesystem::remove(settings));
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitAtMost(std::chrono::seconds(30)), 0) << "-2: still running";
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_NE(ReadFile(home.File("stderr.txt"))
                  .find("quorvane: ended by a termination request on the start-up options screen"),
              std::string::npos);
}

// A start-up options screen whose layout cannot be built ends the start with the reason, instead of
// showing an empty window for ever. The data folder is the project's, through links, with a broken
// UI/XML/startup.xml.
TEST(ClientEndToEnd, AStartupScreenThatCannotBeBuiltEndsTheStartWithItsReason)
{
    namespace fs = std::filesystem;
    TempFolder home;
    const fs::path data = home.File("data");
    const fs::path source = QV_DATA_DIR;
    for (const fs::path& folder : {fs::path(), fs::path("UI"), fs::path("UI/XML")})
    {
        fs::create_directories(data / folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(source / folder))
        {
            const fs::path name = folder / entry.path().filename();
            if (name != "UI" && name != "UI/XML" && name != "UI/XML/startup.xml")
                fs::create_symlink(entry.path(), data / name);
        }
    }
    std::ofstream(data / "UI/XML/startup.xml") << "<dialogs><dialog";
    ClientProcess client(home, 0, data.string(), "", {"ALSOFT_DRIVERS=null"}, {}, QV_CLIENT, true);
    ASSERT_TRUE(client.Started());
    const std::string reason = "quorvane: The start-up options screen (UI/XML/startup.xml) could not be built.";
    for (int tries = 0; tries < 600 && ReadFile(home.File("stderr.txt")).find(reason) == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(ReadFile(home.File("stderr.txt")).find(reason), std::string::npos);
    // The reason's box waits for the player; a desktop logout closes it and the client ends.
    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitAtMost(std::chrono::seconds(30)), 1) << "-2: still running";
    EXPECT_TRUE(fs::exists(home.File("settings/quorvane/config/UserConfig.xml")));
}

// The world arrives (SC_newcontrol, then the player's ship, a station, a wormhole and another ship) and the
// targeting keys, pressed as a player would, reach the server: next target, next target with the modifier
// held, and the mark-as-enemy key.
TEST(ClientEndToEnd, TargetingKeysInAWorldFromTheServer)
{
    TempFolder home;
    TestServerProcess server("targeting");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = InTheWorld(server);
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_z);
    ASSERT_EQ(server.ReadLine(), "targeted 600");
    keyboard.Stroke(XK_z, true);
    ASSERT_EQ(server.ReadLine(), "targeted 800");
    keyboard.Stroke(XK_F6);
    ASSERT_EQ(server.ReadLine(), "marked");
    CloseAndExpectBothPassed(server, client);
    EXPECT_EQ(ProbeLines(home), std::vector<std::string>{
                                    "probe ship=500 docked=0 galaxy=0 objects=500:SOB_SPACESHIP:0,0 "
                                    "600:SOB_SPACEBASE:150,0 700:SOB_WORMHOLE:-150,0 800:SOB_SPACESHIP:0,100 detached="});
}

// The world messages, each step followed by a ping: the client's probe line after each answer shows what it
// made of them (the scenario checks that each galaxy record of the list is answered until the list's end).
TEST(ClientEndToEnd, TheWorldMessagesBuildGalaxiesObjectsAndTheirMotion)
{
    TempFolder home;
    TestServerProcess server("world");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "in-alpha", "galaxy-list", "objects", "moved", "planet-gone",
                         "in-beta", "new-station"});
    CloseAndExpectBothPassed(server, client);
    const std::string alpha = "probe ship=0 docked=0 galaxy=3 objects= detached=";
    EXPECT_EQ(ProbeLines(home),
              (std::vector<std::string>{
                  alpha,
                  alpha,
                  "probe ship=500 docked=0 galaxy=3 objects=500:SOB_SPACESHIP:0,0 600:SOB_SPACEBASE:300,0 "
                  "650:SOB_PLANET:-400,200 700:SOB_WORMHOLE:0,-500 detached=",
                  "probe ship=500 docked=0 galaxy=3 objects=500:SOB_SPACESHIP:1000,0 600:SOB_SPACEBASE:2120,250 "
                  "650:SOB_PLANET:-400,200 700:SOB_WORMHOLE:-700,-700 detached=",
                  "probe ship=500 docked=0 galaxy=3 objects=500:SOB_SPACESHIP:1000,0 600:SOB_SPACEBASE:2120,250 "
                  "700:SOB_WORMHOLE:-700,-700 detached=",
                  "probe ship=500 docked=0 galaxy=4 objects=500:SOB_SPACESHIP:1000,0 detached=",
                  "probe ship=500 docked=0 galaxy=4 objects=500:SOB_SPACESHIP:1000,0 900:SOB_SPACEBASE:50,60 "
                  "detached=",
              }));
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a world message was refused";
}

// Where the station window's controls are in the 1024 x 768 window, from station.xml and station_trade.xml:
// the window at (120, 60) with its tab row (8, 30) 22 px high and its undock button (482, 466, 632, 490); the
// trade page at (12, 60) in it, its goods table at (4, 30) with a header row and rows 21 px high, and its Sell
// button (180, 358, 260, 382).
// The General page's Contact button.
constexpr int kStationContactX = 120 + 12 + 8 + 70;
constexpr int kStationContactY = 60 + 60 + 364 + 12;
constexpr int kStationTradeTabX = 120 + 8 + 102;
constexpr int kStationTabsY = 60 + 30 + 11;
constexpr int kFirstGoodX = 120 + 12 + 4 + 200;
constexpr int kFirstGoodY = 60 + 60 + 30 + 21 + 10;
constexpr int kSellX = 120 + 12 + 220;
constexpr int kSellY = 60 + 60 + 370;
// The Storage tab, seventh in the row of a player-run station the player controls (General, Trade, Skills,
// Neural Replacement, Control, Items, Storage), and the first row of the locker's table, placed as the trade's.
constexpr int kStationStorageTabX = 120 + 540;
// The ship window (ship_inventory.xml) at (390, 10), over the station window's right part: its title, its
// Unequip filter (138, 54, 198, 76) and its table (10, 112) with a header row and rows 21 px high.
constexpr int kShipWindowTitleX = 390 + 300;
constexpr int kShipWindowTitleY = 10 + 8;
constexpr int kShipUnequipX = 390 + 168;
constexpr int kShipUnequipY = 10 + 65;
constexpr int kShipFirstRowX = 390 + 200;
constexpr int kShipFirstRowY = 10 + 112 + 21 + 10;
// The part of the locker's rows that the ship window leaves uncovered.
constexpr int kLockerVisibleLeft = kFirstGoodX - 150;
constexpr int kLockerVisibleWidth = 380 - kLockerVisibleLeft;
constexpr int kUndockX = 120 + 557;
constexpr int kUndockY = 60 + 478;

// Docking with the player's ship, a second ship of the player's docked in the base, the ship's cargo and the
// station's goods, a quantity, the credits and the shields, the target the server sets (a known object is
// targeted and the server told, an unknown id sends nothing); the General page's missions (the lone completed
// one asked for at once, the first one by the Contact button); then the station window's Trade page: the
// station's goods listed, one bought by double click (the server answers with the credits and the item) and
// sold with the Sell button; the Storage page with the locker the server lists, whose first row a double
// click moves to the ship, and the ship window the server opens, whose first row dragged onto the locker's
// table moves into the locker (which then lists it); the Undock button and the server's undock that clears the base's other ships;
// docked again without shields, the question closed without a button keeps the player docked. The probe
// after each step shows the docked base, its ships, the credits and both containers' items.
TEST(ClientEndToEnd, DockingAtAStationAndLeavingIt)
{
    TempFolder home;
    TestServerProcess server("station");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "control", "docked", "second-ship", "items", "targeted 600",
                         "unknown-target", "mission-asked"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Click(kStationContactX, kStationContactY);
    ExpectLines(server, {"mission-contacted"});
    keyboard.Click(kStationTradeTabX, kStationTabsY);
    ExpectLines(server, {"goods-listed"});
    // The table takes the goods a moment after the list's end: the first row shows its text first.
    ASSERT_TRUE(WaitUntil([] { return LightPixels(::WindowPixels(kFirstGoodX - 150, kFirstGoodY - 4, 300, 9)) >= 20; },
                          std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the trade table shows no first row";
    keyboard.DoubleClick(kFirstGoodX, kFirstGoodY);
    ExpectLines(server, {"bought"});
    keyboard.Click(kFirstGoodX, kFirstGoodY);
    keyboard.Click(kSellX, kSellY);
    ExpectLines(server, {"sold", "locker-listed"});
    keyboard.Click(kStationStorageTabX, kStationTabsY);
    ExpectLines(server, {"locker-opened"});
    ASSERT_TRUE(WaitUntil([] { return LightPixels(::WindowPixels(kFirstGoodX - 150, kFirstGoodY - 4, 300, 9)) >= 20; },
                          std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the locker table shows no first row";
    keyboard.DoubleClick(kFirstGoodX, kFirstGoodY);
    ExpectLines(server, {"locker-moved", "inventory-opened"});
    // The ship window in front, its unequipped items listed; its first row dragged onto the locker's table.
    keyboard.Click(kShipWindowTitleX, kShipWindowTitleY);
    keyboard.Click(kShipUnequipX, kShipUnequipY);
    ASSERT_TRUE(WaitUntil([] { return LightPixels(::WindowPixels(kShipFirstRowX - 150, kShipFirstRowY - 4, 300, 9)) >= 20; },
                          std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the ship window shows no first row";
    // Selected by a click away from where the drag starts, so that the drag's press makes no double click.
    keyboard.Click(kShipFirstRowX - 100, kShipFirstRowY);
    keyboard.Drag(kShipFirstRowX, kShipFirstRowY, kFirstGoodX - 60, kFirstGoodY + 60);
    ExpectLines(server, {"locker-stored"});
    ASSERT_TRUE(WaitUntil(
        [] { return LightPixels(::WindowPixels(kLockerVisibleLeft, kFirstGoodY + 21 - 4, kLockerVisibleWidth, 9)) >= 20; },
        std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the locker does not list the stored item";
    keyboard.Click(kUndockX, kUndockY);
    ExpectLines(server, {"undocked", "docked-unshielded"});
    // The shield question, closed without a button: the player stays docked (the server hears no undock).
    keyboard.Click(kUndockX, kUndockY);
    keyboard.Stroke(XK_Escape);
    CloseAndExpectBothPassed(server, client);
    const std::string objects = " galaxy=3 objects=500:SOB_SPACESHIP:300,0 600:SOB_SPACEBASE:300,0 detached=";
    const std::string bothShips = objects + "501 docked-ships=500 501";
    EXPECT_EQ(ProbeLines(home), (std::vector<std::string>{
                                    "probe ship=0 docked=0" + objects,
                                    "probe ship=500 docked=0" + objects,
                                    "probe ship=500 docked=600" + objects + " docked-ships=500 credits=0 items=500: 600:",
                                    "probe ship=500 docked=600" + bothShips + " credits=0 items=500: 600:",
                                    "probe ship=500 docked=600" + bothShips + " credits=12345 items=500:900x7 600:4x1,5x9",
                                    "probe ship=500 docked=600" + bothShips + " credits=12345 items=500:900x7 600:4x1,5x9",
                                    "probe ship=500 docked=600" + bothShips + " credits=12345 items=500:900x7 600:4x1,5x9",
                                    "probe ship=500 docked=600" + bothShips +
                                        " credits=12295 items=500:900x7,902x1 600:4x1,5x9",
                                    "probe ship=500 docked=600" + bothShips +
                                        " credits=12295 items=500:900x7,902x1 600:4x1,5x9",
                                    "probe ship=500 docked=600" + bothShips +
                                        " credits=12295 items=500:900x7,902x1 600:4x1,5x9 shown=shipInventoryDialog",
                                    "probe ship=500 docked=600" + bothShips +
                                        " credits=12295 items=500:900x7,902x1 600:4x1,5x9 shown=shipInventoryDialog",
                                    "probe ship=500 docked=0" + objects,
                                    "probe ship=500 docked=600" + objects +
                                        " docked-ships=500 credits=12295 items=500:900x7,902x1 600:4x1,5x9",
                                }));
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_NE(log.find("SCMdock received."), std::string::npos);
    EXPECT_NE(log.find("Docking at: Haven."), std::string::npos);
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a station message was refused";
}

// Prompts the server opens, answered as a player answers them: a rename prompt with an empty text takes
// "Nova" and Return (the server checks the answer), a second one is cancelled with Escape and sends nothing
// (the next thing the server hears is the target it moved after it), and the server's modal message holds
// back the next target until Return closes its box; a ping after it is answered. A credit prompt opens the
// quantity entry: "5k" and Return send 5000.
TEST(ClientEndToEnd, PromptsFromTheServerAreAnsweredCancelledAndClosed)
{
    TempFolder home;
    TestServerProcess server("prompts");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "world", "rename-up"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_n, true);
    keyboard.Type("ova");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"renamed", "second-up"});
    keyboard.Type("x");
    keyboard.Stroke(XK_Escape);
    ExpectLines(server, {"cancelled", "box-up"});
    // The server moves the target and pings: the pong comes first while the box holds the target back.
    ASSERT_EQ(server.ReadLine(), "target-held") << "the target came through while the box was up";
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"box-closed", "pinged", "gift-up"});
    keyboard.Type("5k");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"gift-sent"});
    CloseAndExpectBothPassed(server, client);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a prompt was refused";
}

// The character windows as the server feeds them in the world, logged in through the login screen: kills,
// skill levels and points, one class skill point, a notification and a black-box text are all read (the ping
// after them is answered) and none is refused; the notification's cell shows in the grid. The character key
// opens the sheet; its class skill tab shows the tree, whose next class node (trainable: a white frame) asks
// the server to train the class; the server's new level turns the node trained (a teal frame). With the sheet
// closed, a story opens the story box, whose Next shows the second page, and Close closes it. Then the
// player's missions: the missions key opens the sheet's missions page, which asks for the list once; a click
// on the first row asks for that mission's texts, which the server sends. That mission is inactive: the page's
// Activate asks the server to activate it, whose new details put it in the tracker under the mission the
// tracker followed from the list: with the sheet closed, the tracker shows both, the new one expanded. The page's Lockouts button opens the lockouts window, which asks for its
// list.
TEST(ClientEndToEnd, TheCharacterWindowsTakeWhatTheServerSends)
{
    // The notifications grid's first cell; the sheet's class skill tab and, on its page, the class's third
    // node with its frame; the story box and its buttons (data/UI/XML, the dialogs centred or at their place).
    constexpr int kGridLeft = 600;
    constexpr int kGridTop = 44;
    constexpr int kClassSkillsTabX = 560;
    constexpr int kClassSkillsTabY = 122;
    constexpr int kClassNodeLeft = 386;
    constexpr int kClassNodeTop = 280;
    constexpr int kClassNodeSide = 52;
    constexpr int kStoryLeft = 262;
    constexpr int kStoryTop = 180;
    constexpr int kStoryNextX = 686;
    constexpr int kStoryCloseX = 512;
    constexpr int kStoryButtonsY = 435;
    // The first row of the missions table, in the sheet at its layout's place.
    constexpr int kFirstMissionX = 380;
    constexpr int kFirstMissionY = 204;
    constexpr int kLockoutsX = 674;
    constexpr int kLockoutsY = 463;
    constexpr int kActivateX = 284;
    constexpr int kActivateY = 463;
    // The mission tracker's panel with its first two entries (data/UI/XML/mission_tracker.xml).
    constexpr int kTrackerLeft = 744;
    constexpr int kTrackerTop = 120;
    constexpr int kTrackerWidth = 272;
    constexpr int kTrackerHeight = 160;
    TempFolder home;
    TestServerProcess server("character-windows", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"windows-fed"});
    Keyboard& keyboard = atTheDialog.keyboard;
    keyboard.WaitForFrames(2);
    ExpectWindowMatchesReference(kGridLeft, kGridTop, 248, 44, "notification_cell", {});

    keyboard.Stroke(XK_c);
    keyboard.WaitForFrames(2);
    keyboard.Click(kClassSkillsTabX, kClassSkillsTabY);
    ExpectWindowMatchesReference(kClassNodeLeft, kClassNodeTop, kClassNodeSide, kClassNodeSide,
                                 "class_node_trainable", {});
    keyboard.Click(kClassNodeLeft + kClassNodeSide / 2, kClassNodeTop + kClassNodeSide / 2);
    ExpectLines(server, {"asked-to-train 100", "class-trained"});
    ExpectWindowMatchesReference(kClassNodeLeft, kClassNodeTop, kClassNodeSide, kClassNodeSide,
                                 "class_node_trained", {});
    keyboard.Stroke(XK_c);
    keyboard.WaitForFrames(2);
    server.Signal(SIGUSR1);

    ExpectLines(server, {"story-sent"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kStoryNextX, kStoryButtonsY);
    ExpectWindowMatchesReference(kStoryLeft, kStoryTop, 484, 280, "story_box_second_page", {});
    keyboard.Click(kStoryCloseX, kStoryButtonsY);

    ExpectLines(server, {"missions-listed"});
    keyboard.Stroke(XK_j);
    ExpectLines(server, {"missions-page-open"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kFirstMissionX, kFirstMissionY);
    ExpectLines(server, {"mission-shown"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kActivateX, kActivateY);
    ExpectLines(server, {"activated 11", "tracked"});
    // The sheet covers the tracker's left edge: the player closes it to read the tracker, then opens it again.
    keyboard.Stroke(XK_j);
    keyboard.WaitForFrames(2);
    ExpectWindowMatchesReference(kTrackerLeft, kTrackerTop, kTrackerWidth, kTrackerHeight, "mission_tracker", {});
    keyboard.Stroke(XK_j);
    keyboard.WaitForFrames(2);
    keyboard.Click(kLockoutsX, kLockoutsY);
    ExpectLines(server, {"lockouts-listed"});
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a character window message was refused";
    EXPECT_EQ(log.find("notifications grid exists"), std::string::npos) << "the notification was dropped";
}

// Docked at a station, a mission giver offers a mission in its window; the player's click on Accept sends the
// acceptance of that mission, whose bytes the server checks.
TEST(ClientEndToEnd, AtTheStationTheGiversAcceptTakesTheMission)
{
    // The giver's main button (data/UI/XML/agent.xml: the window at 262, 140, the button at 188, 282).
    constexpr int kAcceptX = 262 + 253;
    constexpr int kAcceptY = 140 + 294;
    TempFolder home;
    TestServerProcess server("mission-giver", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"docked", "offered"});
    Keyboard& keyboard = atTheDialog.keyboard;
    keyboard.WaitForFrames(2);
    keyboard.Click(kAcceptX, kAcceptY);
    ExpectLines(server, {"accepted 21"});
    CloseAndExpectBothPassed(server, atTheDialog.client);
}

// Docked without a ship of their own, the player takes the first ship docked for them: the server checks the
// ship's selection.
TEST(ClientEndToEnd, DockedWithoutAShipThePlayerSelectsTheShipDockedForThem)
{
    TempFolder home;
    TestServerProcess server("station-select");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "docked", "selected", "second-ship"});
    CloseAndExpectBothPassed(server, client);
    const std::vector<std::string> probes = ProbeLines(home);
    ASSERT_EQ(probes.size(), 3u);
    const std::string objects = " galaxy=3 objects=500:SOB_SPACESHIP:300,0 600:SOB_SPACEBASE:300,0 detached=";
    EXPECT_EQ(probes[1], "probe ship=0 docked=600" + objects + " docked-ships= credits=0 items=0: 600:");
    EXPECT_EQ(probes[2], "probe ship=501 docked=600" + objects + "501 docked-ships=501 credits=0 items=501: 600:");
}

// A server that finds the client too old: the client, copied into an installation folder of its own with a
// recording "refitter.exe" beside it, starts that updater there with "-autostart", logs out and ends with 0.
TEST(ClientEndToEnd, ADemandedUpdateStartsTheUpdaterBesideTheClientAndTheClientEnds)
{
    namespace fs = std::filesystem;
    TempFolder home;
    const fs::path install = home.File("install");
    fs::create_directories(install);
    const std::string client = (install / "Quorvane.exe").string();
    std::error_code linked;
    fs::create_hard_link(QV_CLIENT, client, linked);
    if (linked)
        fs::copy_file(QV_CLIENT, client);
    const std::string record = home.File("updater-started");
    const std::string updater = (install / "refitter.exe").string();
    WriteFile(updater, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"$(pwd -P)\" > '" + record + ".part' && mv '" +
                           record + ".part' '" + record + "'\n");
    fs::permissions(updater, fs::perms::owner_all);

    TestServerProcess server("update");
    ASSERT_GT(server.Port(), 0);
    ClientProcess process(home, server.Port(), QV_DATA_DIR, "", {"ALSOFT_DRIVERS=null"}, {}, client);
    ASSERT_TRUE(process.Started());
    ExpectLines(server, {"asked-for-globals", "update-demanded", "passed"});
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(record); }, std::chrono::seconds(10)))
        << "the updater did not run";
    const std::string folder = fs::canonical(install).string();
    EXPECT_EQ(ReadFile(record), folder + "/refitter.exe\n-autostart\n" + folder + "\n");
    EXPECT_NE(ReadFile(ClientLog(home)).find("Quorvane ended"), std::string::npos);
}

// Without the test hook's connection: the login dialog comes up with the saved server ("Custom", since no
// listed server has its port), the player clicks into the fields, types name and password and clicks
// Connect; the server checks the logon carries them. The settings then hold the login, never the password.
TEST(ClientEndToEnd, ALoginTypedIntoTheDialogReachesTheServer)
{
    TempFolder home;
    TestServerProcess server("logon", {"--login", "pilot", "--password", "pw"});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "ponged"});
    CloseAndExpectBothPassed(server, client);
    const std::string saved = ReadFile(settings);
    EXPECT_NE(saved.find("login=\"pilot\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("password=\"\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("pw\""), std::string::npos) << saved;
}

// The way in as a player takes it: the account's two characters, the second chosen with its button, the
// hello, and the client asking for its skill list. The settings keep the server, the login and the character
// chosen, never the password.
TEST(ClientEndToEnd, TheLoginScreenLeadsThroughTheCharacterChoiceIntoTheGame)
{
    TempFolder home;
    TestServerProcess server("characters", {"--login", "pilot", "--password", "pw", "--characters",
                                            "Alpha:11:101,Beta:12:102", "--choose", "12", "--skill-stamp",
                                            DefaultSkillStamp()});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    // Each character's preview asks for its ship's visage, which the client does not have yet.
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 2", "previews asked for 101 102"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kCharacterButtonX, CharacterButtonY(2));
    ExpectLines(server, {"selected 12", "hello-answered", "ponged"});
    CloseAndExpectBothPassed(server, client);
    const std::string saved = ReadFile(settings);
    for (const char* kept : {"host=\"127.0.0.1\"", "login=\"pilot\"", "default_char=\"12\"", "password=\"\""})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in " << saved;
    EXPECT_EQ(saved.find("pw\""), std::string::npos) << saved;
}

// An account without characters: the player types a name and creates one, then enters with it.
TEST(ClientEndToEnd, AnAccountWithoutCharactersCreatesOneAndEntersWithIt)
{
    TempFolder home;
    TestServerProcess server("characters", {"--login", "pilot", "--password", "pw", "--create", "nova", "--choose", "21",
                                            "--skill-stamp", DefaultSkillStamp()});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 0"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kNewCharacterX, kNewCharacterNameY);
    keyboard.Type("nova");
    keyboard.Click(kNewCharacterX, kCreateCharacterY);
    ExpectLines(server, {"created nova", "listed 1"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kCharacterButtonX, CharacterButtonY(1));
    ExpectLines(server, {"selected 21", "hello-answered", "ponged"});
    CloseAndExpectBothPassed(server, client);
}

// A new player from the login screen into the game. The status of the server in the settings shows from the
// web host's status document. The new-account button connects and asks for a referral; the news the server
// sends first shows beside the form before the referral opens it. The form's account data reach the server,
// the new account logs on, and, without characters, the player makes one through the faction dialog and a
// ship dialog (the server checks the bytes of each step) and enters the game with it. The character list
// logs no error.
TEST(ClientEndToEnd, ANewPlayerMakesAnAccountAndACharacterThroughTheLoginScreensDialogs)
{
    TempFolder home;
    TestServerProcess server("new-player", {"--login", "nova", "--password", "secret1", "--email", "nova@example.test",
                                            "--create", "nova", "--choose", "31", "--skill-stamp", DefaultSkillStamp()});
    ASSERT_GT(server.Port(), 0);
    // The status document's place on the web host.
    LoopbackHttpServer web({{"/webapi/v1/server_status/",
                             CannedResponse::Page(R"({"server_status": {"live": {"address": "127.0.0.1:)" +
                                                  std::to_string(server.Port()) +
                                                  R"(", "up": true, "start_time_interval_string": "5 minutes"}}})")}});
    ClientAtTheLoginDialog atTheDialog(home, server.Port(), web.Host());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    ExpectWindowMatchesReference(kLoginLeft + 16, kLoginTop + 188, 442, 42, "login_server_status", {});

    keyboard.Click(kConnectX, kNewAccountY);
    ExpectLines(server, {"asked-for-globals", "news-sent"});
    ExpectWindowMatchesReference(kLoginLeft + 474, kLoginTop + 66, 210, 274, "login_news", {});
    // The form opens over the login dialog once the referral comes.
    const std::vector<uint8_t> beforeTheForm = WindowPixels(kAccountLeft, kAccountTop, 360, 24);
    server.Signal(SIGUSR1);
    ExpectLines(server, {"referred"});
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels(kAccountLeft, kAccountTop, 360, 24) != beforeTheForm; },
                          std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the new-account form did not open";
    keyboard.WaitForFrames(2);
    const auto typeInto = [&keyboard](int row, const std::string& text)
    {
        keyboard.Click(kAccountFieldX, AccountFieldY(row));
        for (const char c : text)
        {
            if (c == '@')
                keyboard.Stroke(XK_at, true);
            else if (c == '.')
                keyboard.Stroke(XK_period);
            else
                keyboard.Type(std::string(1, c));
        }
    };
    typeInto(0, "nova");
    typeInto(1, "secret1");
    typeInto(2, "secret1");
    typeInto(3, "nova@example.test");
    typeInto(4, "nova@example.test");
    keyboard.Click(kCreateAccountX, kCreateAccountY);
    ExpectLines(server, {"asked-for-globals", "account nova nova@example.test", "asked-for-globals", "logged-on",
                         "listed 0"});

    keyboard.WaitForFrames(2);
    keyboard.Click(kNewCharacterX, kNewCharacterNameY);
    keyboard.Type("nova");
    keyboard.Click(kNewCharacterX, kChooseFactionY);
    keyboard.Click(kFactionVolcomX, kFactionY);
    ExpectLines(server, {"creation nova 2 0"});
    keyboard.Click(kSecondShipX, kFirstShipRowY);
    ExpectLines(server, {"creation nova 2 2", "listed 1"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kCharacterButtonX, CharacterButtonY(1));
    ExpectLines(server, {"selected 31", "hello-answered"});
    CloseAndExpectBothPassed(server, client);
    EXPECT_EQ(LogLinesWithSeverity(home, 'E'), std::vector<std::string>{});
}

// No server at first: a Connect fails and only says so; a second one fails too and the form retries on its
// own (a failure while a retry is scheduled only adds to the log); once the server is there the next attempt
// logs in with what was typed.
TEST(ClientEndToEnd, WithoutAServerTheLoginScreenRetriesUntilItLogsIn)
{
    TempFolder home;
    // The server holds its port from the start, refusing connections until it is told to listen.
    TestServerProcess server("logon", {"--login", "pilot", "--password", "pw", "--listen-on-signal"});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    // The first failure only reaches the log; the second Connect's failure starts the retries: after 500 ms,
    // then 1000 ms more. The server comes up once a retry has failed too.
    ASSERT_TRUE(WaitForLog(home, "Connection failed.")) << ReadFile(ClientLog(home));
    keyboard.Click(kConnectX, kConnectY);
    ASSERT_TRUE(WaitForLog(home, "Attempting reconnection")) << ReadFile(ClientLog(home));
    ASSERT_TRUE(WaitForLog(home, "Connection failed.", 3)) << ReadFile(ClientLog(home));
    server.Signal(SIGUSR1);
    ExpectLines(server, {"asked-for-globals", "logged-on", "ponged"});
    CloseAndExpectBothPassed(server, client);
    const std::string log = ReadFile(ClientLog(home));
    size_t failures = 0;
    for (size_t at = log.find("Connection failed."); at != std::string::npos; at = log.find("Connection failed.", at + 1))
        ++failures;
    EXPECT_GE(failures, 3u) << log;
    EXPECT_EQ(log.find("Reconnecting..."), log.rfind("Reconnecting...")) << "the retry started once";
    EXPECT_NE(log.find("Attempting reconnection"), std::string::npos) << log;
}

// A refused logon: the server's reason reaches the player, and the client stays on the login screen until
// the window is closed.
TEST(ClientEndToEnd, ARefusedLogonShowsTheServersReasonOnTheLoginScreen)
{
    TempFolder home;
    TestServerProcess server("refused-logon", {"--login", "pilot", "--password", "wrong"});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "wrong");
    ExpectLines(server, {"asked-for-globals", "logged-on", "refused"});
    EXPECT_TRUE(WaitForLog(home, "Unknown account or wrong password.")) << "the reason did not reach the player";
    CloseAndExpectBothPassed(server, client);
}

// The messages of a stay in the game. The server's skill set comes first, and the hello is answered with its
// stamp. A system notice reaches the event line (the log while there is no chat); the hotkey the server fills
// and the player's death with a new start show in the probe; of two web pages the https one is opened and the
// "file:" one refused (a recording opener on PATH sees only the first). An alert's box holds back the
// server's disconnect, pings still answered, until the player presses Return; the disconnect then logs the
// client out and its reason reaches the event line.
TEST(ClientEndToEnd, ALoggedInPlayerGetsTheServersSkillsNoticesHotkeysPagesDeathAlertAndDisconnect)
{
    TempFolder home;
    const std::string bin = home.File("bin");
    std::filesystem::create_directories(bin);
    const std::string opened = home.File("opened.txt");
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    TestServerProcess server("login", {"--skill-stamp", "72623859790382856"});
    ASSERT_GT(server.Port(), 0);
    // The chat's lines go to the log (none typed).
    ClientProcess client(home, server.Port(), QV_DATA_DIR, "",
                         {"ALSOFT_DRIVERS=null", "PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                          "QUORVANE_TEST_CHAT_LINES=" + home.File("none-typed.txt")});
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "hello-answered", "hotkey", "pages", "dead", "alert-up"});
    // A ping after the disconnect is answered first while the box holds the disconnect back.
    ASSERT_EQ(server.ReadLine(), "disconnect-held") << "the disconnect came through while the box was up";
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"logged-out", "passed"});
    EXPECT_EQ(server.Wait(), 0);
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(client.Wait(), 0);
    const std::vector<std::string> probes = ProbeLines(home);
    // After the hotkey, the pages, the death and the two pings under the alert.
    ASSERT_EQ(probes.size(), 5u);
    EXPECT_EQ(probes[0], "probe ship=500 docked=0 galaxy=0 objects=500:SOB_SPACESHIP:0,0 detached= hotkeys=2:900");
    EXPECT_EQ(probes[2].substr(0, probes[2].find(" hotkeys")), "probe ship=0 docked=0 galaxy=0 objects= detached=");
    EXPECT_EQ(ReadFile(opened), "https://news.example.test/today\n");
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_NE(log.find("chat [Event]Server restart in 5 minutes"), std::string::npos) << log;
    EXPECT_NE(log.find("chat [Event]Maintenance"), std::string::npos) << log;
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a login message was refused";
}

// In the same kind of world, keys pressed as a player would: next target (the station), the autopilot key
// flies there and comes to rest (the server checks the reports), the dock key docks there, and with the
// wormhole beside the station targeted the jump key jumps.
TEST(ClientEndToEnd, TheAutopilotKeyFliesToTheTargetedStationThenDockAndJumpKeysAsk)
{
    TempFolder home;
    TestServerProcess server("autopilot", {"--timeout", "60"});
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = InTheWorld(server);
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_z);
    ASSERT_EQ(server.ReadLine(), "targeted 600");
    keyboard.Stroke(XK_v);
    ASSERT_EQ(server.ReadLine(), "thrusting");
    // The dock key until the server has a dock request with the ship at rest beside the station.
    std::optional<std::string> docked;
    for (int attempt = 0; attempt < 60 && !docked; ++attempt)
    {
        keyboard.Stroke(XK_r);
        docked = server.ReadLineWithin(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(docked, "docked at rest");
    keyboard.Stroke(XK_z);
    ASSERT_EQ(server.ReadLine(), "targeted 700");
    keyboard.Stroke(XK_f);
    ASSERT_EQ(server.ReadLine(), "jumped");
    CloseAndExpectBothPassed(server, client);
}

// Started from a text console (no display), a start that cannot go on says why on standard error and ends.
TEST(ClientEndToEnd, AStartThatCannotGoOnEndsWithAReasonOnStandardError)
{
    TempFolder home;
    const std::string missing = home.File("no-data");
    ClientProcess client(home, 1, missing, kNoDisplay);
    ASSERT_TRUE(client.Started());
    EXPECT_EQ(client.Wait(), 1);
    EXPECT_NE(
        ReadFile(home.File("stderr.txt")).find("quorvane: The data folder " + missing + " does not exist."),
        std::string::npos);
}

// On a desktop the reason also comes up in a dialog of the desktop (the client has no window yet), and the
// client ends once the player has closed it.
TEST(ClientEndToEnd, AStartThatCannotGoOnShowsItsReasonInADesktopDialog)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "the test needs the test display";
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    TempFolder home;
    const std::string missing = home.File("no-data");
    ClientProcess client(home, 1, missing);
    ASSERT_TRUE(client.Started());
    const Window dialog = WaitForMappedWindowOf(display, client.Pid(), std::chrono::seconds(60));
    ASSERT_NE(dialog, 0u) << "no window of the client came up";
    EXPECT_EQ(WindowName(display, dialog), "Quorvane");
    EXPECT_EQ(WindowProperty(display, dialog, "_NET_WM_WINDOW_TYPE", XA_ATOM),
              std::vector<unsigned long>{XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False)});
    EXPECT_NE(
        ReadFile(home.File("stderr.txt")).find("quorvane: The data folder " + missing + " does not exist."),
        std::string::npos);
    SendCloseRequest(display, dialog);
    EXPECT_EQ(client.Wait(), 1);

    // A desktop logout while the dialog is up ends the client too.
    ClientProcess again(home, 1, missing);
    ASSERT_TRUE(again.Started());
    ASSERT_NE(WaitForMappedWindowOf(display, again.Pid(), std::chrono::seconds(60)), 0u);
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitAtMost(std::chrono::seconds(30)), 1) << "-2: still running";
    XCloseDisplay(display);
}

// A desktop logout (SIGTERM) and a display that goes away both leave the settings written: the settings
// file is taken away while the client runs and must be there again once it has ended.
TEST(ClientEndToEnd, ATerminationRequestEndsInOrderAndSaves)
{
    TempFolder home;
    TestServerProcess server("silent");
    ClientProcess client(home, server.Port());
    ASSERT_EQ(server.ReadLine(), "asked-for-globals");
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    ASSERT_TRUE(std::filesystem::remove(settings));
    client.Signal(SIGTERM);
    EXPECT_EQ(server.ReadLine(), "passed") << "the client logged out before it ended";
    EXPECT_EQ(client.Wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_NE(ReadFile(ClientLog(home)).find("Quorvane ended"),
              std::string::npos);
}

TEST(ClientEndToEnd, ALostDisplaySavesTheSettingsBeforeTheClientEnds)
{
    TempFolder home;
    PrivateDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    TestServerProcess server("silent");
    ClientProcess client(home, server.Port(), QV_DATA_DIR, display.Name());
    ASSERT_EQ(server.ReadLine(), "asked-for-globals");
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    ASSERT_TRUE(std::filesystem::remove(settings));
    display.Stop();
    EXPECT_EQ(client.Wait(), 1);
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_NE(
        ReadFile(ClientLog(home)).find("connection to the display was lost"),
        std::string::npos);
}

namespace
{

// The sizes a finished wave file carries match the file.
void ExpectCompleteWaveFile(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 44u);
    auto le32 = [&bytes](size_t at)
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                     (static_cast<uint8_t>(bytes[at + 1]) << 8) |
                                     (static_cast<uint8_t>(bytes[at + 2]) << 16) |
                                     (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24));
    };
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(le32(4), bytes.size() - 8);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(le32(data + 4), bytes.size() - data - 8);
    // Half a second at least of 44.1 kHz stereo was written.
    EXPECT_GT(bytes.size(), 44100u * 2);
}

} // namespace

TEST(ClientEndToEnd, WithTheWaveWriterTheClientRunsAndLeavesACompleteWaveFile)
{
    TempFolder home;
    WriteFile(home.File("alsoft.conf"),
              "[general]\ndrivers = wave\n[wave]\nfile = " + home.File("out.wav") + "\n");
    {
        TestServerProcess server("silent");
        ClientProcess client(home, server.Port(), QV_DATA_DIR, "",
                             {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + home.File("alsoft.conf")});
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        // Half a second of sound written (the file grows as the writer mixes; its sizes come at the end).
        std::error_code unknown;
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::file_size(home.File("out.wav"), unknown) > 44100u * 2 + 44; },
                              std::chrono::seconds(30), std::chrono::milliseconds(20)))
            << "the wave writer wrote less than half a second";
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(server.ReadLine(), "passed");
        EXPECT_EQ(client.Wait(), 0);
    }
    ExpectCompleteWaveFile(home.File("out.wav"));
}

TEST(ClientEndToEnd, WithoutAUsableSoundOutputTheClientRunsSilentWithoutAMessage)
{
    TempFolder home;
    // The wave writer without a file does not open, and no other output is allowed.
    WriteFile(home.File("alsoft.conf"), "[general]\ndrivers = wave\n");
    {
        TestServerProcess server("silent");
        ClientProcess client(home, server.Port(), QV_DATA_DIR, "",
                             {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + home.File("alsoft.conf")});
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(server.ReadLine(), "passed");
        EXPECT_EQ(client.Wait(), 0);
    }
    // Neither the client nor OpenAL Soft says a word about it.
    for (const std::string& path : {home.File("stderr.txt"), ClientLog(home)})
    {
        std::string text = ReadFile(path);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"al lib", "openal", "could not load sound", "sound output", "sound device"})
            EXPECT_EQ(text.find(word), std::string::npos) << word << " in " << path;
    }
    EXPECT_NE(ReadFile(ClientLog(home)).find("Quorvane ended"),
              std::string::npos);
}

// After an update the updater starts the client with "-postpatch regen": it converts the data folder's
// textures into the cache and ends with 0. The next start converts nothing and writes the content database;
// a texture that changed is converted again, the others are left alone.
TEST(ClientEndToEnd, PostPatchRegenConvertsOnlyStaleTexturesAndTheNextStartWritesTheContentDatabase)
{
    namespace fs = std::filesystem;
    TempFolder home;
    const std::string data = home.File("data");
    fs::copy(QV_DATA_DIR, data, fs::copy_options::recursive);
    fs::create_directories(data + "/Textures/Ships");
    const auto write = [&](const char* name, uint8_t seed)
    {
        WriteFile(data + "/Textures/Ships/" + name,
                  TgaBytes(64, 32,
                           [seed](uint32_t x, uint32_t y) {
                               return std::array<uint8_t, 4>{uint8_t(x * seed), uint8_t(y * 8), seed, 255};
                           }));
    };
    write("hull.tga", 3);
    write("deck.tga", 5);
    const std::string cache = home.File("cache/quorvane/");
    const std::string hullDds = cache + "t/dds/Textures/Ships/hull.dds";
    const std::string deckDds = cache + "t/dds/Textures/Ships/deck.dds";
    const std::vector<std::string> regen = {"-postpatch", "regen"};
    {
        ClientProcess client(home, 1, data, "", {"ALSOFT_DRIVERS=null"}, regen);
        ASSERT_EQ(client.Wait(), 0);
    }
    ASSERT_TRUE(fs::exists(hullDds)) << ReadFile(ClientLog(home));
    ASSERT_TRUE(fs::exists(deckDds));
    EXPECT_NE(ReadFile(cache + "Textures_Generated.txt").find("dds/Textures/Ships/hull.dds"),
              std::string::npos);
    const auto hullMade = fs::last_write_time(hullDds);
    const auto deckMade = fs::last_write_time(deckDds);

    fs::remove(cache + "md5.db");
    {
        TestServerProcess server("silent");
        ClientProcess client(home, server.Port(), data);
        ASSERT_EQ(server.ReadLine(), "asked-for-globals");
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(cache + "md5.db"); }, std::chrono::seconds(30),
                              std::chrono::milliseconds(20)))
            << "no content database";
        client.Signal(SIGTERM);
        EXPECT_EQ(server.ReadLine(), "passed");
        EXPECT_EQ(client.Wait(), 0);
    }
    EXPECT_NE(ReadFile(cache + "md5.db").find("Textures/Ships/deck.tga"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(hullDds), hullMade) << "nothing is converted again";
    EXPECT_EQ(fs::last_write_time(deckDds), deckMade);

    write("hull.tga", 9);
    {
        ClientProcess client(home, 1, data, "", {"ALSOFT_DRIVERS=null"}, regen);
        ASSERT_EQ(client.Wait(), 0);
    }
    EXPECT_NE(fs::last_write_time(hullDds), hullMade) << "the changed texture is converted again";
    EXPECT_EQ(fs::last_write_time(deckDds), deckMade);
}

namespace
{

// Places in the game options window (data/UI/XML/game_options.xml, at its layout's place) and the login
// dialog's button that opens it, in the window.
constexpr int kOptionsButtonX = kLoginLeft + 409;
constexpr int kOptionsButtonY = kLoginTop + 109;
constexpr int kOptionsDefaultsX = 223;
constexpr int kOptionsSaveX = 553;
constexpr int kOptionsButtonsY = 610;
constexpr int kPopupBoxX = 692;
constexpr int kKeyBindingsButtonX = 378;
constexpr int kKeyBindingsButtonY = 433;
// In the key-binding window: the action column, the row of "DOCK" (the sixth by name) and Apply.
constexpr int kActionColumnX = 320;
constexpr int kDockRowY = 291;
constexpr int kApplyX = 352;
constexpr int kApplyY = 578;
constexpr int PopupRowY(int row)
{
    return 144 + row * 22;
}

// The client window's pixels in a square of the given side at (x, y), as the X server holds them.
std::vector<unsigned long> WindowPixels(int x, int y, int side)
{
    std::vector<unsigned long> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return pixels;
    const Window window = FindWindowNamed(display, DefaultRootWindow(display), "Quorvane");
    if (XImage* image = window != 0 ? XGetImage(display, window, x, y, static_cast<unsigned>(side),
                                                static_cast<unsigned>(side), AllPlanes, ZPixmap)
                                    : nullptr)
    {
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

// The pixels of a check mark: near white, where an unchecked box shows only its grey face.
size_t WhitePixels(const std::vector<unsigned long>& pixels)
{
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(),
                                             [](unsigned long pixel) {
                                                 return ((pixel >> 16) & 0xFF) >= 0xF0 &&
                                                        ((pixel >> 8) & 0xFF) >= 0xF0 &&
                                                        (pixel & 0xFF) >= 0xF0;
                                             }));
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// The account's options: after the logon the server wants only critical-hit pop-ups, and the game options
// window opened from the login dialog shows that box alone checked; Defaults send every flag off; with the
// settings file's place taken by a folder, Save still sends the flags, says that the settings could not be
// written, and applies the options once the player has read it.
TEST(ClientEndToEnd, TheGameOptionsWindowShowsTheServersFlagsSendsDefaultsAndSurvivesAnUnwritableSettingsFile)
{
    TempFolder home;
    TestServerProcess server("options", {"--login", "pilot", "--password", "pw"});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    // The server's ping after its options is answered: the client holds them.
    ExpectLines(server, {"asked-for-globals", "logged-on", "options-sent"});
    keyboard.Click(kOptionsButtonX, kOptionsButtonY);

    // The pop-up column: damage (row 0), critical hits (row 1), scooping (row 2); the window is drawn once the
    // critical-hit box shows.
    std::vector<unsigned long> crit;
    WaitUntil(
        [&]
        {
            crit = WindowPixels(kPopupBoxX, PopupRowY(1), 20);
            return WhitePixels(crit) > 5u;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(20));
    const std::vector<unsigned long> damage = WindowPixels(kPopupBoxX, PopupRowY(0), 20);
    const std::vector<unsigned long> scoop = WindowPixels(kPopupBoxX, PopupRowY(2), 20);
    ASSERT_EQ(crit.size(), 400u);
    EXPECT_GT(WhitePixels(crit), 5u) << "the critical-hit box carries a check mark";
    EXPECT_EQ(WhitePixels(damage), 0u);
    EXPECT_EQ(WhitePixels(scoop), 0u);

    keyboard.Click(kOptionsDefaultsX, kOptionsButtonsY);
    ExpectLines(server, {"defaults-received"});

    std::filesystem::remove(settings);
    std::filesystem::create_directory(settings);
    const std::string log = ClientLog(home);
    const size_t appliedBefore = CountOf(ReadFile(log), "Game options applied");
    keyboard.Click(kOptionsSaveX, kOptionsButtonsY);
    ExpectLines(server, {"saved-options-received"});
    EXPECT_TRUE(WaitForLog(home, "The game options could not be saved"));
    // Applied at once, the options would be in the frame that put up the box; two frames later they are not.
    keyboard.WaitForFrames(2);
    EXPECT_EQ(CountOf(ReadFile(log), "Game options applied"), appliedBefore)
        << "the box waits for the player";
    keyboard.Stroke(XK_Return);
    EXPECT_TRUE(WaitForLog(home, "Game options applied", appliedBefore + 1));
    EXPECT_EQ(CountOf(ReadFile(log), "Game options applied"), appliedBefore + 1);
    CloseAndExpectBothPassed(server, client);
}

// The key-binding window, opened from the game options of the login screen: the docking key is rebound to
// Q by choosing its row and pressing Q in the window's modal capture; Q stays on the radar as well. Apply
// saves both in the settings' "controller" element, and in the next start, in the game, Q asks to dock.
TEST(ClientEndToEnd, AKeyReboundInTheKeyBindingWindowIsSavedAndDispatchesItsActionInTheGame)
{
    TempFolder home;
    const std::string settings = WriteLoginSettings(home, FreeLoopbackPort());
    {
        ClientProcess client(home, 0);
        ASSERT_TRUE(client.Started());
        Keyboard keyboard = AtTheLoginDialog(home);
        ASSERT_TRUE(keyboard.Ready());
        keyboard.Click(kOptionsButtonX, kOptionsButtonY);
        keyboard.Click(kKeyBindingsButtonX, kKeyBindingsButtonY);
        keyboard.ClickIntoCapture(kActionColumnX, kDockRowY);
        keyboard.StrokeIntoCapture(XK_q);
        keyboard.Click(kApplyX, kApplyY);
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(client.Wait(), 0);
    }
    const std::string saved = ReadFile(settings);
    for (const char* bound : {"<button action=\"mDOCK\" device=\"keyboard\" code=\"81\"",
                              "<button action=\"mRADAR\" device=\"keyboard\" code=\"81\""})
        EXPECT_NE(saved.find(bound), std::string::npos) << bound << " in " << saved;

    TestServerProcess server("rebound-keys");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = InTheWorld(server);
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_q);
    ASSERT_EQ(server.ReadLine(), "dock-asked");
    CloseAndExpectBothPassed(server, client);
}

// A click in space, logged in through the login screen: another ship lies beside the player's under the
// window's centre, and a left click there makes it the target, which the server hears as CSMtarget.
TEST(ClientEndToEnd, AClickAtTheCentreTargetsTheShipOverlappingThePlayersOwn)
{
    TempFolder home;
    TestServerProcess server("picking", {"--login", "pilot", "--password", "pw", "--characters", "Alpha:11",
                                         "--choose", "11", "--skill-stamp", DefaultSkillStamp()});
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    auto& [settings, client, keyboard] = atTheDialog;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 1"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kCharacterButtonX, CharacterButtonY(1));
    ExpectLines(server, {"selected 11", "hello-answered", "world-taken", "world-shown"});
    // The other ship becomes visible to the player's in the frames after its arrival.
    keyboard.WaitForFrames(kFramesToSeeTheWorld);
    const auto [width, height] = keyboard.WindowSize();
    ASSERT_GT(width, 0);
    keyboard.Click(width / 2, height / 2);
    ASSERT_EQ(server.ReadLine(), "targeted 800");
    CloseAndExpectBothPassed(server, client);
}

namespace
{

// The player's 2D galaxy map in its normal size fills the layout's window at (100, 80) inside its borders and
// title bar, 246 by 251 pixels from (105, 102): its centre, where the player's galaxy stands, is (228, 227).
// Galaxies 0.04 apart lie 25 pixels apart at the stored zoom.
constexpr int kMapCentreX = 228;
constexpr int kMapCentreY = 227;

// The galaxy map opens with the galaxy-map message; the map's menu of a galaxy three jumps away engages the
// autopilot, which flies through the first wormhole of the route.
TEST(ClientEndToEnd, TheGalaxyMapsMenuSendsTheAutopilotAlongTheRoute)
{
    TempFolder home;
    TestServerProcess server("galaxy-map", {"--timeout", "60"});
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = InTheWorld(server);
    ASSERT_TRUE(keyboard.Ready());
    ASSERT_EQ(server.ReadLine(), "map-shown");
    // The map's first frames: its place in the window, the node task, the glide to the centre.
    keyboard.WaitForFrames(30);
    const int centreX = kMapCentreX;
    const int centreY = kMapCentreY;
    keyboard.RightClick(centreX + 75, centreY);
    // The menu opens at the click; its first entry is the autopilot.
    keyboard.MoveTo(centreX + 95, centreY + 8);
    keyboard.Click(centreX + 95, centreY + 8);
    ASSERT_EQ(server.ReadLine(), "jumped toward Beta");
    CloseAndExpectBothPassed(server, client);
}

namespace
{

// Through the login screen into a world of the scenario, with the character the server lists (its login
// dialog covers the window's middle until a character is chosen): the keyboard once the world is shown.
// The pixels of a picture (RGB bytes) whose red, green and blue pass the test.
template <class Test> int CountPixels(const std::vector<uint8_t>& rgb, Test test)
{
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        if (test(rgb[at], rgb[at + 1], rgb[at + 2]))
            ++count;
    return count;
}

// The pixels of a picture (RGB bytes) that show the "Ion Bolt" particles' green: the shot's own glow is red.
int GreenPixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return g >= 100 && g > r + 50 && g > b + 30; });
}

// The pixels of a picture (RGB bytes) that show a heat hit's orange.
int OrangePixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return r >= 120 && r > g + 60 && r > b + 100; });
}

} // namespace

// The social windows on the wire: the friends list arrives; the bottom bar's Contacts button opens the
// contacts dialog, whose friends page asks for the list and adds a name typed into its name-entry view; a
// squad invitation is answered Yes with Return, and an object's XML text prompt takes a typed text and OK.
// It comes in through the login screen, whose dialog would otherwise stay over the bottom bar.
// The chat through the login screen: the server's lines reach their channels and the chat window, the
// player's saved commands ran at the start, a click on a squad link drawn in an "All" line asks to join that
// squad, a whisper's item link asks the server for its rarity, and lines typed with the keyboard into the input
// line that Return opened reach the server: a whisper and the help command, whose answer the server then sends.
TEST(ClientEndToEnd, ChatLinesReachTheirChannelsAndTypedCommandsAndLinkClicksReachTheServer)
{
    TempFolder home;
    const std::string commands = home.File("settings/quorvane/config/commands.txt");
    std::filesystem::create_directories(std::filesystem::path(commands).parent_path());
    std::ofstream(commands) << "/chatcolor 10 20 30\n";
    TestServerProcess server("chat-client", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    // The chat's lines, what its window shows and where it drew its links go to the log.
    ClientAtTheLoginDialog atTheDialog(home, server.Port(), "", {"ALSOFT_DRIVERS=null", "QUORVANE_TEST_CHAT_LINES=1"});
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"lines-all"});
    const std::string drawn = "chat link [SQUAD#12] at ";
    ASSERT_TRUE(WaitForLog(home, drawn)) << "the squad link was not drawn";
    std::string at;
    for (const std::string& line : LogLinesStartingWith(home, "chat"))
        if (line.rfind(drawn, 0) == 0)
            at = line;
    const int x = std::stoi(at.substr(drawn.size()));
    const int y = std::stoi(at.substr(at.find(',') + 1));
    Keyboard& keyboard = atTheDialog.keyboard;
    // The pointer comes over the link (which lights it), then the click.
    keyboard.MoveTo(x, y);
    keyboard.Click(x, y);
    ExpectLines(server, {"squad-joined", "lines"});
    keyboard.Stroke(XK_Return);
    keyboard.Type("/w Zed hello");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"whispered"});
    keyboard.Stroke(XK_Return);
    keyboard.Type("/help");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"help-answered"});
    CloseAndExpectBothPassed(server, atTheDialog.client);

    EXPECT_EQ(LogCount(home, "commands.txt: \"/chatcolor 10 20 30\" gave"), 1u) << "the saved command ran";
    std::vector<std::string> lines;
    for (const std::string& line : LogLinesStartingWith(home, "chat"))
        if (line.rfind("chat [", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"chat [All] (Ann) hi all", "chat [All] (Kade) join us [SQUAD#12]",
                                               "chat [Zed] (Zed) psst [Ion Cannon]", "chat [Zed] (Alpha) hello"}));
    // The whisper opened the "Zed" tab, whose lines (the rarity answer in, the typed whisper echoed under the
    // character's name) the window shows.
    const std::vector<std::string> shown = LogLinesStartingWith(home, "shown in the chat window");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "shown in the chat window (Zed):  (Zed) psst [Ion Cannon] |  (Alpha) hello");
}

namespace
{

// The ship window brought to the front (the station window comes before it again after a box or a refill),
// and where it shows the item's row now (a line logged after the ones there are already).
WindowPoint ShipWindowRow(Keyboard& keyboard, const TempFolder& home, int32_t itemId)
{
    keyboard.Click(kShipWindowTitleX, kShipWindowTitleY);
    return WaitForClickPlace(home, "item row shipItemList:" + std::to_string(itemId) + " ",
                             ClickPlaceLines(home, "item"));
}

// The client logs where the item lists' rows and the menus' entries are (world_probe.h).
const std::vector<std::string> kClickPlacesEnvironment = {"ALSOFT_DRIVERS=null", "QUORVANE_TEST_CLICK_PLACES=1"};

// In through the login screen until the server has opened the ship window; the client in the foreground,
// which selling, tossing and the item menu wait for.
void LogInUntilTheShipWindowIsOpen(ClientAtTheLoginDialog& atTheDialog, TestServerProcess& server)
{
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"objects", "opened"});
    atTheDialog.keyboard.Focus();
}

// The item menu opened by a right click at the point, and the place of its entry with that text.
WindowPoint ItemMenuEntry(Keyboard& keyboard, const TempFolder& home, WindowPoint at, const std::string& entry)
{
    const size_t entries = ClickPlaceLines(home, "menu");
    keyboard.RightClick(at.x, at.y);
    return WaitForClickPlace(home, "menu entry " + entry + " ", entries);
}

// A menu entry is chosen as a player chooses it: the pointer comes over it (which lights it), then the click.
void ChooseEntry(Keyboard& keyboard, WindowPoint entry)
{
    keyboard.MoveTo(entry.x, entry.y);
    keyboard.Click(entry.x, entry.y);
}

// Chooses the entry and waits until the message box it opens is up.
bool ChooseForBox(Keyboard& keyboard, const TempFolder& home, WindowPoint entry)
{
    const size_t boxes = LogCount(home, " box=");
    ChooseEntry(keyboard, entry);
    return WaitForLog(home, " box=", boxes + 1);
}

// Waits until the latest probe shows no message box.
bool WaitForNoBox(const TempFolder& home)
{
    return WaitUntil(
        [&]
        {
            const std::vector<std::string> probes = ProbeLines(home);
            return !probes.empty() && probes.back().find(" box=") == std::string::npos;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(20));
}

} // namespace

// Selling and tossing from the item menu, docked, through the login screen: the ship window raised over the
// station window, the six ore stacks selected (a click on the first, Shift and a click on the last), "Sell"
// from their menu and Yes to the box that more than five items bring: the server checks the sale and sets
// the stacks to 0. The augmenter's "Toss Overboard" asks first; its box closed with Escape sends nothing (the
// server then expects the logout). The client's probe tells where rows and entries are drawn.
TEST(ClientEndToEnd, SixStacksAreSoldAfterYesAndAClosedTossBoxSendsNothing)
{
    TempFolder home;
    TestServerProcess server("inventory-sell", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port(), "", kClickPlacesEnvironment);
    ASSERT_TRUE(atTheDialog.Ready());
    LogInUntilTheShipWindowIsOpen(atTheDialog, server);
    Keyboard& keyboard = atTheDialog.keyboard;

    const WindowPoint first = ShipWindowRow(keyboard, home, 910);
    const WindowPoint last = ShipWindowRow(keyboard, home, 915);
    ASSERT_GE(first.x, 0) << "the first ore stack is not shown uncovered";
    ASSERT_GE(last.x, 0) << "the last ore stack is not shown uncovered";
    keyboard.Click(first.x, first.y);
    keyboard.Click(last.x, last.y, true);
    const WindowPoint sell = ItemMenuEntry(keyboard, home, last, "Sell");
    ASSERT_GE(sell.x, 0) << "the menu shows no Sell";
    ASSERT_TRUE(ChooseForBox(keyboard, home, sell)) << "no box asks before the sale";
    EXPECT_GE(LogCount(home, " box=Sell items?"), 1u);
    keyboard.Stroke(XK_y);
    ExpectLines(server, {"sold 6"});
    ASSERT_TRUE(WaitForLog(home, " items=500:902x1 600:"))
        << "the sold stacks are still on the ship";

    const WindowPoint augmenter = ShipWindowRow(keyboard, home, 902);
    ASSERT_GE(augmenter.x, 0) << "the augmenter is not shown uncovered";
    keyboard.Click(augmenter.x, augmenter.y);
    const WindowPoint toss = ItemMenuEntry(keyboard, home, augmenter, "Toss Overboard");
    ASSERT_GE(toss.x, 0) << "the menu shows no Toss Overboard";
    ASSERT_TRUE(ChooseForBox(keyboard, home, toss)) << "no box asks before the toss";
    EXPECT_GE(LogCount(home, " box=Toss item(s)?"), 1u);
    // The toss box has a title bar but no close button: Escape closes it.
    keyboard.Stroke(XK_Escape);
    // The logout follows once the box is gone: a toss would have come before it.
    ASSERT_TRUE(WaitForNoBox(home)) << "the toss box stays up";
    CloseAndExpectBothPassed(server, atTheDialog.client);
}

// Docked with a second ship of the player's, whose window the server opened: the ore goes to that ship from
// the item menu's transfer list, and its window shows it; the laser is repaired after Yes; the augmenter is
// destroyed only after two Yes answers (closing the second box sends nothing). Through the login screen; the
// client's probe tells where rows and entries are drawn.
TEST(ClientEndToEnd, TheItemMenuMovesRepairsAndDestroysItems)
{
    TempFolder home;
    TestServerProcess server("possessions-items", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port(), "", kClickPlacesEnvironment);
    ASSERT_TRUE(atTheDialog.Ready());
    LogInUntilTheShipWindowIsOpen(atTheDialog, server);
    Keyboard& keyboard = atTheDialog.keyboard;

    // The ore's transfer list opens beside its entry: the pointer goes onto the entry, then across to Spare.
    const WindowPoint ore = ShipWindowRow(keyboard, home, 900);
    ASSERT_GE(ore.x, 0) << "the ore is not shown uncovered";
    keyboard.Click(ore.x, ore.y);
    const WindowPoint transfer = ItemMenuEntry(keyboard, home, ore, "Transfer To");
    ASSERT_GE(transfer.x, 0) << "the menu shows no Transfer To";
    const size_t entries = ClickPlaceLines(home, "menu");
    keyboard.MoveTo(transfer.x, transfer.y);
    const WindowPoint spare = WaitForClickPlace(home, "menu entry Spare ", entries);
    ASSERT_GE(spare.x, 0) << "the transfer list shows no Spare";
    keyboard.MoveTo(spare.x, transfer.y);
    ChooseEntry(keyboard, spare);
    ExpectLines(server, {"transferred 900", "moved"});

    const WindowPoint laser = ShipWindowRow(keyboard, home, 901);
    ASSERT_GE(laser.x, 0) << "the laser is not shown uncovered";
    keyboard.Click(laser.x, laser.y);
    const WindowPoint repair = ItemMenuEntry(keyboard, home, laser, "Repair (Credits)");
    ASSERT_GE(repair.x, 0) << "the menu shows no Repair (Credits)";
    ASSERT_TRUE(ChooseForBox(keyboard, home, repair)) << "no box asks before the repair";
    keyboard.Stroke(XK_y);
    ExpectLines(server, {"repaired 901"});

    // The first destroy: Yes, then the second box closed with Escape; the second: Yes twice.
    const WindowPoint augmenter = ShipWindowRow(keyboard, home, 902);
    ASSERT_GE(augmenter.x, 0) << "the augmenter is not shown uncovered";
    keyboard.Click(augmenter.x, augmenter.y);
    for (const bool confirmed : {false, true})
    {
        const WindowPoint destroy = ItemMenuEntry(keyboard, home, augmenter, "Destroy");
        ASSERT_GE(destroy.x, 0) << "the menu shows no Destroy";
        ASSERT_TRUE(ChooseForBox(keyboard, home, destroy)) << "no box asks before the destroy";
        const size_t boxes = LogCount(home, " box=");
        keyboard.Stroke(XK_y);
        ASSERT_TRUE(WaitForLog(home, " box=", boxes + 1)) << "no second box asks";
        keyboard.Stroke(confirmed ? XK_y : XK_Escape);
        ASSERT_TRUE(WaitForNoBox(home)) << "a destroy box stays up";
    }
    ExpectLines(server, {"destroyed 902"});
    CloseAndExpectBothPassed(server, atTheDialog.client);

    // Spare's window was open and empty before the transfer, and shows the ore after it.
    const std::vector<std::string> probes = ProbeLines(home);
    const auto opened = std::find_if(probes.begin(), probes.end(), [](const std::string& probe)
                                     { return probe.find(" remote=501:") != std::string::npos; });
    ASSERT_NE(opened, probes.end());
    EXPECT_EQ(opened->find(" remote=501:900"), std::string::npos) << *opened;
    EXPECT_NE(probes.back().find(" remote=501:900x3"), std::string::npos) << probes.back();
}

TEST(ClientEndToEnd, TheSocialWindowsAnswerTheServer)
{
    // The bottom bar's Contacts button, and the friends page's "Add Name..." button and name field, at their
    // layouts' places.
    constexpr int kContactsButtonX = 975;
    constexpr int kBarButtonY = 749;
    constexpr int kAddNameX = 375;
    constexpr int kAddNameY = 482;
    constexpr int kNameFieldX = 432;
    constexpr int kNameFieldY = 469;
    // The 700 x 450 XML prompt ends at the window's corner (1024 x 768); its OK button is at (222, 32)-(268, 58).
    constexpr int kXmlOkX = 1024 - 700 + 245;
    constexpr int kXmlOkY = 768 - 450 + 45;
    TempFolder home;
    TestServerProcess server("social", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"in-game", "friends-sent"});
    Keyboard& keyboard = atTheDialog.keyboard;
    // The social windows: the bottom bar's Contacts button (packed against the bar's right end) opens the
    // contacts dialog on its friends page, whose "Add Name..." view takes a name and Return.
    keyboard.Click(kContactsButtonX, kBarButtonY);
    ExpectLines(server, {"contacts-open"});
    keyboard.Click(kAddNameX, kAddNameY);
    keyboard.Click(kNameFieldX, kNameFieldY);
    keyboard.Stroke(XK_e, true);
    keyboard.Type("ve");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"friend-added", "list-up"});
    // Return picks the first of the invitation's two buttons, "Yes".
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"list-answered", "xml-up"});
    // The XML editor is many lines high, so Return would only start a new line: its OK button answers. It
    // stands at the cursor (the name field's click), pushed back inside the window's right and bottom edges.
    keyboard.Type("abc");
    keyboard.Click(kXmlOkX, kXmlOkY);
    ExpectLines(server, {"xml-answered"});
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a social message was refused";
}

// The squad and team pages on the wire: the server puts the player in a squad of two and a team with its data
// and two members. In the contacts dialog's squad page the difficulty slider goes to position 11 (two clicks
// on its track, a big step each, and the Right key) and Confirm sends 210; the leave, confirmed, sends the
// squad's leave. The team page shows the tithe and the members; the skills page trains its second row.
TEST(ClientEndToEnd, TheSquadAndTeamPagesAnswerTheServer)
{
    // The contacts dialog stands at (300, 120); its pages at (308, 180) inside it.
    constexpr int kContactsButtonX = 975;
    constexpr int kBarButtonY = 749;
    constexpr int kTabY = 162;
    constexpr int kSquadTabX = 415;
    constexpr int kTeamTabX = 478;
    constexpr int kPageX = 308;
    constexpr int kPageY = 180;
    TempFolder home;
    TestServerProcess server("squad-team", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"squad-and-team-sent"});
    Keyboard& keyboard = atTheDialog.keyboard;
    keyboard.Click(kContactsButtonX, kBarButtonY);
    ExpectLines(server, {"contacts-open"});
    keyboard.Click(kSquadTabX, kTabY);
    // The squad page: its Difficulty button, then the slider's track right of the thumb and Confirm (beside the
    // difficulty, above the slider).
    keyboard.Click(kPageX + 319, kPageY + 258);
    keyboard.Click(kPageX + 370, kPageY + 40);
    keyboard.Click(kPageX + 370, kPageY + 40);
    keyboard.Stroke(XK_Right);
    keyboard.Click(kPageX + 223, kPageY + 16);
    ExpectLines(server, {"difficulty 210"});
    // Leave, then its confirmation.
    keyboard.Click(kPageX + 319, kPageY + 228);
    keyboard.Click(kPageX + 192, kPageY + 52);
    ExpectLines(server, {"squad-left"});
    // The team page: its header with the tithe and the members' table.
    keyboard.Click(kTeamTabX, kTabY);
    ExpectWindowMatchesReference(kPageX, kPageY, 384, 180, "team_page_members", {});
    // The skills page; its table's second row (under the header) and Train.
    keyboard.Click(kPageX + 48, kPageY + 322);
    keyboard.Click(kPageX + 100, kPageY + 146);
    keyboard.Click(kPageX + 65, kPageY + 322);
    ExpectLines(server, {"team-skill 1"});
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a squad or team message was refused";
}

// The action bar's quick keys on the wire: the server puts the ship's laser on quick key 3; the player drags
// that button onto the empty key 5 with the pointer, and the client stores the laser on 5 and clears 3 (two
// CSMsetquickkey, whose bytes the server checks).
TEST(ClientEndToEnd, AQuickKeyDraggedOntoAnotherButtonMovesThere)
{
    // From action_bar.xml: the bar at (456, 666), its grid at (8, 7) inside it, buttons 48 px square 6 px
    // apart. The drag starts 8 px inside key 3's button so that its first step, which starts the drag, still
    // lies on that button, and ends 8 px inside key 5's.
    constexpr int kFirstButtonX = 456 + 8;
    constexpr int kButtonStep = 48 + 6;
    constexpr int kButtonCentreY = 666 + 7 + 24;
    TempFolder home;
    TestServerProcess server("quick-keys", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"keyed"});
    atTheDialog.keyboard.Drag(kFirstButtonX + 3 * kButtonStep + 8, kButtonCentreY,
                              kFirstButtonX + 5 * kButtonStep + 8, kButtonCentreY);
    ExpectLines(server, {"moved 3 to 5"});
    CloseAndExpectBothPassed(server, atTheDialog.client);
}

// The space panel orders the player's own ships: a box dragged over the two ships left of the player's ship
// selects both (the player's ship itself is never part of a selection); a right click in empty space right of
// the centre sends them there with one CSMrtsNormalwithpos, whose bytes the server checks. The camera looks
// down on the player's ship at the window's centre, so the point lies on the world's x axis, right of the ship
// and beyond its own reach (a click that near would be a click on the ship).
TEST(ClientEndToEnd, ARightClickOnTheSpacePanelSendsTheSelectedShipsToThePoint)
{
    TempFolder home;
    std::vector<std::string> arguments = kLoginArguments;
    arguments.insert(arguments.end(), {"--skill-stamp", DefaultSkillStamp()});
    TestServerProcess server("space-panel", arguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"world-taken"});
    Keyboard& keyboard = atTheDialog.keyboard;
    keyboard.WaitForFrames(kFramesToSeeTheWorld);
    const auto [width, height] = keyboard.WindowSize();
    ASSERT_GT(width, 0);
    const int centreX = width / 2;
    const int centreY = height / 2;
    keyboard.Drag(centreX - 260, centreY - 160, centreX - 30, centreY + 160);
    keyboard.RightClick(centreX + 200, centreY);
    const std::string order = server.ReadLine();
    int x = 0;
    int y = 0;
    ASSERT_EQ(std::sscanf(order.c_str(), "ordered 801 802 to %d,%d", &x, &y), 2) << order;
    EXPECT_GT(x, 80) << order;
    EXPECT_LE(std::abs(y), x / 20) << order;
    CloseAndExpectBothPassed(server, atTheDialog.client);
}

// The galaxy map's avoid toggle reaches the autopilot's route: the player, in through the login screen, avoids
// Beta, the first galaxy of the short way to Delta, with Shift + right click on the map, then picks the autopilot
// in Delta's menu; the ship takes the longer way round and asks to jump to Epsilon.
TEST(ClientEndToEnd, AGalaxyAvoidedOnTheMapTurnsTheAutopilotsRouteAroundIt)
{
    TempFolder home;
    std::vector<std::string> arguments = kLoginArguments;
    arguments.insert(arguments.end(), {"--timeout", "90"});
    TestServerProcess server("galaxy-map-avoid", arguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"world-taken", "map-shown"});
    Keyboard& keyboard = atTheDialog.keyboard;
    // The map's first frames: its place in the window, the node task, the glide to the centre.
    keyboard.WaitForFrames(30);
    const int centreX = kMapCentreX;
    const int centreY = kMapCentreY;
    keyboard.RightClick(centreX + 25, centreY, true);
    keyboard.RightClick(centreX + 75, centreY);
    // The menu opens at the click; its first entry is the autopilot.
    keyboard.MoveTo(centreX + 95, centreY + 8);
    keyboard.Click(centreX + 95, centreY + 8);
    ASSERT_EQ(server.ReadLine(), "jumped toward Epsilon");
    CloseAndExpectBothPassed(server, atTheDialog.client);
}

// Pixels of the cyan flat marker: blue and green bright, red low.
int CyanPixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return g >= 120 && b >= 120 && g > r + 60 && b > r + 60; });
}

// A plasma shot whose visage names an advanced particle system ("Ion Bolt" of the data's particle systems,
// drawn green around the shot's red glow): the particles show in the window right of the player's ship, where
// the shot stands, and the probe lists the system by the shot's id; once the server removes the shot the
// system is gone from the probe and its particles from the window. Then the server's visual indicator, a
// cyan flat marker, shows left of the ship and ends after its six seconds.
TEST(ClientEndToEnd, APlasmaShotsAdvancedParticlesShowAndGoWithTheShot)
{
    TempFolder home;
    std::vector<std::string> arguments = kLoginArguments;
    arguments.insert(arguments.end(), {"--skill-stamp", DefaultSkillStamp()});
    TestServerProcess server("plasma-particles", arguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"asked-for 95 of 900", "shot-shown"});
    Keyboard& keyboard = atTheDialog.keyboard;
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
            picture = ::WindowPixels(left, top, kSide, kSide);
            return GreenPixels(picture) >= 30;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
    KeepPicture(picture, kSide, kSide, "plasma_shot_particles");
    ASSERT_TRUE(shown) << GreenPixels(picture) << " green pixels where the shot stands";
    server.Signal(SIGUSR1);
    ExpectLines(server, {"particles-seen", "shot-gone"});
    EXPECT_TRUE(WaitUntil([&] { return GreenPixels(::WindowPixels(left, top, kSide, kSide)) == 0; },
                          std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << "the particles outlived the shot";
    ExpectLines(server, {"indicator-shown"});
    // The marker stands 150 units left of the ship, where the shot stood on the right.
    const int markerLeft = width / 2 - 20 - kSide;
    const bool marked = WaitUntil(
        [&]
        {
            picture = ::WindowPixels(markerLeft, top, kSide, kSide);
            return CyanPixels(picture) >= 100;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
    std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/flat_marker_indicator.ppm", std::ios::binary)
        << "P6\n" << kSide << " " << kSide << "\n255\n" << std::string(picture.begin(), picture.end());
    EXPECT_TRUE(marked) << CyanPixels(picture) << " cyan pixels where the marker stands";
    EXPECT_TRUE(WaitUntil([&] { return CyanPixels(::WindowPixels(markerLeft, top, kSide, kSide)) == 0; },
                          std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << "the marker outlived its six seconds";
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::vector<std::string> probes = ProbeLines(home);
    ASSERT_GE(probes.size(), 4u);
    const std::string& shown_line = probes[probes.size() - 3];
    EXPECT_NE(shown_line.find(" visages=900:95:13 adv-plasma=900"), std::string::npos) << shown_line;
    EXPECT_EQ(probes.back().find("900"), std::string::npos) << probes.back();
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a message was refused";
}

// The pixels of a picture (RGB bytes) in the cloak's magenta.
int MagentaPixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return r >= 90 && b >= 90 && r > g + 60 && b > g + 60; });
}

// The pixels of a picture (RGB bytes) that the cloak's magenta tints at all, as a fading shell does.
int ShellTintedPixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return r > g + 20 && b > g + 20; });
}

// The pixels of a picture (RGB bytes) in colour: a hull or a flag, but neither the grey stars nor a label.
int ColouredPixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b)
                       { return r + g + b >= 60 && std::max({r, g, b}) - std::min({r, g, b}) >= 6; });
}

// The pixels of a picture (RGB bytes) in the orange band of the data's image flag 2.
int FlagOrangePixels(const std::vector<uint8_t>& rgb)
{
    return CountPixels(rgb, [](int r, int g, int b) { return r >= 150 && g >= 70 && r > g + 40 && g > b + 50; });
}

// Cloaking end to end, with the globals' cloak look: the player's ship at the window's centre and a second
// ship of a team 200 units to its right, both of a hull visage. The team's flag is player image 1001, which
// the client downloads from its web host (a loopback server answering with the data's image flag 2) and shows
// beside the second ship's name label. When the server cloaks both ships (level 1) the player's own ship
// shows the magenta shell over its faded hull, and the other ship, no longer detected, vanishes with its
// flag; when it uncloaks them (level 0) the shell and its last tint go and the other ship is back. A picture
// of each phase is kept in the test's output.
TEST(ClientEndToEnd, CloakingShowsTheShellOverThePlayersShipAndHidesAnotherWithItsDownloadedFlag)
{
    TempFolder home;
    const std::string flag = ReadFile(std::string(QV_DATA_DIR) + "/Textures/Flags/ImageFlags/2.png");
    LoopbackHttpServer web({{"/images/team_flags/game/1", CannedResponse::Page(flag)}});
    TestServerProcess server("cloak", kLoginArguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port(), web.Host());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"asked-for 90 of 500", "ships-shown"});
    const auto [width, height] = atTheDialog.keyboard.WindowSize();
    ASSERT_GT(width, 0);
    // The camera looks down on the player's ship at the window's centre, about a pixel to a unit.
    constexpr int kSide = 160;
    const int top = height / 2 - kSide / 2;
    const auto own = [&] { return ::WindowPixels(width / 2 - kSide / 2, top, kSide, kSide); };
    const auto other = [&] { return ::WindowPixels(width / 2 + 200 - kSide / 2, top, kSide, kSide); };
    const auto keepWindow = [&](const std::string& name) {
        KeepPicture(::WindowPixels(0, 0, width, height), width, height, name);
    };
    std::vector<uint8_t> picture;
    const bool flagShown = WaitUntil([&] { return FlagOrangePixels(picture = other()) >= 20; },
                                     std::chrono::seconds(30), std::chrono::milliseconds(50));
    keepWindow("cloak_visible");
    ASSERT_TRUE(flagShown) << FlagOrangePixels(picture) << " flag pixels by the second ship";
    const int otherShown = ColouredPixels(picture);
    EXPECT_EQ(MagentaPixels(own()), 0) << "a shell before the cloak";

    server.Signal(SIGUSR1);
    ExpectLines(server, {"cloaked"});
    const bool shell = WaitUntil([&] { return MagentaPixels(picture = own()) >= 200; }, std::chrono::seconds(30),
                                 std::chrono::milliseconds(50));
    EXPECT_TRUE(shell) << MagentaPixels(picture) << " shell pixels over the player's ship";
    EXPECT_TRUE(WaitUntil([&] { return ColouredPixels(picture = other()) == 0; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(50)))
        << ColouredPixels(picture) << " pixels left of the cloaked second ship and its flag";
    keepWindow("cloak_cloaked");

    server.Signal(SIGUSR1);
    ExpectLines(server, {"uncloaked"});
    EXPECT_TRUE(WaitUntil([&] { return ShellTintedPixels(picture = own()) == 0; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(50)))
        << ShellTintedPixels(picture) << " pixels still tinted by the shell after the cloak";
    EXPECT_TRUE(WaitUntil([&] { return ColouredPixels(picture = other()) >= otherShown / 2; },
                          std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << ColouredPixels(picture) << " pixels of the second ship after the cloak, " << otherShown << " before";
    keepWindow("cloak_uncloaked");
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::string log = ReadFile(ClientLog(home));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a message was refused";
}

// A shockwave and explosions from the server right of the player's ship at the window's centre: the
// shockwave's ring of green "Ion Bolt" particles 200 units to the right, the orange bursts of heat hits 400
// units to the right. Both show in their parts of the window; once the server stops the hits the bursts are gone while the
// ring stays, and once it removes the shockwave the ring is gone too.
TEST(ClientEndToEnd, AShockwaveAndExplosionsFromTheServerShowAndVanishWhenTheyEnd)
{
    TempFolder home;
    std::vector<std::string> arguments = kLoginArguments;
    arguments.insert(arguments.end(), {"--skill-stamp", DefaultSkillStamp()});
    TestServerProcess server("blast-effects", arguments);
    ASSERT_GT(server.Port(), 0);
    ClientAtTheLoginDialog atTheDialog(home, server.Port());
    ASSERT_TRUE(atTheDialog.Ready());
    LogInAndChooseTheCharacter(atTheDialog, server);
    ExpectLines(server, {"asked-for 97 of 920", "asked-for 96 of 910", "effects-sent"});
    Keyboard& keyboard = atTheDialog.keyboard;
    const auto [width, height] = keyboard.WindowSize();
    ASSERT_GT(width, 0);
    // The camera looks down on the ship at the window's centre, about a pixel to a unit: the ring around a
    // point 200 units to the right, the bursts 400 units to the right.
    const int middle = height / 2;
    const auto blasts = [&] { return ::WindowPixels(width / 2 + 310, middle - 80, 160, 160); };
    const auto ring = [&] { return ::WindowPixels(width / 2 + 90, middle - 100, 200, 200); };
    std::vector<uint8_t> picture;
    if (!WaitUntil([&] { return OrangePixels(picture = blasts()) >= 30; }, std::chrono::seconds(30),
                   std::chrono::milliseconds(20)))
    {
        KeepPicture(::WindowPixels(0, 0, width, height), width, height, "blast_effects_window");
        ADD_FAILURE() << OrangePixels(picture) << " orange pixels where the hits are; the window is kept";
    }
    KeepPicture(picture, 160, 160, "blast_effects_explosion");
    // The ring filled: a thousand of its pixels.
    EXPECT_TRUE(WaitUntil([&] { return GreenPixels(picture = ring()) >= 1000; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(50)))
        << GreenPixels(picture) << " green pixels where the shockwave is";
    KeepPicture(picture, 200, 200, "blast_effects_shockwave");
    server.Signal(SIGUSR1);
    ExpectLines(server, {"hits-ended"});
    EXPECT_TRUE(WaitUntil([&] { return OrangePixels(blasts()) == 0; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(50)))
        << "the bursts outlived the hits";
    EXPECT_GE(GreenPixels(ring()), 30) << "the shockwave went with the hits";
    server.Signal(SIGUSR1);
    ExpectLines(server, {"shockwave-gone"});
    EXPECT_TRUE(WaitUntil([&] { return GreenPixels(ring()) == 0; }, std::chrono::seconds(30),
                          std::chrono::milliseconds(50)))
        << "the ring outlived the shockwave";
    CloseAndExpectBothPassed(server, atTheDialog.client);
    const std::string log = ReadFile(ClientLog(home));
    const std::size_t dropped = log.find(" dropped at byte ");
    EXPECT_EQ(dropped, std::string::npos)
        << "a message was refused: " << log.substr(dropped < 300 ? 0 : dropped - 300, 3000);
    EXPECT_EQ(log.find("Invalid particle system for shockwave"), std::string::npos);
}

} // namespace
