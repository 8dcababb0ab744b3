// The engine's DDS loader over arbitrary bytes, read through a memory file as the driver hands it a
// file. An image it keeps must be a DXT image within the side limit, holding exactly the levels
// its header declares, copied unchanged from the bytes behind the header; the pixel operations
// on it must do nothing.
#include "CImage.h"
#include "CMemoryFile.h"
#include "DxtData.h"
#include "ImageLoaderDDS.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace irr;

namespace
{
// The four magic bytes and the 124-byte header.
const size_t kDataOffset = 128;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Half the inputs are taken as they are; the other half get the magic, the header's two sizes, the
// four-character-code flag and a known code laid over them, so that sizes, level counts and
// payloads are reached within a short run.
std::vector<uint8_t> FileBytes(const uint8_t* data, size_t size)
{
    if (size == 0 || data[0] % 2 == 1)
        return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (bytes.size() < kDataOffset)
        bytes.resize(kDataOffset);
    static const char* const kCodes[] = {"DXT1", "DXT3", "DXT5", "DXT2"};
    std::memcpy(bytes.data(), "DDS ", 4);
    PutU32(bytes, 4, 124);
    PutU32(bytes, 4 + 72, 32);
    bytes[4 + 76] |= 4;
    std::memcpy(bytes.data() + 4 + 80, kCodes[(data[0] >> 1) % 4], 4);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    static video::IImageLoader* const loader = video::createImageLoaderDDS();
    std::vector<uint8_t> file_bytes = FileBytes(input, inputSize);
    const uint8_t* data = file_bytes.data();
    const size_t size = file_bytes.size();
    io::CMemoryFile file(file_bytes.data(), long(size), "fuzz.dds", false);
    const bool recognised = loader->isALoadableFileFormat(&file);
    video::IImage* image = loader->loadImage(&file);
    if (!image)
        return 0;
    Check(recognised);

    const video::ECOLOR_FORMAT format = image->getColorFormat();
    const core::dimension2d<u32> side = image->getDimension();
    const s32 levels = image->getMipMapCount();
    Check(image->isCompressed());
    Check(side.Width >= 1 && side.Height >= 1 && side.Width <= video::CImageLoaderDDS::MaxSide &&
          side.Height <= video::CImageLoaderDDS::MaxSide);
    Check(levels >= 1 && u32(levels) <= video::getFullMipChainLength(side.Width, side.Height));
    const u32 bytes = image->getImageDataSizeInBytes();
    Check(bytes == video::getDxtDataSize(format, side.Width, side.Height, u32(levels)));
    Check(size >= kDataOffset + bytes);
    Check(std::memcmp(image->lock(), data + kDataOffset, bytes) == 0);
    image->unlock();

    video::CImage target(video::ECF_A8R8G8B8, core::dimension2d<u32>(4, 4));
    target.fill(video::SColor(0x12345678));
    image->copyTo(&target, core::position2d<s32>(0, 0));
    image->copyToScaling(&target);
    image->copyToScalingBoxFilter(&target);
    image->fill(video::SColor(0));
    Check(image->getPixel(0, 0).color == 0 && target.getPixel(3, 3).color == 0x12345678);
    Check(std::memcmp(image->lock(), data + kDataOffset, bytes) == 0);
    image->unlock();
    image->drop();
    return 0;
}
