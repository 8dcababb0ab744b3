/*
 * Drives the music and ambient controller frame by frame and looks at what the recording engine
 * was asked to play. Time, random numbers and the state of the ship are scripted, so each start,
 * stop and volume can be predicted. A test usually begins with PlayAmbientSet, queues the random
 * numbers for the coming frame and then calls Frame. Results are read from the recorded sounds and
 * from GetMusicState.
 */
#include "sound/sound_fixture.h"

#include <deque>

namespace
{

std::deque<int32_t> scriptedNumbers;
int32_t ScriptedNext()
{
    // An empty queue answers 0, so a frame that draws more numbers than were scripted still
    // behaves the same on each run.
    if (scriptedNumbers.empty())
        return 0;
    const int32_t next = scriptedNumbers.front();
    scriptedNumbers.pop_front();
    return next;
}
float ScriptedUnit()
{
    return 0.5f;
}

const std::string kTheme = "bg/QuorvaneThemev2.ogg";

class MusicTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The queue is a global, so numbers left over from an earlier test have to go.
        scriptedNumbers.clear();
        GetMusicRandom() = {&ScriptedNext, &ScriptedUnit};
    }

    // One frame of the controller, a frame's length later.
    void Frame(int64_t ms = 16)
    {
        // Both clocks move by the same step, so the game time and the real time agree when the
        // update reads them.
        GameClock += ms;
        scriptedRealTime += static_cast<uint32_t>(ms);
        UpdateSound();
    }

    RecordedSound* Latest(const std::string& name) const
    {
        auto sounds = Played(name);
        return sounds.empty() ? nullptr : sounds.back();
    }
};

TEST_F(MusicTest, BeforeTheAmbientSetNothingMoves)
{
    // Thrust, brake and a selection are all set, so the silence can only come from the missing
    // ambient set.
    scriptedWorld.thrusting = true;
    scriptedWorld.braking = true;
    SetMusicSelection("Battle");
    Frame();
    EXPECT_TRUE(engine_->started.empty());
}

TEST_F(MusicTest, TheThemeIsNotRestartedWhileItIsCurrent)
{
    PlayAmbientSet();
    PlayMusicTrack("QuorvaneThemev2");
    ASSERT_EQ(Played(kTheme).size(), 1u);
    Frame(100);
    PlayMusicTrack("QuorvaneThemev2");
    // While the theme is current, neither a repeat of it nor another track starts.
    PlayMusicTrack("Other");
    EXPECT_EQ(Played(kTheme).size(), 1u);
    EXPECT_TRUE(Played("bg/Other.ogg").empty());
    EXPECT_EQ(GetMusicState().currentTrack, kTheme);
}

TEST_F(MusicTest, ATrackQueuedBehindTheThemePlaysOnceThenTheAmbientTakesOver)
{
    PlayAmbientSet();
    PlayMusicTrack("QuorvaneThemev2");
    PlayRandomMusic("Dock", "random");
    EXPECT_EQ(GetMusicState().queuedTrack, "bg/Dock.ogg");
    EXPECT_EQ(GetMusicState().selection, "random");
    Frame();
    // The queued track has to wait, because the theme is still sounding.
    EXPECT_TRUE(Played("bg/Dock.ogg").empty());

    // Ending the recorded sound by hand stands for the track running out, and the next frame
    // notices it.
    Played(kTheme)[0]->End();
    Frame();
    ASSERT_EQ(Played("bg/Dock.ogg").size(), 1u);
    EXPECT_FALSE(Played("bg/Dock.ogg")[0]->looped);
    EXPECT_EQ(GetMusicState().currentTrack, "bg/Dock.ogg");
    EXPECT_TRUE(GetMusicState().queuedTrack.empty());

    Played("bg/Dock.ogg")[0]->End();
    Frame();
    // With the queue empty and the track over, the flag falls and the ambient sounds may take
    // over.
    EXPECT_FALSE(GetMusicState().musicFlag);
    EXPECT_EQ(Played("bg/Dock.ogg").size(), 1u);
}

TEST_F(MusicTest, RandomMusicPlaysATrackUnlessItIsAlreadyCurrentWithTheSameSelection)
{
    PlayAmbientSet();
    PlayRandomMusic("Galaxy", "Battle");
    EXPECT_EQ(Played("bg/Galaxy.ogg").size(), 1u);
    // A named selection is stored as its file path, whereas "random" in the test above is kept as
    // the plain word.
    EXPECT_EQ(GetMusicState().selection, "bg/Battle.ogg");
    Frame(100);
    PlayRandomMusic("Galaxy", "Battle");
    EXPECT_EQ(Played("bg/Galaxy.ogg").size(), 1u);
    Frame(100);
    PlayRandomMusic("Galaxy", "random");
    // The track is the same but the selection differs, so it starts anew and the earlier sound is
    // ended.
    EXPECT_EQ(Played("bg/Galaxy.ogg").size(), 2u);
    EXPECT_TRUE(Played("bg/Galaxy.ogg")[0]->finished);
}

TEST_F(MusicTest, ChoosingRandomTwiceStopsTheBackgroundOnlyOnce)
{
    PlaySoundFile(kSoundBackground, nullptr, 1.f, true, "bg/spaceamb.wav");
    SetMusicSelection("random");
    EXPECT_TRUE(Played("bg/spaceamb.wav")[0]->finished);
    GameClock += 100;
    PlaySoundFile(kSoundBackground, nullptr, 1.f, true, "bg/spaceamb.wav");
    SetMusicSelection("random");
    // The selection was already "random", so the second call changes nothing and leaves the new
    // background sounding.
    EXPECT_FALSE(Played("bg/spaceamb.wav")[1]->finished);
}

TEST_F(MusicTest, ANamedSelectionLoopsAndIsRestartedWheneverItStops)
{
    PlayAmbientSet();
    SetMusicSelection("Battle");
    Frame();
    ASSERT_EQ(Played("bg/Battle.ogg").size(), 1u);
    EXPECT_TRUE(Played("bg/Battle.ogg")[0]->looped);
    Frame();
    EXPECT_EQ(Played("bg/Battle.ogg").size(), 1u);
    Played("bg/Battle.ogg")[0]->End();
    Frame(100);
    // No call asked for this second start: the controller found the selected track silent and
    // started it again.
    EXPECT_EQ(Played("bg/Battle.ogg").size(), 2u);
}

TEST_F(MusicTest, StopMusicAndAmbientForgetsEverything)
{
    PlayAmbientSet();
    PlayRandomMusic("Galaxy", "Battle");
    StopMusicAndAmbient();
    EXPECT_TRUE(Played("bg/Galaxy.ogg")[0]->finished);
    const MusicState& music = GetMusicState();
    EXPECT_TRUE(music.currentTrack.empty() && music.queuedTrack.empty() && music.selection.empty());
    EXPECT_FALSE(music.musicFlag);
}

TEST_F(MusicTest, AtMostTheTargetCountOfAmbientSoundsPlay)
{
    PlayAmbientSet();
    // Records 1 and 2 ("angelic", "wind") are picked and wait 20 s from then.
    scriptedNumbers = {1, 0};
    // The first number picks the record and the second is its spread, here 0, so the wait is the
    // bare 20 s.
    Frame();
    scriptedNumbers = {2, 0};
    Frame();
    // Both waits have now run out, so picking records 1 and 2 again starts them.
    GameClock += 20000;
    scriptedNumbers = {1};
    Frame();
    scriptedNumbers = {2};
    Frame();
    ASSERT_EQ(Played("bg/angelic.wav").size(), 1u);
    ASSERT_EQ(Played("bg/wind.wav").size(), 1u);
    EXPECT_FLOAT_EQ(Played("bg/angelic.wav")[0]->volume, 0.925f);
    const size_t playing = engine_->started.size();
    scriptedNumbers = {3, 3, 3};
    Frame();
    // Two sounds play already, so the frame starts nothing more.
    EXPECT_EQ(engine_->started.size(), playing);
    EXPECT_EQ(GetMusicState().playingCount, 2);

    // One ends: the target becomes 1 + (next mod 2); no other record is due yet.
    Played("bg/wind.wav")[0]->End();
    scriptedNumbers = {2, 3};
    // The first number is 2, so the target becomes 1 + (2 mod 2) = 1. The one sound left already
    // meets it.
    Frame();
    EXPECT_EQ(GetMusicState().targetCount, 1);
    EXPECT_EQ(GetMusicState().playingCount, 1);
    EXPECT_EQ(engine_->started.size(), playing);
}

TEST_F(MusicTest, AnAmbientRecordWaitsItsIntervalFromTheFirstPickWhileSilent)
{
    GameClock = 500000;
    PlayAmbientSet();
    // "tones": 180 s plus 10 s of spread.
    scriptedNumbers = {0, 10};
    Frame();
    EXPECT_TRUE(Played("bg/tones.wav").empty());
    // 180 s and 10 s of spread make 190000 ms, counted from the frame that picked the record.
    EXPECT_EQ(GetMusicState().ambient[0].replay.period, 190000);
    GameClock += 189000;
    scriptedNumbers = {0};
    // The frame adds its own 16 ms, so 189016 ms have passed since the pick and the record is not
    // yet due. The next frame of 1000 ms brings this to 190016, past the 190000 needed.
    Frame();
    EXPECT_TRUE(Played("bg/tones.wav").empty());
    scriptedNumbers = {0};
    Frame(1000);
    EXPECT_EQ(Played("bg/tones.wav").size(), 1u);
    // Once the sound has started the period is back at -1, so a later pick has to set a new wait.
    EXPECT_EQ(GetMusicState().ambient[0].replay.period, -1);
}

TEST_F(MusicTest, TheThrustRampsUpAndDownWithSixteenMillisecondFrames)
{
    PlayAmbientSet();
    // A queue full of fives keeps the ambient draws on one number while the thrust is measured.
    scriptedNumbers.assign(1000, 5);
    scriptedWorld.thrusting = true;
    Frame();
    ASSERT_EQ(Played("EngineThrust.wav").size(), 1u);
    RecordedSound& thrust = *Played("EngineThrust.wav")[0];
    EXPECT_TRUE(thrust.looped);
    // Each frame closes 8% of the gap to full volume: from the idle 0.05 the first gives 0.126 and
    // the second 0.19592. The gap shrinks by a constant factor, so after 200 more frames it is far
    // below the tolerance.
    float expected = 0.05f + (1.f - 0.05f) * 0.08f;
    EXPECT_NEAR(GetMusicState().thrustVolume, expected, 1e-5);
    Frame();
    expected += (1.f - expected) * 0.08f;
    EXPECT_NEAR(GetMusicState().thrustVolume, expected, 1e-5);
    EXPECT_NEAR(thrust.volume, expected, 1e-5);
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_NEAR(GetMusicState().thrustVolume, 1.f, 1e-3);

    scriptedWorld.thrusting = false;
    const float before = GetMusicState().thrustVolume;
    Frame();
    // Falling is slower, at 4.8% of the distance to the idle volume per frame. From 1.0 the first
    // frame gives about 0.9544.
    EXPECT_NEAR(GetMusicState().thrustVolume, before - (before - 0.05f) * 0.048f, 1e-5);
    for (int i = 0; i < 500; ++i)
        Frame();
    // It nears the idle volume and never goes below it.
    EXPECT_NEAR(GetMusicState().thrustVolume, 0.05f, 1e-4);
    EXPECT_GE(GetMusicState().thrustVolume, 0.05f);
    // The idle thrust keeps sounding, so the next thrust raises the same sound and needs no new
    // start.
    EXPECT_FALSE(thrust.finished);
}

TEST_F(MusicTest, TheAirBrakePlaysOncePerBraking)
{
    PlayAmbientSet();
    scriptedNumbers.assign(1000, 5);
    scriptedWorld.braking = true;
    // The brake is held for a whole second, yet only its beginning starts a sound.
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_EQ(Played("airbreaks.wav").size(), 1u);
    scriptedWorld.braking = false;
    // One frame without braking is needed for the next braking to count as a new one.
    Frame(100);
    scriptedWorld.braking = true;
    Frame(100);
    EXPECT_EQ(Played("airbreaks.wav").size(), 2u);
}

TEST_F(MusicTest, DockedThereIsNoThrustNorAirBrakeAndTheThrustIdles)
{
    PlayAmbientSet();
    scriptedNumbers.assign(1000, 5);
    scriptedWorld.thrusting = true;
    // Fifty frames bring the thrust close to full volume, so there is something to fall from once
    // docked.
    for (int i = 0; i < 50; ++i)
        Frame();
    // The thrust key stays on, so the fall to the idle volume is due to docking alone.
    scriptedWorld.docked = true;
    scriptedWorld.braking = true;
    for (int i = 0; i < 500; ++i)
        Frame();
    EXPECT_NEAR(GetMusicState().thrustVolume, 0.05f, 1e-4);
    EXPECT_TRUE(Played("airbreaks.wav").empty());
}

TEST_F(MusicTest, AThrustTooQuietToHearIsReleased)
{
    PlayAmbientSet();
    scriptedNumbers.assign(1000, 5);
    scriptedWorld.thrusting = true;
    Frame();
    scriptedWorld.thrusting = false;
    // Still audible at 0.09 of its volume; falling, it drops below 0.01.
    SetCategoryVolume(kSoundEffects, 0.09f);
    // After one frame the thrust stands at 0.126, and times 0.09 that is 0.0113, just above the
    // limit. The fifth falling frame brings it to about 0.0098, so the twenty below are plenty.
    EXPECT_FALSE(Played("EngineThrust.wav")[0]->finished);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(Played("EngineThrust.wav")[0]->finished);
    // The sound is also forgotten by the tracking, so a later thrust can start a fresh one.
    EXPECT_FALSE(IsTrackedSoundPlaying("EngineThrust.wav", kSoundEffects));
}

} // namespace
