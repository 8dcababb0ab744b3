// The client program under the test display against the scripted test server (tests/server): its process
// with a settings folder of its own, closing its window as a desktop does, key strokes and clicks in it, and
// the lines the server and the client's probe write.
#pragma once

// The test framework before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include "support/spawn_arguments.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/wait_until.h"
#include "support/x11_window_name.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// A display argument of ClientProcess: no display at all, as in a start from a text console.
inline const std::string kNoDisplay = "none";

// Waits until the X server has no client window left on the display (empty: the test's own); defined below.
inline bool WaitForClientWindowsToGo(const std::string& display);

// The client's process with its own settings folder.
class ClientProcess
{
public:
    // With dataFolder empty, the project's data folder; standard error goes to the home's "stderr.txt".
    // With display empty, the test's own display; with kNoDisplay, none. The sound's settings (ALSOFT_*)
    // are the given ones; the options follow the data folder on the command line. program is the client's
    // executable (a copy of it elsewhere, for one).
    // A home without settings gets those of a player who has been past the start-up options screen, unless
    // firstStart asks for the start of a new player.
    ClientProcess(const TempFolder& home, int serverPort, const std::string& dataFolder = QV_DATA_DIR,
                  const std::string& display = "",
                  const std::vector<std::string>& soundEnvironment = {"ALSOFT_DRIVERS=null"},
                  const std::vector<std::string>& options = {}, const std::string& program = QV_CLIENT,
                  bool firstStart = false)
    {
        if (!firstStart)
        {
            WriteSettingsFileUnlessGiven(home, "UserConfig.xml",
                                         "<?xml version=\"1.0\" ?>\n<config show_startup_options=\"0\"><device/>"
                                         "<device/></config>\n");
            // The lag killer held at level 0, unless the test gave it limits of its own: on a busy machine its
            // reductions would take away the effects, flags and stars the runs look for.
            WriteSettingsFileUnlessGiven(home, "lagkiller.xml",
                                         "<Lagkiller lkgl=\"0\" lkgu=\"0\" lkcl=\"0\" lkcu=\"0\"/>\n");
        }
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
        // The display is shared with the tests that ran on it before: a window of the client's name left by
        // one of them (an in-process device window, a client it ended) would be taken for this client's.
        if (WaitForClientWindowsToGo(display))
            std::cerr << "a window of the client's name was left on the display; waited for it to go\n";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, home.File("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        display_ = display;
    }
    ~ClientProcess()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            WaitForClientWindowsToGo(display_);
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
        WaitForClientWindowsToGo(display_);
        if (waited <= 0 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // As Wait, but at most for the limit: a client still running then is killed and -2 returned.
    int WaitAtMost(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t waited = 0;
        while ((waited = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waited == 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            WaitForClientWindowsToGo(display_);
            return -2;
        }
        pid_ = -1;
        WaitForClientWindowsToGo(display_);
        if (waited < 0 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    // Writes config/<name> in the home's settings folder with the given text, unless the test wrote its own.
    static void WriteSettingsFileUnlessGiven(const TempFolder& home, const std::string& name, const std::string& text)
    {
        const std::string path = home.File("settings/quorvane/config/" + name);
        if (std::filesystem::exists(path))
            return;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    pid_t pid_ = -1;
    std::string display_;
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

// An ended client's window goes once the X server has handled its closed connection, which may be after the
// process is gone: the window a test looks for next must be the next client's, not the last one's.
// Says whether one was there at all.
inline bool WaitForClientWindowsToGo(const std::string& display)
{
    if (display == kNoDisplay)
        return false;
    Display* connection = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (connection == nullptr)
        return false;
    const auto noClientWindow = [connection]
    { return FindWindowNamed(connection, DefaultRootWindow(connection), "Quorvane") == 0; };
    const bool found = !noClientWindow();
    if (found)
        WaitUntil(noClientWindow, std::chrono::seconds(30), std::chrono::milliseconds(20));
    XCloseDisplay(connection);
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

// Key strokes in the client's window as the keyboard makes them, each held until the client has run a whole
// frame with it (its key actions read what is held once a frame); modifiers go down first and up last. Clicks
// of the left mouse button at a point of the window likewise. After each press and release the keyboard waits
// for the client's next two frames: the first may have read its events before the press came, the second
// began after it, so the client has taken the press by then.
class Keyboard
{
public:
    Keyboard() : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        window_ = FindWindowNamed(display_, DefaultRootWindow(display_), "Quorvane");
        int error = 0;
        if (window_ != 0 && XDamageQueryExtension(display_, &damageEvent_, &error))
            damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
    }
    // Closing the connection frees the damage record (which goes with the window if that went first).
    ~Keyboard()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    Keyboard(Keyboard&& other) noexcept
        : display_(std::exchange(other.display_, nullptr)), window_(other.window_), time_(other.time_),
          damage_(std::exchange(other.damage_, 0)), damageEvent_(other.damageEvent_)
    {
    }

    bool Ready() const { return window_ != 0 && damage_ != 0; }
    // The window's inner size in pixels.
    std::pair<int, int> WindowSize() const
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) == 0)
            return {0, 0};
        return {attributes.width, attributes.height};
    }

    // Waits for the client to present so many frames after everything sent so far has reached the X server.
    // A frame fills the whole window; of the rectangles the server reports for it, the one that reaches the
    // window's last row counts it once, however the picture was cut up on its way.
    void WaitForFrames(int count)
    {
        XSync(display_, False);
        const int height = WindowSize().second;
        while (XPending(display_) > 0)
        {
            XEvent stale;
            XNextEvent(display_, &stale);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int seen = 0; seen < count;)
        {
            if (XPending(display_) == 0)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                pollfd connection{ConnectionNumber(display_), POLLIN, 0};
                if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count())) <= 0)
                {
                    ADD_FAILURE() << "the client presented " << seen << " of " << count
                                  << " frames within 30 s";
                    return;
                }
                if (XPending(display_) == 0)
                    continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            if (area.y + area.height >= height)
                ++seen;
        }
    }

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

    // Letters (capitals with Shift), digits, blanks and slashes.
    void Type(const std::string& text)
    {
        for (const char c : text)
        {
            if (c == ' ' || c == '/')
                Stroke(c == ' ' ? XK_space : XK_slash);
            else
                Stroke(XStringToKeysym(std::string(1, c).c_str()), std::isupper(static_cast<unsigned char>(c)) != 0);
        }
    }
    // A click waits first for a frame drawn after everything the client has taken so far: a window that a
    // message just filled or opened takes its place and its rows when it draws, and a click before that
    // lands on what was there.
    // With shift, the Shift key is held for the click (a list then extends its selection).
    void Click(int x, int y, bool shift = false)
    {
        WaitForFrames(1);
        if (shift)
            Send(XK_Shift_L, KeyPress, 0);
        for (const int type : {ButtonPress, ButtonRelease})
        {
            SendButton(x, y, type, Button1, shift ? ShiftMask : 0);
            WaitForFrames(2);
        }
        if (shift)
            Send(XK_Shift_L, KeyRelease, ShiftMask);
    }
    // The pointer moved to a point (no button held).
    void MoveTo(int x, int y)
    {
        WaitForFrames(1);
        SendMotion(x, y, 0);
        WaitForFrames(2);
    }
    // A drag with the left button, as a player draws a box: pressed at the first point, the pointer moved to
    // the second in a few steps with the button held, released there.
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        MoveTo(fromX, fromY);
        SendButton(fromX, fromY, ButtonPress);
        WaitForFrames(2);
        constexpr int kSteps = 4;
        for (int step = 1; step <= kSteps; ++step)
        {
            SendMotion(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps, Button1Mask);
            WaitForFrames(2);
        }
        SendButton(toX, toY, ButtonRelease);
        WaitForFrames(2);
    }
    // The pointer moved to a point, then a click of the right button there (with Shift held when asked).
    void RightClick(int x, int y, bool shift = false)
    {
        MoveTo(x, y);
        if (shift)
            Send(XK_Shift_L, KeyPress, 0);
        for (const int type : {ButtonPress, ButtonRelease})
        {
            SendButton(x, y, type, Button3, shift ? ShiftMask : 0);
            WaitForFrames(2);
        }
        if (shift)
            Send(XK_Shift_L, KeyRelease, ShiftMask);
    }

    // Gives the client's window the keyboard focus, as a desktop does when the player clicks it: the client
    // then counts as the foreground window.
    void Focus()
    {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        WaitForFrames(2);
    }

    // Two clicks in quick succession, which the client reads as a double click.
    void DoubleClick(int x, int y)
    {
        WaitForFrames(1);
        for (int click = 0; click < 2; ++click)
            for (const int type : {ButtonPress, ButtonRelease})
                SendButton(x, y, type);
        WaitForFrames(2);
    }

    // A click whose handling runs a loop of its own that draws no frame (the key-binding window's capture):
    // nothing follows it to wait for, and the events sent after it reach that loop in order.
    void ClickIntoCapture(int x, int y)
    {
        SendButton(x, y, ButtonPress);
        SendButton(x, y, ButtonRelease);
        XFlush(display_);
    }
    // A key pressed into such a loop. The loop only reads the keyboard and draws nothing, so nothing shows
    // when it has read the press: the key is held for a fixed 400 ms there, the one fixed wait of these tests.
    // Frames follow once the loop has ended with the release.
    void StrokeIntoCapture(KeySym key)
    {
        SendKey(key, KeyPress, 0);
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Send(key, KeyRelease, 0);
    }

private:
    void SendMotion(int x, int y, unsigned int state)
    {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display_;
        event.xmotion.window = window_;
        event.xmotion.root = DefaultRootWindow(display_);
        event.xmotion.time = ++time_;
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.state = state;
        event.xmotion.same_screen = True;
        XSendEvent(display_, window_, False, PointerMotionMask, &event);
    }
    void SendButton(int x, int y, int type, unsigned int button = Button1, unsigned int modifiers = 0)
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
        event.xbutton.button = button;
        event.xbutton.state = modifiers | (type == ButtonRelease ? (button == Button3 ? Button3Mask : Button1Mask) : 0);
        XSendEvent(display_, window_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    void Send(KeySym key, int type, unsigned int state)
    {
        SendKey(key, type, state);
        WaitForFrames(2);
    }
    void SendKey(KeySym key, int type, unsigned int state)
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
    }

    Display* display_;
    Window window_ = 0;
    Time time_ = 1000;
    Damage damage_ = 0;
    int damageEvent_ = 0;
};

// A rectangle of the client's window as RGB bytes, rows from the top; empty when it cannot be read.
inline std::vector<uint8_t> WindowPixels(int left, int top, int width, int height)
{
    std::vector<uint8_t> rgb;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return rgb;
    const Window window = FindWindowNamed(display, DefaultRootWindow(display), "Quorvane");
    XImage* image = window != 0 ? XGetImage(display, window, left, top, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), AllPlanes, ZPixmap)
                                : nullptr;
    if (image != nullptr)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
                rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
                rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

// A picture the test took, kept as a binary PPM beside the test's output for a look at it.
inline void KeepPicture(const std::vector<uint8_t>& rgb, int width, int height, const std::string& name)
{
    std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/" + name + ".ppm", std::ios::binary)
        << "P6\n" << width << " " << height << "\n255\n" << std::string(rgb.begin(), rgb.end());
}

// The pixels of a picture (RGB bytes) light enough to be a table row's or an enabled button's text.
inline int LightPixels(const std::vector<uint8_t>& rgb)
{
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        if (std::max({rgb[at], rgb[at + 1], rgb[at + 2]}) >= 150)
            ++count;
    return count;
}

inline void ExpectLines(TestServerProcess& server, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        ASSERT_EQ(server.ReadLine(), line);
}

// The lines of the client's log whose message starts with the word, each from the word on, in order.
inline std::vector<std::string> LogLinesStartingWith(const TempFolder& home, const std::string& word)
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(home.File("settings/quorvane/quorvane.log")));
    const std::string marker = "] " + word + " ";
    for (std::string line; std::getline(log, line);)
        if (const size_t at = line.find(marker); at != std::string::npos)
            lines.push_back(line.substr(at + 2));
    return lines;
}

// The whole lines of the client's log of one severity (its first letter: 'E' for errors), in order.
inline std::vector<std::string> LogLinesWithSeverity(const TempFolder& home, char severity)
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(home.File("settings/quorvane/quorvane.log")));
    for (std::string line; std::getline(log, line);)
        if (line.size() > 1 && line[0] == severity && std::isdigit(static_cast<unsigned char>(line[1])))
            lines.push_back(line);
    return lines;
}

// How often the text occurs in the client's log.
inline size_t LogCount(const TempFolder& home, const std::string& text)
{
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Waits (up to a minute: a loaded machine can take that long to set the client up) until the client's log
// holds the text at least so many times; false when it did not.
inline bool WaitForLog(const TempFolder& home, const std::string& text, size_t times = 1)
{
    return WaitUntil([&] { return LogCount(home, text) >= times; }, std::chrono::minutes(1),
                     std::chrono::milliseconds(20));
}

// A point in the client's window.
struct WindowPoint
{
    int x = -1;
    int y = -1;
};

// Where the client's click-place probe (QUORVANE_TEST_CLICK_PLACES) puts the row or menu entry whose line
// starts with `what` ("item row shipItemList:910 ", "menu entry Sell"): waits for such a line among the probe's
// lines of its kind ("item" or "menu") after the first `after`, and answers the point of the latest; x is -1
// when none came within a minute.
inline WindowPoint WaitForClickPlace(const TempFolder& home, const std::string& what, size_t after = 0)
{
    const std::string kind = what.substr(0, what.find(' '));
    WindowPoint point;
    WaitUntil(
        [&]
        {
            const std::vector<std::string> lines = LogLinesStartingWith(home, kind);
            for (size_t i = lines.size(); i > after; --i)
                if (const std::string& line = lines[i - 1]; line.rfind(what, 0) == 0)
                {
                    const size_t at = line.rfind(" at ");
                    point.x = std::stoi(line.substr(at + 4));
                    point.y = std::stoi(line.substr(line.find(',', at) + 1));
                    return true;
                }
            return false;
        },
        std::chrono::minutes(1), std::chrono::milliseconds(20));
    return point;
}

// How many lines of the click-place probe's kind ("item" or "menu") the client has logged so far.
inline size_t ClickPlaceLines(const TempFolder& home, const std::string& kind)
{
    return LogLinesStartingWith(home, kind).size();
}

// The probe lines of the client's log, each from "probe" on, in order.
inline std::vector<std::string> ProbeLines(const TempFolder& home)
{
    return LogLinesStartingWith(home, "probe");
}

// The client's window is closed as the desktop closes it; the scenario and the client end content.
inline void CloseAndExpectBothPassed(TestServerProcess& server, ClientProcess& client)
{
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(server.ReadLine(), "passed");
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(client.Wait(), 0);
}
