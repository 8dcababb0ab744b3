// The tar reader on any bytes: entries are read to their ends, damaged archives are refused with a text.
#include "tar_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The first byte chooses: bit 1 pads the bytes to whole blocks; bit 0 gives every block the "ustar" magic
// and a matching checksum, so that the fuzzer reaches the entries instead of stopping at the header checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2)
        archive.resize((archive.size() + 511) / 512 * 512, '\0');
    if (data[0] & 1)
        for (size_t at = 0; at + 512 <= archive.size(); at += 512)
        {
            char* header = archive.data() + at;
            std::memcpy(header + 257, "ustar", 5);
            std::memset(header + 148, ' ', 8);
            unsigned sum = 0;
            for (size_t i = 0; i < 512; ++i)
                sum += static_cast<unsigned char>(header[i]);
            std::snprintf(header + 148, 8, "%06o", sum);
        }
    std::istringstream in(archive);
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
