// Compressed images and the DDS loader: block sizes, every declared mip level loaded, refusals of
// malformed or unsupported files, and the pixel operations refusing compressed data.

#include "support/dds_fixture.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <DxtData.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace irr;

namespace
{

// Wraps the bytes in a memory file and lets the driver pick a loader, by the given name or by
// content. The final false leaves the buffer with the vector, which must outlive the call. The
// result is null when the file is refused; otherwise the caller owns the image and must drop it.
video::IImage* Load(const NullDevice& null, const std::vector<uint8_t>& bytes, const char* name = "t.dds")
{
    io::IReadFile* file = null.device->getFileSystem()->createMemoryReadFile(
        const_cast<uint8_t*>(bytes.data()), s32(bytes.size()), name, false);
    video::IImage* image = null.driver()->createImageFromFile(file);
    file->drop();
    return image;
}

} // namespace

TEST(DxtData, SizesFollowTheBlockRule)
{
    // A block covers 4 x 4 pixels and takes 8 bytes in DXT1, 16 in DXT3 and DXT5, with sides
    // rounded up to whole blocks. So 5 x 3 in DXT5 is 2 x 1 blocks, 32 bytes. For 64 x 16 in DXT1
    // the seven levels add up as 512 + 128 + 32 + 16 + 8 + 8 + 8 = 712. A level count of 0 gives
    // the size of one level, while a zero side or an uncompressed format gives 0.
    struct Case
    {
        video::ECOLOR_FORMAT format;
        u32 width, height, levels, bytes;
    } cases[] = {
        {video::ECF_DXT1, 256, 256, 9, 43704}, {video::ECF_DXT5, 256, 256, 1, 65536},
        {video::ECF_DXT1, 64, 16, 7, 712}, // levels of 4 x 1 and below still take a block each
        {video::ECF_DXT1, 256, 256, 0, 32768}, {video::ECF_DXT3, 1, 1, 1, 16},
        {video::ECF_DXT5, 5, 3, 1, 32},        {video::ECF_DXT1, 0, 16, 1, 0},
        {video::ECF_A8R8G8B8, 16, 16, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video::getDxtDataSize(c.format, c.width, c.height, c.levels), c.bytes)
            << c.format << " " << c.width << "x" << c.height << " levels " << c.levels;
    // The sides make 2^26 blocks each, so the level would need 2^56 bytes. The function answers 0,
    // as it does for other sizes it cannot give.
    EXPECT_EQ(video::getDxtDataSize(video::ECF_DXT5, 0x10000000, 0x10000000, 1), 0u)
        << "too large for 32 bits";
}

TEST(DdsLoader, LoadsEveryDeclaredLevelCompressed)
{
    NullDevice null;
    struct Case
    {
        const char* code;
        video::ECOLOR_FORMAT format;
        // mipCount goes into the header, while levels is what the image must report: a header
        // count of 0 still means one level.
        u32 width, height, mipCount, levels, bytes;
    } cases[] = {
        {"DXT1", video::ECF_DXT1, 256, 256, 0, 1, 32768},
        {"DXT1", video::ECF_DXT1, 256, 256, 9, 9, 43704},
        {"DXT3", video::ECF_DXT3, 64, 16, 7, 7, 1424},
        {"DXT5", video::ECF_DXT5, 8, 8, 4, 4, 64 + 16 + 16 + 16},
    };
    for (const Case& c : cases)
    {
        DdsFixture dds;
        dds.fourCC = c.code;
        dds.width = c.width;
        dds.height = c.height;
        dds.mipCount = c.mipCount;
        video::IImage* image = Load(null, dds.Bytes());
        ASSERT_NE(image, nullptr) << c.code << " " << c.width;
        EXPECT_TRUE(image->isCompressed());
        EXPECT_EQ(image->getColorFormat(), c.format);
        EXPECT_EQ(image->getDimension(), core::dimension2du(c.width, c.height));
        EXPECT_EQ(image->getMipMapCount(), s32(c.levels));
        EXPECT_EQ(image->getImageDataSizeInBytes(), c.bytes);
        // Compressed data has no pixel rows, so the pitch is reported as 0.
        EXPECT_EQ(image->getPitch(), 0u);

        // Each level's bytes arrive where the block rule puts them.
        const u8* data = static_cast<const u8*>(image->lock());
        // Walks the levels as they lie one after another, with offset at the start of the current
        // one.
        u32 offset = 0, w = c.width, h = c.height;
        for (u32 level = 0; level < std::max(1u, c.levels); ++level)
        {
            // The fixture's data carries level + 1 at both ends of a level. Checking the first
            // byte here and the last one after the advance shows a level that is shifted or has
            // the wrong length.
            EXPECT_EQ(data[offset], level + 1);
            offset += video::getDxtLevelSize(c.format, w, h);
            EXPECT_EQ(data[offset - 1], level + 1);
            // Sides halve, rounding down, but stop at 1: 64 x 16 becomes 32 x 8, 16 x 4, 8 x 2, 4
            // x 1, 2 x 1 and 1 x 1.
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        image->unlock();
        image->drop();
    }
}

TEST(DdsLoader, RefusesMalformedAndUnsupportedFiles)
{
    NullDevice null;
    // Starts from a 256 x 256 texture with its full chain of nine levels and applies the change
    // before the bytes are built, so a refusal comes from what the case altered.
    auto make = [](auto change)
    {
        DdsFixture dds;
        dds.width = dds.height = 256;
        dds.mipCount = 9;
        change(dds);
        return dds.Bytes();
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"ends early", make([](DdsFixture& d) { d.dataBytes = d.NeededBytes() - 1; })},
        {"DX10 header", make([](DdsFixture& d) { d.fourCC = "DX10"; })},
        {"DXT2", make([](DdsFixture& d) { d.fourCC = "DXT2"; })},
        {"DXT4", make([](DdsFixture& d) { d.fourCC = "DXT4"; })},
        {"uncompressed", make([](DdsFixture& d) { d.pixelFormatFlags = 0x41; })},
        {"header size", make([](DdsFixture& d) { d.headerSize = 100; })},
        {"pixel format size", make([](DdsFixture& d) { d.pixelFormatSize = 24; })},
        {"more levels than the chain", make(
                                           [](DdsFixture& d)
                                           {
                                               // A side of 256 halves to 1 in nine levels, so a
                                               // tenth cannot exist. The generous data size rules
                                               // out a refusal for a short file.
                                               d.mipCount = 10;
                                               d.dataBytes = 1 << 20;
                                           })},
        {"zero width", make(
                           [](DdsFixture& d)
                           {
                               d.width = 0;
                               d.mipCount = 1;
                               d.dataBytes = 64;
                           })},
        {"huge sides", make(
                           [](DdsFixture& d)
                           {
                               // The sides make 2^17 blocks each, 2^34 in all. At 8 bytes a block
                               // that is 2^37 bytes, which would wrap to 0 in 32 bits and make the
                               // 64 bytes present look sufficient.
                               d.width = d.height = 0x80000;
                               d.mipCount = 1;
                               d.dataBytes = 64;
                           })},
        {"header cut", {'D', 'D', 'S', ' ', 124, 0, 0, 0}},
    };
    for (const auto& [what, bytes] : cases)
    {
        video::IImage* image = Load(null, bytes);
        EXPECT_EQ(image, nullptr) << what;
        // An image that was wrongly accepted is still released, and the remaining cases run on.
        if (image)
            image->drop();
    }
}

TEST(DdsLoader, AcceptsByExtensionOrContentAndIgnoresTrailingBytes)
{
    NullDevice null;
    // Relies on the DDS loader being at index 1 in the driver's list; registering loaders in
    // another order breaks this test.
    video::IImageLoader* dds = null.driver()->getImageLoader(1);
    EXPECT_TRUE(dds->isALoadableFileExtension("TEXTURE.DDS"));
    EXPECT_FALSE(dds->isALoadableFileExtension("texture.png"));

    // The default fixture needs 8 bytes, a single block, and the file holds 100 more that must not
    // reach the image. The name passed to Load has no DDS extension, so the loader has to
    // recognise the content.
    DdsFixture fixture;
    fixture.dataBytes = fixture.NeededBytes() + 100;
    video::IImage* image = Load(null, fixture.Bytes(), "flag.bin");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImageDataSizeInBytes(), 8u);
    image->drop();
}

TEST(DdsLoader, ImageFromAPathIsNamedAfterIt)
{
    NullDevice null;
    TempFolder folder;
    const std::string path = folder.File("ship.dds");
    const std::vector<uint8_t> bytes = DdsFixture().Bytes();
    // The temporary stream is closed at the end of this statement, so the data is on disk before
    // the driver opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    video::IImage* image = null.driver()->createImageFromFile(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName(), io::path(path.c_str()));
    image->drop();
}

TEST(CompressedImage, PixelOperationsRefuseIt)
{
    NullDevice null;
    DdsFixture fixture;
    fixture.width = fixture.height = 8;
    video::IImage* dxt = Load(null, fixture.Bytes());
    ASSERT_NE(dxt, nullptr);
    video::IImage* plain = null.driver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(8, 8));
    plain->fill(video::SColor(0xFF112233));

    // Each call from here to setPixel has the compressed image or format as its source or target.
    // None reports a failure; the checks below look for the traces a write would have left.
    dxt->copyTo(plain);
    dxt->copyToScaling(plain);
    dxt->copyToScalingBoxFilter(plain);
    dxt->copyToWithAlpha(plain, {0, 0}, {0, 0, 8, 8}, video::SColor(0xFFFFFFFF));
    plain->copyTo(dxt);
    // Sixteen zeroed values hold exactly the 4 x 4 pixels asked for, so a nonzero element means
    // that a copy went through.
    u32 memory[16] = {};
    dxt->copyToScaling(memory, 4, 4, video::ECF_A8R8G8B8);
    plain->copyToScaling(memory, 4, 4, video::ECF_DXT1);
    dxt->fill(video::SColor(0xFFFFFFFF));
    dxt->setPixel(0, 0, video::SColor(0xFFFFFFFF));

    EXPECT_EQ(plain->getPixel(3, 3).color, 0xFF112233u);
    EXPECT_EQ(memory[5], 0u);
    EXPECT_EQ(dxt->getPixel(0, 0).color, 0u);
    // The first byte still has the fixture's value for level 0, so neither the copy, the fill nor
    // setPixel altered it.
    EXPECT_EQ(static_cast<const u8*>(dxt->lock())[0], 1u);
    dxt->unlock();

    EXPECT_FALSE(plain->isCompressed());
    // Pins the numeric values too: the compressed formats are 10 to 12, and ECF_UNKNOWN at 13 ends
    // the range that this loop covers.
    for (int format = 0; format < video::ECF_UNKNOWN; ++format)
        EXPECT_EQ(video::IImage::isCompressedFormat(video::ECOLOR_FORMAT(format)),
                  format >= 10 && format <= 12);
    EXPECT_EQ(video::ECF_UNKNOWN, 13);
    plain->drop();
    dxt->drop();
}

TEST(CompressedImage, CannotBeMadeInMemory)
{
    NullDevice null;
    EXPECT_EQ(null.driver()->createImage(video::ECF_DXT5, core::dimension2du(4, 4)), nullptr);
    // Sixteen bytes are more than the single 8-byte DXT1 block needs, so the refusal is due to the
    // format and not to the amount of data.
    u8 data[16] = {};
    EXPECT_EQ(null.driver()->createImageFromData(video::ECF_DXT1, core::dimension2du(4, 4), data), nullptr);
}

TEST(Image, PixelsHonourAGivenPitch)
{
    NullDevice null;
    u32 rows[2][3] = {{1, 2, 0xDEAD}, {3, 4, 0xBEEF}}; // 2 x 2 pixels, rows of 12 bytes
    video::IImage* image = null.driver()->createImageFromData(video::ECF_A8R8G8B8, core::dimension2du(2, 2),
                                                              rows, false, true, 12);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPitch(), 12u);
    // Row 1 starts 12 bytes in, after the padding value. With tight rows of 8 bytes this pixel
    // would read 0xDEAD, and the next one 3 instead of 4.
    EXPECT_EQ(image->getPixel(0, 1).color, 3u);
    EXPECT_EQ(image->getPixel(1, 1).color, 4u);
    image->drop();
}
