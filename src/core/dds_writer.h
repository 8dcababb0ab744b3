// DDS files of block-compressed textures with every mip level, as the texture cache writes them and the
// engine's DDS loader reads them: DXT1 for images without alpha, DXT3 when every alpha is 0 or 255 (cut-out
// edges), DXT5 otherwise; each level box-filtered from the one before, down to 1 x 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Largest width or height of a texture the caches convert (the DDS loader refuses larger ones), and the
// largest number of pixels: a source is measured from its header before it is decoded.
inline constexpr uint32_t kMaxTextureSide = 16384;
inline constexpr uint64_t kMaxTexturePixels = 64ull * 1024 * 1024;

// Pixels as R, G, B, A bytes, rows top to bottom, no padding.
struct RgbaImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t(w) * h * 4) {}
    uint8_t* At(uint32_t x, uint32_t y) { return pixels.data() + (size_t(y) * width + x) * 4; }
    const uint8_t* At(uint32_t x, uint32_t y) const { return pixels.data() + (size_t(y) * width + x) * 4; }
};

enum class DxtFormat
{
    Dxt1,
    Dxt3,
    Dxt5,
};

// DXT1 when every alpha is 255, DXT3 when every alpha is 0 or 255, otherwise DXT5.
DxtFormat ChooseDxtFormat(const RgbaImage& image);

// The next level: each side halved (at least 1), each pixel the mean of the 2 x 2 (or 2 x 1) pixels it covers.
RgbaImage HalveImage(const RgbaImage& image);

// Bytes of one level in the format (8 or 16 per 4 x 4 block, at least one block each way).
uint32_t DxtLevelBytes(DxtFormat format, uint32_t width, uint32_t height);

// The whole file: magic, header and every level largest first, in the format ChooseDxtFormat picks.
// Empty for an empty image or one beyond the bounds above.
std::vector<uint8_t> EncodeDds(const RgbaImage& image);
// The same with the levels already made (the first is the image), in the given format.
std::vector<uint8_t> EncodeDdsLevels(const std::vector<RgbaImage>& levels, DxtFormat format);

// Width and height read from the header of a PNG, JPEG, TGA or BMP file; nothing for another format or a
// header cut short.
struct ImageSide
{
    uint32_t width = 0;
    uint32_t height = 0;
};
std::optional<ImageSide> ReadImageSide(std::string_view bytes);
// Whether a source of that size may be decoded (both sides 1 to kMaxTextureSide, at most kMaxTexturePixels).
bool IsConvertibleImageSide(const ImageSide& side);

// Maps made from a texture for the lighting: a normal map from the texture's brightness as a height field
// (Sobel slopes; R, G, B = the normal's x, y, z from 0 to 255, alpha 255), and a specular map (the brightness
// as grey, alpha 255).
RgbaImage MakeNormalMap(const RgbaImage& texture);
RgbaImage MakeSpecularMap(const RgbaImage& texture);
