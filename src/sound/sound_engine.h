// The sound engine the client plays through: an engine that starts two-dimensional sounds from files and
// the handles of the sounds it started. The client places its sounds itself (volume and pan from the
// distance to the listener), so the engine does no 3D processing of its own: listener position, distances
// and the minimum-distance setting are only stored.
//
// Every call is made on the main thread; so is the stop receiver, called from ISound::stop or from the
// engine's update when a sound ends.
#pragma once

#include "sound/sound_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace snd
{

struct vec3df
{
    float X = 0.f;
    float Y = 0.f;
    float Z = 0.f;
};

// How a file is read: a short sound is decoded whole, music streams. Ogg Vorbis always streams, a WAV file
// is always decoded whole; the mode is taken for what the caller asks and kept for its log lines.
enum E_STREAM_MODE
{
    ESM_AUTO_DETECT = 0,
    ESM_STREAMING = 1,
    ESM_NO_STREAMING = 2,
};

enum E_STOP_EVENT_CAUSE
{
    ESEC_SOUND_FINISHED_PLAYING = 0,
    ESEC_SOUND_STOPPED_BY_USER = 1,
    ESEC_SOUND_STOPPED_BY_SOURCE_REMOVAL = 2,
};

class ISound;

class ISoundStopEventReceiver
{
public:
    virtual void OnSoundStopped(ISound* sound, E_STOP_EVENT_CAUSE reason, void* userData) = 0;

protected:
    ~ISoundStopEventReceiver() = default;
};

// A started sound. Reference counted: the engine holds one reference while the sound plays, a caller that
// asked for a handle holds another and gives it back with drop. A handle stays queryable until dropped; a
// sound whose handles were all dropped plays to its end.
class ISound
{
public:
    void grab() { ++references_; }
    // False once this call released the last reference (the sound is gone).
    bool drop();
    int32_t getReferenceCount() const { return references_; }

    virtual void setIsPaused(bool paused) = 0;
    virtual bool getIsPaused() = 0;
    // Stops the sound for good; the stop receiver, when set, hears of it at once.
    virtual void stop() = 0;
    virtual float getVolume() = 0;
    // 0 to 1; a started sound plays at 1.0. Volume and pan are heard from the engine's next update, or at
    // once when the sound is unpaused.
    virtual void setVolume(float volume) = 0;
    // -1 (left) to 1 (right); a stereo file keeps its channels and ignores it.
    virtual void setPan(float pan) = 0;
    virtual float getPan() = 0;
    virtual bool isLooped() = 0;
    // True once the sound was stopped, or has played to its end and the engine's update saw it.
    virtual bool isFinished() = 0;
    virtual void setMinDistance(float distance) = 0;
    virtual float getMinDistance() = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual float getMaxDistance() = 0;
    virtual void setPosition(vec3df position) = 0;
    virtual vec3df getPosition() = 0;
    // Called once when the sound stops or ends (none: no call).
    virtual void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData = nullptr) = 0;

protected:
    virtual ~ISound() = default;

private:
    int32_t references_ = 1;
};

class ISoundEngine
{
public:
    virtual ~ISoundEngine() = default;

    // Starts the file at volume 1.0. A handle (with a reference for the caller) comes back when track or
    // startPaused is set; otherwise the sound plays on its own and none comes back. None also when the file
    // does not load or no source is free.
    virtual ISound* play2D(const std::string& path, bool looped = false, bool startPaused = false,
                           bool track = false, E_STREAM_MODE mode = ESM_AUTO_DETECT) = 0;
    // The same for a file already opened (keyed by its resolved name); the engine takes it over.
    virtual ISound* play2D(std::unique_ptr<SoundFile> file, bool looped = false, bool startPaused = false,
                           bool track = false, E_STREAM_MODE mode = ESM_AUTO_DETECT) = 0;
    virtual void stopAllSounds() = 0;
    // The master volume, 0 to 1, by which every sound is multiplied.
    virtual void setSoundVolume(float volume) = 0;
    virtual float getSoundVolume() = 0;
    virtual void setListenerPosition(vec3df position, vec3df lookDirection, vec3df velocity, vec3df up) = 0;
    virtual void setDefault3DSoundMinDistance(float distance) = 0;
    // Once per frame, after the frame's changes: makes the volumes and pans set since the last update
    // heard, refills the streams, tells the stop receivers of sounds that ended and gives their sources
    // back.
    virtual void update() = 0;
};

inline bool ISound::drop()
{
    if (--references_ > 0)
        return true;
    delete this;
    return false;
}

} // namespace snd
