// The login screen in the end-to-end runs: a client started on settings that name the test server, its
// window and login dialog, the places of the login and character dialogs' fields, and logging in with the
// first character, as a player does.
#pragma once

#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/wait_until.h"

#include "app/end_to_end/client_process.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The stamp of the skill set a fresh client holds (its built-in "Default" one), which it reports after the hello.
inline std::string DefaultSkillStamp()
{
    BuildSkillTables();
    return std::to_string(GetSkillSetChecksum(kDefaultSkillSetName));
}

// The settings a player left at an earlier start: the test server as the custom host (its port is no
// listed server's), no start-up options screen, the server choice shown, no saved password.
inline std::string WriteLoginSettings(const TempFolder& home, int port, const std::string& webHost = "")
{
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    std::ofstream(settings) << "<?xml version=\"1.0\" ?>\n<config host=\"127.0.0.1\" port=\"" << port
                            << "\" show_startup_options=\"0\" show_server=\"1\" save_password=\"0\""
                            << (webHost.empty() ? "" : " webserver=\"" + webHost + "\"") << " />\n";
    return settings;
}

// Waits (up to half a minute) until the client's window is there.
inline void WaitForTheClientWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr)
    {
        WaitUntil([display] { return FindWindowNamed(display, DefaultRootWindow(display), "Quorvane") != 0; },
                  std::chrono::seconds(30), std::chrono::milliseconds(20));
        XCloseDisplay(display);
    }
}

// The client's log file in its settings folder.
inline std::string ClientLog(const TempFolder& home)
{
    return home.File("settings/quorvane/quorvane.log");
}

// The client's window is up and its login dialog built: a keyboard for it.
inline Keyboard AtTheLoginDialog(const TempFolder& home)
{
    WaitForTheClientWindow();
    // The window comes with the loading screen; the dialog once the set-up is done (on a loaded machine the
    // shaders' compilation alone can take seconds), and its first frames after that.
    EXPECT_TRUE(WaitForLog(home, "The game is set up")) << "the client was not set up within a minute";
    Keyboard keyboard;
    if (keyboard.Ready())
        keyboard.WaitForFrames(2);
    return keyboard;
}

// A client started without the test hook's connection: its settings name the server at `port` (the file's
// path is kept) and, when given, the web host the server status is asked of; a keyboard waits at its login
// dialog.
struct ClientAtTheLoginDialog
{
    ClientAtTheLoginDialog(const TempFolder& home, int port, const std::string& webHost = "",
                           const std::vector<std::string>& environment = {"ALSOFT_DRIVERS=null"})
        : settings(WriteLoginSettings(home, port, webHost)), client(home, 0, QV_DATA_DIR, "", environment),
          keyboard(AtTheLoginDialog(home))
    {
    }
    bool Ready() const { return client.Started() && keyboard.Ready(); }

    const std::string settings;
    ClientProcess client;
    Keyboard keyboard;
};

// Places in the login screen's layouts (data/UI/XML/login.xml, character_select.xml, new_account.xml,
// faction_select.xml and ship_select_volcom.xml), in the window: each dialog is centred in the 1024 x 768
// window, so its corner is the centre less half its size; a place is that corner plus the layout's position.
inline constexpr int kLoginLeft = 512 - 350;
inline constexpr int kLoginTop = 384 - 215;
inline constexpr int kLoginFieldX = kLoginLeft + 225;
inline constexpr int kLoginNameY = kLoginTop + 51;
inline constexpr int kLoginPasswordY = kLoginTop + 81;
inline constexpr int kConnectX = kLoginLeft + 409;
inline constexpr int kConnectY = kLoginTop + 53;
inline constexpr int kNewAccountY = kLoginTop + 81;
inline constexpr int kCharacterLeft = 512 - 310;
inline constexpr int kCharacterTop = 384 - 292;
inline constexpr int kCharacterButtonX = kCharacterLeft + 260;
inline constexpr int CharacterButtonY(int button) { return kCharacterTop + 80 + (button - 1) * 108; }

inline void TypeLoginAndConnect(Keyboard& keyboard, const std::string& login, const std::string& password)
{
    keyboard.Click(kLoginFieldX, kLoginNameY);
    keyboard.Type(login);
    keyboard.Click(kLoginFieldX, kLoginPasswordY);
    keyboard.Type(password);
    keyboard.Click(kConnectX, kConnectY);
}

inline void LogInAndChooseTheCharacter(ClientAtTheLoginDialog& atTheDialog, TestServerProcess& server)
{
    Keyboard& keyboard = atTheDialog.keyboard;
    TypeLoginAndConnect(keyboard, "pilot", "pw");
    ExpectLines(server, {"asked-for-globals", "logged-on", "listed 1"});
    keyboard.WaitForFrames(2);
    keyboard.Click(kCharacterButtonX, CharacterButtonY(1));
    ExpectLines(server, {"selected 11", "hello-answered"});
}

inline const std::vector<std::string> kLoginArguments = {"--login",  "pilot", "--password", "pw",
                                                  "--characters", "Alpha:11", "--choose", "11"};
