// Builds declaration blobs for tests from (key, value) pairs.
#pragma once

#include "core/byte_buffer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Takes a vector of pairs and not a map, so entries keep the given order and a key may appear
// twice.
inline std::vector<uint8_t> MakeBlob(const std::vector<std::pair<std::string, std::string>>& entries)
{
    ByteBuffer blob;
    for (const auto& [key, value] : entries)
        blob.AppendEntry(key.data(), key.size(), value.data(), value.size());
    // Copies the bytes out, since the buffer's storage ends with this function.
    return {blob.Data(), blob.Data() + blob.Length()};
}

inline std::string AsText(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}
