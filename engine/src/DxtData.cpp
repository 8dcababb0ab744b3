/*
 * Sizes are summed in 64 bits so that a total past 32 bits can be compared with the limit before
 * it is narrowed.
 */
#include "DxtData.h"

namespace irr
{
namespace video
{

namespace
{

u64 levelSize64(ECOLOR_FORMAT format, u64 width, u64 height)
{
	// A partly filled block costs a whole one: a 5 x 3 DXT1 level takes 2 x 1 blocks, 16 bytes.
	const u64 blockBytes = format == ECF_DXT1 ? 8 : 16;
	const u64 blocksAcross = width < 4 ? 1 : (width + 3) / 4;
	const u64 blocksDown = height < 4 ? 1 : (height + 3) / 4;
	return blocksAcross * blocksDown * blockBytes;
}

const u64 MaxU32 = 0xFFFFFFFFu;

} // end anonymous namespace

u32 getDxtLevelSize(ECOLOR_FORMAT format, u32 width, u32 height)
{
	if (!IImage::isCompressedFormat(format))
		return 0;
	const u64 size = levelSize64(format, width, height);
	return size > MaxU32 ? 0 : (u32)size;
}

u32 getDxtDataSize(ECOLOR_FORMAT format, u32 width, u32 height, u32 levelCount)
{
	if (!IImage::isCompressedFormat(format) || width == 0 || height == 0)
		return 0;
	if (levelCount == 0)
		levelCount = 1;
	u64 total = 0;
	u64 w = width, h = height;
	// An 8 x 8 DXT1 image with 4 levels adds 32 + 8 + 8 + 8 = 56 bytes.
	for (u32 level = 0; level < levelCount; ++level)
	{
		total += levelSize64(format, w, h);
		if (total > MaxU32)
			return 0;
		w = w > 1 ? w / 2 : 1;
		h = h > 1 ? h / 2 : 1;
	}
	return (u32)total;
}

u32 getFullMipChainLength(u32 width, u32 height)
{
	u32 side = width > height ? width : height;
	u32 levels = 1;
	while (side > 1)
	{
		side /= 2;
		++levels;
	}
	return levels;
}

} // end namespace video
} // end namespace irr
