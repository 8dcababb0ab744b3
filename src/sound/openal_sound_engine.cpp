/*
 * Plays each sound on an OpenAL source of its own. play2D takes a decoded sound from the cache or
 * looks at the first bytes of the file: Ogg data becomes a stream, other data is read as WAV and
 * cached under the file's name. The engine holds a reference to each sound in active_ until update
 * finds it over, and update also refills streams and passes on new volumes and pans, so it has to
 * run regularly. Engine and sounds share Core, whose open flag tells a sound whether OpenAL may
 * still be called.
 */
#include "sound/openal_sound_engine.h"

#include "sound/ogg_stream.h"
#include "sound/wav_reader.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <glog/logging.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace snd
{
namespace
{

// A stream keeps this many buffers queued, each of this many sample frames (about a third of a second at
// 44.1 kHz): a frame refills at most one buffer's worth of decoding per stream.
constexpr int kStreamBuffers = 4;
constexpr std::size_t kStreamFrames = 16384;

// Other bit depths than 8 count as 16, and other channel counts than 1 as stereo, so callers must
// have ruled out further formats.
ALenum FormatOf(int32_t channels, int32_t bits)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// A decoded sound in an OpenAL buffer, shared by the sources that play it.
struct CachedBuffer
{
    ALuint buffer = 0;
    bool stereo = false;
    std::size_t bytes = 0;
    // Sounds that have this buffer attached: Start adds one, ReleaseBuffer takes one away. Only at
    // 0 may the buffer go, since OpenAL refuses to delete one that a source still uses.
    int32_t users = 0;
    // The value of useCounter at the last start; the smallest is the least recently used.
    uint64_t lastUse = 0;
};

class AlSound;

// What the engine and its sounds share: a sound may outlive the engine (a handle kept until the end),
// and then makes no OpenAL call.
struct Core
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool open = false;
    std::map<std::string, CachedBuffer> cache;
    std::size_t cacheLimit = 0;
    uint64_t useCounter = 0;

    void ReleaseBuffer(const std::string& key)
    {
        auto found = cache.find(key);
        if (found != cache.end())
            --found->second.users;
        TrimCache();
    }

    // Drops the least recently used unplayed sounds while the cache holds more than its limit.
    void TrimCache()
    {
        // With a limit of 100 and two unplayed sounds of 60 (lastUse 1) and 50 (lastUse 2), the
        // total of 110 drops the first and leaves 50.
        std::size_t total = 0;
        for (const auto& [key, entry] : cache)
            total += entry.bytes;
        while (total > cacheLimit)
        {
            auto oldest = cache.end();
            for (auto it = cache.begin(); it != cache.end(); ++it)
                if (it->second.users == 0 && (oldest == cache.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            // What is left is being played, so the cache stays over its limit until a sound
            // releases its buffer and trimming runs again.
            if (oldest == cache.end())
                return;
            total -= oldest->second.bytes;
            alDeleteBuffers(1, &oldest->second.buffer);
            cache.erase(oldest);
        }
    }
};

// One playing sound, fed either by a cached buffer (UseBuffer) or by a stream (UseStream). One of
// these must come before Begin. It is over once Finish has run, but the object lives on until the
// last reference is dropped.
class AlSound final : public ISound
{
public:
    AlSound(std::shared_ptr<Core> core, ALuint source, bool looped, bool stereo)
        : core_(std::move(core)), source_(source), looped_(looped), stereo_(stereo)
    {
        alSourcef(source_, AL_GAIN, 1.0f);
        alSourcei(source_, AL_LOOPING, looped_ && !stream_ ? AL_TRUE : AL_FALSE);
        // Positions are relative to the listener, so one unit straight ahead is the centre, the
        // same place that a pan of 0 gives.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.f, 0.f, -1.f);
        // Sends the two channels of a stereo sound straight to the left and right outputs instead
        // of mixing them as virtual speakers.
        if (stereo_ && alIsExtensionPresent("AL_SOFT_direct_channels"))
            alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }

    void UseBuffer(const std::string& key, ALuint buffer)
    {
        bufferKey_ = key;
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    }

    // Queues the first buffers; false when the stream yields nothing.
    bool UseStream(std::unique_ptr<OggStream> stream)
    {
        stream_ = std::move(stream);
        // Looping a stream is the decoder's work. With AL_LOOPING on, the source would repeat its
        // queue and not report buffers as processed, so Refill would have nothing to fill.
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        alGenBuffers(kStreamBuffers, streamBuffers_.data());
        if (alGetError() != AL_NO_ERROR)
        {
            // Zero names may be passed to alDeleteBuffers, so ReleaseSource needs no special case
            // after this failure.
            streamBuffers_.fill(0);
            return false;
        }
        // A short stream leaves buffers unqueued: 20000 frames fill one buffer with 16384 and a
        // second with 3616, and the other two stay empty.
        int queued = 0;
        for (ALuint buffer : streamBuffers_)
            queued += Fill(buffer) ? 1 : 0;
        return queued > 0;
    }

    // A sound started paused has not played at all, so the caller can set its volume and pan
    // before setIsPaused(false) starts it.
    void Begin(bool startPaused)
    {
        paused_ = startPaused;
        if (!paused_)
            alSourcePlay(source_);
    }

    void setIsPaused(bool paused) override
    {
        if (finished_ || !Live())
            return;
        paused_ = paused;
        if (paused)
            alSourcePause(source_);
        else
        {
            // A sound starts at the volume and pan it was given, not at the ones of the last update.
            Flush();
            alSourcePlay(source_);
        }
    }

    // Hands the volume and pan set since the last call to OpenAL. The client sets them several times a
    // frame (each pass over positional sounds); OpenAL hears the last values once.
    void Flush()
    {
        if (!pending_ || !Live())
            return;
        pending_ = false;
        if (volume_ != sentVolume_)
        {
            sentVolume_ = volume_;
            alSourcef(source_, AL_GAIN, volume_);
        }
        // OpenAL does not place stereo buffers in space, so their pan is only remembered for
        // getPan.
        if (pan_ != sentPan_ && !stereo_)
        {
            sentPan_ = pan_;
            // Keeps the source on a half circle of radius 1 before the listener: a pan of 0.6
            // gives (0.6, 0, -0.8). The clamp in setPan keeps the root real.
            alSource3f(source_, AL_POSITION, pan_, 0.f, -std::sqrt(1.f - pan_ * pan_));
        }
    }
    bool getIsPaused() override { return paused_; }

    void stop() override
    {
        if (finished_)
            return;
        // The receiver may drop the last handle: this object lives to the end of the call.
        grab();
        // The engine's own reference remains in active_; the next update sees finished_ and drops
        // it.
        Finish(ESEC_SOUND_STOPPED_BY_USER);
        drop();
    }

    float getVolume() override { return volume_; }
    void setVolume(float volume) override
    {
        volume_ = std::clamp(volume, 0.f, 1.f);
        pending_ = true;
    }
    void setPan(float pan) override
    {
        pan_ = std::clamp(pan, -1.f, 1.f);
        pending_ = true;
    }
    float getPan() override { return pan_; }
    bool isLooped() override { return looped_; }
    // An end is noticed by the engine's update (a sound is asked several times a frame; OpenAL once).
    bool isFinished() override { return finished_; }
    // The distances and the position are only stored for their getters; what OpenAL hears is the
    // volume and the pan.
    void setMinDistance(float distance) override { minDistance_ = distance; }
    float getMinDistance() override { return minDistance_; }
    void setMaxDistance(float distance) override { maxDistance_ = distance; }
    float getMaxDistance() override { return maxDistance_; }
    void setPosition(vec3df position) override { position_ = position; }
    vec3df getPosition() override { return position_; }
    void setSoundStopEventReceiver(ISoundStopEventReceiver* receiver, void* userData) override
    {
        receiver_ = receiver;
        userData_ = userData;
    }

    // The engine's update: refills the stream; true once the sound is over (its source is then released).
    bool Update()
    {
        if (finished_)
            return true;
        if (!Live())
        {
            Finish(ESEC_SOUND_STOPPED_BY_SOURCE_REMOVAL);
            return true;
        }
        Flush();
        // Comes before Ended, so that a stream that ran dry is playing again when its state is
        // asked.
        if (stream_ && !paused_)
            Refill();
        if (Ended())
        {
            Finish(ESEC_SOUND_FINISHED_PLAYING);
            return true;
        }
        return false;
    }

    // Ends the sound for good: its source goes back and the receiver hears why.
    void Finish(E_STOP_EVENT_CAUSE cause)
    {
        if (finished_)
            return;
        // Set first, so a receiver that calls stop on this sound returns at once. The source is
        // also released before the receiver hears of the end, which lets it start another sound on
        // the freed source.
        finished_ = true;
        ReleaseSource();
        if (ISoundStopEventReceiver* receiver = receiver_)
        {
            receiver_ = nullptr;
            receiver->OnSoundStopped(this, cause, userData_);
        }
    }

private:
    bool Live() const { return core_->open && source_ != 0; }

    bool Ended()
    {
        if (!Live())
            return true;
        // A looped buffer plays until it is stopped.
        if (paused_ || (looped_ && !stream_))
            return false;
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED)
            return false;
        // A stream that ran dry before the update came round (a long frame) is not over.
        return !stream_ || streamDone_;
    }

    // Decodes one buffer's worth and queues it; false when nothing was queued.
    bool Fill(ALuint buffer)
    {
        if (streamDone_)
            return false;
        // A sample takes 2 bytes per channel: a full stereo buffer is 16384 x 4 = 65536 bytes, a
        // mono one 32768.
        const std::size_t frameBytes = static_cast<std::size_t>(stream_->channels()) * 2;
        scratch_.resize(kStreamFrames * frameBytes);
        const std::size_t got = stream_->decode(scratch_.data(), scratch_.size(), looped_);
        // decode returns less than asked only at the end or on a broken stream. This last piece is
        // still queued, and Ended waits until it has played.
        if (got < scratch_.size())
            streamDone_ = true;
        if (got == 0)
            return false;
        alBufferData(buffer, FormatOf(stream_->channels(), 16), scratch_.data(), static_cast<ALsizei>(got),
                     stream_->sampleRate());
        alSourceQueueBuffers(source_, 1, &buffer);
        return alGetError() == AL_NO_ERROR;
    }

    // Four full buffers last about 1.5 seconds at 44.1 kHz; a longer gap between updates lets the
    // source run dry and stop.
    void Refill()
    {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        bool queuedAny = false;
        while (processed-- > 0)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            // Fill stands first so that it runs for each processed buffer; the other way round,
            // the first success would skip the rest. A buffer it leaves unqueued still belongs to
            // streamBuffers_ and is deleted with them.
            queuedAny = Fill(buffer) || queuedAny;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        // Ran dry (the updates came too late): go on with what was refilled.
        if (state == AL_STOPPED && queuedAny && queued > 0)
            alSourcePlay(source_);
    }

    // Finish and the destructor both come here. The first call sets source_ to 0, so a second one
    // does nothing and the cached buffer loses its user only once.
    void ReleaseSource()
    {
        if (!Live())
        {
            source_ = 0;
            return;
        }
        // The source has to let go of its buffers before they can be deleted, both the stream's
        // own below and a cached one that ReleaseBuffer may trim.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        source_ = 0;
        if (stream_)
        {
            alDeleteBuffers(kStreamBuffers, streamBuffers_.data());
            stream_.reset();
        }
        if (!bufferKey_.empty())
            core_->ReleaseBuffer(bufferKey_);
    }

    // Also frees the source of a stream that failed to start, without telling a receiver.
    ~AlSound() override { ReleaseSource(); }

    std::shared_ptr<Core> core_;
    ALuint source_ = 0;
    bool looped_ = false;
    bool stereo_ = false;
    bool paused_ = false;
    bool finished_ = false;
    float volume_ = 1.f;
    float pan_ = 0.f;
    // What OpenAL was last given, and whether newer values wait for Flush.
    float sentVolume_ = 1.f;
    float sentPan_ = 0.f;
    bool pending_ = false;
    float minDistance_ = 1.f;
    float maxDistance_ = 1000000000.f;
    vec3df position_;
    // Not owned: the receiver has to live until the sound has ended or another one is set.
    ISoundStopEventReceiver* receiver_ = nullptr;
    void* userData_ = nullptr;
    // Set for a cached sound and empty for a stream, where stream_ is set instead.
    std::string bufferKey_;
    std::unique_ptr<OggStream> stream_;
    std::array<ALuint, kStreamBuffers> streamBuffers_{};
    bool streamDone_ = false;
    // Kept between fills to save allocations; alBufferData copies the samples, so one block serves
    // all the buffers.
    std::vector<uint8_t> scratch_;
};

using RenderSamples = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

class Engine final : public OpenAlSoundEngine
{
public:
    Engine(std::shared_ptr<Core> core, RenderSamples render) : core_(std::move(core)), render_(render) {}

    // The order matters: sounds give back their sources while the context is current, then the
    // buffers, now unused, can be deleted, then context and device close. open stays true until
    // the end, or Finish would skip the OpenAL calls.
    ~Engine() override
    {
        for (AlSound* sound : active_)
        {
            sound->Finish(ESEC_SOUND_STOPPED_BY_SOURCE_REMOVAL);
            sound->drop();
        }
        active_.clear();
        for (auto& [key, entry] : core_->cache)
            alDeleteBuffers(1, &entry.buffer);
        core_->cache.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(core_->context);
        alcCloseDevice(core_->device);
        core_->open = false;
    }

    ISound* play2D(const std::string& path, bool looped, bool startPaused, bool track, E_STREAM_MODE mode) override
    {
        // A hit opens no file. Entries are stored under the file's name(), so path has to match
        // that spelling to be found here.
        auto cached = core_->cache.find(path);
        if (cached != core_->cache.end())
            return Start(path, cached->second, looped, startPaused, track);
        return play2D(OpenDiskSoundFile(path), looped, startPaused, track, mode);
    }

    ISound* play2D(std::unique_ptr<SoundFile> file, bool looped, bool startPaused, bool track, E_STREAM_MODE) override
    {
        if (!file)
            return nullptr;
        const std::string key = file->name();
        if (auto cached = core_->cache.find(key); cached != core_->cache.end())
            return Start(key, cached->second, looped, startPaused, track);
        uint8_t magic[4] = {};
        if (!file->seek(0) || file->read(magic, sizeof magic) != sizeof magic)
        {
            LOG(WARNING) << "The sound " << key << " is empty";
            return nullptr;
        }
        // A stream does not enter the cache: each play has its own file and decoder, and
        // OggStream::Open seeks back over the bytes read here.
        if (LooksLikeOgg(magic, sizeof magic))
            return StartStream(std::move(file), looped, startPaused, track);
        const std::vector<uint8_t> bytes = ReadWholeFile(*file);
        std::string why;
        const std::optional<PcmSound> pcm = ReadWav(bytes, &why);
        if (!pcm)
        {
            LOG(WARNING) << "The sound " << key << " does not load: " << why;
            return nullptr;
        }
        CachedBuffer entry;
        entry.stereo = pcm->channels == 2;
        entry.bytes = pcm->samples.size();
        // Clears an older error, so that the check below speaks only of this buffer.
        alGetError();
        alGenBuffers(1, &entry.buffer);
        alBufferData(entry.buffer, FormatOf(pcm->channels, pcm->bitsPerSample), pcm->samples.data(),
                     static_cast<ALsizei>(pcm->samples.size()), pcm->sampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &entry.buffer);
            LOG(WARNING) << "The sound " << key << " does not fit an OpenAL buffer";
            return nullptr;
        }
        CachedBuffer& stored = core_->cache[key] = entry;
        ISound* sound = Start(key, stored, looped, startPaused, track);
        // Trimming waits until the sound has started and counts as a user. Before that it could be
        // evicted at once; even a sound larger than the whole limit now stays while it plays.
        core_->TrimCache();
        return sound;
    }

    void stopAllSounds() override
    {
        // Stopping calls receivers, which may drop handles: walk a held copy.
        std::vector<AlSound*> playing(active_.begin(), active_.end());
        for (AlSound* sound : playing)
            sound->grab();
        for (AlSound* sound : playing)
        {
            sound->stop();
            sound->drop();
        }
    }

    void setSoundVolume(float volume) override
    {
        master_ = std::clamp(volume, 0.f, 1.f);
        alListenerf(AL_GAIN, master_);
    }
    float getSoundVolume() override { return master_; }
    void setListenerPosition(vec3df position, vec3df lookDirection, vec3df velocity, vec3df up) override
    {
        // OpenAL's listener does not move, as the sources are placed relative to it.
        listener_ = {position, lookDirection, velocity, up};
    }
    void setDefault3DSoundMinDistance(float distance) override { minDistance_ = distance; }

    void update() override
    {
        for (auto it = active_.begin(); it != active_.end();)
        {
            AlSound* sound = *it;
            if (sound->Update())
            {
                // Erased before the drop, which may delete the sound. The receiver called in
                // Update may start new sounds: they are appended to the list, and its iterators
                // stay valid.
                it = active_.erase(it);
                sound->drop();
            }
            else
                ++it;
        }
    }

    bool renderLoopback(float* out, int32_t frames) override
    {
        if (render_ == nullptr)
            return false;
        // Volumes and pans set since the last update reach this mix too. Streams are not refilled
        // here and ended sounds not removed; that still takes update.
        for (AlSound* sound : active_)
            sound->Flush();
        render_(core_->device, out, frames);
        return true;
    }
    std::size_t cachedSounds() const override { return core_->cache.size(); }
    std::size_t activeSounds() const override { return active_.size(); }

private:
    // Gives 0 when OpenAL has no source left; the new sound is then not started and the playing
    // ones go on.
    ALuint NewSource()
    {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        return alGetError() == AL_NO_ERROR ? source : 0;
    }

    // The reference from new belongs to active_, and the caller gets a second one that it must
    // drop. A null result can also mean a sound that plays untracked; a paused one is returned in
    // any case, or nobody could start it.
    ISound* Handle(AlSound* sound, bool startPaused, bool track)
    {
        active_.push_back(sound);
        sound->Begin(startPaused);
        if (!(track || startPaused))
            return nullptr;
        sound->grab();
        return sound;
    }

    ISound* Start(const std::string& key, CachedBuffer& entry, bool looped, bool startPaused, bool track)
    {
        const ALuint source = NewSource();
        if (source == 0)
            return nullptr;
        // Counted only once there is a source, so a failed start leaves no user that would keep
        // the buffer in the cache for good.
        entry.lastUse = ++core_->useCounter;
        ++entry.users;
        auto* sound = new AlSound(core_, source, looped, entry.stereo);
        sound->UseBuffer(key, entry.buffer);
        return Handle(sound, startPaused, track);
    }

    ISound* StartStream(std::unique_ptr<SoundFile> file, bool looped, bool startPaused, bool track)
    {
        const std::string name = file->name();
        std::unique_ptr<OggStream> stream = OggStream::Open(std::move(file));
        if (!stream)
        {
            LOG(WARNING) << "The sound " << name << " is no Ogg Vorbis stream that plays";
            return nullptr;
        }
        const ALuint source = NewSource();
        if (source == 0)
            return nullptr;
        auto* sound = new AlSound(core_, source, looped, stream->channels() == 2);
        if (!sound->UseStream(std::move(stream)))
        {
            // The sound is not in active_ yet, so this drops its only reference, and the
            // destructor returns source and buffers.
            sound->drop();
            return nullptr;
        }
        return Handle(sound, startPaused, track);
    }

    struct Listener
    {
        vec3df position, lookDirection, velocity, up;
    };

    std::shared_ptr<Core> core_;
    RenderSamples render_;
    std::list<AlSound*> active_;
    float master_ = 1.f;
    float minDistance_ = 1.f;
    Listener listener_;
};

} // namespace

std::unique_ptr<OpenAlSoundEngine> CreateOpenAlSoundEngine(const OpenAlOptions& options)
{
    auto core = std::make_shared<Core>();
    core->cacheLimit = options.cacheBytes;
    RenderSamples render = nullptr;
    std::vector<ALCint> attributes;
    if (options.loopback)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return nullptr;
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || render == nullptr)
            return nullptr;
        core->device = open(nullptr);
        // Stereo floats are the format renderLoopback promises its caller; the closing 0 ends the
        // list.
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, options.loopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    }
    else
        core->device = alcOpenDevice(nullptr);
    if (core->device == nullptr)
        return nullptr;
    core->context = alcCreateContext(core->device, attributes.empty() ? nullptr : attributes.data());
    if (core->context == nullptr || !alcMakeContextCurrent(core->context))
    {
        if (core->context != nullptr)
            alcDestroyContext(core->context);
        alcCloseDevice(core->device);
        return nullptr;
    }
    // From here on sounds may call OpenAL, as the context is current.
    core->open = true;
    // The client's own fall-off is the only one.
    alDistanceModel(AL_NONE);
    return std::make_unique<Engine>(core, render);
}

} // namespace snd
