/*
 * Checks a texture writer with small images built in memory, so no test reads a file. The tests
 * cover the choice of compression format from alpha, the halving that produces mip levels, the
 * layout of the encoded bytes, the limits on image size, the reading of a size from foreign image
 * headers, and the derived normal and specular maps. Three helpers serve them: one paints a
 * gradient image, one reads little-endian header fields back, and one writes big-endian fields for
 * a hand-made PNG. The tests share no state and can run in any order.
 */
#include "core/dds_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Red grows by 16 per column and green by 16 per row, so neighbouring pixels differ by a known
// step. The cast to a byte wraps: column 16 has red 0 again, which matters for the 64-pixel-wide
// image below.
RgbaImage Filled(uint32_t width, uint32_t height, uint8_t alpha)
{
    RgbaImage image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(x * 16);
            p[1] = uint8_t(y * 16);
            p[2] = 100;
            p[3] = alpha;
        }
    return image;
}

// Puts the number together byte by byte, so the result does not depend on the byte order of the
// machine. There is no range check: callers must know that at + 3 lies inside the vector.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The braces list four characters, so zero bytes stay in the string; 640 becomes 00 00 02 80.
std::string Be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

} // namespace

TEST(DdsWriter, ChoosesTheFormatFromTheAlphaValues)
{
    struct Case
    {
        uint8_t first, second;
        DxtFormat expected;
    } cases[] = {
        {255, 255, DxtFormat::Dxt1}, // no alpha
        {255, 0, DxtFormat::Dxt3},   // cut-out edges
        {0, 0, DxtFormat::Dxt3},
        {255, 128, DxtFormat::Dxt5}, // soft alpha
        {1, 255, DxtFormat::Dxt5},
    };
    for (const Case& c : cases)
    {
        RgbaImage image = Filled(8, 8, c.first);
        // Only the last pixel differs from the rest, so a choice made without looking at the whole
        // image would fail the mixed cases.
        image.At(7, 7)[3] = c.second;
        EXPECT_EQ(ChooseDxtFormat(image), c.expected) << int(c.first) << " " << int(c.second);
    }
}

TEST(DdsWriter, HalvesWithABoxFilterDownToOnePixel)
{
    RgbaImage image(3, 2);
    // Indexed by column, then row. The third column holds 200 so that it would visibly raise the
    // mean if it were included.
    const uint8_t values[3][2] = {{10, 20}, {30, 41}, {200, 200}};
    for (uint32_t x = 0; x < 3; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            std::memset(image.At(x, y), values[x][y], 4);
    const RgbaImage half = HalveImage(image);
    ASSERT_EQ(half.width, 1u);
    ASSERT_EQ(half.height, 1u);
    // The mean of the first 2 x 2 pixels, rounded; the odd column is left to the next level's edge.
    EXPECT_EQ(half.At(0, 0)[0], (10 + 20 + 30 + 41 + 2) / 4);

    // A side of 1 cannot shrink further, so just two pixels, one above the other, are averaged:
    // green 0 and 16 give 17 / 2 = 8.
    const RgbaImage tall = HalveImage(Filled(1, 4, 255));
    EXPECT_EQ(tall.width, 1u);
    EXPECT_EQ(tall.height, 2u);
    EXPECT_EQ(tall.At(0, 0)[1], (0 + 16 + 1) / 2);
}

TEST(DdsWriter, WritesAHeaderAndEveryLevelDownToOnePixel)
{
    for (const auto& [width, height, alpha, fourCC, blockBytes] :
         {std::tuple{64u, 16u, 255, "DXT1", 8u}, std::tuple{5u, 3u, 0, "DXT3", 16u}, std::tuple{1u, 1u, 77, "DXT5", 16u}})
    {
        const std::vector<uint8_t> dds = EncodeDds(Filled(width, height, uint8_t(alpha)));
        // Must stop the test here, because the reads below use offsets up to 87. The 128 bytes are
        // the 4-byte magic and the 124-byte header.
        ASSERT_GE(dds.size(), 128u);
        EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
        EXPECT_EQ(U32At(dds, 4), 124u);
        // Height comes before width in this header, so swapped fields would show in the non-square
        // cases.
        EXPECT_EQ(U32At(dds, 12), height);
        EXPECT_EQ(U32At(dds, 16), width);
        EXPECT_EQ(std::string(dds.begin() + 84, dds.begin() + 88), fourCC);
        uint32_t levels = 0, bytes = 0;
        // The sides shrink separately and stop at 1. For 64 x 16 the levels are 64x16, 32x8, 16x4,
        // 8x2, 4x1, 2x1 and 1x1, seven in total.
        for (uint32_t w = width, h = height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        {
            ++levels;
            // Blocks cover 4 x 4 pixels and partial ones count whole: 5 x 3 takes 2 x 1 blocks,
            // then 2x1 and 1x1 take one each, so DXT3 needs 4 * 16 = 64 bytes.
            bytes += std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * blockBytes;
            if (w == 1 && h == 1)
                break;
        }
        EXPECT_EQ(U32At(dds, 28), levels) << fourCC;
        EXPECT_EQ(dds.size(), 128u + bytes) << fourCC;
    }
}

TEST(DdsWriter, RefusesEmptyAndOversizedImages)
{
    EXPECT_TRUE(EncodeDds(RgbaImage()).empty());
    RgbaImage lying(4, 4);
    // A 4 x 4 image needs 64 bytes of RGBA; encoding by the stated size alone would read past the
    // end.
    lying.pixels.resize(8); // fewer bytes than its size says
    EXPECT_TRUE(EncodeDds(lying).empty());
    EXPECT_FALSE(IsConvertibleImageSide({kMaxTextureSide + 1, 1}));
    EXPECT_FALSE(IsConvertibleImageSide({0, 8}));
    EXPECT_FALSE(IsConvertibleImageSide({kMaxTextureSide, kMaxTextureSide})); // too many pixels
    EXPECT_TRUE(IsConvertibleImageSide({8192, 8192}));
}

TEST(DdsWriter, ReadsTheSizeFromImageHeaders)
{
    // The explicit length of 8 fixes the size of the signature. Width and height end at byte 24,
    // so the 23-byte case below lacks just the last byte of the height.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(640) + Be32(480);
    std::string jpeg = "\xFF\xD8";
    // The segment length of 4 counts its own two bytes, so the next marker starts 2 + 4 bytes
    // after this one.
    jpeg += std::string("\xFF\xE0\x00\x04\x00\x00", 6);                 // an application segment
    jpeg += std::string("\xFF\xC2\x00\x0B\x08\x01\xE0\x02\x80\x03", 10); // progressive frame: 480 x 640
    std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4);
    // The height bytes 00 FF FF FF are -256 in little-endian order; the sign marks rows stored
    // from the top, and the size is reported as 256.
    bmp += std::string("\x00\x01\x00\x00", 4) + std::string("\x00\xFF\xFF\xFF", 4); // 256 wide, -256 high
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 32;
    tga[14] = 16;
    tga[16] = 32;
    struct Case
    {
        std::string bytes;
        bool read;
        uint32_t width, height;
    } cases[] = {
        {png, true, 640, 480},
        {png.substr(0, 23), false, 0, 0},
        {jpeg, true, 640, 480},
        {jpeg.substr(0, 12), false, 0, 0},
        {std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, 0, 0}, // image data before any frame
        {bmp, true, 256, 256},
        {tga, true, 32, 16},
        {"not an image at all, just text", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<ImageSide> side = ReadImageSide(c.bytes);
        ASSERT_EQ(side.has_value(), c.read) << c.bytes.size();
        if (side)
        {
            EXPECT_EQ(side->width, c.width);
            EXPECT_EQ(side->height, c.height);
        }
    }
}

TEST(DdsWriter, NormalMapsFaceOutOfFlatAreasAndTiltOnSlopes)
{
    RgbaImage flat = Filled(4, 4, 255);
    // Alpha becomes 128 as well, so the 255 expected in the result cannot have been copied from
    // the source.
    for (size_t i = 0; i < flat.pixels.size(); ++i)
        flat.pixels[i] = 128;
    const RgbaImage up = MakeNormalMap(flat);
    EXPECT_EQ(up.At(1, 1)[0], 128);
    EXPECT_EQ(up.At(1, 1)[1], 128);
    EXPECT_EQ(up.At(1, 1)[2], 255);
    EXPECT_EQ(up.At(1, 1)[3], 255);

    RgbaImage ramp(8, 1);
    for (uint32_t x = 0; x < 8; ++x)
        std::memset(ramp.At(x, 0), int(x * 30), 4);
    // Brighter to the right: the surface faces left (x below the middle).
    EXPECT_LT(MakeNormalMap(ramp).At(3, 0)[0], 128);

    const RgbaImage specular = MakeSpecularMap(ramp);
    EXPECT_EQ(specular.At(5, 0)[0], 150);
    EXPECT_EQ(specular.At(5, 0)[3], 255);
}
