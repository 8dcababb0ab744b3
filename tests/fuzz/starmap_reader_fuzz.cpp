// The star-map cache reader over arbitrary bytes (the file is the user's): it reads a whole file or keeps
// nothing, and what it keeps writes back to the same bytes and reads again the same.
#include "game/universe/starmap_cache.h"

#include <glog/logging.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
const bool quiet = []
{
    FLAGS_minloglevel = google::GLOG_FATAL;
    return true;
}();

std::string Written(const GalaxyMap& records)
{
    std::ostringstream out;
    WriteStarmap(out, records);
    return out.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)quiet;
    // The version word is given, so the records behind it are reached.
    std::string bytes("\x02\x00\x00\x00", 4);
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    GalaxyMap read;
    if (!ReadStarmap(in, read))
    {
        if (!read.empty())
            std::abort();
        return 0;
    }
    for (const auto& [id, record] : read)
        if (record.id != id || record.complete != 0)
            std::abort();
    const std::string again = Written(read);
    std::istringstream back(again);
    GalaxyMap reread;
    if (!ReadStarmap(back, reread) || Written(reread) != again)
        std::abort();
    return 0;
}
