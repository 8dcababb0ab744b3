/*
 * Computes MD5 digests piece by piece. update collects input into 64-byte blocks and hands each
 * full one to transform, which mixes it into the four state words. finalize pads the rest, appends
 * the length and stores the digest; after it update does nothing, and before it hexdigest returns
 * an empty text. md5Hex makes these calls in order for a single buffer.
 */
#include "md5.h"

#include <algorithm>
#include <cstring>

namespace refitter
{
namespace
{

// Entry i is added in step i of transform, so the order matters as much as the values.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// count must be 1 to 31, since a shift by 32 is undefined; kShifts holds 4 to 23.
inline uint32_t rotateLeft(uint32_t value, int count)
{
    return (value << count) | (value >> (32 - count));
}

} // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::transform(const uint8_t block[64])
{
    uint32_t words[16];
    // Words are assembled with the lowest byte first, whatever the machine's own byte order.
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
                   uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        // Each group of 16 steps uses every word once, in its own order: steps 16, 17 and 18 take
        // words 1, 6 and 11.
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = b + rotateLeft(a + f + kSines[i] + words[g], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state before it, which chains the blocks together.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::update(const void* bytes, size_t count)
{
    if (finalized_)
        return;
    const auto* input = static_cast<const uint8_t*>(bytes);
    // Bytes waiting in the buffer, 0 to 63, worked out before the count grows. After 100 bytes 36
    // wait; 30 more fill the block with 28 and leave 2.
    size_t used = (bitCount_ / 8) % 64;
    bitCount_ += uint64_t(count) * 8;
    if (used > 0)
    {
        const size_t take = std::min(count, 64 - used);
        std::memcpy(buffer_ + used, input, take);
        used += take;
        input += take;
        count -= take;
        if (used < 64)
            return;
        transform(buffer_);
    }
    for (; count >= 64; input += 64, count -= 64)
        transform(input);
    std::memcpy(buffer_, input, count);
}

void Md5::finalize()
{
    if (finalized_)
        return;
    // The length is saved first because the padding passes through update, which raises bitCount_.
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bitCount_ >> (8 * i));
    const size_t used = (bitCount_ / 8) % 64;
    // Pads up to 8 bytes short of a block: 55 waiting bytes need 1, but 56 leave no room for the
    // length and need 64, the whole pad array.
    const size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t pad[64] = {0x80};
    update(pad, padding);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest_[i * 4 + j] = uint8_t(state_[i] >> (8 * j));
    std::memset(buffer_, 0, sizeof buffer_);
    bitCount_ = 0;
    // Set last, because update ignores input once it is set.
    finalized_ = true;
}

std::string Md5::hexdigest() const
{
    if (!finalized_)
        return "";
    static const char digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        text[i * 2] = digits[digest_[i] >> 4];
        text[i * 2 + 1] = digits[digest_[i] & 15];
    }
    return text;
}

std::string md5Hex(const void* bytes, size_t count)
{
    Md5 digest;
    digest.update(bytes, count);
    digest.finalize();
    return digest.hexdigest();
}

} // namespace refitter
