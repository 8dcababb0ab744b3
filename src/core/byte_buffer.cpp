/*
 * Grows an array of bytes, packs key and value pairs into it and walks them back out. The sign of
 * the capacity carries ownership: positive means heap storage freed here, negative means storage
 * lent by the caller, which is used while it is large enough and never freed. AppendEntry writes a
 * header, the key and the value through Append, which makes room first. NextEntry decodes the same
 * three header forms, so a change to one of them must be made in both.
 */
#include "core/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace
{

// The largest storage a positive 32-bit capacity can describe, as a multiple of 64.
constexpr uint64_t kMaxCapacity = std::numeric_limits<int32_t>::max() & ~uint64_t{63};

// The top two bits of the first byte tell the forms apart: 1x is one byte, 01 is two and 00 is
// eight.
uint32_t HeaderSize(uint8_t first)
{
    if (first & 0x80)
        return 1;
    return (first & 0x40) ? 2 : 8;
}

} // namespace

ByteBuffer::ByteBuffer(uint8_t* storage, uint32_t size)
    : data_(storage), capacity_(-static_cast<int32_t>(size))
{
}

ByteBuffer::~ByteBuffer()
{
    if (capacity_ > 0)
        std::free(data_);
}

// Never written through: every append to a view reserves new storage first.
ByteBuffer::ByteBuffer(ViewOf, const uint8_t* bytes, uint32_t length)
    : data_(const_cast<uint8_t*>(bytes)), length_(length)
{
}

ByteBuffer ByteBuffer::View(const uint8_t* bytes, uint32_t length)
{
    return ByteBuffer(ViewOf{}, bytes, length);
}

void ByteBuffer::Reserve(uint32_t size)
{
    const uint64_t current = capacity_ < 0 ? -static_cast<int64_t>(capacity_) : capacity_;
    if (current >= size)
        return;
    // Rounds up to the next multiple of 64, so 65 becomes 128 and 128 stays as it is.
    const uint64_t rounded = (uint64_t{size} + 63) & ~uint64_t{63};
    if (rounded > kMaxCapacity)
        throw std::length_error("ByteBuffer: more than 2 GiB requested");
    auto* storage = static_cast<uint8_t*>(std::malloc(rounded));
    if (storage == nullptr)
        throw std::bad_alloc();
    // Bytes past the length hold spaces until something is written there.
    std::memset(storage, ' ', rounded);
    if (length_ > 0)
        std::memcpy(storage, data_, length_);
    // The old block is released only after its bytes were copied. Lent storage is left to its
    // owner.
    if (capacity_ > 0)
        std::free(data_);
    data_ = storage;
    capacity_ = static_cast<int32_t>(rounded);
}

void ByteBuffer::ReserveMore(uint64_t extra)
{
    // The sum is made in 64 bits, so it cannot wrap around before it is compared with the limit.
    const uint64_t size = length_ + extra;
    if (size > kMaxCapacity)
        throw std::length_error("ByteBuffer: more than 2 GiB requested");
    Reserve(static_cast<uint32_t>(size));
}

void ByteBuffer::Append(const void* bytes, uint32_t count)
{
    if (count == 0)
        return;
    // Appending part of our own bytes: remember where they are, since growing may move the storage.
    const auto* source = static_cast<const uint8_t*>(bytes);
    const bool inside = data_ != nullptr && source >= data_ && source < data_ + length_;
    const uint32_t offset = inside ? static_cast<uint32_t>(source - data_) : 0;
    ReserveMore(count);
    if (inside)
        source = data_ + offset;
    std::memmove(data_ + length_, source, count);
    length_ += count;
}

void ByteBuffer::AppendEntry(const void* key, uint32_t keyLength, const void* value, uint32_t valueLength)
{
    uint8_t header[8];
    uint32_t headerSize;
    const int valuePower = valueLength == 1   ? 0
                           : valueLength == 2 ? 1
                           : valueLength == 4 ? 2
                           : valueLength == 8 ? 3
                                              : -1;
    if (keyLength < 32 && valuePower >= 0)
    {
        // Key length in bits 2 to 6, and the value length as a power of two in the low bits: a key
        // of 5 and a value of 4 bytes give 0x80 + 20 + 2 = 0x96.
        header[0] = static_cast<uint8_t>(0x80 + 4 * keyLength + valuePower);
        headerSize = 1;
    }
    else if (keyLength >= 64 || valueLength >= 256)
    {
        if (keyLength > 0x7FFFFFFF || valueLength > 0x7FFFFFFF)
            throw std::length_error("ByteBuffer: entry too long");
        // Two 31-bit lengths fill 62 bits, which leaves the top two bits clear and so marks the
        // eight-byte form.
        const uint64_t packed = (uint64_t{keyLength} << 31) | valueLength;
        for (int i = 0; i < 8; ++i)
            header[i] = static_cast<uint8_t>(packed >> (56 - 8 * i));
        headerSize = 8;
    }
    else
    {
        // A key of 40 and a value of 10 bytes give 0x68 0x0A.
        header[0] = static_cast<uint8_t>(0x40 + keyLength);
        header[1] = static_cast<uint8_t>(valueLength);
        headerSize = 2;
    }
    Append(header, headerSize);
    Append(key, keyLength);
    Append(value, valueLength);
}

void ByteBuffer::Clear()
{
    length_ = 0;
    Rewind();
}

void ByteBuffer::Rewind()
{
    keyLength_ = 0;
    valueLength_ = 0;
    position_ = 0;
}

bool ByteBuffer::NextEntry()
{
    // The position is that of the current key, so adding both lengths leads to the next header.
    // After Rewind all three are 0 and this is the first entry.
    const uint64_t offset = uint64_t{position_} + keyLength_ + valueLength_;
    // Done before the checks, so after a false result the next call starts again at the first
    // entry.
    Rewind();
    if (offset >= length_)
        return false;
    const uint8_t* header = data_ + offset;
    const uint64_t headerSize = HeaderSize(header[0]);
    if (offset + headerSize > length_)
        return false;
    uint64_t keyLength, valueLength;
    if (headerSize == 1)
    {
        keyLength = (header[0] >> 2) & 0x1F;
        valueLength = uint64_t{1} << (header[0] & 3);
    }
    else if (headerSize == 2)
    {
        keyLength = header[0] & 0x3F;
        valueLength = header[1];
    }
    else
    {
        uint64_t packed = 0;
        for (int i = 0; i < 8; ++i)
            packed = (packed << 8) | header[i];
        keyLength = (packed >> 31) & 0x7FFFFFFF;
        valueLength = packed & 0x7FFFFFFF;
    }
    // An entry whose lengths run past the stored bytes ends the walk. The 64-bit sum cannot wrap,
    // even with two lengths of 31 bits.
    if (offset + headerSize + keyLength + valueLength > length_)
        return false;
    position_ = static_cast<uint32_t>(offset + headerSize);
    keyLength_ = static_cast<uint32_t>(keyLength);
    valueLength_ = static_cast<uint32_t>(valueLength);
    return true;
}
