// The client program under the test display against the scripted test server: it starts on a fresh
// settings folder, connects through the test hook, answers pings, survives the server dropping the
// connection, connects again, and shuts down in order when its window is closed.
#include "app/end_to_end/end_to_end_client.h"

TEST(ClientEndToEnd, ConnectsReconnectsAndShutsDownInOrderThenStartsAgainFromItsSettings)
{
    TempFolder home;
    {
        TestServerProcess server("reconnect");
        ASSERT_GT(server.Port(), 0);
        ClientProcess client(home, server.Port());
        ASSERT_TRUE(client.Started());
        ExpectLines(server, {"asked-for-globals", "ponged", "closed", "asked-for-globals", "reconnected",
                             "ponged-again"});
        ASSERT_TRUE(CloseClientWindow());
        EXPECT_EQ(server.ReadLine(), "passed") << "the client logged out before it closed";
        EXPECT_EQ(server.Wait(), 0);
        EXPECT_EQ(client.Wait(), 0);
    }
    const std::string log = home.File("settings/quorvane/quorvane.log");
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
    WaitForTheWorld(server);
    Keyboard keyboard;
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
                  "probe ship=500 docked=0 galaxy=3 objects=500:SOB_SPACESHIP:1000,0 600:SOB_SPACEBASE:2100,250 "
                  "650:SOB_PLANET:-400,200 700:SOB_WORMHOLE:-700,-700 detached=",
                  "probe ship=500 docked=0 galaxy=3 objects=500:SOB_SPACESHIP:1000,0 600:SOB_SPACEBASE:2100,250 "
                  "700:SOB_WORMHOLE:-700,-700 detached=",
                  "probe ship=500 docked=0 galaxy=4 objects=500:SOB_SPACESHIP:1000,0 detached=",
                  "probe ship=500 docked=0 galaxy=4 objects=500:SOB_SPACESHIP:1000,0 900:SOB_SPACEBASE:50,60 "
                  "detached=",
              }));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a world message was refused";
}

// Docking with the player's ship, a second ship of the player's docked in the base, the ship's cargo and the
// station's goods, a quantity, the credits and the shields, the target the server sets (a known object is
// targeted and the server told, an unknown id sends nothing), and the undock that clears the base's other
// ships: the probe after each step shows the docked base, its ships, the credits and both containers' items.
TEST(ClientEndToEnd, DockingAtAStationAndLeavingIt)
{
    TempFolder home;
    TestServerProcess server("station");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "control", "docked", "second-ship", "items", "targeted 600",
                         "unknown-target", "undocked"});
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
                                    "probe ship=500 docked=0" + objects,
                                }));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_NE(log.find("SCMdock received."), std::string::npos);
    EXPECT_NE(log.find("Docking at: Haven."), std::string::npos);
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a station message was refused";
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
    for (int tries = 0; tries < 200 && !fs::exists(record); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string folder = fs::canonical(install).string();
    EXPECT_EQ(ReadFile(record), folder + "/refitter.exe\n-autostart\n" + folder + "\n");
    EXPECT_NE(ReadFile(home.File("settings/quorvane/quorvane.log")).find("Quorvane ended"), std::string::npos);
}

// Without the test hook's connection: the login dialog comes up with the saved server ("Custom", since no
// listed server has its port), the player clicks into the fields, types name and password and clicks
// Connect; the server checks the logon carries them. The settings then hold the login, never the password.
TEST(ClientEndToEnd, ALoginTypedIntoTheDialogReachesTheServer)
{
    TempFolder home;
    TestServerProcess server("logon", {"--login", "pilot", "--password", "pw"});
    ASSERT_GT(server.Port(), 0);
    const std::string settings = WriteLoginSettings(home, server.Port());
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = AtTheLoginDialog();
    ASSERT_TRUE(keyboard.Ready());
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
    TestServerProcess server("characters", {"--login", "pilot", "--password", "pw", "--characters", "Alpha:11,Beta:12",
                                            "--choose", "12", "--skill-stamp", DefaultSkillStamp()});
    ASSERT_GT(server.Port(), 0);
    const std::string settings = WriteLoginSettings(home, server.Port());
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = AtTheLoginDialog();
    ASSERT_TRUE(keyboard.Ready());
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 2"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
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
    WriteLoginSettings(home, server.Port());
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = AtTheLoginDialog();
    ASSERT_TRUE(keyboard.Ready());
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 0"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    keyboard.Click(kNewCharacterNameX, kNewCharacterY);
    keyboard.Type("nova");
    keyboard.Click(kCreateCharacterX, kNewCharacterY);
    ExpectLines(server, {"created nova", "listed 1"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    keyboard.Click(kCharacterButtonX, CharacterButtonY(1));
    ExpectLines(server, {"selected 21", "hello-answered", "ponged"});
    CloseAndExpectBothPassed(server, client);
}

// No server at first: a Connect fails and only says so; a second one fails too and the form retries on its
// own (a failure while a retry is scheduled only adds to the log); once the server is there the next attempt
// logs in with what was typed.
TEST(ClientEndToEnd, WithoutAServerTheLoginScreenRetriesUntilItLogsIn)
{
    TempFolder home;
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    WriteLoginSettings(home, port);
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = AtTheLoginDialog();
    ASSERT_TRUE(keyboard.Ready());
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    // The first failure only reaches the log; the second Connect's failure starts the retries: after 500 ms,
    // then 1000 ms more, so at least one retry has failed too by the time the server is up.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keyboard.Click(kConnectX, kConnectY);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    TestServerProcess server("logon", {"--login", "pilot", "--password", "pw", "--port", std::to_string(port)});
    ASSERT_EQ(server.Port(), port);
    ExpectLines(server, {"asked-for-globals", "logged-on", "ponged"});
    CloseAndExpectBothPassed(server, client);
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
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
    WriteLoginSettings(home, server.Port());
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    Keyboard keyboard = AtTheLoginDialog();
    ASSERT_TRUE(keyboard.Ready());
    TypeLoginAndConnect(keyboard, "pilot", "wrong");
    ExpectLines(server, {"asked-for-globals", "logged-on", "refused"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    CloseAndExpectBothPassed(server, client);
    EXPECT_NE(ReadFile(home.File("settings/quorvane/quorvane.log")).find("Unknown account or wrong password."),
              std::string::npos);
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
    ClientProcess client(home, server.Port(), QV_DATA_DIR, "",
                         {"ALSOFT_DRIVERS=null", "PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "hello-answered", "hotkey", "pages", "dead", "alert-up"});
    EXPECT_EQ(server.ReadLineWithin(std::chrono::milliseconds(1500)), std::nullopt)
        << "the disconnect came through while the box was up";
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"logged-out", "passed"});
    EXPECT_EQ(server.Wait(), 0);
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(client.Wait(), 0);
    const std::vector<std::string> probes = ProbeLines(home);
    // After the hotkey, the pages, the death and the ping under the alert.
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_EQ(probes[0], "probe ship=500 docked=0 galaxy=0 objects=500:SOB_SPACESHIP:0,0 detached= hotkeys=2:900");
    EXPECT_EQ(probes[2].substr(0, probes[2].find(" hotkeys")), "probe ship=0 docked=0 galaxy=0 objects= detached=");
    EXPECT_EQ(ReadFile(opened), "https://news.example.test/today\n");
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_NE(log.find("Server restart in 5 minutes"), std::string::npos) << log;
    EXPECT_NE(log.find("Event: Maintenance"), std::string::npos) << log;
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
    WaitForTheWorld(server);
    Keyboard keyboard;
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
    EXPECT_NE(ReadFile(home.File("settings/quorvane/quorvane.log")).find("Quorvane ended"),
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
        ReadFile(home.File("settings/quorvane/quorvane.log")).find("connection to the display was lost"),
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
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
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
    for (const std::string& path : {home.File("stderr.txt"), home.File("settings/quorvane/quorvane.log")})
    {
        std::string text = ReadFile(path);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"al lib", "openal", "could not load sound", "sound output", "sound device"})
            EXPECT_EQ(text.find(word), std::string::npos) << word << " in " << path;
    }
    EXPECT_NE(ReadFile(home.File("settings/quorvane/quorvane.log")).find("Quorvane ended"),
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
    ASSERT_TRUE(fs::exists(hullDds)) << ReadFile(home.File("settings/quorvane/quorvane.log"));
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
        for (int i = 0; i < 300 && !fs::exists(cache + "md5.db"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
