// The null driver's texture registry, texture loading and texture memory budget, which every
// driver inherits: textures are found by normalised name through a short recent list and a map,
// loaded at a reduced size when the game asks for it, and unloaded when memory runs short or they
// were not used for a while; unloaded textures stay registered and load themselves again.

#include "CNullDriver.h"

#include "CImage.h"
#include "IFileSystem.h"
#include "IImageLoader.h"
#include "IReadFile.h"
#include "os.h"
#include "TextureBudget.h"
#include "TextureSizing.h"

#include <cmath>
#include <ctime>
#include <string>

namespace irr
{
namespace video
{

namespace
{

const s64 MiB = budget::MiB;
const s32 LowMemoryThreshold = 32 * MiB;
const s32 LowMemoryFlushMegabytes = 128;
const s64 FlushKeepsTexturesYoungerThan = 60;
const s64 SecondFlushPassAbove = 16 * MiB;
const s32 SweepEmergencyBelow = 16 * MiB;
const s32 SweepShorterAgeBelow = 128 * MiB;
const s32 SweepNothingAbove = 768 * MiB;
const s32 SweepShortestAgeAtOrBelow = 64 * MiB;
const s64 SweepStopsAfter = 10 * MiB;
const s64 SweepHoldSeconds = 30;
const u64 SmallTextureBytes = 4096;
const u64 ShrinkImagesAbove = 114188288;
const u32 TextureSortIntervalMs = 30000;

// What the budget counts for a texture, whatever its format and mip levels.
u64 budgetBytes(const ITexture* texture)
{
	const core::dimension2du& size = texture->getSize();
	// Widening Width first keeps the product from wrapping in 32 bits. A 1024x1024 texture counts
	// as 4194304 bytes even when its data is compressed.
	return u64(size.Width) * size.Height * 4;
}

// Render targets are left out because their content was drawn, not read from a file, and could not
// be loaded again.
bool isUnloadCandidate(const ITexture* texture)
{
	return texture && texture->hasLiveGuardWords() && !texture->isRenderTarget();
}

std::mutex& singleThreadMutex()
{
	static std::mutex mutex;
	return mutex;
}

u32 LastTextureSortMs = 0;

} // end anonymous namespace


// ---- Registry -------------------------------------------------------------------------------

video::ITexture* CNullDriver::findTexture(const io::path& filename)
{
	// The lock has to be recursive: getTexture holds it while calling this, and may reach
	// flushTextures through LoadTexture with it still held.
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	return TextureNames.find(TextureNameIndex::normalize(filename));
}


// The registry takes a reference of its own, so a creator that does not keep the texture drops its
// own afterwards, as getTexture and addTexture do.
void CNullDriver::AddTextureToMap(ITexture* texture)
{
	if (!texture)
		return;
	// Stamped before the texture is listed, so that a flush or sweep does not take a new texture
	// for a long unused one.
	texture->LastUsedTime = std::time(0);
	texture->grab();

	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	SSurface surface;
	surface.Surface = texture;
	Textures.push_back(surface);
	TexturesSorted = false;

	const io::path name = TextureNameIndex::normalize(texture->getName().getPath());
	// A taken name is only logged: the texture is already in Textures and keeps the reference
	// taken above.
	if (TextureNames.add(name, texture) == TextureNameIndex::EAR_NAME_TAKEN)
	{
		const std::string message = std::string("Error: Overwrited a texture that was already in the map. ") + name.c_str();
		os::Printer::log(message.c_str(), ELL_ERROR);
	}

	// The array is only iterated; it is kept roughly in order for whoever lists it.
	const u32 nowMs = os::Timer::getRealTime();
	// Unsigned subtraction stays right when the millisecond clock wraps: from 4294967000 to 40000
	// it gives 40296, which is above the interval.
	if (nowMs - LastTextureSortMs > TextureSortIntervalMs)
	{
		if (!TexturesSorted && Textures.size() > 1)
			Textures.sort();
		TexturesSorted = true;
		LastTextureSortMs = nowMs;
	}
}


// Check and insertion share one hold of the lock, so two threads cannot both register the same
// name. When it returns false, no reference was taken.
bool CNullDriver::registerTexture(ITexture* texture)
{
	if (!texture)
		return false;
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	if (TextureNames.hasEntry(TextureNameIndex::normalize(texture->getName().getPath())))
		return false;
	AddTextureToMap(texture);
	return true;
}


io::path CNullDriver::textureLookupName(const io::path& requested)
{
	if (!PathHook)
		return requested;
	io::path result;
	// The third argument tells the hook's two uses apart: 0 asks for the name to look up, 1 in
	// tellPathHookWhereFound reports the path, which is empty when no file could be opened.
	return PathHook(result, requested, 0, requested);
}


void CNullDriver::tellPathHookWhereFound(const io::path& requested, const io::path& path)
{
	if (PathHook)
	{
		io::path ignored;
		PathHook(ignored, requested, 1, path);
	}
}


// Tries the looked-up name, its absolute path and the opened file's own name before loading. The
// lock is held throughout, decoding included, so two threads asking for one name cannot both load
// it. The result is not grabbed for the caller.
ITexture* CNullDriver::getTexture(const io::path& requested)
{
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	if (requested.size() < 2)
		return 0;
	const io::path name = textureLookupName(requested);
	if (name.size() < 2)
		return 0;

	const s64 now = std::time(0);
	ITexture* texture = findTexture(name);
	if (texture)
	{
		texture->LastUsedTime = now;
		return texture;
	}

	const io::path absolute = FileSystem->getAbsolutePath(name);
	texture = findTexture(absolute);
	if (texture)
	{
		texture->LastUsedTime = now;
		tellPathHookWhereFound(requested, absolute);
		return texture;
	}

	io::IReadFile* file = FileSystem->createAndOpenFile(absolute);
	if (!file)
		file = FileSystem->createAndOpenFile(name);
	if (!file)
	{
		tellPathHookWhereFound(requested, io::path());
		return 0;
	}

	// An archive may name the file otherwise.
	texture = findTexture(file->getFileName());
	if (texture)
	{
		// The name belongs to the file, so the hook must be told before the file is dropped.
		tellPathHookWhereFound(requested, file->getFileName());
		file->drop();
		texture->LastUsedTime = now;
		return texture;
	}

	texture = LoadTexture(file, io::path());
	file->drop();
	if (!texture)
	{
		os::Printer::log("Could not load texture", requested, ELL_ERROR);
		return 0;
	}
	texture->LastUsedTime = now;
	AddTextureToMap(texture);
	// Gives up the creation reference; the one taken by AddTextureToMap keeps the texture alive
	// for the pointer returned below.
	texture->drop();
	return texture;
}


// The file stays the caller's to drop, and the texture returned is held by the registry, not
// grabbed for the caller.
ITexture* CNullDriver::getTexture(io::IReadFile* file)
{
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	if (!file)
		return 0;
	ITexture* texture = findTexture(file->getFileName());
	if (texture)
		return texture;

	texture = LoadTexture(file, io::path());
	if (!texture)
	{
		os::Printer::log("Could not load texture", file->getFileName(), ELL_WARNING);
		return 0;
	}
	AddTextureToMap(texture);
	texture->drop();
	return texture;
}


// Leaves the registry alone: the caller receives the creation reference and must drop it, also
// after handing the texture to registerTexture, which takes its own. When memory is short it gives
// up instead of flushing other textures.
ITexture* CNullDriver::preloadTexture(const io::path& requested)
{
	const io::path name = textureLookupName(requested);
	if (GetAvailableTextureMemory() < 128 * MiB)
	{
		os::Printer::log("Could not preload texture, not enough memory available, consider using dds "
			"compression or lower quality texture or disabling texture preloading", name, ELL_ERROR);
		return 0;
	}

	io::IReadFile* file = FileSystem->createAndOpenFile(FileSystem->getAbsolutePath(name));
	if (!file)
		file = FileSystem->createAndOpenFile(name);
	if (!file)
		return 0;

	const f32 factor = ScaleCallback ? ScaleCallback(name) : 1.f;
	// A factor below 1 goes straight to the scaled path. Otherwise LoadTexture asks the callback
	// again, this time with the file's own name.
	ITexture* texture = factor < 1.f ? LoadTextureScaled(file, factor, io::path()) : LoadTexture(file, io::path());
	file->drop();
	if (!texture)
	{
		os::Printer::log("Could not load texture", name, ELL_ERROR);
		return 0;
	}
	texture->LastUsedTime = std::time(0);
	return texture;
}


ITexture* CNullDriver::addTexture(const io::path& name, IImage* image, void* mipmapData)
{
	if (0 == name.size() || !image)
		return 0;

	// Checked before the texture is created, so that a flush can make room for it and cannot pick
	// the new texture itself.
	checkLowMemory(budget::flushState().AddImageTextureCount);
	ITexture* texture = createDeviceDependentTexture(image, name, 0);
	if (texture)
	{
		AddTextureToMap(texture);
		texture->drop();
	}
	return texture;
}


ITexture* CNullDriver::addTexture(const core::dimension2d<u32>& size,
				  const io::path& name, ECOLOR_FORMAT format)
{
	if (IImage::isRenderTargetOnlyFormat(format))
	{
		os::Printer::log("Could not create ITexture, format only supported for render target textures.", ELL_WARNING);
		return 0;
	}
	if (0 == name.size())
		return 0;

	checkLowMemory(budget::flushState().AddSizedTextureCount);
	// The image only carries the size and format to the creation call and is dropped right after
	// it.
	IImage* image = new CImage(format, size);
	ITexture* texture = createDeviceDependentTexture(image, name, 0);
	image->drop();
	if (texture)
	{
		AddTextureToMap(texture);
		texture->drop();
	}
	return texture;
}


void CNullDriver::removeTexture(ITexture* texture)
{
	if (!texture || !texture->hasLiveGuardWords())
		return;

	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	// Detaching comes before the drop because other holders may keep the texture alive; from here
	// on it must no longer change the driver's memory count.
	texture->detachFromDriver();
	TextureNames.forget(texture);
	// Walks backwards so that erasing an entry does not shift one that is still to be looked at.
	for (s32 i = (s32)Textures.size() - 1; i >= 0; --i)
	{
		if (Textures[i].Surface == texture)
		{
			Textures.erase(i);
			texture->drop();
		}
	}
}


void CNullDriver::removeAllTextures()
{
	deleteAllTextures();
}


void CNullDriver::deleteAllTextures()
{
	// A texture kept in the last set material would otherwise outlive the registry.
	setMaterial(SMaterial());

	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	TextureNames.clear();
	core::array<SSurface> textures;
	// The member array is emptied before the first drop, so whatever a texture's destruction sets
	// off finds an empty registry.
	textures.swap(Textures);
	for (u32 i = 0; i < textures.size(); ++i)
		textures[i].Surface->drop();
}


void CNullDriver::renameTexture(ITexture* texture, const io::path& newName)
{
	// The name of ITexture is read-only for users so that renaming goes through the driver.
	io::SNamedPath& name = const_cast<io::SNamedPath&>(texture->getName());
	name.setPath(newName);
}


// The caller owns the image returned. A loader that fails does not end the search: a JPEG file
// named .png is refused by the PNG loader in the first loop and can still be recognised by its
// content in the second.
IImage* CNullDriver::createImageFromFile(io::IReadFile* file)
{
	if (!file)
		return 0;

	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	// Loaders that take the file's extension first, then those that recognise its content; each
	// in the order they were added.
	for (u32 i = 0; i < SurfaceLoader.size(); ++i)
	{
		if (SurfaceLoader[i]->isALoadableFileExtension(file->getFileName()))
		{
			file->seek(0);
			IImage* image = SurfaceLoader[i]->loadImage(file);
			if (image)
				return image;
		}
	}
	for (u32 i = 0; i < SurfaceLoader.size(); ++i)
	{
		file->seek(0);
		if (SurfaceLoader[i]->isALoadableFileFormat(file))
		{
			// Recognising the format may have read from the file, so it is rewound again before
			// loading.
			file->seek(0);
			IImage* image = SurfaceLoader[i]->loadImage(file);
			if (image)
				return image;
		}
	}
	return 0;
}


// Pass false to enter and true to leave, both on the same thread. The mutex is not recursive, so
// sections must not be nested.
void CNullDriver::singleThreadSection(bool leave)
{
	if (leave)
		singleThreadMutex().unlock();
	else
		singleThreadMutex().lock();
}


// ---- Loading --------------------------------------------------------------------------------

core::dimension2du CNullDriver::fitTextureSize(const core::dimension2du& wanted, const core::dimension2du& loaded) const
{
	TextureSizeLimits limits;
	limits.NonPowerOfTwo = queryFeature(EVDF_TEXTURE_NPOT);
	limits.NonSquare = queryFeature(EVDF_TEXTURE_NSQUARE);
	limits.MaxSide = getMaxTextureSize().Width;
	// The qualification is needed: unqualified, the name would find this member and not the free
	// function.
	return video::fitTextureSize(wanted, loaded, limits);
}


// Takes over the caller's reference to the image and drops it even when no texture could be
// created. A null reducedSize means the image is used at its own size.
ITexture* CNullDriver::textureFromLoadedImage(IImage* image, const core::dimension2du* reducedSize,
	bool singleThread, const io::path& name, const io::path& fileName)
{
	ITexture* texture = 0;
	if (reducedSize)
	{
		IImage* reduced = new CImage(image->getColorFormat(), *reducedSize);
		image->copyToScaling(reduced);
		// Scaling is done by now, so the section serialises only the creation of the texture.
		if (singleThread)
			singleThreadSection(false);
		texture = createDeviceDependentTexture(reduced, name, 0);
		if (singleThread)
			singleThreadSection(true);
		reduced->drop();
	}
	else
		texture = createDeviceDependentTexture(image, name, 0);

	os::Printer::log("Loaded texture", fileName);
	image->drop();
	return texture;
}


ITexture* CNullDriver::LoadTexture(io::IReadFile* file, const io::path& hashName)
{
	const io::path& name = hashName.size() ? hashName : file->getFileName();
	if (ScaleCallback)
	{
		const f32 factor = ScaleCallback(name);
		if (factor < 1.f)
			return LoadTextureScaled(file, factor, hashName);
	}

	checkLowMemory(budget::flushState().LoadTextureCount);
	IImage* image = createImageFromFile(file);
	if (!image)
		return 0;

	// Very large uncompressed images are shrunk; compressed ones are kept whatever their size.
	const core::dimension2du size = image->getDimension();
	// At 4 bytes a pixel, 8192x4096 needs 134217728 bytes and is shrunk, with 2048x1024 as the
	// wanted size; 4096x4096 needs 67108864 and stays. The u64 keeps the product from wrapping.
	const bool tooLarge = !image->isCompressed() &&
		u64(size.Width) * size.Height * image->getBytesPerPixel() > ShrinkImagesAbove;
	const core::dimension2du reduced = fitTextureSize(size / 4, size);
	return textureFromLoadedImage(image, tooLarge ? &reduced : 0, false, name, file->getFileName());
}


ITexture* CNullDriver::LoadTextureScaled(io::IReadFile* file, f32 factor, const io::path& hashName)
{
	const io::path& name = hashName.size() ? hashName : file->getFileName();
	IImage* image = createImageFromFile(file);
	if (!image)
		return 0;

	// Compressed data cannot be rescaled here: it is used as it is.
	const core::dimension2du loaded = image->getDimension();
	const core::dimension2du size = fitTextureSize(scaledLoadSize(loaded, factor), loaded);
	// Fitting to the driver's limits can change the scaled size; if either side came out larger
	// than the loaded one, the image is used unscaled.
	const bool reduce = !image->isCompressed() && size.Width <= loaded.Width && size.Height <= loaded.Height;
	return textureFromLoadedImage(image, reduce ? &size : 0, true, name, file->getFileName());
}


// ---- Budget ---------------------------------------------------------------------------------

bool CNullDriver::isTextureSourceAvailable(const io::path& path) const
{
	return path.size() && FileSystem && FileSystem->existFile(path);
}


s32 CNullDriver::GetAvailableTextureMemory()
{
	return budget::availableTextureMemory(getTextureMemoryInUse());
}


void CNullDriver::checkLowMemory(std::atomic<u32>& counter)
{
	// The memory in use is asked for only when the counter makes a check due; otherwise the second
	// test is skipped.
	if (budget::lowMemoryCheckDue(counter) && GetAvailableTextureMemory() < LowMemoryThreshold)
	{
		os::Printer::log("Ran dangerously low on memory while loading texture, flushed textures from memory. "
			"(make sure dds is enabled or low quality texture selected)", ELL_ERROR);
		flushTextures(LowMemoryFlushMegabytes);
	}
}


// Unloads what the predicate picks, in array order, and returns the bytes by budgetBytes. A
// stopAbove of 0 means no limit. The limit is tested after each unload and can be overshot: at 10
// MiB, textures of 4 MiB stop it after the third.
template <typename ShouldUnload>
s64 CNullDriver::unloadTextures(ShouldUnload shouldUnload, s64 stopAbove)
{
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	s64 freed = 0;
	for (u32 i = 0; i < Textures.size(); ++i)
	{
		ITexture* texture = Textures[i].Surface;
		if (!isUnloadCandidate(texture))
			continue;
		const u64 bytes = budgetBytes(texture);
		if (!shouldUnload(texture, bytes))
			continue;
		// True can also mean that the unload was queued for the main thread, so the sum may run
		// ahead of the memory really given back.
		if (texture->unload())
			freed += (s64)bytes;
		if (stopAbove > 0 && freed > stopAbove)
			break;
	}
	return freed;
}


// Two values are commands: -3 suspends flushing and -2 resumes it. A positive value is roughly how
// many MiB to free; 0 and other negative values unload without a limit.
void CNullDriver::flushTextures(s32 megabytes)
{
	budget::FlushState& state = budget::flushState();
	if (megabytes == -3)
	{
		state.Suspended = true;
		return;
	}
	if (megabytes == -2)
	{
		state.Suspended = false;
		return;
	}
	if (state.Suspended)
		return;

	const s64 limit = megabytes > 0 ? (s64)megabytes * MiB : 0;
	const s64 now = std::time(0);
	std::lock_guard<std::recursive_mutex> lock(TextureRegistryLock);
	const s64 freed = unloadTextures([now](const ITexture* texture, u64) {
		const s64 age = now - texture->LastUsedTime;
		return age >= FlushKeepsTexturesYoungerThan;
	}, limit);
	// The second pass ignores age and runs only if the first freed nothing and the limit is above
	// 16 MiB. With 128, textures all used within the last minute are still unloaded until more
	// than 128 MiB are counted.
	if (freed != 0 || limit <= SecondFlushPassAbove)
		return;
	unloadTextures([](const ITexture*, u64) { return true; }, limit);
}


void CNullDriver::flushStaleTextures()
{
	// Gives a limit of 0: everything unused for 60 seconds or longer goes, and the pass that
	// ignores age never follows.
	flushTextures(-1);
}


// A hold runs out by itself after 30 seconds; passing false does not end it sooner.
void CNullDriver::holdTextureSweep(bool hold)
{
	if (hold)
		budget::flushState().SweepHoldTime = (s64)std::time(0);
}


// Below 16 MiB available it flushes. Up to 64 MiB, textures unused for 30 seconds go and a hold is
// ignored; below 128 MiB the age is 180, up to 768 MiB 300, and above that nothing goes. With
// preloaded textures nothing goes above 128 MiB, and the age is 3600 from there down to 64 MiB.
void CNullDriver::sweepTextures()
{
	const s32 available = budget::sampledAvailableTextureMemory(getTextureMemoryInUse());
	if (available < SweepEmergencyBelow)
	{
		flushTextures(LowMemoryFlushMegabytes);
		return;
	}

	s64 maxAge = available < SweepShorterAgeBelow ? 180 : 300;
	const DriverOptions* options = getDriverOptions();
	if (options && options->Option[DriverOptions::EDO_TEXTURES_PRELOADED])
	{
		if (available > SweepShorterAgeBelow)
			return;
		maxAge = 3600;
	}
	if (available > SweepNothingAbove)
		return;

	const s64 now = std::time(0);
	if (available <= SweepShortestAgeAtOrBelow)
		maxAge = 30;
	else
	{
		const s64 sinceHold = now - budget::flushState().SweepHoldTime.load();
		if (sinceHold < SweepHoldSeconds)
			return;
	}

	const s64 cutoff = now - maxAge;
	unloadTextures([cutoff, maxAge](const ITexture* texture, u64 bytes) {
		// Small textures free little, so they get twice the age: at 300 seconds, a 32x32 texture,
		// counted as exactly 4096 bytes, goes only after 600.
		return bytes > SmallTextureBytes ? texture->LastUsedTime < cutoff
			: texture->LastUsedTime < cutoff - maxAge;
	}, SweepStopsAfter);
}

} // end namespace video
} // end namespace irr
