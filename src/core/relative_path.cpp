/*
 * Judges a name by its text alone, without touching the file system.
 */
#include "core/relative_path.h"

#include <algorithm>

namespace
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

bool IsPathInsideFolder(std::string_view name)
{
    if (name.empty() || IsSeparator(name.front()) || name.find(':') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start <= name.size();)
    {
        const std::size_t end = static_cast<std::size_t>(std::find_if(name.begin() + start, name.end(), IsSeparator) - name.begin());
        // Only a whole part counts: "a/..\b" fails at start 2, while "a..b" passes.
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}
