// An Ogg Vorbis file decoded piece by piece into 16-bit samples.
#pragma once

#include "sound/sound_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace snd
{

class OggStream
{
public:
    // None when the file is not an Ogg Vorbis stream.
    static std::unique_ptr<OggStream> Open(std::unique_ptr<SoundFile> file);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int32_t channels() const { return channels_; }
    int32_t sampleRate() const { return rate_; }
    // Fills up to bytes with interleaved 16-bit samples; looped, it starts again at the end. The bytes
    // written: fewer than asked at the end (not looped), 0 once ended or when the stream is broken.
    std::size_t decode(uint8_t* out, std::size_t bytes, bool looped);

private:
    struct State;
    explicit OggStream(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    bool ended_ = false;
};

// Whether the bytes begin like an Ogg stream.
bool LooksLikeOgg(const uint8_t* bytes, std::size_t size);

} // namespace snd
