/*
 * Computes texture sizes only, without touching a texture. One function shrinks a loaded size but
 * keeps a minimum side; the other fits a wanted size to the driver's limits.
 */
#include "TextureSizing.h"

namespace irr
{
namespace video
{

namespace
{

const u32 ScaledLoadMinimumSide = 128;

u32 nextPowerOfTwo(u32 side)
{
	u32 power = 1;
	while (power < side && power < 0x80000000u)
		power <<= 1;
	return power;
}

} // end anonymous namespace

core::dimension2du scaledLoadSize(const core::dimension2du& loaded, f32 factor)
{
	if (loaded.Width <= ScaledLoadMinimumSide || loaded.Height <= ScaledLoadMinimumSide)
		return loaded;
	// The negated test catches NaN as well as negative factors; neither would convert to a valid
	// u32 side.
	if (!(factor > 0.f))
		factor = 0.f;
	u32 width, height;
	do
	{
		// For 256 x 512 and factor 0.25 the rounds give 64 x 128, 89 x 179, 115 x 230 and finally
		// 140 x 281.
		width = (u32)(loaded.Width * factor);
		height = (u32)(loaded.Height * factor);
		factor += 0.1f;
	} while (width < ScaledLoadMinimumSide || height < ScaledLoadMinimumSide);
	return core::dimension2du(width, height);
}

core::dimension2du fitTextureSize(const core::dimension2du& wanted, const core::dimension2du& loaded,
	const TextureSizeLimits& limits)
{
	const f64 W = loaded.Width ? loaded.Width : 1;
	const f64 H = loaded.Height ? loaded.Height : 1;
	u32 width = wanted.Width, height = wanted.Height;

	const u32 larger = core::max_(width, height);
	if (limits.MaxSide != 0 && larger > limits.MaxSide)
	{
		// Wanted 3000 x 1000 with MaxSide 2048 becomes 2048 x 682; a loaded 300 x 200 image then
		// makes the height 1365.
		width = (u32)((f64)width * limits.MaxSide / larger);
		height = (u32)((f64)height * limits.MaxSide / larger);
	}

	// The aspect is restored before rounding, so that rounded sides stay powers of two.
	if (width > height)
		height = (u32)(width * H / W);
	else if (height > width)
		width = (u32)(height * W / H);
	width = core::max_(width, 1u);
	height = core::max_(height, 1u);

	if (!limits.NonPowerOfTwo)
	{
		width = nextPowerOfTwo(width);
		height = nextPowerOfTwo(height);
	}
	if (!limits.NonSquare)
		width = height = core::max_(width, height);
	// Rounding up can pass the limit again, so it is applied once more.
	if (limits.MaxSide != 0)
	{
		width = core::min_(width, limits.MaxSide);
		height = core::min_(height, limits.MaxSide);
	}
	return core::dimension2du(width, height);
}

} // end namespace video
} // end namespace irr
