// A sound engine that plays nothing and records what it is asked: every started sound with its flags and
// the volumes, pans and pauses set on it. Tests end sounds and refuse files.
#pragma once

#include "sound/sound_engine.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class RecordedSound final : public snd::ISound
{
public:
    RecordedSound(std::string name, bool looped, bool paused, bool track, snd::E_STREAM_MODE mode)
        : name(std::move(name)), looped(looped), paused(paused), track(track), mode(mode)
    {
    }

    void setIsPaused(bool value) override { paused = value; }
    bool getIsPaused() override { return paused; }
    void stop() override
    {
        ++stops;
        End(snd::ESEC_SOUND_STOPPED_BY_USER);
    }
    float getVolume() override { return volume; }
    void setVolume(float value) override
    {
        if (volumes.empty() && !paused)
            playedBeforeItsVolume = true;
        volume = value;
        volumes.push_back(value);
    }
    void setPan(float value) override { pan = value; }
    float getPan() override { return pan; }
    bool isLooped() override { return looped; }
    bool isFinished() override { return finished; }
    void setMinDistance(float value) override { minDistance = value; }
    float getMinDistance() override { return minDistance; }
    void setMaxDistance(float value) override { maxDistance = value; }
    float getMaxDistance() override { return maxDistance; }
    void setPosition(snd::vec3df value) override { position = value; }
    snd::vec3df getPosition() override { return position; }
    void setSoundStopEventReceiver(snd::ISoundStopEventReceiver* value, void*) override { receiver = value; }

    // The sound ends (played out, or stopped): the receiver hears of it once.
    void End(snd::E_STOP_EVENT_CAUSE cause = snd::ESEC_SOUND_FINISHED_PLAYING)
    {
        if (finished)
            return;
        finished = true;
        if (snd::ISoundStopEventReceiver* told = receiver)
        {
            receiver = nullptr;
            told->OnSoundStopped(this, cause, nullptr);
        }
    }

    std::string name;
    bool looped;
    bool paused;
    bool track;
    snd::E_STREAM_MODE mode;
    bool finished = false;
    int stops = 0;
    float volume = 1.0f;
    std::vector<float> volumes;
    // The first volume came while the sound was already playing (at the engine's full volume).
    bool playedBeforeItsVolume = false;
    float pan = 0.f;
    float minDistance = 1.f;
    float maxDistance = 1e9f;
    snd::vec3df position;
    snd::ISoundStopEventReceiver* receiver = nullptr;
};

// The engine keeps every sound it started (one reference each) so that tests can look at them after the
// controller let go.
class RecordingSoundEngine final : public snd::ISoundEngine
{
public:
    ~RecordingSoundEngine() override
    {
        for (RecordedSound* sound : started)
            sound->drop();
    }

    snd::ISound* play2D(const std::string& path, bool looped, bool startPaused, bool track,
                        snd::E_STREAM_MODE mode) override
    {
        return Start(path, looped, startPaused, track, mode);
    }
    snd::ISound* play2D(std::unique_ptr<snd::SoundFile> file, bool looped, bool startPaused, bool track,
                        snd::E_STREAM_MODE mode) override
    {
        return file ? Start(file->name(), looped, startPaused, track, mode) : nullptr;
    }
    void stopAllSounds() override
    {
        ++stopAllCount;
        for (RecordedSound* sound : started)
            sound->stop();
    }
    void setSoundVolume(float volume) override { master = volume; }
    float getSoundVolume() override { return master; }
    void setListenerPosition(snd::vec3df position, snd::vec3df, snd::vec3df, snd::vec3df up) override
    {
        listener = position;
        listenerUp = up;
    }
    void setDefault3DSoundMinDistance(float distance) override { minDistanceSetting = distance; }
    void update() override { ++updates; }

    // The sounds started under a name, oldest first.
    std::vector<RecordedSound*> Named(const std::string& name) const
    {
        std::vector<RecordedSound*> found;
        for (RecordedSound* sound : started)
            if (sound->name == name)
                found.push_back(sound);
        return found;
    }
    RecordedSound* Last() const { return started.empty() ? nullptr : started.back(); }

    std::vector<RecordedSound*> started;
    std::set<std::string> refused;
    int stopAllCount = 0;
    int updates = 0;
    float master = 1.f;
    float minDistanceSetting = 0.f;
    snd::vec3df listener;
    snd::vec3df listenerUp;

private:
    snd::ISound* Start(const std::string& name, bool looped, bool startPaused, bool track,
                       snd::E_STREAM_MODE mode)
    {
        if (refused.count(name) != 0)
            return nullptr;
        auto* sound = new RecordedSound(name, looped, startPaused, track, mode);
        started.push_back(sound);
        if (!(track || startPaused))
            return nullptr;
        sound->grab();
        return sound;
    }
};
