/*
 * Runs the sound controller's start, volume rules, repeat rule and tracking of sounds against the
 * recording engine. The SoundSetUpTest cases call InitSound themselves to reach starts that fail
 * or have no engine, and end with ShutDownSound because the controller's state is global. The
 * SoundTest cases begin with a controller the fixture has already started, make requests through
 * PlaySoundFile, and compare what the engine recorded. Volumes, the dock flag and the times of
 * recent starts carry over from call to call, so the tests move GameClock by hand whenever a
 * request must not count as a repeat.
 */
#include "sound/sound_fixture.h"

#include "support/log_capture.h"

namespace
{

// InitSound returns the reason for a failure, or an empty string on success. With no package path
// the first check fails; with a path to a folder that has no "sound" folder in it, the second
// does. Neither leaves an engine behind, and ShutDownSound has to cope with a start that never
// finished.
TEST(SoundSetUpTest, TheTwoFailedChecksEndTheStartWithTheirReasons)
{
    TempFolder folder;
    SoundSetUp setUp;
    EXPECT_EQ(InitSound(setUp), "Unable to determine sound directory.");
    setUp.packagePath = folder.File("");
    EXPECT_EQ(InitSound(setUp), "Sound directory missing.");
    EXPECT_EQ(GetSoundEngine(), nullptr);
    ShutDownSound();
}

// The folder passes both checks, so a factory that returns null is not a failed start: InitSound
// still gives an empty reason. From then on the calls must do without an engine, with
// PlaySoundFile returning null and UpdateSound doing no harm.
TEST(SoundSetUpTest, WithoutAnEngineTheVolumesStayZeroAndNothingPlays)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.File("sound"));
    SoundSetUp setUp;
    setUp.packagePath = folder.File("");
    setUp.createEngine = [] { return std::unique_ptr<snd::ISoundEngine>(); };
    EXPECT_EQ(InitSound(setUp), "");
    EXPECT_EQ(GetSoundEngine(), nullptr);
    EXPECT_EQ(MasterVolume(), 0.f);
    EXPECT_EQ(PlaySoundFile(kSoundBackground, nullptr, 1.f, true, "bg/x.ogg"), nullptr);
    UpdateSound();
    ShutDownSound();
}

TEST_F(SoundTest, SetUpTakesTheVolumesFromTheSettingsAndGivesTheEngineItsSetting)
{
    // The fixture has already started the controller with other settings, and InitSound is what
    // takes them over, so it is shut down and started again. The settings are percentages: 80
    // becomes 0.8.
    ShutDownSound();
    config_.SetVolume(80);
    config_.SetBgVolume(10);
    config_.SetFxVolume(20);
    config_.SetUiVolume(30);
    config_.SetTutVolume(40);
    ASSERT_EQ(InitSound(SetUpWith(folder_.File(""))), "");
    EXPECT_FLOAT_EQ(MasterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(engine_->master, 0.8f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundBackground), 0.1f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundEffects), 0.2f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundInterface), 0.3f);
    EXPECT_FLOAT_EQ(CategoryVolume(kSoundTutorial), 0.4f);
    EXPECT_EQ(engine_->minDistanceSetting, 500.0f);
    EXPECT_EQ(SoundDirectory(), folder_.File("") + "sound/");
}

TEST_F(SoundTest, EffectiveVolume)
{
    struct Case
    {
        int32_t category;
        float requested;
        float categoryVolume;
        bool docked;
        float requestedAfter;
        float effective;
        bool apply;
    };
    // The effective volume is request x category x 0.5 when docked, and the dock applies to
    // effects and background alone: 0.8 x 0.5 x 0.5 = 0.2 for the background, while the interface
    // stays at 0.5. A request outside 0 to 1, such as -1 or 2, is replaced by 1. The result is
    // false when the volume needs no setting.
    const Case cases[] = {
        {kSoundEffects, -1.f, 0.5f, false, 1.f, 0.5f, true},
        {kSoundEffects, -1.f, 0.5f, true, 1.f, 0.25f, true},
        {kSoundBackground, 0.8f, 0.5f, true, 0.8f, 0.2f, true},
        {kSoundInterface, -1.f, 0.5f, true, 1.f, 0.5f, true},
        {kSoundTutorial, 2.f, 0.5f, true, 1.f, 0.5f, true},
        // Full volume needs no setting, unless the request was out of range.
        {kSoundEffects, 1.f, 1.f, false, 1.f, 1.f, false},
        {kSoundEffects, -1.f, 1.f, false, 1.f, 1.f, true},
        // Categories without a volume of their own.
        {7, 0.3f, 0.5f, true, 0.3f, 0.3f, true},
        {0, 1.f, 0.5f, false, 1.f, 1.f, false},
    };
    for (const Case& c : cases)
    {
        SetCategoryVolume(c.category, c.categoryVolume);
        SetBackgroundDampening(c.docked);
        // The call rewrites the request in place, so it works on a copy. The -5 is a value no case
        // expects, which exposes an output that was never written.
        float requested = c.requested;
        float effective = -5.f;
        EXPECT_EQ(EffectiveVolume(c.category, requested, effective), c.apply) << c.category << " " << c.requested;
        EXPECT_FLOAT_EQ(requested, c.requestedAfter) << c.category << " " << c.requested;
        EXPECT_FLOAT_EQ(effective, c.effective) << c.category << " " << c.requested << " docked " << c.docked;
    }
}

TEST_F(SoundTest, VolumesAreClampedAndTheMasterGoesToTheEngine)
{
    SetMasterVolume(1.5f);
    EXPECT_EQ(MasterVolume(), 1.f);
    SetMasterVolume(-0.5f);
    EXPECT_EQ(engine_->master, 0.f);
    SetCategoryVolume(kSoundEffects, 3.f);
    EXPECT_EQ(CategoryVolume(kSoundEffects), 1.f);
    // An unknown category is ignored when set and reads as 0.
    SetCategoryVolume(9, 0.5f);
    EXPECT_EQ(CategoryVolume(9), 0.f);
}

TEST_F(SoundTest, AnUntrackedSoundStartsAtItsVolumeAndIsLeftToTheEngine)
{
    SetCategoryVolume(kSoundEffects, 0.5f);
    // Null does not mean failure here: an effect that is not looped is played but not tracked, so
    // the caller gets no handle.
    EXPECT_EQ(PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "ItemCharged.wav"), nullptr);
    ASSERT_EQ(Played("ItemCharged.wav").size(), 1u);
    RecordedSound& sound = *Played("ItemCharged.wav")[0];
    EXPECT_FALSE(sound.paused);
    EXPECT_FALSE(sound.looped);
    EXPECT_EQ(sound.mode, snd::ESM_NO_STREAMING);
    EXPECT_FLOAT_EQ(sound.volume, 0.5f);
    EXPECT_FALSE(sound.playedBeforeItsVolume);
    // Only the engine's own reference is left.
    EXPECT_EQ(sound.getReferenceCount(), 1);

    // At full volume no volume is set: the engine starts it paused for the controller to let go.
    SetCategoryVolume(kSoundEffects, 1.f);
    // Asks for 1 and not -1 on purpose: -1 is out of range, which makes EffectiveVolume ask for
    // the volume to be set even when it comes to 1, and the list of volumes would not be empty.
    PlaySoundFile(kSoundEffects, nullptr, 1.f, false, "NewPM.wav");
    ASSERT_EQ(Played("NewPM.wav").size(), 1u);
    EXPECT_TRUE(Played("NewPM.wav")[0]->volumes.empty());
    EXPECT_FALSE(Played("NewPM.wav")[0]->paused);
    EXPECT_EQ(Played("NewPM.wav")[0]->getReferenceCount(), 1);
}

TEST_F(SoundTest, RepeatsWithinFiftyMillisecondsAreSuppressed)
{
    struct Case
    {
        std::vector<std::pair<int64_t, int32_t>> requests; // (ms after the first, category)
        size_t plays;
    };
    // The window includes its end: 50 ms after a start is still a repeat, 51 ms is not. In the
    // third case a refresh at 30 would leave the request at 51 only 21 ms old and suppress it;
    // measured from the first start it plays.
    const Case cases[] = {
        {{{0, 2}, {50, 2}}, 1},
        {{{0, 2}, {51, 2}}, 2},
        // A suppressed request does not refresh the entry's time.
        {{{0, 2}, {30, 2}, {51, 2}}, 2},
        // The same name in another category within the window.
        {{{0, 2}, {20, 3}}, 1},
    };
    int64_t base = 200000;
    for (const Case& c : cases)
    {
        // Keeps the cases a second apart, so that no start of one case falls into the window of
        // the next. The recorded plays add up over the cases, hence the difference from the count
        // before.
        base += 1000;
        const size_t before = Played("ItemCharged.wav").size();
        for (const auto& [at, category] : c.requests)
        {
            GameClock = base + at;
            PlaySoundFile(category, nullptr, -1.f, false, "ItemCharged.wav");
        }
        EXPECT_EQ(Played("ItemCharged.wav").size() - before, c.plays) << c.requests.size();
    }
}

TEST_F(SoundTest, WithTheMasterAtZeroNothingPlaysNorCounts)
{
    SetMasterVolume(0.f);
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "NewPM.wav");
    SetMasterVolume(1.f);
    // The clock has not moved, so had the muted request been entered as a start, this one would be
    // suppressed as its repeat and the count would be 0.
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "NewPM.wav");
    EXPECT_EQ(Played("NewPM.wav").size(), 1u);
}

TEST_F(SoundTest, RequestsThatPlayNothing)
{
    const std::string name = "NewPM.wav";
    // Too quiet.
    PlaySoundFile(kSoundEffects, nullptr, 0.005f, false, name);
    GameClock += 100;
    // Empty name.
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "");
    // A name that leaves the sound folder.
    for (const char* outside : {"../UserConfig.xml", "/etc/passwd", "bg/../../x.wav", "c:x.wav", "\\x.wav"})
        PlaySoundFile(kSoundEffects, nullptr, -1.f, false, outside);
    // The names all differ, so the repeat rule cannot be what kept them silent. That no file was
    // opened either shows that the names are turned down before the file system is asked.
    EXPECT_TRUE(engine_->started.empty());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(SoundTest, AFileThatDoesNotOpenIsLoggedAndStillCountsAsAStart)
{
    missing_.insert("sound/gone.wav");
    LogCapture log;
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "gone.wav");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Could not load sound sound/gone.wav"});
    missing_.clear();
    // The file can be opened now, but only 10 ms have passed since the failed start, so the
    // request is dropped as a repeat.
    GameClock += 10;
    PlaySoundFile(kSoundEffects, nullptr, -1.f, false, "gone.wav");
    EXPECT_TRUE(Played("gone.wav").empty());
}

TEST_F(SoundTest, WithSoundOffInTheSettingsARequestSilencesEverything)
{
    PlaySoundFile(kSoundBackground, nullptr, 1.f, true, "bg/spaceamb.wav");
    config_.SetUseSound(false);
    GameClock += 100;
    // This request finds the setting off: it makes the engine stop everything, the running
    // ambience included, and does not start its own sound.
    PlaySoundFile(kSoundInterface, nullptr, -1.f, false, "click.wav");
    EXPECT_EQ(engine_->stopAllCount, 1);
    EXPECT_TRUE(Played("bg/spaceamb.wav")[0]->finished);
    EXPECT_TRUE(Played("click.wav").empty());
}

TEST_F(SoundTest, TrackedSoundsAreKeptAndFoundAgain)
{
    // A background sound is tracked even when it is not looped. The two references counted below
    // are the engine's and the controller's; the returned pointer brings none for the caller to
    // drop.
    snd::ISound* music = PlaySoundFile(kSoundBackground, nullptr, 1.f, false, "bg/Startup1.ogg");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(IsTrackedSoundPlaying("bg/Startup1.ogg", kSoundBackground));
    EXPECT_FALSE(IsTrackedSoundPlaying("bg/Startup1.ogg", kSoundEffects));
    EXPECT_EQ(music->getReferenceCount(), 2);
    Played("bg/Startup1.ogg")[0]->End();
    EXPECT_FALSE(IsTrackedSoundPlaying("bg/Startup1.ogg", kSoundBackground));
}

TEST_F(SoundTest, ALoopedSoundAskedForAgainOnlyChangesItsVolume)
{
    snd::ISound* first = PlaySoundFile(kSoundEffects, nullptr, 0.5f, true, "EngineThrust.wav");
    // Leaves the repeat window, so it is the rule for looped sounds that answers the second
    // request, with the same handle and the new volume.
    GameClock += 100;
    snd::ISound* again = PlaySoundFile(kSoundEffects, nullptr, 0.25f, true, "EngineThrust.wav");
    EXPECT_EQ(first, again);
    EXPECT_EQ(Played("EngineThrust.wav").size(), 1u);
    EXPECT_FLOAT_EQ(first->getVolume(), 0.25f);
}

TEST_F(SoundTest, ATutorialSoundAskedForAgainStartsAfresh)
{
    PlaySoundFile(kSoundTutorial, nullptr, -1.f, false, "beeps_2.wav");
    GameClock += 100;
    PlaySoundFile(kSoundTutorial, nullptr, -1.f, false, "beeps_2.wav");
    ASSERT_EQ(Played("beeps_2.wav").size(), 2u);
    EXPECT_TRUE(Played("beeps_2.wav")[0]->finished);
    EXPECT_EQ(Played("beeps_2.wav")[0]->stops, 1);
    // The stop gave back the controller's reference.
    EXPECT_EQ(Played("beeps_2.wav")[0]->getReferenceCount(), 1);
    // The first sound has ended, so only the second can be the one found playing.
    EXPECT_TRUE(IsTrackedSoundPlaying("beeps_2.wav", kSoundTutorial));
}

TEST_F(SoundTest, ApplyVolumesFollowsTheCategoriesAndTheDock)
{
    PlaySoundFile(kSoundBackground, nullptr, 0.8f, true, "bg/spaceamb.wav");
    PlaySoundFile(kSoundEffects, nullptr, 0.5f, true, "EngineThrust.wav");
    RecordedSound& ambient = *Played("bg/spaceamb.wav")[0];
    RecordedSound& thrust = *Played("EngineThrust.wav")[0];
    // Tracked sounds too are given their volume before they play.
    EXPECT_FALSE(ambient.playedBeforeItsVolume);
    EXPECT_FALSE(thrust.playedBeforeItsVolume);
    EXPECT_FALSE(ambient.paused);

    // The setters reach playing sounds at once, without UpdateSound. Docking halves 0.8 to 0.4 and
    // 0.5 to 0.25; the effects category at 0.5 then takes the thrust to 0.125.
    SetBackgroundDampening(true);
    EXPECT_FLOAT_EQ(ambient.volume, 0.4f);
    EXPECT_FLOAT_EQ(thrust.volume, 0.25f);
    SetCategoryVolume(kSoundEffects, 0.5f);
    EXPECT_FLOAT_EQ(thrust.volume, 0.125f);

    // The same value again re-applies nothing.
    const size_t settings = thrust.volumes.size();
    SetCategoryVolume(kSoundEffects, 0.5f);
    SetBackgroundDampening(true);
    EXPECT_EQ(thrust.volumes.size(), settings);

    // Lowering the background to 0 stops and forgets its sounds.
    SetCategoryVolume(kSoundBackground, 0.f);
    EXPECT_TRUE(ambient.finished);
    EXPECT_FALSE(IsTrackedSoundPlaying("bg/spaceamb.wav", kSoundBackground));
    EXPECT_FALSE(thrust.finished);
}

TEST_F(SoundTest, StopLoopedSoundsStopsOnlyTheBackground)
{
    PlaySoundFile(kSoundBackground, nullptr, 1.f, false, "bg/Startup1.ogg");
    PlaySoundFile(kSoundEffects, nullptr, 1.f, true, "EngineThrust.wav");
    PlaySoundFile(kSoundTutorial, nullptr, 1.f, false, "tut/nicejob.ogg");
    // The category decides, not the loop flag: the background sound goes although it is not
    // looped, and the looped effect stays.
    StopLoopedSounds();
    EXPECT_TRUE(Played("bg/Startup1.ogg")[0]->finished);
    EXPECT_TRUE(IsTrackedSoundPlaying("EngineThrust.wav", kSoundEffects));
    EXPECT_TRUE(IsTrackedSoundPlaying("tut/nicejob.ogg", kSoundTutorial));
}

TEST_F(SoundTest, ReleaseSoundGivesBackTheReferenceOfAFinishedOrAPlayingSound)
{
    snd::ISound* playing = engine_->play2D("a.wav", false, false, true, snd::ESM_AUTO_DETECT);
    snd::ISound* finished = engine_->play2D("b.wav", false, false, true, snd::ESM_AUTO_DETECT);
    static_cast<RecordedSound*>(finished)->End();
    // ReleaseSound sets the pointer it is given to null, so a separate holder is passed and the
    // originals remain for the checks. Each sound starts with two references, the engine's and the
    // caller's, and must end with the engine's alone.
    snd::ISound* holder = playing;
    ReleaseSound(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(playing->isFinished());
    EXPECT_EQ(playing->getReferenceCount(), 1);
    holder = finished;
    ReleaseSound(holder);
    EXPECT_EQ(finished->getReferenceCount(), 1);
}

TEST_F(SoundTest, TheUpdateWaitsForAnEngine)
{
    UpdateSound();
    // A count of exactly 1 also shows that the start in the fixture made no update of its own.
    EXPECT_EQ(engine_->updates, 1);
}

} // namespace
