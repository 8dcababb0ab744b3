// The clipboard through the X11 device: edit boxes copy and paste text beyond Latin-1, and another X client
// (xclip) reads what the client owns and hands the client what it owns, as UTF-8 or as Latin-1 STRING.

#include "gui/widgets/qvgui_edit_box.h"
#include "gui/toolkit/qvgui_environment.h"

#include "gui/gui_events.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// After the test framework, whose names clash with Xlib's macros.
#include "support/x11_window_geometry.h"

extern char** environ;

using namespace irr;

namespace
{

constexpr int kDeadlineMs = 5000;

long long NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// One run of xclip with its standard input and output on pipes; ended and reaped when destroyed.
class Xclip
{
public:
    explicit Xclip(const std::vector<std::string>& arguments)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>("xclip")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&Pid, "xclip", &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        Input = in[1];
        Output = out[0];
    }
    ~Xclip()
    {
        closeInput();
        if (Output >= 0)
            close(Output);
        if (Pid > 0 && !Exited)
        {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;

    bool started() const { return Pid > 0; }

    void write(const std::string& bytes)
    {
        ASSERT_EQ(::write(Input, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        closeInput();
    }

    // Runs the device's event loop, so that the client answers xclip's requests, until xclip has ended
    // (true) or the deadline passed (false); what xclip printed is collected meanwhile.
    bool finishWhilePumping(IrrlichtDevice* device)
    {
        Display* display = DisplayOf(device);
        const long long deadline = NowMs() + kDeadlineMs;
        while (NowMs() < deadline)
        {
            device->run();
            // Woken by xclip's output or by an X event for the client; the loop runs at least every 50 ms.
            pollfd waits[2] = {{Output, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
            poll(waits, 2, 50);
            char buffer[256];
            ssize_t got;
            if ((waits[0].revents & POLLIN) && (got = read(Output, buffer, sizeof(buffer))) > 0)
            {
                Printed.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (waitpid(Pid, &ExitStatus, WNOHANG) == Pid)
            {
                Exited = true;
                while ((got = read(Output, buffer, sizeof(buffer))) > 0)
                    Printed.append(buffer, static_cast<size_t>(got));
                return WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0;
            }
        }
        return false;
    }

    const std::string& printed() const { return Printed; }

private:
    void closeInput()
    {
        if (Input >= 0)
            close(Input);
        Input = -1;
    }

    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    int ExitStatus = 0;
    bool Exited = false;
    std::string Printed;
};

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2du(160, 80);
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr) << "no device; is DISPLAY set to an X server with GLX?";
        display = DisplayOf(device);
        window = WindowOf(device);
        clipboardAtom = XInternAtom(display, "CLIPBOARD", False);
        environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        source = environment->addCustomEditBox(L"", core::recti(0, 0, 160, 30));
        target = environment->addCustomEditBox(L"", core::recti(0, 40, 160, 70));
    }
    void TearDown() override
    {
        if (environment)
            environment->drop();
        if (device)
        {
            device->closeDevice();
            device->run();
            device->drop();
        }
    }

    static void Ctrl(qvgui::QVGUIEditBox* box, EKEY_CODE key) { box->OnEvent(KeyEvent(key, false, true)); }

    void Copy(const wchar_t* text)
    {
        source->setText(text);
        Ctrl(source, KEY_KEY_A);
        Ctrl(source, KEY_KEY_C);
    }

    std::wstring Paste()
    {
        target->setText(L"");
        Ctrl(target, KEY_KEY_V);
        return target->getText();
    }

    // Waits until another client than ours owns the clipboard.
    bool OwnedElsewhere()
    {
        const long long deadline = NowMs() + kDeadlineMs;
        while (NowMs() < deadline)
        {
            const Window owner = XGetSelectionOwner(display, clipboardAtom);
            if (owner != None && owner != window)
                return true;
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 10);
            device->run();
        }
        return false;
    }

    IrrlichtDevice* device = nullptr;
    Display* display = nullptr;
    Window window = 0;
    Atom clipboardAtom = None;
    qvgui::QVGUIEnvironment* environment = nullptr;
    qvgui::QVGUIEditBox* source = nullptr;
    qvgui::QVGUIEditBox* target = nullptr;
};

// The narrow literal is UTF-8, as the source file is.
const wchar_t* const kBeyondLatin1 = L"Grüße €5 漢字";
const char* const kBeyondLatin1Utf8 = "Grüße €5 漢字";

TEST_F(ClipboardTest, TextCopiedFromOneEditBoxPastesIntoAnother)
{
    Copy(kBeyondLatin1);
    EXPECT_EQ(XGetSelectionOwner(display, clipboardAtom), window);
    EXPECT_EQ(Paste(), kBeyondLatin1);
}

TEST_F(ClipboardTest, AnotherClientReadsTheCopiedTextAsUtf8OrLatin1)
{
    Copy(kBeyondLatin1);
    const struct
    {
        const char* target;
        std::string expected;
    } cases[] = {
        {"UTF8_STRING", kBeyondLatin1Utf8},
        // Characters beyond Latin-1 cannot be STRING.
        {"STRING", "Gr\374\337e ?5 ??"},
    };
    for (const auto& c : cases)
    {
        Xclip reader({"-o", "-selection", "clipboard", "-t", c.target});
        ASSERT_TRUE(reader.started()) << "xclip is missing; tools/setup installs it";
        ASSERT_TRUE(reader.finishWhilePumping(device)) << c.target;
        EXPECT_EQ(reader.printed(), c.expected) << c.target;
    }

    Xclip targets({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    ASSERT_TRUE(targets.finishWhilePumping(device));
    for (const char* name : {"TARGETS\n", "UTF8_STRING\n", "STRING\n"})
        EXPECT_NE(targets.printed().find(name), std::string::npos) << name << " not in " << targets.printed();
}

TEST_F(ClipboardTest, TextAnotherClientOwnsPastesAsUtf8OrFromLatin1)
{
    const struct
    {
        const char* target;
        std::string offered;
        std::wstring pasted;
    } cases[] = {
        {"UTF8_STRING", kBeyondLatin1Utf8, kBeyondLatin1},
        // An owner that offers only STRING still pastes, read as Latin-1.
        {"STRING", "Gr\374\337e", L"Grüße"},
    };
    for (const auto& c : cases)
    {
        // The client owns the clipboard first, so that the change of owner shows.
        Copy(L"ours");
        Xclip owner({"-i", "-quiet", "-selection", "clipboard", "-t", c.target});
        ASSERT_TRUE(owner.started()) << "xclip is missing; tools/setup installs it";
        owner.write(c.offered);
        ASSERT_TRUE(OwnedElsewhere()) << c.target;
        EXPECT_EQ(Paste(), c.pasted) << c.target;
    }
}

} // namespace
