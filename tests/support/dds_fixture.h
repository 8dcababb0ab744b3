// DDS files written by the tests: a header as DDS writers lay it out, then block data whose every
// level is filled with one known byte pattern (level n: bytes of value n + 1), so a test can tell
// the levels apart after loading.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct DdsFixture
{
    std::string fourCC = "DXT1";
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipCount = 1; // as written in the header (0 is allowed)
    uint32_t headerSize = 124;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFormatFlags = 4; // the four-character code is given
    int64_t dataBytes = -1;        // block data to write; -1: exactly what the levels need
    std::vector<uint8_t> block;    // when given, every block holds these bytes instead

    static uint32_t LevelBytes(const std::string& code, uint32_t w, uint32_t h)
    {
        const uint32_t block = code == "DXT1" ? 8 : 16;
        return std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * block;
    }

    // Bytes of every level the header declares, largest first.
    uint32_t NeededBytes() const
    {
        uint32_t total = 0, w = width, h = height;
        for (uint32_t level = 0; level < std::max(1u, mipCount); ++level)
        {
            total += LevelBytes(fourCC, w, h);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        return total;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
        auto word = [&out](uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        };
        word(headerSize);
        word(0x1007); // caps, height, width, pixel format
        word(height);
        word(width);
        word(0); // linear size
        word(0); // depth
        word(mipCount);
        for (int i = 0; i < 11; ++i)
            word(0);
        word(pixelFormatSize);
        word(pixelFormatFlags);
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(i < int(fourCC.size()) ? fourCC[i] : ' '));
        while (out.size() < 128)
            out.push_back(0);

        const int64_t wanted = dataBytes < 0 ? int64_t(NeededBytes()) : dataBytes;
        uint32_t w = width, h = height, level = 0;
        while (int64_t(out.size()) - 128 < wanted)
        {
            const uint32_t levelBytes = LevelBytes(fourCC, w, h);
            for (uint32_t i = 0; i < levelBytes && int64_t(out.size()) - 128 < wanted; ++i)
                out.push_back(block.empty() ? uint8_t(level + 1) : block[i % block.size()]);
            ++level;
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        return out;
    }
};
