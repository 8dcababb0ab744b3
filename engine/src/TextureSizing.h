// The sizes at which texture loading makes textures: a reduced size for the game's scale factor,
// and the fitting of a size to what the driver supports while keeping the image's aspect.

#ifndef __QV_TEXTURE_SIZING_H_INCLUDED__
#define __QV_TEXTURE_SIZING_H_INCLUDED__

#include "dimension2d.h"

namespace irr
{
namespace video
{

//! What the driver can make.
struct TextureSizeLimits
{
	bool NonPowerOfTwo;
	bool NonSquare;
	//! The largest side; 0: no limit.
	u32 MaxSide;
};

//! The loaded size times the factor; when both sides exceed 128 the factor is raised by 0.1 until
//! neither side falls below 128. Smaller images keep their size.
core::dimension2du scaledLoadSize(const core::dimension2du& loaded, f32 factor);

//! Fits a wanted size to the limits: first clamped to the largest side and given the loaded
//! image's aspect, then rounded to powers of two and made square where the driver needs it.
core::dimension2du fitTextureSize(const core::dimension2du& wanted, const core::dimension2du& loaded,
	const TextureSizeLimits& limits);

} // end namespace video
} // end namespace irr

#endif
