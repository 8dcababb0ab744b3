// Builds expected payload bytes by hand, value by value, little-endian at each value's width, so that a
// test states the wire layout without going through the writer it checks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class WireBytes
{
public:
    WireBytes& U8(uint8_t value) { return Append(value, 1); }
    WireBytes& I8(int8_t value) { return Append(static_cast<uint8_t>(value), 1); }
    WireBytes& U16(uint16_t value) { return Append(value, 2); }
    WireBytes& I16(int16_t value) { return Append(static_cast<uint16_t>(value), 2); }
    WireBytes& U32(uint32_t value) { return Append(value, 4); }
    WireBytes& I32(int32_t value) { return Append(static_cast<uint32_t>(value), 4); }
    WireBytes& U64(uint64_t value) { return Append(value, 8); }
    WireBytes& I64(int64_t value) { return Append(static_cast<uint64_t>(value), 8); }
    WireBytes& F64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Append(bits, 8);
    }
    WireBytes& F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Append(bits, 4);
    }
    // The text and its terminating zero.
    WireBytes& Str(std::string_view text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return *this;
    }

    operator std::vector<uint8_t>() const { return bytes_; }

private:
    WireBytes& Append(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

// Two payloads' bytes, one after the other.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}
