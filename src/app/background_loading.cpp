/*
 * Keeps one process-wide memory section and turns the name stored at an offset in it into a
 * texture request. OpenBackgroundLoadingMapping has to succeed first: while nothing is mapped the
 * section is an empty span, so every offset is refused. A request goes from the offset to a
 * terminated string, then through the name check, and reaches the driver only when each step
 * succeeded.
 */
#include "app/background_loading.h"

#include "core/relative_path.h"
#include "platform/shared_memory.h"

#include <glog/logging.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace
{

platform::SharedMemory& Section()
{
    // Never destroyed: the loader may use the section until the process ends.
    static platform::SharedMemory* section = new platform::SharedMemory;
    return *section;
}

} // namespace

void OpenBackgroundLoadingMapping()
{
    platform::SharedMemory& section = Section();
    if (section.IsMapped())
        return;
    // Private: only this process loads through it, so no other process may read or plant names in it.
    std::string error;
    if (!section.OpenPrivate("QV_BGLOADMEMMAP", kBackgroundLoadingSectionSize, error))
        std::cerr << "Could not map the background-loading section: " << error << std::endl;
}

std::span<std::byte> BackgroundLoadingSection()
{
    const platform::SharedMemory& section = Section();
    return {static_cast<std::byte*>(section.Data()), section.Size()};
}

bool IsValidBackgroundLoadingName(std::string_view name)
{
    if (name.size() > kMaxBackgroundLoadingNameLength)
        return false;
    // Control characters belong in no file name.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    return IsPathInsideFolder(name);
}

std::optional<std::string> ReadBackgroundLoadingName(std::size_t offset)
{
    const std::span<const std::byte> section = BackgroundLoadingSection();
    // This also answers for an unmapped section, whose size is 0, and it keeps the subtraction
    // below from wrapping around.
    if (offset >= section.size())
        return std::nullopt;
    const char* start = reinterpret_cast<const char*>(section.data()) + offset;
    // One byte more than the longest name, so that the terminator of a 255-byte name is still
    // found. Near the end only the bytes left are searched: in a section of 2097152 bytes, offset
    // 2097150 gives min(2, 256) = 2.
    const std::size_t searched = std::min(section.size() - offset, kMaxBackgroundLoadingNameLength + 1);
    const void* terminator = std::memchr(start, '\0', searched);
    if (terminator == nullptr)
        return std::nullopt;
    // The name is copied before it is checked, so a later change to the section cannot alter the
    // text that passed.
    std::string name(start, static_cast<const char*>(terminator));
    if (!IsValidBackgroundLoadingName(name))
        return std::nullopt;
    return name;
}

irr::video::ITexture* RequestBackgroundTexture(irr::video::IVideoDriver* driver, std::size_t offset)
{
    if (driver == nullptr)
        return nullptr;
    const std::optional<std::string> name = ReadBackgroundLoadingName(offset);
    if (!name)
    {
        LOG(WARNING) << "Refused the background-loading name at offset " << offset;
        return nullptr;
    }
    return driver->getTexture(name->c_str());
}
