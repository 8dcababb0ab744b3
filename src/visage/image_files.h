// Reading and decoding image files on any thread: the file is read whole into memory, its size taken from
// its header is bounded before anything decodes it, and the driver's image loaders decode it (they make no
// drawing call, so workers may use them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace irr
{
namespace io
{
class IFileSystem;
}
namespace video
{
class IImage;
class IVideoDriver;
} // namespace video
} // namespace irr

inline constexpr uint64_t kMaxImageFileBytes = 256ull * 1024 * 1024;

// Whether name ends in end, which is given in lower case, in any case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view end);

// Images the caches convert: png, jpg, jpeg, tga, bmp (any case).
bool IsSourceImageName(std::string_view name);
// Files that load as textures: the source images and DDS files.
bool IsTextureFileName(std::string_view name);

// The whole file when it exists, is not empty and has at most maxBytes; otherwise nothing, with why set.
std::optional<std::string> ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::string& why);

// The decoded image of the file at path (the caller drops it), or null with why set: the file is missing,
// empty or too large, its header gives no size or one beyond kMaxTextureSide and kMaxTexturePixels (a DDS
// file's loader checks its own), or it does not decode. Any thread.
irr::video::IImage* DecodeImageFile(irr::video::IVideoDriver& driver, irr::io::IFileSystem& files,
                                    const std::string& path, std::string& why);
