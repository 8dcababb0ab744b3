// The sound engine on OpenAL Soft: one OpenAL source per sound, WAV files decoded whole into buffers kept by
// name (a bounded cache), Ogg Vorbis streamed through a few buffers that update refills. No distance model:
// the volume the client sets is the source's gain, the master volume the listener's, and the pan places a
// mono source beside the listener.
#pragma once

#include "sound/sound_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace snd
{

struct OpenAlOptions
{
    // Mixes into memory on request (renderLoopback) instead of an output device: for tests that check
    // the samples.
    bool loopback = false;
    int32_t loopbackRate = 44100;
    // How many bytes of decoded sounds the cache keeps while no source plays them.
    std::size_t cacheBytes = 32u << 20;
};

class OpenAlSoundEngine;

// None when no output device opens (the client then runs silent).
std::unique_ptr<OpenAlSoundEngine> CreateOpenAlSoundEngine(const OpenAlOptions& options = {});

class OpenAlSoundEngine : public ISoundEngine
{
public:
    // Only with the loopback option: mixes frames of interleaved stereo floats into out (2 x frames).
    virtual bool renderLoopback(float* out, int32_t frames) = 0;
    // Decoded sounds the cache holds.
    virtual std::size_t cachedSounds() const = 0;
    // Sounds that hold a source.
    virtual std::size_t activeSounds() const = 0;
};

} // namespace snd
