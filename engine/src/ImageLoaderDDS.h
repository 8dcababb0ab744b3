// Loads DDS files holding DXT1, DXT3 or DXT5 data as compressed images with all their mip
// levels, without decompressing anything: the drivers upload the blocks as they are.

#ifndef __QV_IMAGE_LOADER_DDS_H_INCLUDED__
#define __QV_IMAGE_LOADER_DDS_H_INCLUDED__

#include "IImageLoader.h"

namespace irr
{
namespace video
{

class CImageLoaderDDS : public IImageLoader
{
public:
	//! Largest width or height accepted: DDS files may be downloaded bytes.
	static const u32 MaxSide = 16384;

	virtual bool isALoadableFileExtension(const io::path& filename) const;

	virtual bool isALoadableFileFormat(io::IReadFile* file) const;

	//! A compressed image holding every level the header declares, or none; refusals log nothing.
	virtual IImage* loadImage(io::IReadFile* file) const;
};

IImageLoader* createImageLoaderDDS();

} // end namespace video
} // end namespace irr

#endif
