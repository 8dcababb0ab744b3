/*
 * Recognises image files by their extension and turns a file into a decoded image. DecodeImageFile
 * has ReadBoundedFile load the bytes, checks the size in the header unless the file is DDS, and
 * then lets the driver decode from memory. Failures come back as an empty result with the reason
 * in why.
 */
#include "visage/image_files.h"

#include "core/dds_writer.h"

#include <IFileSystem.h>
#include <IImage.h>
#include <IReadFile.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace
{

constexpr std::string_view kSourceExtensions[] = {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
constexpr std::string_view kDdsMagic = "DDS ";

} // namespace

bool EndsWithIgnoringCase(std::string_view name, std::string_view end)
{
    // The length test keeps the start of the comparison inside name. Only name's characters are
    // lowered, so "A.PNG" matches ".png" but nothing matches ".PNG". The cast is needed because
    // tolower is undefined for negative char values.
    return name.size() >= end.size() &&
           std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char wanted, char found)
                      { return std::tolower(static_cast<unsigned char>(found)) == wanted; });
}

bool IsSourceImageName(std::string_view name)
{
    return std::any_of(std::begin(kSourceExtensions), std::end(kSourceExtensions),
                       [name](std::string_view extension) { return EndsWithIgnoringCase(name, extension); });
}

bool IsTextureFileName(std::string_view name)
{
    return IsSourceImageName(name) || EndsWithIgnoringCase(name, ".dds");
}

std::optional<std::string> ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::string& why)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The error is tested first, as size means nothing after a failure.
    if (error || size == 0 || size > maxBytes)
    {
        why = "missing, empty or too large";
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    // A read that comes up short fails the stream, so a file that shrank after it was measured is
    // refused.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    {
        why = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

irr::video::IImage* DecodeImageFile(irr::video::IVideoDriver& driver, irr::io::IFileSystem& files,
                                    const std::string& path, std::string& why)
{
    // The limit of 268435456 bytes also keeps the size within the s32 that the memory file takes.
    std::optional<std::string> bytes = ReadBoundedFile(path, kMaxImageFileBytes, why);
    if (!bytes)
        return nullptr;
    if (!bytes->starts_with(kDdsMagic))
    {
        const std::optional<ImageSide> side = ReadImageSide(*bytes);
        if (!side || !IsConvertibleImageSide(*side))
        {
            why = "unknown format or size out of bounds";
            return nullptr;
        }
    }
    // The memory file reads the bytes in place; the image is decoded before they go.
    irr::io::IReadFile* file =
        files.createMemoryReadFile(bytes->data(), static_cast<irr::s32>(bytes->size()), path.c_str(), false);
    if (file == nullptr)
    {
        why = "it cannot be read";
        return nullptr;
    }
    irr::video::IImage* image = driver.createImageFromFile(file);
    // Gives up this function's reference while the bytes it reads from still exist.
    file->drop();
    if (image == nullptr)
        why = "it does not decode";
    return image;
}
