/*
 * Drives the background music, the ambient sounds and the ship's thrust and air-brake sounds from
 * one shared MusicState. The play and selection functions record what is wanted, and
 * UpdateEngineSounds, called repeatedly, carries it on: thrust first, then music, and ambient
 * sounds only when neither a track nor a named selection took the update. PlayAmbientSet must have
 * filled the ambient list before that update does anything.
 */
#include "sound/music_and_ambient.h"

#include "sound/sound_controller.h"
#include "sound/sound_state.h"

#include "core/fast_random.h"
#include "core/process_values.h"

#include <algorithm>

namespace
{

constexpr const char* kThemeTrack = "QuorvaneThemev2";
constexpr const char* kThrustSound = "EngineThrust.wav";
constexpr const char* kAirBrakeSound = "airbreaks.wav";
constexpr const char* kRandomSelection = "random";
constexpr float kThrustIdle = 0.05f;

MusicState& Music()
{
    // Allocated once and never deleted, so the state stays usable while other static objects are
    // destroyed.
    static MusicState* music = new MusicState();
    return *music;
}

float FastRandomUnit()
{
    return static_cast<float>(FastRandomRange(0.0, 1.0));
}

std::string TrackPath(const std::string& name)
{
    return "bg/" + name + ".ogg";
}

void SetDefaultTheme()
{
    // Filled on first need, before a caller compares it with the current track; two empty names
    // would compare equal.
    if (Music().defaultTheme.empty())
        Music().defaultTheme = TrackPath(kThemeTrack);
}

bool IsAmbientMode(const std::string& selection)
{
    return selection.empty() || selection == kRandomSelection;
}

// Eases the thrust volume towards a target, 1.0 under thrust and the idle level otherwise, and
// plays the air brake once per braking.
void UpdateThrust(uint32_t dt)
{
    MusicState& music = Music();
    const SoundWorld& world = GetSoundWorld();
    const bool docked = world.docked != nullptr && world.docked();
    // Being docked silences both sounds, and a missing callback counts as not docked or not
    // thrusting.
    auto thrusting = [&](bool braking)
    { return !docked && world.playerShipThrusting != nullptr && world.playerShipThrusting(braking); };

    if (thrusting(false))
    {
        music.thrustTarget = 1.0f;
        if (!IsTrackedSoundPlaying(kThrustSound, kSoundEffects))
        {
            music.thrustVolume = std::max(music.thrustVolume, kThrustIdle);
            PlaySoundFile(kSoundEffects, nullptr, music.thrustVolume, true, kThrustSound);
        }
    }
    else
        music.thrustTarget = kThrustIdle;

    if (IsTrackedSoundPlaying(kThrustSound, kSoundEffects) && music.thrustTarget != music.thrustVolume)
    {
        // Each step covers a share of the remaining gap. With dt = 20, a rise from 0.05 towards
        // 1.0 adds 0.95 * 0.005 * 20 = 0.095, giving 0.145, while a fall from 1.0 takes off 0.057.
        if (music.thrustTarget > music.thrustVolume)
            music.thrustVolume += (music.thrustTarget - music.thrustVolume) * 0.005f * static_cast<float>(dt);
        else
            music.thrustVolume -= (music.thrustVolume - music.thrustTarget) * 0.003f * static_cast<float>(dt);
        // A long gap between updates overshoots: above 200 ms a rising step is larger than the gap
        // itself. The bounds are the two targets, so the overshoot ends on the target.
        music.thrustVolume = std::clamp(music.thrustVolume, kThrustIdle, 1.0f);
        sound_state::State& state = sound_state::Get();
        auto found = state.tracked.find({kSoundEffects, kThrustSound});
        if (state.engine && found != state.tracked.end())
        {
            const float effective = sound_state::EffectiveOf(kSoundEffects, music.thrustVolume);
            if (effective > 0.01f)
            {
                found->second.volume = music.thrustVolume;
                found->second.sound->setVolume(effective);
            }
            else
            {
                // Too faint to keep: the entry goes together with the sound, so no record is left
                // for a released one.
                ReleaseSound(found->second.sound);
                state.tracked.erase(found);
            }
        }
    }

    if (thrusting(true))
    {
        // The flag holds while braking lasts, so the sound is not started again on every update.
        if (!music.airBrake)
        {
            music.airBrake = true;
            PlaySoundFile(kSoundEffects, nullptr, -1.f, false, kAirBrakeSound);
        }
    }
    else
        music.airBrake = false;
}

// False when the music or the selection took this update.
bool UpdateMusic()
{
    MusicState& music = Music();
    if (!music.currentTrack.empty() && music.musicFlag)
    {
        if (IsTrackedSoundPlaying(music.currentTrack, kSoundBackground))
            return false;
        // Only the default theme hands over to a queued track. musicFlag stays set, so the next
        // update watches the new track in turn.
        if (music.currentTrack == music.defaultTheme && !music.queuedTrack.empty())
        {
            PlaySoundFile(kSoundBackground, nullptr, 1.0f, false, music.queuedTrack);
            music.currentTrack = music.queuedTrack;
            music.queuedTrack.clear();
            return false;
        }
        // The track has ended. Its name stays in currentTrack, but with the flag cleared later
        // updates go straight to the selection.
        music.musicFlag = false;
    }
    // A named selection is started whenever it is not playing, and it keeps ambient sounds from
    // being started.
    if (!IsAmbientMode(music.selection))
    {
        if (IsTrackedSoundPlaying(music.selection, kSoundBackground))
            return false;
        StopLoopedSounds();
        PlaySoundFile(kSoundBackground, nullptr, 1.0f, true, music.selection);
        return false;
    }
    return true;
}

} // namespace

namespace sound_state
{

void ResetMusic()
{
    Music() = MusicState();
}

} // namespace sound_state

const MusicState& GetMusicState()
{
    return Music();
}

MusicRandom& GetMusicRandom()
{
    // Returned by mutable reference, so a caller can replace either generator for all later draws.
    static MusicRandom random{&FastRandomNext, &FastRandomUnit};
    return random;
}

void PlayAmbientSet()
{
    struct Record
    {
        const char* name;
        // In seconds; the wait before a replay is this plus a random part below kSpread.
        int32_t baseInterval;
        double minimum;
        double maximum;
    };
    static constexpr Record kTable[] = {
        {"tones.wav", 180, 0.85, 0.92},   {"angelic.wav", 20, 0.85, 1.0}, {"wind.wav", 20, 0.85, 1.0},
        {"drone2.wav", 20, 0.85, 1.0},    {"drone3.wav", 20, 0.85, 1.0},  {"genna.wav", 60, 0.8, 0.9},
        {"guitar1.wav", 90, 0.8, 0.9},    {"guitar2.wav", 90, 0.8, 0.9},  {"Cataclysm.wav", 120, 0.7, 0.85},
        {"InterBells.wav", 60, 0.7, 0.9},
    };
    constexpr int32_t kSpread = 45;
    std::vector<AmbientSound>& ambient = Music().ambient;
    // Cleared first, so a repeated call does not double the records.
    ambient.clear();
    // The period of -1 marks a record whose waiting time has not been drawn; UpdateAmbientSounds
    // draws it.
    for (const Record& record : kTable)
        ambient.push_back({record.name, record.baseInterval, kSpread, record.minimum, record.maximum,
                           PeriodicTimer{-1, false, GameClock, true}});
}

void StopMusicAndAmbient()
{
    StopLoopedSounds();
    MusicState& music = Music();
    music.currentTrack.clear();
    music.queuedTrack.clear();
    music.selection.clear();
    music.musicFlag = false;
}

void PlayMusicTrack(const std::string& name)
{
    MusicState& music = Music();
    const std::string track = name.empty() ? name : TrackPath(name);
    SetDefaultTheme();
    // While the theme is the current track the request is dropped, not queued; PlayRandomMusic is
    // the one that queues.
    if (music.currentTrack == music.defaultTheme)
        return;
    // An empty name stops nothing. It only clears the current track, and UpdateMusic then ignores
    // the flag set below.
    if (!track.empty())
    {
        StopLoopedSounds();
        PlaySoundFile(kSoundBackground, nullptr, 1.0f, false, track);
    }
    music.currentTrack = track;
    music.musicFlag = true;
}

void PlayRandomMusic(const std::string& name, const std::string& selectionName)
{
    MusicState& music = Music();
    SetDefaultTheme();
    const std::string track = name.empty() ? name : TrackPath(name);
    // Empty and "random" are kept as they are, because IsAmbientMode compares the stored text with
    // them.
    const std::string selection = IsAmbientMode(selectionName) ? selectionName : TrackPath(selectionName);
    // The theme plays to its end first. Another call in the meantime overwrites the queued track,
    // so the latest one wins.
    if (music.currentTrack == music.defaultTheme && music.musicFlag)
        music.queuedTrack = track;
    else if (!(music.currentTrack == track && music.selection == selection))
    {
        music.musicFlag = true;
        StopLoopedSounds();
        PlaySoundFile(kSoundBackground, nullptr, 1.0f, false, track);
        music.currentTrack = track;
    }
    // Stored in every case, and acted on by UpdateMusic once the track is over.
    music.selection = selection;
}

void SetMusicSelection(const std::string& selectionName)
{
    MusicState& music = Music();
    std::string selection = selectionName;
    if (selection == kRandomSelection)
    {
        // Only a change to random stops the sounds, so asking for it again does not cut them off.
        // For a named selection UpdateMusic does the stopping when it starts the file.
        if (music.selection != kRandomSelection)
            StopLoopedSounds();
    }
    else if (!selection.empty())
        selection = TrackPath(selection);
    music.selection = selection;
}

void UpdateEngineSounds()
{
    MusicState& music = Music();
    if (music.ambient.empty())
        return;
    if (music.updateTimer.Elapsed() == 0)
        return;
    const sound_state::State& state = sound_state::Get();
    const uint32_t now = state.realTimeMs ? state.realTimeMs() : 0;
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // gives 16.
    const uint32_t dt = now - music.lastRealTime;
    music.lastRealTime = now;
    UpdateThrust(dt);
    if (UpdateMusic())
        UpdateAmbientSounds();
}

// Starts at most one ambient sound per call, and none when the target count is already playing.
void UpdateAmbientSounds()
{
    MusicState& music = Music();
    const MusicRandom& random = GetMusicRandom();
    int32_t count = 0;
    for (const AmbientSound& record : music.ambient)
    {
        if (!IsTrackedSoundPlaying("bg/" + record.name, kSoundBackground))
            continue;
        if (++count >= music.targetCount)
        {
            music.playingCount = count;
            return;
        }
    }
    // Fewer are playing than at the last count, so one has ended, and a new target of 1 or 2 is
    // drawn. It is first compared on the next call.
    if (music.playingCount > count)
        music.targetCount = 1 + random.next() % 2;
    music.playingCount = count;

    const int32_t size = static_cast<int32_t>(music.ambient.size());
    // Records are drawn with repetition, so one call may try the same record twice and miss
    // another. An empty list skips the loop and with it the division by zero in the remainder.
    for (int32_t attempt = 0; attempt < size; ++attempt)
    {
        AmbientSound& record = music.ambient[static_cast<std::size_t>(random.next() % size)];
        const std::string path = "bg/" + record.name;
        if (IsTrackedSoundPlaying(path, kSoundBackground))
            continue;
        if (record.replay.period < 0)
        {
            // For tones.wav a remainder of 10 gives (10 + 180) * 1000 = 190000 ms, counted from
            // this draw and not from when the sound last ended.
            record.replay.period = static_cast<int64_t>(random.next() % record.spread + record.baseInterval) * 1000;
            record.replay.last = GameClock;
            record.replay.started = true;
        }
        if (record.replay.Elapsed() != 0)
        {
            // Scales the unit draw into the record's range: for tones.wav 0.5 gives 0.5 * 0.07 +
            // 0.85 = 0.885.
            const float volume = random.unit() * static_cast<float>(record.maximumVolume - record.minimumVolume) +
                                 static_cast<float>(record.minimumVolume);
            PlaySoundFile(kSoundBackground, nullptr, volume, false, path);
            // Back to undrawn, so a new wait is chosen when the record is next picked while
            // silent.
            record.replay.period = -1;
            return;
        }
    }
}
