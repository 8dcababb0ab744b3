// The OpenAL Soft engine on a loopback device: what it mixes is read back and measured.
#include "sound/openal_sound_engine.h"
#include "sound/wav_bytes.h"

#include "support/null_device.h"
#include "support/temp_folder.h"

#include <zlib.h>

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

namespace
{

constexpr int32_t kRate = 44100;
// A quarter of full scale, held: each channel's output level shows the gain directly.
constexpr int16_t kLevel = 8192;

// Mean of the absolute samples for each output channel, where 1.0 is full scale.
struct Levels
{
    double left = 0.0;
    double right = 0.0;
};

// Opens a new loopback engine for each test, so sounds, cache and master volume start afresh.
// Nothing is mixed until a test asks for it, which makes the passing of time a matter of the
// frames rendered.
class OpenAlEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine_ = snd::CreateOpenAlSoundEngine({.loopback = true, .loopbackRate = kRate});
        ASSERT_NE(engine_, nullptr) << "OpenAL Soft's loopback device did not open";
    }

    // Mixes frames and answers the mean absolute level of each channel over the second half (the gain
    // ramps of OpenAL Soft settle in the first).
    Levels Render(int32_t frames = 8192)
    {
        // The output is interleaved stereo, so it takes two floats for each frame.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(engine_->renderLoopback(out.data(), frames));
        Levels levels;
        for (int32_t i = frames / 2; i < frames; ++i)
        {
            levels.left += std::fabs(out[static_cast<size_t>(i) * 2]);
            levels.right += std::fabs(out[static_cast<size_t>(i) * 2 + 1]);
        }
        // The divisor is the number of frames summed, which stays right for an odd count: of 5
        // frames the last 3 are measured.
        levels.left /= frames - frames / 2;
        levels.right /= frames - frames / 2;
        return levels;
    }

    // Starts one second of constant samples, looped and tracked, and returns the handle, which the
    // caller has to drop. One value in perChannel makes a mono sound and two make a stereo one.
    snd::ISound* PlayConstant(const std::string& name, std::vector<int16_t> perChannel)
    {
        const uint16_t channels = static_cast<uint16_t>(perChannel.size());
        // perChannel is read again here for the samples, so the channel count and the data cannot
        // disagree.
        auto bytes = WavBytes(Layout(channels, 16, kRate), ConstantSamples(kRate, perChannel));
        return engine_->play2D(snd::MemorySoundFile(name, std::move(bytes)), true, false, true);
    }

    std::unique_ptr<snd::OpenAlSoundEngine> engine_;
};

TEST_F(OpenAlEngineTest, SilenceAtZeroAndTheLevelFollowsTheVolumeAndTheMaster)
{
    // Nothing plays yet, so this also shows that the mixer itself adds no signal.
    EXPECT_LT(Render().left, 1e-6);
    snd::ISound* sound = PlayConstant("level.wav", {kLevel});
    ASSERT_NE(sound, nullptr);
    const Levels full = Render();
    EXPECT_GT(full.left, 0.05);
    EXPECT_NEAR(full.left, full.right, full.left * 0.02);

    sound->setVolume(0.5f);
    EXPECT_NEAR(Render().left, full.left * 0.5, full.left * 0.02);
    // The sound's volume goes back to 1 before the master is halved. Left at 0.5, the two would
    // multiply to a quarter.
    sound->setVolume(1.f);
    engine_->setSoundVolume(0.5f);
    EXPECT_NEAR(Render().left, full.left * 0.5, full.left * 0.02);
    sound->setVolume(0.f);
    EXPECT_LT(Render().left, 1e-5);
    sound->drop();
}

TEST_F(OpenAlEngineTest, PanMovesAMonoSoundAndLeavesAStereoOneAlone)
{
    snd::ISound* mono = PlayConstant("mono.wav", {kLevel});
    mono->setPan(-1.f);
    Levels levels = Render();
    EXPECT_GT(levels.left, 0.05);
    EXPECT_LT(levels.right, levels.left * 0.05);
    mono->setPan(1.f);
    levels = Render();
    EXPECT_LT(levels.left, levels.right * 0.05);
    // The sound is looped and dropping it does not end it, so without the stop it would go on into
    // the stereo measurement.
    mono->stop();
    mono->drop();

    // Only the left channel carries a signal. Were the pan applied to a stereo sound, the level
    // would move to the right.
    snd::ISound* stereo = PlayConstant("stereo.wav", {kLevel, 0});
    stereo->setPan(1.f);
    levels = Render();
    EXPECT_GT(levels.left, 0.05);
    EXPECT_LT(levels.right, 1e-4);
    stereo->drop();
}

TEST_F(OpenAlEngineTest, AStartedSoundIsPausedOrTrackedAsAsked)
{
    snd::ISound* paused = PlayConstant("paused.wav", {kLevel});
    // The sound counts as unfinished while it is paused, so it is not taken for one that ended.
    paused->setIsPaused(true);
    EXPECT_LT(Render().left, 1e-6);
    EXPECT_FALSE(paused->isFinished());
    paused->setIsPaused(false);
    EXPECT_GT(Render().left, 0.05);
    // Dropping gives up the handle only. The looped sound plays on, which is why two sounds are
    // active at the end.
    paused->drop();
    // Neither tracked nor paused: no handle, and the sound plays on.
    auto bytes = WavBytes(Layout(1, 16, kRate), ConstantSamples(kRate, {kLevel}));
    // Null is the expected answer here and no failure, as the count of active sounds shows.
    EXPECT_EQ(engine_->play2D(snd::MemorySoundFile("free.wav", bytes), true, false, false), nullptr);
    EXPECT_EQ(engine_->activeSounds(), 2u);
}

// Counts the calls and keeps the last cause. It is not owned by the sound, so a test keeps it
// alive for as long as the sound may report to it.
class StopCounter final : public snd::ISoundStopEventReceiver
{
public:
    void OnSoundStopped(snd::ISound*, snd::E_STOP_EVENT_CAUSE cause, void*) override
    {
        ++calls;
        last = cause;
    }
    int calls = 0;
    // Starts with the cause of a user stop, so a test that expects the natural end sees a value
    // only the callback can have set.
    snd::E_STOP_EVENT_CAUSE last = snd::ESEC_SOUND_STOPPED_BY_USER;
};

TEST_F(OpenAlEngineTest, AShortSoundEndsAndIsReclaimedByTheUpdate)
{
    // A tenth of a second, 4410 frames. The 8820 rendered below reach well past its end.
    auto bytes = WavBytes(Layout(1, 16, kRate), ConstantSamples(kRate / 10, {kLevel}));
    snd::ISound* sound = engine_->play2D(snd::MemorySoundFile("short.wav", bytes), false, false, true);
    StopCounter counter;
    sound->setSoundStopEventReceiver(&counter);
    Render(kRate / 5);
    EXPECT_FALSE(sound->isFinished()) << "the end is noticed by the update";
    // The update is what notices the end: it marks the sound finished, tells the receiver and
    // frees the slot. Without regular updates, ended sounds would stay active.
    engine_->update();
    EXPECT_TRUE(sound->isFinished());
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, snd::ESEC_SOUND_FINISHED_PLAYING);
    EXPECT_EQ(engine_->activeSounds(), 0u);
    // The handle still answers.
    EXPECT_TRUE(sound->isFinished());
    EXPECT_FALSE(sound->isLooped());
    sound->drop();
    // The decoded sound stays in the cache for the next start.
    EXPECT_EQ(engine_->cachedSounds(), 1u);
}

TEST_F(OpenAlEngineTest, ADroppedSoundPlaysToItsEnd)
{
    auto bytes = WavBytes(Layout(1, 16, kRate), ConstantSamples(kRate, {kLevel}));
    snd::ISound* sound = engine_->play2D(snd::MemorySoundFile("dropped.wav", bytes), false, false, true);
    sound->drop();
    // This update runs while the sound still plays and must not reclaim it merely because its
    // handle is gone.
    engine_->update();
    EXPECT_GT(Render().left, 0.05);
    // With the 8192 frames before, 52292 are mixed in total, more than the 44100 of the sound.
    Render(kRate);
    engine_->update();
    EXPECT_EQ(engine_->activeSounds(), 0u);
}

TEST_F(OpenAlEngineTest, StopTellsTheReceiverAtOnceAndStopAllStopsEverything)
{
    snd::ISound* first = PlayConstant("a.wav", {kLevel});
    snd::ISound* second = PlayConstant("b.wav", {kLevel});
    StopCounter counter;
    first->setSoundStopEventReceiver(&counter);
    first->stop();
    // No update comes between the stop and this check, so the receiver was told from inside the
    // stop itself.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, snd::ESEC_SOUND_STOPPED_BY_USER);
    EXPECT_TRUE(first->isFinished());
    engine_->stopAllSounds();
    EXPECT_TRUE(second->isFinished());
    // The first sound had already reported its stop, so stopping everything does not report it a
    // second time.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_LT(Render().left, 1e-6);
    first->drop();
    second->drop();
}

TEST_F(OpenAlEngineTest, FilesThatDoNotLoadGiveNoSound)
{
    // The last argument, 3, marks the samples as floating point, a WAV format the engine is
    // expected to turn down.
    auto floats = WavBytes(Layout(1, 32, 44100, 3), std::vector<uint8_t>(64, 1));
    EXPECT_EQ(engine_->play2D(snd::MemorySoundFile("float.wav", floats), false, false, true), nullptr);
    EXPECT_EQ(engine_->play2D(snd::MemorySoundFile("empty.wav", {}), false, false, true), nullptr);
    EXPECT_EQ(engine_->play2D("/nonexistent/x.wav", false, false, true), nullptr);
    // A null file is accepted as an argument and simply gives no sound.
    EXPECT_EQ(engine_->play2D(std::unique_ptr<snd::SoundFile>(), false, false, true), nullptr);
}

TEST_F(OpenAlEngineTest, WithoutAFreeSourcePlayGivesNone)
{
    auto bytes = WavBytes(Layout(1, 16, kRate), ConstantSamples(100, {kLevel}));
    int started = 0;
    std::vector<snd::ISound*> sounds;
    // The sounds are looped, so none of them ends and gives its source back during the loop. The
    // number of sources is finite, and once they are used up play2D answers null.
    for (int i = 0; i < 2000; ++i)
        if (snd::ISound* sound = engine_->play2D(snd::MemorySoundFile("many.wav", bytes), true, false, true))
            sounds.push_back(sound);
    started = static_cast<int>(sounds.size());
    // The exact number depends on the library, so the test only asks that some sounds start and
    // that the supply ends before 2000.
    EXPECT_GT(started, 0);
    EXPECT_LT(started, 2000);
    for (snd::ISound* sound : sounds)
        sound->drop();
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the callers test before they use
    // the bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays a stream to its end, mixing a tenth of a second per update; answers the seconds mixed.
double PlayToTheEnd(snd::OpenAlSoundEngine& engine, snd::ISound& sound)
{
    std::vector<float> out(static_cast<size_t>(kRate / 10) * 2);
    double seconds = 0.0;
    // The limit of 60 s keeps a stream that does not finish from hanging the test. The caller then
    // sees a time far from the one it expects.
    while (!sound.isFinished() && seconds < 60.0)
    {
        engine.renderLoopback(out.data(), kRate / 10);
        // The update follows each tenth of a second mixed, so a stream can be refilled before its
        // queued audio runs out.
        engine.update();
        seconds += 0.1;
    }
    return seconds;
}

TEST_F(OpenAlEngineTest, AStreamedTrackPlaysToItsEndAndFinishes)
{
    // tools/make-sounds makes the theme two seconds long.
    const std::vector<uint8_t> track = ReadBytes(std::string(QV_DATA_DIR) + "/sound/bg/QuorvaneThemev2.ogg");
    ASSERT_FALSE(track.empty());
    // The call asks for no streaming, yet the empty cache at the end shows that the track was
    // streamed all the same.
    snd::ISound* sound = engine_->play2D(snd::MemorySoundFile("theme.ogg", track), false, false, true,
                                         snd::ESM_NO_STREAMING);
    ASSERT_NE(sound, nullptr);
    StopCounter counter;
    sound->setSoundStopEventReceiver(&counter);
    // These 4096 frames, about 0.09 s, are mixed before the timing starts, so they are missing
    // from the seconds counted. The tolerance of 0.3 covers that.
    EXPECT_GT(Render(4096).left, 0.001);
    const double seconds = PlayToTheEnd(*engine_, *sound);
    // Near two seconds means that the whole track was played and that its end was noticed soon
    // after.
    EXPECT_NEAR(seconds, 2.0, 0.3);
    EXPECT_TRUE(sound->isFinished());
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(engine_->cachedSounds(), 0u) << "streams are not cached";
    sound->drop();
}

TEST_F(OpenAlEngineTest, ALoopedStreamGoesOnAndABrokenStreamEndsItsSound)
{
    const std::vector<uint8_t> track = ReadBytes(std::string(QV_DATA_DIR) + "/sound/bg/Startup1.ogg");
    ASSERT_FALSE(track.empty());
    snd::ISound* looped = engine_->play2D(snd::MemorySoundFile("loop.ogg", track), true, false, true);
    std::vector<float> out(static_cast<size_t>(kRate / 10) * 2);
    // A hundred rounds of a tenth make ten seconds of audio.
    for (int i = 0; i < 100; ++i)
    {
        engine_->renderLoopback(out.data(), kRate / 10);
        engine_->update();
    }
    EXPECT_FALSE(looped->isFinished());
    looped->drop();

    // The headers intact, the audio overwritten with noise from a third of the way on.
    std::vector<uint8_t> broken = track;
    // The noise comes from the index, so each run breaks the stream in the same way.
    for (size_t i = broken.size() / 3; i < broken.size(); ++i)
        broken[i] = static_cast<uint8_t>(i * 131 + 7);
    snd::ISound* sound = engine_->play2D(snd::MemorySoundFile("broken.ogg", broken), false, false, true);
    // The engine may refuse the broken file at once or start it. If it starts, the sound has to
    // end by itself and not wait for data that will not come.
    if (sound != nullptr)
    {
        EXPECT_LT(PlayToTheEnd(*engine_, *sound), 10.0);
        EXPECT_TRUE(sound->isFinished());
        sound->drop();
    }
}

// A zip archive with the files stored as they are.
std::vector<uint8_t> StoredZip(const std::string& name, const std::vector<uint8_t>& content)
{
    const uint32_t crc = static_cast<uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
    std::vector<uint8_t> out;
    // The local header and the central entry share most of their fields in the same order, so one
    // function writes both. The central entry has one more version field in front and five more
    // fields before the name.
    auto header = [&](bool central)
    {
        PutLe(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            PutLe(out, 20, 2);
        PutLe(out, 20, 2); // version needed
        PutLe(out, 0, 2);  // flags
        PutLe(out, 0, 2);  // stored
        PutLe(out, 0, 4);  // time and date
        PutLe(out, crc, 4);
        // Stored means uncompressed, so the packed and the unpacked size are the same number.
        PutLe(out, static_cast<uint32_t>(content.size()), 4);
        PutLe(out, static_cast<uint32_t>(content.size()), 4);
        PutLe(out, static_cast<uint32_t>(name.size()), 2);
        PutLe(out, 0, 2); // extra
        if (central)
        {
            PutLe(out, 0, 2); // comment
            PutLe(out, 0, 2); // disk
            PutLe(out, 0, 2); // internal attributes
            PutLe(out, 0, 4); // external attributes
            // The only local header stands at the very start of the archive, so its offset is 0.
            PutLe(out, 0, 4); // offset of the local header
        }
        out.insert(out.end(), name.begin(), name.end());
    };
    header(false);
    out.insert(out.end(), content.begin(), content.end());
    // Taken before the central entry is appended, because the end record needs the position where
    // the directory starts and its size without the content.
    const uint32_t central = static_cast<uint32_t>(out.size());
    header(true);
    const uint32_t centralSize = static_cast<uint32_t>(out.size()) - central;
    // The end record: disk numbers of 0, one entry on this disk and one in all, then the size and
    // the position of the directory, and no comment. Readers find the directory through it.
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, centralSize, 4);
    PutLe(out, central, 4);
    PutLe(out, 0, 2);
    return out;
}

TEST_F(OpenAlEngineTest, AWavFileFromAMountedArchivePlays)
{
    // Declared before the device, so the device and its mounted archive are destroyed before the
    // folder is removed.
    TempFolder folder;
    const std::string archive = folder.File("sounds.zip");
    const auto zip = StoredZip("sound/zipped.wav", WavBytes(Layout(1, 16, kRate), ConstantSamples(kRate, {kLevel})));
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the archive is mounted.
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(zip.data()),
                                                   static_cast<std::streamsize>(zip.size()));
    NullDevice null;
    irr::io::IFileSystem* files = null.device->getFileSystem();
    ASSERT_TRUE(files->addFileArchive(archive.c_str(), false, false, irr::io::EFAT_ZIP));
    // The path inside the archive is used as if it were an ordinary file, since the paths were not
    // flattened when mounting.
    irr::io::IReadFile* file = files->createAndOpenFile("sound/zipped.wav");
    ASSERT_NE(file, nullptr);
    snd::ISound* sound = engine_->play2D(snd::AdoptEngineFile(*file), true, false, true);
    // The test gives up its own reference once the sound has started, and the sound must still be
    // heard afterwards.
    file->drop();
    ASSERT_NE(sound, nullptr);
    EXPECT_GT(Render().left, 0.05);
    sound->drop();
}

} // namespace
