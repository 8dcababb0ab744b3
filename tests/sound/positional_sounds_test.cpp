/*
 * Checks how sounds placed in the world get their volume and pan from the listener's position, and
 * how sound emitters held by objects live and die. The tests move the listener and the settled
 * flag through scriptedWorld, start sounds through the controller, and read the results from the
 * RecordedSound objects that the recording engine keeps. Volume and pan are worked out when a
 * sound starts, and a later change to scriptedWorld reaches a playing sound through UpdateSound.
 * The recording engine holds its own reference to each sound, so a test can still inspect one
 * after the controller or an emitter has let go.
 */
#include "sound/sound_fixture.h"

#include "model/objects/sob_services.h"
#include "sound/sound_connections.h"

#include <cmath>

namespace
{

class PositionalTest : public SoundTest
{
protected:
    // A positional effect at (x, y), its handle as the engine holds it.
    RecordedSound& PlayAt(float x, float y, const std::string& name = "prewarp.wav")
    {
        const float position[3] = {x, y, 0.f};
        // Steps past the 50 ms repeat window. Without it a second call with the same name would be
        // suppressed, and Last() would hand back the previous sound.
        GameClock += 100;
        PlaySoundFile(kSoundEffects, position, -1.f, false, name);
        return *engine_->Last();
    }
};

TEST_F(PositionalTest, TheVolumeFallsOffWithTheDistance)
{
    struct Case
    {
        float distance;
        float volume;
    };
    // Full volume holds up to 500, then falls in a straight line to 0 at 5000: at 2750 it is (5000
    // - 2750) / 4500 = 0.5. At 4980 the line would still give about 0.0044, but so faint a volume
    // is expected to be exactly 0.
    const Case cases[] = {{0.f, 1.f}, {300.f, 1.f}, {500.f, 1.f}, {2750.f, 0.5f}, {4980.f, 0.f}, {5000.f, 0.f},
                          {6000.f, 0.f}};
    scriptedWorld.x = 1000.0;
    scriptedWorld.y = -200.0;
    for (const Case& c : cases)
    {
        RecordedSound& sound = PlayAt(1000.f, -200.f + c.distance);
        EXPECT_NEAR(sound.volume, c.volume, 1e-5) << c.distance;
        EXPECT_FALSE(sound.paused);
        EXPECT_EQ(sound.mode, snd::ESM_NO_STREAMING);
    }
}

TEST_F(PositionalTest, TheCategoryVolumeAndTheDockApplyOnTopOfTheFallOff)
{
    SetCategoryVolume(kSoundEffects, 0.5f);
    SetBackgroundDampening(true);
    // 0.5 from the distance, 0.5 from the category and 0.5 from the dock multiply to 0.125.
    EXPECT_NEAR(PlayAt(0.f, 2750.f).volume, 0.125f, 1e-5);
}

TEST_F(PositionalTest, ThePanFollowsTheListenersSide)
{
    struct Case
    {
        float soundX;
        float soundY;
        float pan;
    };
    // The pan has the sign of listener x - sound x.
    const Case cases[] = {{-500.f, 0.f, 0.25f},  {500.f, 0.f, -0.25f}, {-1500.f, 0.f, 1.f}, {1500.f, 0.f, -1.f},
                          {0.f, 1000.f, 0.f},    {0.f, -1000.f, 0.f},  // Diagonal: the width is (1 + 1/sqrt 2) x 1000.
                          {-1000.f, 1000.f, std::pow(1.f / (1.f + 1.f / std::sqrt(2.f)), 2.f)}};
    // Straight to the side the pan is the square of the x offset over 1000, capped at 1: 500 gives
    // 0.25, 1500 gives 1. On the diagonal the width grows to about 1707, so the pan is 0.586
    // squared, about 0.343.
    for (const Case& c : cases)
    {
        RecordedSound& sound = PlayAt(c.soundX, c.soundY);
        EXPECT_NEAR(sound.pan, c.pan, 1e-4) << c.soundX << "," << c.soundY;
    }
}

TEST_F(PositionalTest, UntilTheShipHasSettledPositionalSoundsAreSilent)
{
    scriptedWorld.settled = false;
    RecordedSound& sound = PlayAt(100.f, 0.f);
    // Once audible, an offset of 100 would pan it by -(100 / 1000) squared = -0.01, so an exact 0
    // shows that the pan was not touched.
    EXPECT_EQ(sound.volume, 0.f);
    // A silent sound keeps its pan.
    EXPECT_EQ(sound.pan, 0.f);
    scriptedWorld.settled = true;
    UpdateSound();
    EXPECT_NEAR(sound.volume, 1.f, 1e-6);
}

TEST_F(PositionalTest, WithoutAListenerASoundPlaysAtItsCategoryVolumeOnceSettled)
{
    scriptedWorld.hasListener = false;
    SetCategoryVolume(kSoundEffects, 0.4f);
    // With a listener, 90000 would be far beyond the range and silent; without one, distance plays
    // no part.
    RecordedSound& sound = PlayAt(90000.f, 0.f);
    EXPECT_FLOAT_EQ(sound.volume, 0.4f);
    scriptedWorld.settled = false;
    UpdateSound();
    EXPECT_EQ(sound.volume, 0.f);
    // A muted category stays muted.
    scriptedWorld.settled = true;
    SetCategoryVolume(kSoundEffects, 0.f);
    UpdateSound();
    EXPECT_EQ(sound.volume, 0.f);
}

TEST_F(PositionalTest, TheListenerIsPlacedEveryFrame)
{
    scriptedWorld.x = 12.0;
    scriptedWorld.y = -7.0;
    UpdateSound();
    EXPECT_EQ(engine_->listener.X, 12.f);
    EXPECT_EQ(engine_->listener.Y, -7.f);
    EXPECT_EQ(engine_->listenerUp.Z, 1.f);
    scriptedWorld.hasListener = false;
    UpdateSound();
    EXPECT_EQ(engine_->listener.X, 1000000.f);
    EXPECT_EQ(engine_->listenerUp.Y, 1.f);
}

TEST_F(PositionalTest, PositionalSoundsAreReVolumedEachFrameUntilTheyFinish)
{
    RecordedSound& sound = PlayAt(0.f, 300.f);
    EXPECT_EQ(sound.getReferenceCount(), 2);
    // Puts the listener 2750 from the sound, halfway down the fall-off.
    scriptedWorld.y = -2450.0;
    UpdateSound();
    EXPECT_NEAR(sound.volume, 0.5f, 1e-5);
    sound.End();
    UpdateSound();
    EXPECT_EQ(sound.getReferenceCount(), 1);
}

TEST_F(PositionalTest, AnObjectsLoopingSoundIsARegisteredPositionalEmitter)
{
    InstallSoundServices();
    std::shared_ptr<SoundEmitter> held =
        GetSobServices().playLoopingSound("Hum.wav", 0.f, 100.f, 0.f, 200.f, 2000.f);
    ASSERT_NE(held, nullptr);
    auto& emitter = static_cast<ObjectSoundEmitter&>(*held);
    ASSERT_NE(emitter.sound, nullptr);
    RecordedSound& sound = *static_cast<RecordedSound*>(emitter.sound);
    EXPECT_EQ(sound.name, SoundDirectory() + "Hum.wav");
    EXPECT_TRUE(sound.looped);
    EXPECT_FALSE(sound.paused);
    EXPECT_EQ(sound.mode, snd::ESM_AUTO_DETECT);
    EXPECT_EQ(emitter.category, kSoundEffects);
    EXPECT_EQ(sound.minDistance, 200.f);
    EXPECT_EQ(sound.maxDistance, 2000.f);

    // The frame's last word is the emitter's own distances: 1100 away, (1100 - 200) / 1800 from full.
    scriptedWorld.y = -1000.0;
    // With the general range of 500 to 5000 the volume at this distance would be about 0.87, so
    // the 0.5 below can only come from the emitter's own 200 and 2000.
    held->SetPosition(0.f, 100.f, 0.f);
    UpdateSound();
    EXPECT_NEAR(sound.volume, 0.5f, 1e-5);
    EXPECT_EQ(sound.position.Y, 100.f);

    // The object goes: the sound stops at once, the list entry at the next frame.
    held.reset();
    // The reference stays readable because the engine still holds the sound. That it ended here
    // shows that the controller's list does not keep the emitter alive.
    EXPECT_TRUE(sound.finished);
    UpdateSound();
    UpdateSound();
}

TEST_F(PositionalTest, TheRepeatRuleOfEmittersHoldsPerEmitter)
{
    auto first = std::make_shared<ObjectSoundEmitter>();
    auto second = std::make_shared<ObjectSoundEmitter>();
    CreateSoundEmitter(*first, "Hum.wav", true, 1.f);
    CreateSoundEmitter(*second, "Hum.wav", true, 1.f);
    EXPECT_NE(first->sound, nullptr);
    EXPECT_NE(second->sound, nullptr);
    // The same emitter asked again within 50 ms keeps its sound.
    snd::ISound* kept = first->sound;
    // Exactly 50 ms still counts as a repeat; the one further millisecond below starts a new sound
    // and stops the old one.
    GameClock += 50;
    CreateSoundEmitter(*first, "Hum.wav", true, 1.f);
    EXPECT_EQ(first->sound, kept);
    GameClock += 1;
    CreateSoundEmitter(*first, "Hum.wav", true, 1.f);
    EXPECT_NE(first->sound, kept);
    EXPECT_TRUE(static_cast<RecordedSound*>(kept)->finished);
}

TEST_F(PositionalTest, ANonPositionalEmitterTakesItsCategoryVolumeInApplyVolumes)
{
    auto emitter = std::make_shared<ObjectSoundEmitter>();
    RegisterSoundEmitter(emitter);
    CreateSoundEmitter(*emitter, "Hum.wav", true, 0.8f);
    RecordedSound& sound = *static_cast<RecordedSound*>(emitter->sound);
    EXPECT_FLOAT_EQ(sound.volume, 0.8f);
    SetCategoryVolume(kSoundEffects, 0.5f);
    EXPECT_FLOAT_EQ(sound.volume, 0.4f);
    // The frame leaves it alone.
    sound.volume = 0.3f;
    // The 0.3 was written straight to the field, so a frame that set the volume again would bring
    // back 0.4.
    UpdateSound();
    EXPECT_FLOAT_EQ(sound.volume, 0.3f);
}

TEST_F(PositionalTest, EmitterNamesOutsideTheSoundFolderAreRefused)
{
    auto emitter = std::make_shared<ObjectSoundEmitter>();
    CreateSoundEmitter(*emitter, "../../secret.wav", true, 1.f);
    EXPECT_EQ(emitter->sound, nullptr);
    EXPECT_TRUE(engine_->started.empty());
}

TEST_F(PositionalTest, AnEmitterWithoutAFileHoldsNoSound)
{
    engine_->refused.insert(SoundDirectory() + "Hum.wav");
    auto emitter = std::make_shared<ObjectSoundEmitter>();
    // A positional emitter has a place and distances to pass on to its sound, so a start that
    // returns null must be handled before that.
    emitter->positional = true;
    CreateSoundEmitter(*emitter, "Hum.wav", true, 1.f);
    EXPECT_EQ(emitter->sound, nullptr);
}

TEST_F(PositionalTest, WithSoundOffTheObjectsHookSilencesEverything)
{
    InstallSoundServices();
    PlaySoundFile(kSoundBackground, nullptr, 1.f, true, "bg/spaceamb.wav");
    GetSobServices().stopAllSounds();
    EXPECT_EQ(engine_->stopAllCount, 1);
    EXPECT_TRUE(Played("bg/spaceamb.wav")[0]->finished);
}

} // namespace
