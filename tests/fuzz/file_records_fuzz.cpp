// The readers of the content database (md5.db) and of the texture cache's records (Textures_Generated.txt)
// over arbitrary text: whatever they keep must be a plain path below its folder with a well-formed digest,
// and must read back the same once written.
#include "services/file_records.h"

#include <glog/logging.h>

#include <cstdlib>
#include <string_view>

namespace
{
const bool quiet = []
{
    FLAGS_minloglevel = google::GLOG_FATAL;
    return true;
}();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)quiet;
    if (size < 1)
        return 0;
    // The first byte chooses the kind; the header line is given so the lines behind it are reached.
    const std::string_view kind = data[0] % 2 == 0 ? kContentDatabaseKind : kGeneratedTexturesKind;
    const std::string text =
        std::string(kind) + "\n" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const FileRecords records = ParseFileRecords(text, kind);
    for (const auto& [path, record] : records)
        if (!IsPlainRelativePath(path) || !(record.md5.empty() || record.md5.size() == 32))
            std::abort();
    if (ParseFileRecords(FormatFileRecords(records, kind), kind) != records)
        std::abort();
    return 0;
}
