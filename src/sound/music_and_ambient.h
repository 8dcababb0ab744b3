// The sounds the controller drives itself: the music (one track at a time, a default theme, a queued track
// and a looped selection), the ambient background (ten files started now and then at random, one or two at
// a time, while no selection plays) and the player ship's engine (a looped thrust sound that follows the
// throttle, and the air brake).
#pragma once

#include "model/items/game_data_names.h"

#include <cstdint>
#include <string>
#include <vector>

struct AmbientSound
{
    std::string name;
    int32_t baseInterval = 0;
    int32_t spread = 0;
    double minimumVolume = 0.0;
    double maximumVolume = 0.0;
    PeriodicTimer replay;
};

struct MusicState
{
    // Empty or "random": ambient mode; else the path of a track that plays looped.
    std::string selection;
    std::string currentTrack;
    std::string queuedTrack;
    std::string defaultTheme;
    bool musicFlag = false;
    std::vector<AmbientSound> ambient;
    int32_t playingCount = 0;
    int32_t targetCount = 2;
    PeriodicTimer updateTimer{1, false, 0, true};
    uint32_t lastRealTime = 0;
    float thrustTarget = 0.f;
    float thrustVolume = 0.f;
    bool airBrake = false;
};
const MusicState& GetMusicState();

// The random source of the ambient player: the fast random table unless a test scripts it.
struct MusicRandom
{
    // 0 to 32767.
    int32_t (*next)() = nullptr;
    // 0 to 1.
    float (*unit)() = nullptr;
};
MusicRandom& GetMusicRandom();

// Rebuilds the ambient table (it starts no sound itself).
void PlayAmbientSet();
void StopMusicAndAmbient();
// Plays "bg/" + track + ".ogg" once, unless the default theme is the current track.
void PlayMusicTrack(const std::string& track);
// Plays a track once and sets the selection; queues the track while the default theme plays.
void PlayRandomMusic(const std::string& track, const std::string& selection);
// "random", a track name or empty.
void SetMusicSelection(const std::string& selection);
void UpdateEngineSounds();
void UpdateAmbientSounds();
