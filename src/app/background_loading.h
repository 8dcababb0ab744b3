// The background loader's memory section "QV_BGLOADMEMMAP": 2 MiB, zero-filled when created, private to the
// process. Names of textures are read from it; each is checked before a texture is requested by it, so a
// corrupted or planted name cannot reach a file outside the data folder.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

inline constexpr std::size_t kBackgroundLoadingSectionSize = 2 * 1024 * 1024;
// Longest name the section may give, without its terminating zero.
inline constexpr std::size_t kMaxBackgroundLoadingNameLength = 255;

// Maps the section once; later calls keep the mapping. On failure writes why to the standard error stream
// and leaves the section unmapped.
void OpenBackgroundLoadingMapping();

// The mapped section, empty when it is not mapped.
std::span<std::byte> BackgroundLoadingSection();

// A name relative to the data folder: not empty, at most kMaxBackgroundLoadingNameLength bytes, no
// absolute path or drive, no ".." part, no control characters.
bool IsValidBackgroundLoadingName(std::string_view name);

// The zero-terminated name stored at offset in the section, when it is terminated within the section and
// valid; nothing otherwise.
std::optional<std::string> ReadBackgroundLoadingName(std::size_t offset);

// Requests the texture named at offset in the section through the driver; null, requesting nothing, when
// the name is not valid or there is no driver.
irr::video::ITexture* RequestBackgroundTexture(irr::video::IVideoDriver* driver, std::size_t offset);
