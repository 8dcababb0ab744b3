// The visage reader over arbitrary records of every kind under every high feature word: the word from the
// first four bytes, the kind byte (read signed, as the messages do) from the fifth. A record that reads must
// write what reads again to the same bytes.
#include "net/bufio.h"
#include "quiet_sending.h"
#include "visage/visage.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const bool quiet = QuietSending();

std::vector<uint8_t> Written(const Visage& visage)
{
    BufOut out;
    visage.Serialize(out);
    return {out.Bytes().begin(), out.Bytes().end()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    uint32_t feature;
    std::memcpy(&feature, data, sizeof feature);
    ServerFeaturesHigh = feature;
    const int8_t type = static_cast<int8_t>(data[4]);
    VisageRef visage(Visage::CreateFromType(type));
    BufIn in(data + 5, static_cast<uint32_t>(size - 5));
    try
    {
        visage->Unserialize(in);
    }
    catch (const std::string&)
    {
        return 0;
    }
    const std::vector<uint8_t> first = Written(*visage);
    VisageRef again(Visage::CreateFromType(type));
    BufIn reread(first.data(), static_cast<uint32_t>(first.size()));
    again->Unserialize(reread);
    if (reread.Remaining() != 0 || Written(*again) != first)
        std::abort();
    return 0;
}
