// What the end-to-end runs share: the client program started with its own settings folder against the
// scripted test server, a display of the test's own, the window and keyboard as a player meets them, and the
// server's and the probe's lines.
#pragma once

#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "support/spawn_arguments.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/tga_image.h"
#include "support/x11_window_name.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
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

// A display argument of ClientProcess: no display at all, as in a start from a text console.
const std::string kNoDisplay = "none";

// The client's process with its own settings folder.
class ClientProcess
{
public:
    // With dataFolder empty, the project's data folder; standard error goes to the home's "stderr.txt".
    // With display empty, the test's own display; with kNoDisplay, none. The sound's settings (ALSOFT_*)
    // are the given ones; the options follow the data folder on the command line. program is the client's
    // executable (a copy of it elsewhere, for one).
    ClientProcess(const TempFolder& home, int serverPort, const std::string& dataFolder = QV_DATA_DIR,
                  const std::string& display = "",
                  const std::vector<std::string>& soundEnvironment = {"ALSOFT_DRIVERS=null"},
                  const std::vector<std::string>& options = {}, const std::string& program = QV_CLIENT)
    {
        std::vector<std::string> environment = soundEnvironment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp(*variable, "XDG_", 4) != 0 && std::strncmp(*variable, "QUORVANE_", 9) != 0 &&
                std::strncmp(*variable, "ALSOFT_", 7) != 0 &&
                (display.empty() || (std::strncmp(*variable, "DISPLAY=", 8) != 0 &&
                                     std::strncmp(*variable, "WAYLAND_DISPLAY=", 16) != 0)))
                environment.push_back(*variable);
        if (!display.empty() && display != kNoDisplay)
            environment.push_back("DISPLAY=" + display);
        environment.push_back("XDG_CONFIG_HOME=" + home.File("settings"));
        environment.push_back("XDG_CACHE_HOME=" + home.File("cache"));
        // Without a port the client connects only as the player asks it to.
        if (serverPort > 0)
            environment.push_back("QUORVANE_TEST_SERVER=127.0.0.1:" + std::to_string(serverPort));
        // After each answered ping the client logs what it holds of the world ("probe ..." lines).
        environment.push_back("QUORVANE_TEST_PROBE=1");
        std::vector<std::string> arguments = {program, "-data", dataFolder};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv = SpawnArguments(arguments);
        std::vector<char*> envp = SpawnArguments(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, home.File("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ClientProcess()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Signal(int signalNumber) const { kill(pid_, signalNumber); }

    // The exit code, -1 when it died of a signal.
    int Wait()
    {
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited <= 0 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t pid_ = -1;
};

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
        char number[16] = {};
        const ssize_t got = pid_ > 0 ? read(pipeEnds[0], number, sizeof number - 1) : 0;
        close(pipeEnds[0]);
        if (got > 0)
            name_ = ":" + std::string(number, std::strcspn(number, "\n"));
        // A new server on a loaded machine may still refuse its first connections; the client's own retry
        // is short, so wait here until the display answers.
        for (int attempt = 0; !name_.empty() && attempt < 100; ++attempt)
        {
            if (Display* display = XOpenDisplay(name_.c_str()))
            {
                XCloseDisplay(display);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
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

inline Window FindWindowNamed(Display* display, Window window, const char* name)
{
    if (WindowName(display, window) == name)
        return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindWindowNamed(display, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

// What a desktop's close button sends: WM_DELETE_WINDOW through WM_PROTOCOLS.
inline void SendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

inline bool CloseClientWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const Window window = FindWindowNamed(display, DefaultRootWindow(display), "Quorvane");
    if (window != 0)
        SendCloseRequest(display, window);
    XCloseDisplay(display);
    return window != 0;
}

// The atoms of a window's 32-bit property (a window type, a pid), empty when it has none.
inline std::vector<unsigned long> WindowProperty(Display* display, Window window, const char* name, Atom type)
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
inline Window WaitForMappedWindowOf(Display* display, pid_t pid, std::chrono::seconds limit)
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

// Key strokes in the client's window as the keyboard makes them, each held for a few of the client's
// frames (its key actions read what is held once a frame); modifiers go down first and up last. Clicks of
// the left mouse button at a point of the window likewise.
class Keyboard
{
public:
    Keyboard() : display_(XOpenDisplay(nullptr))
    {
        if (display_ != nullptr)
            window_ = FindWindowNamed(display_, DefaultRootWindow(display_), "Quorvane");
    }
    ~Keyboard()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Ready() const { return window_ != 0; }
    void Stroke(KeySym key, bool shift = false)
    {
        if (shift)
            Send(XK_Shift_L, KeyPress, 0);
        const unsigned int state = shift ? ShiftMask : 0;
        Send(key, KeyPress, state);
        Send(key, KeyRelease, state);
        if (shift)
            Send(XK_Shift_L, KeyRelease, ShiftMask);
    }

    void Type(const std::string& text)
    {
        for (const char c : text)
            Stroke(XStringToKeysym(std::string(1, c).c_str()));
    }
    void Click(int x, int y)
    {
        for (const int type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display_;
            event.xbutton.window = window_;
            event.xbutton.root = DefaultRootWindow(display_);
            event.xbutton.time = ++time_;
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.same_screen = True;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            XSendEvent(display_, window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                       &event);
            XFlush(display_);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
    }

private:
    void Send(KeySym key, int type, unsigned int state)
    {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display_;
        event.xkey.window = window_;
        event.xkey.root = DefaultRootWindow(display_);
        event.xkey.time = ++time_;
        event.xkey.x = event.xkey.y = 10;
        event.xkey.same_screen = True;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, window_, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }

    Display* display_;
    Window window_ = 0;
    Time time_ = 1000;
};

// The stamp of the skill set a fresh client holds (its built-in "Default" one), which it reports after the hello.
inline std::string DefaultSkillStamp()
{
    BuildSkillTables();
    return std::to_string(GetSkillSetChecksum(kDefaultSkillSetName));
}

// A loopback port nobody listens on (free when asked; the test then starts its server there).
inline int FreeLoopbackPort()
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

// The settings a player left at an earlier start: the test server as the custom host (its port is no
// listed server's), no start-up options screen, the server choice shown, no saved password.
inline std::string WriteLoginSettings(const TempFolder& home, int port)
{
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    std::ofstream(settings) << "<?xml version=\"1.0\" ?>\n<config host=\"127.0.0.1\" port=\"" << port
                            << "\" show_startup_options=\"0\" show_server=\"1\" save_password=\"0\" />\n";
    return settings;
}

// The client's window is up and its login dialog built: a keyboard for it.
inline Keyboard AtTheLoginDialog()
{
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr)
    {
        for (int tries = 0; tries < 300 && FindWindowNamed(display, DefaultRootWindow(display), "Quorvane") == 0;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XCloseDisplay(display);
    }
    // The window comes with the loading screen; the dialog once the set-up is done.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return Keyboard();
}

// Places in the login dialogs' layouts (data/UI/XML/login.xml and character_select.xml), in the window.
constexpr int kLoginFieldX = 450;
constexpr int kLoginNameY = 251;
constexpr int kLoginPasswordY = 281;
constexpr int kConnectX = 659;
constexpr int kConnectY = 253;
constexpr int kCharacterButtonX = 516;
constexpr int CharacterButtonY(int button) { return 185 + (button - 1) * 64; }
constexpr int kNewCharacterNameX = 466;
constexpr int kCreateCharacterX = 610;
constexpr int kNewCharacterY = 524;

inline void TypeLoginAndConnect(Keyboard& keyboard, const std::string& login, const std::string& password)
{
    keyboard.Click(kLoginFieldX, kLoginNameY);
    keyboard.Type(login);
    keyboard.Click(kLoginFieldX, kLoginPasswordY);
    keyboard.Type(password);
    keyboard.Click(kConnectX, kConnectY);
}

inline void ExpectLines(TestServerProcess& server, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        ASSERT_EQ(server.ReadLine(), line);
}

// The probe lines of the client's log, each from "probe" on, in order.
inline std::vector<std::string> ProbeLines(const TempFolder& home)
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(home.File("settings/quorvane/quorvane.log")));
    for (std::string line; std::getline(log, line);)
        if (const size_t at = line.find("] probe "); at != std::string::npos)
            lines.push_back(line.substr(at + 2));
    return lines;
}

// The world the server sends has arrived, and the ship can see it.
inline void WaitForTheWorld(TestServerProcess& server)
{
    ExpectLines(server, {"asked-for-globals", "world-taken"});
    // The objects become visible to the ship once the game clock has run past their first sighting.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

// The client's window is closed as the desktop closes it; the scenario and the client end content.
inline void CloseAndExpectBothPassed(TestServerProcess& server, ClientProcess& client)
{
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(server.ReadLine(), "passed");
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(client.Wait(), 0);
}

} // namespace
