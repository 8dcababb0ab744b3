// The hash cache file refitter.md5cache on any bytes, read and written back.
#include "hash_list.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    refitter::HashCache cache;
    refitter::ReadHashCache(in, cache);
    // What was read reads back the same.
    std::ostringstream out;
    refitter::WriteHashCache(out, cache);
    std::istringstream again(out.str());
    refitter::HashCache reread;
    refitter::ReadHashCache(again, reread);
    if (reread.size() != cache.size())
        __builtin_trap();
    return 0;
}
