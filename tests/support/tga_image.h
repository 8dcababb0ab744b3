// Small uncompressed 32-bit TGA images authored by the tests (the engine's TGA loader reads them), with one
// colour rule per pixel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

using PixelRule = std::function<std::array<uint8_t, 4>(uint32_t x, uint32_t y)>; // R, G, B, A

inline std::string TgaBytes(uint32_t width, uint32_t height, const PixelRule& pixel)
{
    std::string out(18, '\0');
    out[2] = 2; // uncompressed true colour
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, rows top to bottom
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const std::array<uint8_t, 4> rgba = pixel(x, y);
            out += char(rgba[2]);
            out += char(rgba[1]);
            out += char(rgba[0]);
            out += char(rgba[3]);
        }
    return out;
}

// A pattern with edges in every level: colour bands and a diagonal, alpha by the given rule.
inline PixelRule PatternWithAlpha(std::function<uint8_t(uint32_t x, uint32_t y)> alpha)
{
    return [alpha](uint32_t x, uint32_t y) {
        return std::array<uint8_t, 4>{uint8_t(x * 37), uint8_t(y * 53), uint8_t((x + y) % 7 < 3 ? 240 : 20),
                                      alpha(x, y)};
    };
}
