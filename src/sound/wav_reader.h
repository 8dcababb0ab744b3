// The RIFF reader for PCM WAV files: 8 or 16 bits, mono or stereo. Any other kind does not load. Every size
// in the file is checked against the bytes there are, so no chunk size or count allocates beyond the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace snd
{

struct PcmSound
{
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
    // The sample frames as the file stores them (8-bit unsigned or 16-bit signed little-endian), cut to
    // whole frames.
    std::span<const uint8_t> samples;
};

// None, with the reason in why, when the bytes are not a WAV file this reader plays.
std::optional<PcmSound> ReadWav(std::span<const uint8_t> bytes, std::string* why = nullptr);

} // namespace snd
