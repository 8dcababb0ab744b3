// WAV files built in memory for the reader and the engine tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavLayout
{
    uint16_t format = 1;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    // Chunks placed before the format chunk (id and body).
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;
    // Overrides the data chunk's size field when set.
    int64_t claimedDataSize = -1;
};

inline WavLayout Layout(uint16_t channels, uint16_t bits = 16, uint32_t rate = 44100, uint16_t format = 1)
{
    WavLayout layout;
    layout.channels = channels;
    layout.bits = bits;
    layout.rate = rate;
    layout.format = format;
    return layout;
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutChunk(std::vector<uint8_t>& out, const std::string& id, const std::vector<uint8_t>& body,
                     int64_t claimed = -1)
{
    out.insert(out.end(), id.begin(), id.end());
    PutLe(out, static_cast<uint32_t>(claimed >= 0 ? claimed : static_cast<int64_t>(body.size())), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back(0);
}

// The samples as the file stores them (bytes of 8-bit or little-endian 16-bit values, interleaved).
inline std::vector<uint8_t> WavBytes(const WavLayout& layout, const std::vector<uint8_t>& samples)
{
    std::vector<uint8_t> body;
    std::vector<uint8_t> format;
    PutLe(format, layout.format, 2);
    PutLe(format, layout.channels, 2);
    PutLe(format, layout.rate, 4);
    PutLe(format, layout.rate * layout.channels * layout.bits / 8, 4);
    PutLe(format, layout.channels * layout.bits / 8, 2);
    PutLe(format, layout.bits, 2);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, chunk] : layout.extraChunks)
        PutChunk(out, id, chunk);
    PutChunk(out, "fmt ", format);
    PutChunk(out, "data", samples, layout.claimedDataSize);
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
}

// n frames of one constant 16-bit value per channel.
inline std::vector<uint8_t> ConstantSamples(int frames, std::vector<int16_t> perChannel)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i)
        for (int16_t value : perChannel)
            PutLe(out, static_cast<uint16_t>(value), 2);
    return out;
}
