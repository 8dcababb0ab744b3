// The sound controller on the recording engine: a package folder with its sound/ folder, settings at full
// volume, a scripted game (listener, ship, dock) and GameClock set by the test.
#pragma once

#include "sound/music_and_ambient.h"
#include "sound/positional_sounds.h"
#include "sound/sound_controller.h"
#include "sound/recording_sound_engine.h"

#include "core/config.h"
#include "model/objects/sob_services.h"
#include "core/process_values.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

// The game as the sound sees it.
struct ScriptedWorld
{
    bool hasListener = true;
    double x = 0.0;
    double y = 0.0;
    bool settled = true;
    bool thrusting = false;
    bool braking = false;
    bool docked = false;
};
// Global because the fixture's world callbacks capture nothing and read it on each call, so a test
// can change a field midway and the next call returns the new value. SetUp resets it, so nothing
// carries over between tests.
inline ScriptedWorld scriptedWorld;
inline uint32_t scriptedRealTime = 0;

class SoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptedWorld = {};
        scriptedRealTime = 0;
        GameClock = 100000;
        // These globals outlive a single test, so they are saved here before the scripted world
        // replaces the first one. SetUp leaves the random source and the object services alone,
        // but TearDown restores them too, so a test may swap either.
        savedWorld_ = GetSoundWorld();
        savedRandom_ = GetMusicRandom();
        savedServices_ = GetSobServices();
        GetSoundWorld() = {
            [](double& x, double& y)
            {
                x = scriptedWorld.x;
                y = scriptedWorld.y;
                return scriptedWorld.hasListener;
            },
            [] { return scriptedWorld.settled; },
            [](bool braking) { return braking ? scriptedWorld.braking : scriptedWorld.thrusting; },
            [] { return scriptedWorld.docked; }};
        for (auto setter : {&Config::SetVolume, &Config::SetBgVolume, &Config::SetFxVolume, &Config::SetUiVolume,
                            &Config::SetTutVolume})
            (config_.*setter)(100);
        // The settings are published before InitSound, so start-up already finds the full volumes.
        PublishConfig(&config_);
        std::filesystem::create_directories(folder_.File("sound"));
        // An empty string means success. The call is also expected to run createEngine, which
        // fills engine_; the check after it stops the test before Played could use a null engine.
        ASSERT_EQ(InitSound(SetUpWith(folder_.File(""))), "");
        ASSERT_NE(engine_, nullptr);
    }

    void TearDown() override
    {
        // Sound goes down first, while the settings and the scripted world are still in place. The
        // published pointer is then cleared because config_ dies with the fixture.
        ShutDownSound();
        PublishConfig(nullptr);
        GetSoundWorld() = savedWorld_;
        GetMusicRandom() = savedRandom_;
        GetSobServices() = savedServices_;
    }

    // The callbacks capture the fixture, so the result must not be used after the test ends.
    // Passing nullopt describes a start without a package folder.
    SoundSetUp SetUpWith(std::optional<std::string> packagePath)
    {
        SoundSetUp setUp;
        setUp.packagePath = std::move(packagePath);
        setUp.openFile = [this](const std::string& path) -> std::unique_ptr<snd::SoundFile>
        {
            // A path listed in missing_ fails to open and is not recorded, so opened_ holds
            // successful opens only, in order.
            if (missing_.count(path) != 0)
                return nullptr;
            opened_.push_back(path);
            return snd::MemorySoundFile(path, {});
        };
        setUp.createEngine = [this]
        {
            auto engine = std::make_unique<RecordingSoundEngine>();
            // Ownership leaves with the return value. The plain pointer kept here lets tests
            // inspect the engine, and follows the newest one if another is created.
            engine_ = engine.get();
            return engine;
        };
        setUp.realTimeMs = [] { return scriptedRealTime; };
        return setUp;
    }

    // The sounds started for "sound/" + name, oldest first.
    std::vector<RecordedSound*> Played(const std::string& name) const { return engine_->Named("sound/" + name); }

    TempFolder folder_;
    Config config_;
    RecordingSoundEngine* engine_ = nullptr;
    std::set<std::string> missing_;
    std::vector<std::string> opened_;

private:
    SoundWorld savedWorld_;
    MusicRandom savedRandom_;
    SobServices savedServices_;
};
