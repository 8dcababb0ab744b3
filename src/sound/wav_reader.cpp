/*
 * Finds the format and the samples of a PCM WAV file in a block of bytes, without copying the
 * samples. ReadWav checks the file header, then walks the chunks: a format chunk is validated and
 * remembered, other kinds are skipped, and the first data chunk ends the walk. The format must
 * come before the data, because the frame size used to trim the samples comes from it. Refusals go
 * through Refuse, which records the reason.
 */
#include "sound/wav_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace snd
{
namespace
{

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift, since as an int it could reach the
    // sign bit. The bytes 44 AC 00 00 (hex) give 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<PcmSound> Refuse(std::string* why, const char* reason)
{
    // Callers that don't want the reason pass null.
    if (why != nullptr)
        *why = reason;
    return std::nullopt;
}

constexpr uint16_t kPcmFormat = 1;
constexpr int32_t kHighestRate = 192000;

} // namespace

std::optional<PcmSound> ReadWav(std::span<const uint8_t> bytes, std::string* why)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Refuse(why, "not a RIFF WAVE file");
    // The RIFF size may claim more than there is (a cut file): the chunks are walked within the bytes.
    std::size_t at = 12;
    std::optional<PcmSound> format;
    // A full 8-byte chunk header must remain, so the reads of it stay inside the bytes and the
    // subtraction for available can't wrap.
    while (at + 8 <= bytes.size())
    {
        const uint8_t* header = bytes.data() + at;
        const std::size_t chunkSize = Le32(header + 4);
        const std::size_t bodyStart = at + 8;
        const std::size_t available = bytes.size() - bodyStart;
        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            // The fields read below end at byte 16 of the body: the last is the two bytes at
            // offset 14.
            if (chunkSize < 16 || chunkSize > available)
                return Refuse(why, "a broken format chunk");
            const uint8_t* body = bytes.data() + bodyStart;
            PcmSound pcm;
            const uint16_t tag = Le16(body);
            pcm.channels = Le16(body + 2);
            // The clamp keeps a rate above INT32_MAX from turning negative in the cast; the range
            // check below still refuses it.
            pcm.sampleRate = static_cast<int32_t>(std::min<uint32_t>(Le32(body + 4), INT32_MAX));
            pcm.bitsPerSample = Le16(body + 14);
            if (tag != kPcmFormat)
                return Refuse(why, "not PCM");
            if (pcm.channels != 1 && pcm.channels != 2)
                return Refuse(why, "neither mono nor stereo");
            if (pcm.bitsPerSample != 8 && pcm.bitsPerSample != 16)
                return Refuse(why, "neither 8 nor 16 bits");
            if (pcm.sampleRate <= 0 || pcm.sampleRate > kHighestRate)
                return Refuse(why, "a sample rate out of range");
            format = pcm;
        }
        else if (std::memcmp(header, "data", 4) == 0)
        {
            if (!format)
                return Refuse(why, "data before the format chunk");
            // A data chunk cut short plays what there is.
            const std::size_t frameBytes = static_cast<std::size_t>(format->channels * format->bitsPerSample / 8);
            std::size_t size = std::min(chunkSize, available);
            // The checks on the format leave a frame of 1, 2 or 4 bytes, so the divisor is never
            // zero. For 16-bit stereo (4 bytes a frame), 1003 bytes are cut to 1000.
            size -= size % frameBytes;
            if (size == 0)
                return Refuse(why, "no samples");
            // The samples are a view into the caller's bytes, which must outlive the returned
            // PcmSound.
            format->samples = bytes.subspan(bodyStart, size);
            return format;
        }
        // A skipped chunk that claims to run past the end leaves no place where a next header
        // could be.
        if (chunkSize > available)
            break;
        // Chunks are padded to an even size.
        at = bodyStart + chunkSize + (chunkSize & 1);
    }
    return Refuse(why, format ? "no data chunk" : "no format chunk");
}

} // namespace snd
