/*
 * Checks bounds for payload reads and writes and moves the cursor only after a check passes.
 * Fixed-width reads and writes funnel through ReadBytes and WriteBytes; strings do their own
 * check. A failed read throws, while a failed append only sets a flag that lasts until Clear.
 */
#include "net/bufio.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "the wire is little-endian; add byte swaps here");

std::string BufIn::ReadString()
{
    if (Remaining() == 0)
        throw std::string(kStringNotTerminated);
    const uint8_t* start = data_ + position_;
    const void* zero = std::memchr(start, 0, Remaining());
    if (zero == nullptr)
        throw std::string(kStringNotTerminated);
    const uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - start);
    // The extra one steps over the zero: "ab" moves the cursor by 3.
    position_ += length + 1;
    return std::string(reinterpret_cast<const char*>(start), length);
}

// The span views the payload without copying, so it is valid only as long as the payload is.
std::span<const uint8_t> BufIn::ReadBytes(uint32_t count)
{
    if (count > Remaining())
        throw std::string(kMessageTooShort);
    std::span<const uint8_t> bytes(data_ + position_, count);
    position_ += count;
    return bytes;
}

BufOut::BufOut(uint32_t capacity) : owned_(capacity), data_(owned_.data()), capacity_(capacity) {}

BufOut::BufOut(uint8_t* storage, uint32_t capacity) : data_(storage), capacity_(capacity) {}

void BufOut::WriteString(const std::string& text)
{
    // A zero inside the text would end it early on the other side: send what the reader will see.
    const size_t size = std::min(text.size(), text.find('\0'));
    // Held in 64 bits so that the sum in the check below cannot wrap.
    const uint64_t width = uint64_t(size) + 1;
    requested_ += width;
    if (length_ + width >= capacity_)
    {
        overflow_ = true;
        return;
    }
    std::memcpy(data_ + length_, text.data(), size);
    data_[length_ + size] = 0;
    length_ += static_cast<uint32_t>(width);
}

void BufOut::WriteBytes(const void* bytes, uint32_t count)
{
    requested_ += count;
    // One byte stays unused: the default capacity of 0x10000 holds at most 65535 bytes, which
    // still fits a 16-bit length.
    if (uint64_t(length_) + count >= capacity_)
    {
        overflow_ = true;
        return;
    }
    if (count > 0)
        std::memcpy(data_ + length_, bytes, count);
    length_ += count;
}

void BufOut::Clear()
{
    length_ = 0;
    requested_ = 0;
    overflow_ = false;
}
