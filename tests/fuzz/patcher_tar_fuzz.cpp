// The tar reader on any bytes: entries are read to their ends, damaged archives are refused with a text.
#include "tar_reader.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace
{

class ReadingSink final : public refitter::TarSink
{
public:
    void folder(const refitter::TarEntry&) override {}
    void file(const refitter::TarEntry&, const std::function<size_t(char*, size_t)>& read) override
    {
        char buffer[4096];
        while (read(buffer, sizeof buffer) > 0)
        {
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ReadingSink sink;
    try
    {
        refitter::ReadTar(in, "fuzz.tar", sink);
    }
    catch (const std::string&)
    {
    }
    return 0;
}
