/*
 * Builds DDS files in memory from RGBA pixels, measures image files from their headers and derives
 * lighting maps from a texture. EncodeDds checks the image, halves it down to 1 x 1, chooses one
 * format and passes the chain to EncodeDdsLevels, which lays out the header and has squish
 * compress each level behind it. The functions share no mutable state.
 */
#include "core/dds_writer.h"

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint32_t kHeaderBytes = 124;
constexpr uint32_t kPixelFormatBytes = 32;
// Header flags: caps, height, width, pixel format, mip count, linear size.
constexpr uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000;
constexpr uint32_t kPixelFormatFourCC = 0x4;
// Caps: complex, texture, mip map.
constexpr uint32_t kCaps = 0x8 | 0x1000 | 0x400000;

// Stores the lowest byte first whatever the machine's byte order. There is no bounds check: out
// must already reach at + 4.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

int SquishFlags(DxtFormat format)
{
    switch (format)
    {
    case DxtFormat::Dxt1:
        return squish::kDxt1 | squish::kColourClusterFit;
    case DxtFormat::Dxt3:
        return squish::kDxt3 | squish::kColourClusterFit;
    case DxtFormat::Dxt5:
        break;
    }
    return squish::kDxt5 | squish::kColourClusterFit;
}

const char* FourCC(DxtFormat format)
{
    switch (format)
    {
    case DxtFormat::Dxt1:
        return "DXT1";
    case DxtFormat::Dxt3:
        return "DXT3";
    case DxtFormat::Dxt5:
        break;
    }
    return "DXT5";
}

uint32_t BigEndian32(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

uint32_t LittleEndian16(const uint8_t* at)
{
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8);
}

uint32_t LittleEndian32(const uint8_t* at)
{
    return LittleEndian16(at) | (LittleEndian16(at + 2) << 16);
}

// Walks the segments after the two-byte start marker until a frame header gives the sides. Each
// pass needs four readable bytes, the marker and the length; running out of them ends in no
// answer.
std::optional<ImageSide> JpegSide(const uint8_t* bytes, size_t size)
{
    size_t at = 2;
    while (at + 4 <= size)
    {
        if (bytes[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        // Moves one byte only, so that the last 0xFF of a run is paired with the real marker: in
        // FF FF C0 the second pass sees C0.
        if (marker == 0xFF) // fill byte
        {
            ++at;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the following
        // bytes for a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // image data or its end before any frame header
            return std::nullopt;
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2)
            return std::nullopt;
        // C4, C8 and CC lie inside the range of frame markers but do not start a frame, so they
        // are skipped like other segments.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Height is at offsets 5 and 6 and width at 7 and 8, both high byte first, so nine
            // bytes must be present. Bytes 02 D0 give 720.
            if (at + 9 > size)
                return std::nullopt;
            return ImageSide{(uint32_t(bytes[at + 7]) << 8) | bytes[at + 8],
                             (uint32_t(bytes[at + 5]) << 8) | bytes[at + 6]};
        }
        // The length counts its own two bytes but not the marker's: a length of 16 moves 18 bytes
        // on.
        at += 2 + length;
    }
    return std::nullopt;
}

float Brightness(const uint8_t* pixel)
{
    return (0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2]) / 255.0f;
}

} // namespace

// A partly transparent pixel settles the answer at once, while an alpha of 0 only rules out DXT1
// and the scan goes on. An image without pixels gives DXT1.
DxtFormat ChooseDxtFormat(const RgbaImage& image)
{
    bool allOpaque = true;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
    {
        const uint8_t alpha = image.pixels[i];
        if (alpha != 255)
        {
            if (alpha != 0)
                return DxtFormat::Dxt5;
            allOpaque = false;
        }
    }
    return allOpaque ? DxtFormat::Dxt1 : DxtFormat::Dxt3;
}

// Neither side may be 0, as the clamps below subtract 1 from it. With an odd side above 1 the last
// row or column is left out: width 5 becomes 2, built from columns 0 to 3. A side of 1 has its
// only row or column counted twice.
RgbaImage HalveImage(const RgbaImage& image)
{
    RgbaImage half(std::max(1u, image.width / 2), std::max(1u, image.height / 2));
    for (uint32_t y = 0; y < half.height; ++y)
    {
        const uint32_t y0 = std::min(2 * y, image.height - 1);
        const uint32_t y1 = std::min(2 * y + 1, image.height - 1);
        for (uint32_t x = 0; x < half.width; ++x)
        {
            const uint32_t x0 = std::min(2 * x, image.width - 1);
            const uint32_t x1 = std::min(2 * x + 1, image.width - 1);
            const uint8_t* a = image.At(x0, y0);
            const uint8_t* b = image.At(x1, y0);
            const uint8_t* c = image.At(x0, y1);
            const uint8_t* d = image.At(x1, y1);
            uint8_t* out = half.At(x, y);
            // Adding 2 before dividing by 4 rounds to nearest: 0, 0, 1, 1 gives 1 rather than 0.
            for (int channel = 0; channel < 4; ++channel)
                out[channel] = static_cast<uint8_t>((a[channel] + b[channel] + c[channel] + d[channel] + 2) / 4);
        }
    }
    return half;
}

// Sides round up to whole blocks: 5 x 5 takes 2 x 2 blocks, 32 bytes in DXT1 and 64 in the others.
uint32_t DxtLevelBytes(DxtFormat format, uint32_t width, uint32_t height)
{
    const uint32_t blockBytes = format == DxtFormat::Dxt1 ? 8 : 16;
    return std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * blockBytes;
}

// Only the first level's size is checked. Each level must hold width x height x 4 bytes of pixels,
// because squish reads by the sides it is given.
std::vector<uint8_t> EncodeDdsLevels(const std::vector<RgbaImage>& levels, DxtFormat format)
{
    if (levels.empty() || levels[0].width == 0 || levels[0].height == 0 ||
        !IsConvertibleImageSide({levels[0].width, levels[0].height}))
        return {};
    size_t total = 4 + kHeaderBytes;
    for (const RgbaImage& level : levels)
        total += DxtLevelBytes(format, level.width, level.height);
    // Starts zeroed, so header fields not written below stay 0.
    std::vector<uint8_t> out(total, 0);
    std::memcpy(out.data(), "DDS ", 4);
    PutU32(out, 4, kHeaderBytes);
    PutU32(out, 8, kHeaderFlags);
    PutU32(out, 12, levels[0].height);
    PutU32(out, 16, levels[0].width);
    // The size field covers the largest level alone, not the whole chain.
    PutU32(out, 20, DxtLevelBytes(format, levels[0].width, levels[0].height));
    PutU32(out, 28, static_cast<uint32_t>(levels.size()));
    // Offsets are written as 4 for the magic plus the position within the header.
    PutU32(out, 4 + 72, kPixelFormatBytes);
    PutU32(out, 4 + 76, kPixelFormatFourCC);
    std::memcpy(out.data() + 4 + 80, FourCC(format), 4);
    PutU32(out, 4 + 104, kCaps);
    size_t at = 4 + kHeaderBytes;
    for (const RgbaImage& level : levels)
    {
        squish::CompressImage(level.pixels.data(), static_cast<int>(level.width), static_cast<int>(level.height),
                              out.data() + at, SquishFlags(format));
        // Must advance by the same size that was summed into total, or levels would overlap or run
        // past the buffer.
        at += DxtLevelBytes(format, level.width, level.height);
    }
    return out;
}

std::vector<uint8_t> EncodeDds(const RgbaImage& image)
{
    if (image.width == 0 || image.height == 0 || !IsConvertibleImageSide({image.width, image.height}) ||
        image.pixels.size() != size_t(image.width) * image.height * 4)
        return {};
    std::vector<RgbaImage> levels;
    levels.push_back(image);
    // Goes on until both sides are 1, the shorter one waiting at 1: 8 x 2 gives 4 x 1, 2 x 1 and 1
    // x 1, four levels in all.
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(HalveImage(levels.back()));
    // The format comes from the full image because halving blends alphas: two of 0 and two of 255
    // average to 128, which would no longer look like a cut-out.
    return EncodeDdsLevels(levels, ChooseDxtFormat(image));
}

// Tries the formats with a signature first and TGA last, since its test is the loosest. Sides can
// come back as 0 or huge, so callers need IsConvertibleImageSide before decoding.
std::optional<ImageSide> ReadImageSide(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 24 && std::memcmp(bytes, kPng, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0)
        return ImageSide{BigEndian32(bytes + 16), BigEndian32(bytes + 20)};
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return JpegSide(bytes, size);
    if (size >= 26 && bytes[0] == 'B' && bytes[1] == 'M')
    {
        // A 12-byte info header stores its sides as 16-bit values; the others are read as signed
        // 32-bit ones.
        if (LittleEndian32(bytes + 14) == 12)
            return ImageSide{LittleEndian16(bytes + 18), LittleEndian16(bytes + 20)};
        const auto width = static_cast<int32_t>(LittleEndian32(bytes + 18));
        const auto height = static_cast<int32_t>(LittleEndian32(bytes + 22));
        // INT32_MIN is refused because it cannot be negated. Other negative heights mark rows
        // stored top to bottom, and only their size is returned.
        if (width <= 0 || height == 0 || height == INT32_MIN)
            return std::nullopt;
        return ImageSide{static_cast<uint32_t>(width), static_cast<uint32_t>(height < 0 ? -height : height)};
    }
    // TGA has no magic: a colour-map kind of 0 or 1, a known image kind and pixel depth.
    const auto knownKind = [](uint8_t kind) { return kind == 1 || kind == 2 || kind == 3 || (kind >= 9 && kind <= 11); };
    const auto knownDepth = [](uint8_t depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32; };
    if (size >= 18 && bytes[1] <= 1 && knownKind(bytes[2]) && knownDepth(bytes[16]))
        return ImageSide{LittleEndian16(bytes + 12), LittleEndian16(bytes + 14)};
    return std::nullopt;
}

// Both sides at their limit still fail on the pixel count: 16384 x 4096 just fits, 16384 x 16384
// is four times too many.
bool IsConvertibleImageSide(const ImageSide& side)
{
    return side.width >= 1 && side.height >= 1 && side.width <= kMaxTextureSide && side.height <= kMaxTextureSide &&
           uint64_t(side.width) * side.height <= kMaxTexturePixels;
}

RgbaImage MakeNormalMap(const RgbaImage& texture)
{
    constexpr float kStrength = 2.0f;
    RgbaImage normals(texture.width, texture.height);
    if (texture.width == 0 || texture.height == 0)
        return normals;
    // Textures repeat, so the slopes at an edge look across it.
    const auto height = [&](int64_t x, int64_t y) {
        const int64_t w = texture.width;
        const int64_t h = texture.height;
        // C++ remainders keep the sign, so w is added and the remainder taken again: x = -1 with w
        // = 4 gives -1, then 3, the last column.
        return Brightness(texture.At(static_cast<uint32_t>(((x % w) + w) % w), static_cast<uint32_t>(((y % h) + h) % h)));
    };
    for (uint32_t y = 0; y < texture.height; ++y)
    {
        for (uint32_t x = 0; x < texture.width; ++x)
        {
            const int64_t ix = x;
            const int64_t iy = y;
            // Right column minus left, the middle row counted twice, so dx is positive where the
            // texture brightens to the right; dy does the same downwards.
            const float dx = (height(ix + 1, iy - 1) + 2 * height(ix + 1, iy) + height(ix + 1, iy + 1)) -
                             (height(ix - 1, iy - 1) + 2 * height(ix - 1, iy) + height(ix - 1, iy + 1));
            const float dy = (height(ix - 1, iy + 1) + 2 * height(ix, iy + 1) + height(ix + 1, iy + 1)) -
                             (height(ix - 1, iy - 1) + 2 * height(ix, iy - 1) + height(ix + 1, iy - 1));
            // The minus signs tilt the normal away from the brighter side. With nz at 1 the length
            // is never below 1, so the division is always defined.
            float nx = -dx * kStrength;
            float ny = -dy * kStrength;
            float nz = 1.0f;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length;
            ny /= length;
            nz /= length;
            uint8_t* out = normals.At(x, y);
            // Maps -1 to 1 onto 0 to 255: a flat area gives 128, 128, 255, and a full
            // black-to-white step to the right (dx = 4) gives 1, 128, 143.
            out[0] = static_cast<uint8_t>(std::lround((nx + 1.0f) * 127.5f));
            out[1] = static_cast<uint8_t>(std::lround((ny + 1.0f) * 127.5f));
            out[2] = static_cast<uint8_t>(std::lround((nz + 1.0f) * 127.5f));
            out[3] = 255;
        }
    }
    return normals;
}

RgbaImage MakeSpecularMap(const RgbaImage& texture)
{
    RgbaImage specular(texture.width, texture.height);
    // Output is indexed like the input, so pixels must not hold more than width x height x 4
    // bytes. Pure red becomes grey 76, and the source alpha has no effect.
    for (size_t i = 0; i + 3 < texture.pixels.size(); i += 4)
    {
        const auto grey = static_cast<uint8_t>(std::lround(Brightness(&texture.pixels[i]) * 255.0f));
        specular.pixels[i] = specular.pixels[i + 1] = specular.pixels[i + 2] = grey;
        specular.pixels[i + 3] = 255;
    }
    return specular;
}
