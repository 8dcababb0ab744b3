// The image-header reader that measures a texture before it is decoded, over arbitrary bytes: it reads
// only what it is given and answers a size or nothing.
#include "core/dds_writer.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<ImageSide> side = ReadImageSide(std::string_view(reinterpret_cast<const char*>(data), size));
    if (side)
        (void)IsConvertibleImageSide(*side);
    return 0;
}
