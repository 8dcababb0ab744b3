// The client's start-up and set-up with the real sound engine writing OpenAL Soft's wave file, on the
// engine's null driver: what the interface and the music play reaches the file.
#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "services/game_state.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_controller.h"

#include "support/null_device.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace
{

class ClientSound : public testing::Test
{
protected:
    ClientSound()
        : configHome_("XDG_CONFIG_HOME", home_.File("settings")),
          cacheHome_("XDG_CACHE_HOME", home_.File("cache")),
          drivers_("ALSOFT_DRIVERS", "wave"),
          alConfig_("ALSOFT_CONF", home_.File("alsoft.conf"))
    {
        WriteFile(home_.File("alsoft.conf"), "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                             "frequency = 44100\n[wave]\nfile = " + WaveFile() + "\n");
    }
    void TearDown() override
    {
        ShutDownClient();
        GameState = kGameStateStartup;
        std::filesystem::current_path(workingFolder_);
    }

    void StartClient()
    {
        StartOptions options;
        options.commandLine.dataFolder = QV_DATA_DIR;
        options.createDevice = CreateNullDriverDevice;
        ASSERT_EQ(StartGameController(options), "");
        // The login scene the set-up builds starts no sound at background volume 0, so the file holds only
        // the test's own sounds.
        const float background = CategoryVolume(kSoundBackground);
        SetCategoryVolume(kSoundBackground, 0.f);
        ASSERT_EQ(SetUpGame(), "");
        SetCategoryVolume(kSoundBackground, background);
        ASSERT_NE(GetSoundEngine(), nullptr) << "the wave writer did not open";
    }

    // Frames for a while of real time (the wave writer mixes as the time passes).
    void RunFramesFor(std::chrono::milliseconds span, bool (*done)() = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end && !(done != nullptr && done()))
        {
            RunLogicFrame(MainLoopStages());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string WaveFile() const { return home_.File("out.wav"); }

    TempFolder home_;
    ScopedEnv configHome_;
    ScopedEnv cacheHome_;
    ScopedEnv drivers_;
    ScopedEnv alConfig_;
    std::filesystem::path workingFolder_ = std::filesystem::current_path();
};

// The peaks of the left channel's bursts of sound between silences, in a 16-bit stereo wave file as OpenAL
// Soft's writer leaves it (its format chunk is the extensible kind, so the samples are found by their chunk).
// With quietAtEnd, also the frames of silence after the last burst, and a file without samples yet is no
// failure (it is being written).
std::vector<double> BurstPeaks(const std::string& path, size_t* quietAtEnd = nullptr)
{
    const std::string bytes = ReadFile(path);
    const size_t data = bytes.find("data", 12);
    if (quietAtEnd == nullptr)
    {
        EXPECT_NE(data, std::string::npos);
    }
    if (data == std::string::npos || bytes.size() < data + 8)
        return {};
    const auto* samples = reinterpret_cast<const uint8_t*>(bytes.data()) + data + 8;
    const size_t frames = (bytes.size() - data - 8) / 4;
    std::vector<double> peaks;
    size_t quiet = 0;
    bool inBurst = false;
    for (size_t i = 0; i < frames; ++i)
    {
        const auto left = static_cast<int16_t>(samples[i * 4] | (samples[i * 4 + 1] << 8));
        const double level = std::fabs(left / 32768.0);
        if (level > 0.002)
        {
            if (!inBurst)
                peaks.push_back(0.0);
            inBurst = true;
            quiet = 0;
            peaks.back() = std::max(peaks.back(), level);
        }
        else if (++quiet > 4410)
            inBurst = false;
    }
    if (quietAtEnd != nullptr)
        *quietAtEnd = quiet;
    return peaks;
}

TEST_F(ClientSound, AButtonsClickSoundsAtTheInterfaceVolume)
{
    StartClient();
    SetMasterVolume(1.f);
    // Only the clicks: no ambient sound starts.
    SetCategoryVolume(kSoundBackground, 0.f);
    qvgui::QVGUIEnvironment* gui = GetGUIEnvironment();
    auto* button = static_cast<qvgui::QVGUIButton*>(
        gui->addCustomButton(irr::core::recti(10, 10, 110, 40), gui->getRootGUIElement(), -1, L"Go"));
    button->setSoundClick("click.wav");
    auto click = [gui]
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.X = 50;
        event.MouseInput.Y = 20;
        event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        gui->postEventFromUser(event);
        event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        gui->postEventFromUser(event);
        event.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
        gui->postEventFromUser(event);
    };
    // The mixer writes the file on its own thread and can fall behind the frames on a loaded machine: the
    // second click waits until the first one's burst and some silence after it are in the file, or the two
    // would be mixed into one.
    const std::string wave = WaveFile();
    // The deadline only bounds a failing run: a sanitizer build on a busy machine mixes far behind real time.
    auto runUntilBurstsEnded = [this, &wave](size_t bursts)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        size_t quiet = 0;
        while (std::chrono::steady_clock::now() < end)
        {
            if (BurstPeaks(wave, &quiet).size() == bursts && quiet > 8820)
                return true;
            RunFramesFor(std::chrono::milliseconds(50));
        }
        return false;
    };
    SetCategoryVolume(kSoundInterface, 1.f);
    click();
    ASSERT_TRUE(runUntilBurstsEnded(1)) << "the first click's sound did not end in the file";
    SetCategoryVolume(kSoundInterface, 0.5f);
    click();
    EXPECT_TRUE(runUntilBurstsEnded(2)) << "the second click's sound did not end in the file";
    ShutDownClient();

    const std::vector<double> peaks = BurstPeaks(WaveFile());
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_GT(peaks[0], 0.1);
    EXPECT_NEAR(peaks[1] / peaks[0], 0.5, 0.05);
}

TEST_F(ClientSound, AQueuedTrackFollowsTheTheme)
{
    StartClient();
    PlayMusicTrack("QuorvaneThemev2");
    PlayRandomMusic("Startup1", "random");
    EXPECT_EQ(GetMusicState().queuedTrack, "bg/Startup1.ogg");
    const auto started = std::chrono::steady_clock::now();
    // The mixer runs in real time on its own thread: on a loaded machine the two-second theme can take
    // much longer to end, so the wait stops at the track, not at a tight bound.
    RunFramesFor(std::chrono::milliseconds(20000),
                 [] { return IsTrackedSoundPlaying("bg/Startup1.ogg", kSoundBackground); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(IsTrackedSoundPlaying("bg/Startup1.ogg", kSoundBackground));
    EXPECT_EQ(GetMusicState().currentTrack, "bg/Startup1.ogg");
    // The theme (two seconds) played first.
    EXPECT_GT(waited, std::chrono::milliseconds(1500));
    RunFramesFor(std::chrono::milliseconds(300));
    ShutDownClient();
    const std::vector<double> peaks = BurstPeaks(WaveFile());
    ASSERT_FALSE(peaks.empty());
}

} // namespace
