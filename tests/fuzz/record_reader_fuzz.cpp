// The recording reader over an arbitrary file.
#include "net/recorder.h"

#include <sstream>

// Reads records until Next returns false; a thrown std::string also ends the input normally, while
// any other exception escapes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        // Built inside the try, so a string thrown during construction is caught too.
        RecordReader reader(in);
        Record record;
        while (reader.Next(record))
        {
        }
    }
    catch (const std::string&)
    {
    }
    return 0;
}
