/*
 * Takes the memory figures out of the text the kernel offers under /proc. Reading the files is
 * kept apart from parsing them, so the parser works on any text given to it. A file that cannot be
 * read yields empty text, which ends as a missing figure and so as no result.
 */
#include "platform/memory_status.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

namespace platform
{
namespace
{

// The value of a "Name:   1234 kB" line, in bytes.
std::optional<uint64_t> KibibyteField(std::string_view text, std::string_view name)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
        {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The length test comes first to keep the index of the colon within the line; the colon
        // makes sure that the whole name matched, not just the start of a longer one.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
        {
            continue;
        }
        std::string_view number = line.substr(name.size() + 1);
        // With nothing but blanks left, the search gives npos and min cuts it to the length,
        // leaving an empty number that fails below.
        number.remove_prefix(std::min(number.find_first_not_of(" \t"), number.size()));
        uint64_t kibibytes = 0;
        const auto [next, error] = std::from_chars(number.data(), number.data() + number.size(), kibibytes);
        // Parsing stops at the first non-digit, so " kB" is left unread; the last test keeps the
        // multiplication from overflowing. 1234 kB gives 1263616 bytes.
        if (error != std::errc() || next == number.data() || kibibytes > UINT64_MAX / 1024)
        {
            return std::nullopt;
        }
        return kibibytes * 1024;
    }
    return std::nullopt;
}

std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProcMemoryStatus final : public MemoryStatus
{
public:
    std::optional<MemoryFigures> Query() const override
    {
        return MemoryFiguresFromProc(ReadWholeFile("/proc/meminfo"), ReadWholeFile("/proc/self/status"));
    }
};

} // namespace

std::optional<MemoryFigures> MemoryFiguresFromProc(const std::string& meminfo, const std::string& status)
{
    const auto total = KibibyteField(meminfo, "MemTotal");
    const auto available = KibibyteField(meminfo, "MemAvailable");
    const auto anonymous = KibibyteField(status, "RssAnon");
    if (!total || !available || !anonymous)
    {
        return std::nullopt;
    }
    // Swapped-out pages are still the process's; a kernel without swap accounting reports none.
    const uint64_t swapped = KibibyteField(status, "VmSwap").value_or(0);
    return MemoryFigures{*total, *available, *anonymous + swapped};
}

MemoryStatus& SystemMemoryStatus()
{
    static ProcMemoryStatus status;
    return status;
}

} // namespace platform
