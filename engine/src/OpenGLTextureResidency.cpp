// OpenGL textures that live by the driver's rules: compressed images are uploaded level by level,
// textures made on a worker thread are uploaded at their first bind on the main thread, and a
// texture loaded from a file can give its device memory back and load itself again when bound.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_OPENGL_

#include "COpenGLDriver.h"
#include "COpenGLTexture.h"
#include "DxtData.h"
#include "os.h"

namespace irr
{
namespace video
{

namespace
{

GLenum compressedFormat(ECOLOR_FORMAT format)
{
	switch (format)
	{
	case ECF_DXT1:
		return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
	case ECF_DXT3:
		return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
	// Every other format is taken for DXT5, so callers must pass a compressed one.
	default:
		return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
	}
}

} // end anonymous namespace


void COpenGLTexture::uploadCompressed(IImage* image)
{
	HasMipMaps = false;
	if (!Driver->queryFeature(EVDF_DXT_TEXTURES))
	{
		os::Printer::log("DXT textures are not supported by this OpenGL driver", getName().getPath(), ELL_ERROR);
		return;
	}

	Driver->setActiveTexture(0, this);
	const GLenum format = compressedFormat(image->getColorFormat());
	const u8* data = static_cast<const u8*>(image->lock());
	// A count of 0 still uploads the base level.
	const u32 levels = core::max_(image->getMipMapCount(), 1);
	u32 width = ImageSize.Width, height = ImageSize.Height, offset = 0;
	// The levels lie one after another in the image, largest first, so each size moves the offset
	// to the next. Sides halve but stop at 1: 8x2, 4x1, 2x1, 1x1.
	for (u32 level = 0; level < levels; ++level)
	{
		const u32 size = getDxtLevelSize(image->getColorFormat(), width, height);
		Driver->extGlCompressedTexImage2D(GL_TEXTURE_2D, level, format, width, height, 0, size, data + offset);
		offset += size;
		width = core::max_(width / 2, 1u);
		height = core::max_(height / 2, 1u);
	}
	image->unlock();

	HasMipMaps = levels > 1;
	// Without this limit OpenGL expects levels down to 1x1 and treats a shorter chain as
	// incomplete.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, HasMipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	if (Driver->testGLError())
		os::Printer::log("Could not upload the compressed texture", getName().getPath(), ELL_ERROR);
}


void COpenGLTexture::releaseDeviceTexture()
{
	if (TextureName)
		glDeleteTextures(1, &TextureName);
	TextureName = 0;
	if (Image)
		Image->drop();
	Image = 0;
	if (MipImage)
		MipImage->drop();
	MipImage = 0;
	// A detached texture has already given its bytes back in detachFromDriver; subtracting again
	// would count them twice.
	if (!Detached)
		Driver->changeTextureMemoryInUse(-(s64)DeviceBytes);
	DeviceBytes = 0;
}


// Refuses when the source file is gone, since the texture could not be loaded again. Off the main
// thread it only queues itself, and unloadQueuedTextures calls it again later, repeating these
// checks.
bool COpenGLTexture::unload()
{
	if (!Unloadable || IsRenderTarget || !TextureName || !Driver->isTextureSourceAvailable(getName().getPath()))
		return false;
	if (!Driver->isMainThread())
	{
		Driver->queueTextureUnload(this);
		return true;
	}
	releaseDeviceTexture();
	Unloaded = true;
	return true;
}


void COpenGLTexture::load(IImage* image)
{
	if (TextureName || !Driver->isMainThread())
		return;
	if (image)
	{
		if (PendingImage)
			PendingImage->drop();
		PendingImage = image;
		PendingImage->grab();
	}
	makeDeviceTexture();
}


void COpenGLTexture::makeDeviceTexture()
{
	if (TextureName)
		return;
	// The pending image's reference moves to the local variable, so the drop at the end fits all
	// sources: pending, read again or scaled.
	IImage* image = PendingImage;
	PendingImage = 0;
	if (!image && Unloaded)
	{
		// Loaded again at the size it had, which may be below the file's.
		image = Driver->createImageFromFile(getName().getPath());
		if (image && !image->isCompressed() && image->getDimension() != ImageSize)
		{
			IImage* scaled = Driver->createImage(image->getColorFormat(), ImageSize);
			image->copyToScaling(scaled);
			image->drop();
			image = scaled;
		}
		// Unloaded stays set after a failure, so a later call tries the file again.
		if (!image)
			os::Printer::log("Could not load texture again", getName().getPath(), ELL_ERROR);
	}
	if (!image)
		return;
	Unloaded = false;
	createFromImage(image, 0);
	image->drop();
}


void COpenGLTexture::detachFromDriver()
{
	if (!Detached)
		Driver->changeTextureMemoryInUse(-(s64)DeviceBytes);
	Detached = true;
}


void COpenGLDriver::queueTextureUnload(COpenGLTexture* texture)
{
	// Keeps the texture alive until the queue is worked off, even if the registry drops it
	// meanwhile.
	texture->grab();
	std::lock_guard<std::mutex> lock(UnloadQueueLock);
	UnloadQueue.push_back(texture);
}


// Must run on the main thread, or unload would queue each texture again. The queue is swapped out
// so that its lock is not held during the unloading.
void COpenGLDriver::unloadQueuedTextures()
{
	core::array<COpenGLTexture*> queued;
	{
		std::lock_guard<std::mutex> lock(UnloadQueueLock);
		queued.swap(UnloadQueue);
	}
	for (u32 i = 0; i < queued.size(); ++i)
	{
		queued[i]->unload();
		queued[i]->drop();
	}
}

} // end namespace video
} // end namespace irr

#endif
