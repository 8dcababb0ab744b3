// The space-object base block over an arbitrary payload, with the feature words taken from its first bytes
// so that every compact and optional form is reached.
#include "model/objects/space_object.h"
#include "net/bufio.h"
#include "quiet_sending.h"


namespace
{
struct FuzzSob : SpaceObject
{
    FuzzSob() { m_properlyRemoved = true; }
};

const bool quiet = QuietSending();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    SetFeatureWordsFrom(data);
    BufIn in(data + 8, static_cast<uint32_t>(size - 8));
    FuzzSob object;
    try
    {
        // Twice over the same object, as a known object is read again.
        object.Unserialize(in);
        object.Unserialize(in);
        object.Update();
    }
    catch (const std::string&)
    {
    }
    return 0;
}
