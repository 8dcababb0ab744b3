// Sounds from a place in the game's plane: two-dimensional sounds whose volume the controller sets from the
// distance to the listener and whose pan from the listener's side, when they start and every frame; and
// the looped sound source a space object owns (its emitter).
#pragma once

#include "model/objects/sob_services.h"
#include "sound/sound_engine.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

// A file started at a time (GameClock ms); lists of them keep the newest first.
struct RecentSoundStart
{
    std::string name;
    int64_t started = 0;
};

// A space object's looped sound. The object's sound record owns it; the controller's list only watches it,
// so it lives exactly as long as its object keeps it.
class ObjectSoundEmitter final : public SoundEmitter, public std::enable_shared_from_this<ObjectSoundEmitter>
{
public:
    ~ObjectSoundEmitter() override;
    // Moves the emitter and, when it is positional and has a sound, the sound.
    void SetPosition(float x, float y, float z) override;

    int32_t category = 0;
    std::string fileName;
    bool positional = false;
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float minDistance = 0.f;
    float maxDistance = 1000.0f;
    float volume = 0.f;
    bool looped = false;
    // The emitter owns one reference.
    snd::ISound* sound = nullptr;
    // This emitter's starts of the last 50 ms.
    std::list<RecentSoundStart> recentStarts;
};

// Sets the sound's volume from its distance to the listener and its pan from the listener's side.
void ApplyPositionalVolume(snd::ISound* sound, int32_t category, float requestedVolume, float minDistance,
                           float maxDistance);
// Starts a file (opened, or a path on disk) paused at a place, sets its volume and keeps it in the
// positional list; the returned handle carries a reference for the caller.
snd::ISound* PlayPositionalSound(int32_t category, std::unique_ptr<snd::SoundFile> file, float requestedVolume,
                                 snd::vec3df position, bool looped, bool leavePaused, bool track,
                                 snd::E_STREAM_MODE mode);
snd::ISound* PlayPositionalSound(int32_t category, const std::string& path, float requestedVolume,
                                 snd::vec3df position, bool looped, bool leavePaused, bool track,
                                 snd::E_STREAM_MODE mode);
// (Re)starts the emitter's sound: name is relative to the sound directory. A name this emitter started at
// most 50 ms ago keeps its sound.
void CreateSoundEmitter(ObjectSoundEmitter& emitter, const std::string& name, bool looped, float volume);
void RegisterSoundEmitter(const std::shared_ptr<ObjectSoundEmitter>& emitter);

// The space objects' looped sound: a registered positional emitter started on the name, or none when
// there is no engine or sound is off in the settings (which then silences everything).
std::shared_ptr<SoundEmitter> PlayObjectLoopingSound(const std::string& file, float x, float y, float z,
                                                     float minDistance, float maxDistance);
