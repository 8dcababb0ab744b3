/*
 * Keeps bytes in a vector that may be larger than its content: length_ ends the stored bytes, and
 * cursor_ is where the next read, write or search begins.
 */
#include "buff.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace refitter
{

Buff::Buff() : data_(512, 0) {}

void Buff::clear()
{
    std::fill(data_.begin(), data_.end(), 0);
    length_ = 0;
    cursor_ = 0;
    encrypted_ = false;
}

void Buff::put(const void* bytes, uint32_t count)
{
    if (encrypted_)
        throw std::string("trying to put data in an encrypted buffer");
    // Summed in 64 bits so that it cannot wrap. Putting 10 bytes at cursor 510 of 512 grows the
    // vector to 512 + 20 + 512 = 1044.
    if (uint64_t(cursor_) + count > data_.size())
        data_.resize(data_.size() + 2 * size_t(count) + 512, 0);
    std::memcpy(data_.data() + cursor_, bytes, count);
    cursor_ += count;
    // Overwriting earlier bytes must not shorten the content.
    length_ = std::max(length_, cursor_);
}

int64_t Buff::findEndMark() const
{
    if (encrypted_)
        throw std::string("trying to find delim in an encrypted buffer");
    // A cursor beyond the content gives an empty range, hence -2.
    const uint8_t* begin = data_.data() + std::min(cursor_, length_);
    const uint8_t* end = data_.data() + length_;
    const uint8_t* found = std::search(begin, end, std::begin(kEndMark), std::end(kEndMark));
    return found == end ? -2 : found - data_.data();
}

int32_t Buff::readInt32()
{
    if (uint64_t(cursor_) + 4 > length_)
        throw std::string("Trying to read beyond the buffer size");
    const uint8_t* at = data_.data() + cursor_;
    cursor_ += 4;
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

} // namespace refitter
