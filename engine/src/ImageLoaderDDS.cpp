/*
 * Turns a DDS stream into a compressed image by checking it step by step and giving up with null
 * at the first thing that does not fit. The magic bytes come first, then the fixed header, the
 * format, the sides and the mip count; only then is the data length worked out, compared with what
 * the stream still holds, and read in one piece. The steps share the stream position, so their
 * order matters.
 */
#include "ImageLoaderDDS.h"

#include "CImage.h"
#include "DxtData.h"
#include "IReadFile.h"
#include <new>

namespace irr
{
namespace video
{

namespace
{

const u32 HeaderSize = 124;
const u32 PixelFormatSize = 32;
const u32 PixelFormatHasFourCC = 4;

// Offsets within the header, which follows the four magic bytes.
const u32 HeaderSizeAt = 0;
const u32 HeightAt = 8;
const u32 WidthAt = 12;
const u32 MipCountAt = 24;
const u32 PixelFormatSizeAt = 72;
const u32 PixelFormatFlagsAt = 76;
const u32 FourCCAt = 80;

// Rewinds first, so a stream may be tested and then loaded; on success the position is left at the
// header, where loadImage goes on reading.
bool readMagic(io::IReadFile* file)
{
	c8 magic[4];
	return file->seek(0) && file->read(magic, 4) == 4 && magic[0] == 'D' && magic[1] == 'D' &&
		magic[2] == 'S' && magic[3] == ' ';
}

// Builds the value from single bytes, lowest first, so neither the byte order of the machine nor
// the alignment of the pointer matters.
u32 readU32(const u8* at)
{
	return u32(at[0]) | (u32(at[1]) << 8) | (u32(at[2]) << 16) | (u32(at[3]) << 24);
}

bool isFourCC(const u8* at, const char* code)
{
	return at[0] == code[0] && at[1] == code[1] && at[2] == code[2] && at[3] == code[3];
}

ECOLOR_FORMAT formatOf(const u8* fourCC)
{
	if (isFourCC(fourCC, "DXT1"))
		return ECF_DXT1;
	if (isFourCC(fourCC, "DXT3"))
		return ECF_DXT3;
	if (isFourCC(fourCC, "DXT5"))
		return ECF_DXT5;
	return ECF_UNKNOWN;
}

} // end anonymous namespace

bool CImageLoaderDDS::isALoadableFileExtension(const io::path& filename) const
{
	return core::hasFileExtension(filename, "dds");
}

bool CImageLoaderDDS::isALoadableFileFormat(io::IReadFile* file) const
{
	return file && readMagic(file);
}

IImage* CImageLoaderDDS::loadImage(io::IReadFile* file) const
{
	if (!file || !readMagic(file))
		return 0;

	u8 header[HeaderSize];
	if (file->read(header, HeaderSize) != (s32)HeaderSize)
		return 0;
	if (readU32(header + HeaderSizeAt) != HeaderSize ||
		readU32(header + PixelFormatSizeAt) != PixelFormatSize ||
		!(readU32(header + PixelFormatFlagsAt) & PixelFormatHasFourCC))
		return 0;

	const ECOLOR_FORMAT format = formatOf(header + FourCCAt);
	if (format == ECF_UNKNOWN)
		return 0;

	const u32 width = readU32(header + WidthAt);
	const u32 height = readU32(header + HeightAt);
	// The side limit also keeps the casts of the length to s32 below in range: a full DXT5 chain
	// at 16384 x 16384 is about 358 million bytes.
	if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
		return 0;
	u32 mipCount = readU32(header + MipCountAt);
	if (mipCount == 0)
		mipCount = 1;
	// A 16 x 4 image has at most 5 levels (16, 8, 4, 2, 1 on the longer side), so a count of 6 is
	// refused.
	if (mipCount > getFullMipChainLength(width, height))
		return 0;

	const u32 length = getDxtDataSize(format, width, height, mipCount);
	if (length == 0)
		return 0;
	// A header that promises more than the file holds is refused before anything is allocated.
	if ((s64)file->getSize() - file->getPos() < (s64)length)
		return 0;

	u8* data = new (std::nothrow) u8[length];
	if (!data)
		return 0;
	if (file->read(data, length) != (s32)length)
	{
		delete[] data;
		return 0;
	}
	return new CImage(format, core::dimension2d<u32>(width, height), data, true, true, -1,
		(s32)mipCount);
}

IImageLoader* createImageLoaderDDS()
{
	return new CImageLoaderDDS();
}

} // end namespace video
} // end namespace irr
