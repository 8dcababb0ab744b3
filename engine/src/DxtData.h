// Sizes of block-compressed (DXT) image data: one mip level, and a whole chain of levels stored
// largest first, back to back, as a DDS file holds them.

#ifndef __QV_DXT_DATA_H_INCLUDED__
#define __QV_DXT_DATA_H_INCLUDED__

#include "IImage.h"

namespace irr
{
namespace video
{

//! Bytes of one level: 8 (DXT1) or 16 (DXT3, DXT5) per 4 x 4 block, at least one block each way.
/** 0 for any other format, or when the size does not fit 32 bits. */
u32 getDxtLevelSize(ECOLOR_FORMAT format, u32 width, u32 height);

//! Bytes of the first levelCount levels (0 counts as 1), each side halved per level down to 1.
/** 0 for a width or height of 0, any other format, or a size that does not fit 32 bits. */
u32 getDxtDataSize(ECOLOR_FORMAT format, u32 width, u32 height, u32 levelCount);

//! Number of levels of a full chain down to 1 x 1.
u32 getFullMipChainLength(u32 width, u32 height);

} // end namespace video
} // end namespace irr

#endif
