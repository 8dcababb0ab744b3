/*
 * Computes MD5 digests from input delivered in pieces of any length. Update counts the bits, fills
 * a 64-byte buffer and passes each full block to transform, which folds it into the four words of
 * state_. Finalize pads the message through that same update path, then writes state_ out as
 * digest bytes, which hexdigest turns into text. The order is therefore update as often as needed,
 * finalize once, then hexdigest; an object yields one digest and has no way to start over.
 */
#include "core/md5.h"

#include <algorithm>
#include <cstring>

namespace
{

// One additive constant per step, taken in index order by transform: entries 0 to 15 serve the
// first round, 16 to 31 the second, and so on.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Count must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit value. The
// steps below use 4 to 23.
inline uint32_t rotateLeft(uint32_t value, int count)
{
    return (value << count) | (value >> (32 - count));
}

} // namespace

// These four words are the starting state MD5 prescribes; with any other start no digest would
// match those of other MD5 tools.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// The 64 steps written out: the round functions and constants are fixed per step, which lets the compiler
// keep everything in registers.
#define QV_MD5_STEP(f, a, b, c, d, word, constant, shift)                                                       \
    a += f(b, c, d) + (word) + (constant);                                                                      \
    a = rotateLeft(a, shift) + b;

namespace
{
// Picks bit by bit: where x has a 1 the result takes y's bit, elsewhere z's. The xor form does
// this without computing ~x.
inline uint32_t roundF(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// The same selection with z as the selector: a 1 in z takes x's bit, a 0 takes y's.
inline uint32_t roundG(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t roundH(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t roundI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
} // namespace

// Folds one 64-byte block into state_. Blocks must arrive in message order, since each starts from
// the state the previous one left.
void Md5::transform(const uint8_t block[64])
{
    uint32_t w[16];
    // Words are assembled low byte first whatever the machine's byte order: bytes 01 02 03 04 give
    // 0x04030201. The casts come before the shifts because a plain byte would be promoted to
    // signed int, which << 24 can overflow.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    // The steps work on copies, since the old state_ is still needed at the end, where the results
    // are added to it modulo 2^32.
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    const uint32_t* k = kSines;

    // The register arguments rotate by one place per step, so four steps renew each of a, b, c and
    // d once. Counting i from 0 within a round, the word index is i in the first round, (5i + 1) %
    // 16 in the second, (3i + 5) % 16 in the third and 7i % 16 in the fourth. For i = 3 the second
    // round thus reads w[0].
    QV_MD5_STEP(roundF, a, b, c, d, w[0], k[0], 7)
    QV_MD5_STEP(roundF, d, a, b, c, w[1], k[1], 12)
    QV_MD5_STEP(roundF, c, d, a, b, w[2], k[2], 17)
    QV_MD5_STEP(roundF, b, c, d, a, w[3], k[3], 22)
    QV_MD5_STEP(roundF, a, b, c, d, w[4], k[4], 7)
    QV_MD5_STEP(roundF, d, a, b, c, w[5], k[5], 12)
    QV_MD5_STEP(roundF, c, d, a, b, w[6], k[6], 17)
    QV_MD5_STEP(roundF, b, c, d, a, w[7], k[7], 22)
    QV_MD5_STEP(roundF, a, b, c, d, w[8], k[8], 7)
    QV_MD5_STEP(roundF, d, a, b, c, w[9], k[9], 12)
    QV_MD5_STEP(roundF, c, d, a, b, w[10], k[10], 17)
    QV_MD5_STEP(roundF, b, c, d, a, w[11], k[11], 22)
    QV_MD5_STEP(roundF, a, b, c, d, w[12], k[12], 7)
    QV_MD5_STEP(roundF, d, a, b, c, w[13], k[13], 12)
    QV_MD5_STEP(roundF, c, d, a, b, w[14], k[14], 17)
    QV_MD5_STEP(roundF, b, c, d, a, w[15], k[15], 22)

    QV_MD5_STEP(roundG, a, b, c, d, w[1], k[16], 5)
    QV_MD5_STEP(roundG, d, a, b, c, w[6], k[17], 9)
    QV_MD5_STEP(roundG, c, d, a, b, w[11], k[18], 14)
    QV_MD5_STEP(roundG, b, c, d, a, w[0], k[19], 20)
    QV_MD5_STEP(roundG, a, b, c, d, w[5], k[20], 5)
    QV_MD5_STEP(roundG, d, a, b, c, w[10], k[21], 9)
    QV_MD5_STEP(roundG, c, d, a, b, w[15], k[22], 14)
    QV_MD5_STEP(roundG, b, c, d, a, w[4], k[23], 20)
    QV_MD5_STEP(roundG, a, b, c, d, w[9], k[24], 5)
    QV_MD5_STEP(roundG, d, a, b, c, w[14], k[25], 9)
    QV_MD5_STEP(roundG, c, d, a, b, w[3], k[26], 14)
    QV_MD5_STEP(roundG, b, c, d, a, w[8], k[27], 20)
    QV_MD5_STEP(roundG, a, b, c, d, w[13], k[28], 5)
    QV_MD5_STEP(roundG, d, a, b, c, w[2], k[29], 9)
    QV_MD5_STEP(roundG, c, d, a, b, w[7], k[30], 14)
    QV_MD5_STEP(roundG, b, c, d, a, w[12], k[31], 20)

    QV_MD5_STEP(roundH, a, b, c, d, w[5], k[32], 4)
    QV_MD5_STEP(roundH, d, a, b, c, w[8], k[33], 11)
    QV_MD5_STEP(roundH, c, d, a, b, w[11], k[34], 16)
    QV_MD5_STEP(roundH, b, c, d, a, w[14], k[35], 23)
    QV_MD5_STEP(roundH, a, b, c, d, w[1], k[36], 4)
    QV_MD5_STEP(roundH, d, a, b, c, w[4], k[37], 11)
    QV_MD5_STEP(roundH, c, d, a, b, w[7], k[38], 16)
    QV_MD5_STEP(roundH, b, c, d, a, w[10], k[39], 23)
    QV_MD5_STEP(roundH, a, b, c, d, w[13], k[40], 4)
    QV_MD5_STEP(roundH, d, a, b, c, w[0], k[41], 11)
    QV_MD5_STEP(roundH, c, d, a, b, w[3], k[42], 16)
    QV_MD5_STEP(roundH, b, c, d, a, w[6], k[43], 23)
    QV_MD5_STEP(roundH, a, b, c, d, w[9], k[44], 4)
    QV_MD5_STEP(roundH, d, a, b, c, w[12], k[45], 11)
    QV_MD5_STEP(roundH, c, d, a, b, w[15], k[46], 16)
    QV_MD5_STEP(roundH, b, c, d, a, w[2], k[47], 23)

    QV_MD5_STEP(roundI, a, b, c, d, w[0], k[48], 6)
    QV_MD5_STEP(roundI, d, a, b, c, w[7], k[49], 10)
    QV_MD5_STEP(roundI, c, d, a, b, w[14], k[50], 15)
    QV_MD5_STEP(roundI, b, c, d, a, w[5], k[51], 21)
    QV_MD5_STEP(roundI, a, b, c, d, w[12], k[52], 6)
    QV_MD5_STEP(roundI, d, a, b, c, w[3], k[53], 10)
    QV_MD5_STEP(roundI, c, d, a, b, w[10], k[54], 15)
    QV_MD5_STEP(roundI, b, c, d, a, w[1], k[55], 21)
    QV_MD5_STEP(roundI, a, b, c, d, w[8], k[56], 6)
    QV_MD5_STEP(roundI, d, a, b, c, w[15], k[57], 10)
    QV_MD5_STEP(roundI, c, d, a, b, w[6], k[58], 15)
    QV_MD5_STEP(roundI, b, c, d, a, w[13], k[59], 21)
    QV_MD5_STEP(roundI, a, b, c, d, w[4], k[60], 6)
    QV_MD5_STEP(roundI, d, a, b, c, w[11], k[61], 10)
    QV_MD5_STEP(roundI, c, d, a, b, w[2], k[62], 15)
    QV_MD5_STEP(roundI, b, c, d, a, w[9], k[63], 21)

    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

#undef QV_MD5_STEP

// Gives the same digest however the input is split. Between calls buffer_ holds the bytes of the
// unfinished block, and their number is derived from bitCount_ rather than stored. Input after
// finalize is ignored.
void Md5::update(const void* bytes, size_t count)
{
    if (finalized_)
        return;
    const auto* input = static_cast<const uint8_t*>(bytes);
    // Must be read before bitCount_ grows, as it tells how many bytes earlier calls left in
    // buffer_.
    size_t used = (bitCount_ / 8) % 64;
    bitCount_ += uint64_t(count) * 8;
    if (used > 0)
    {
        // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 go on to the
        // code below.
        const size_t take = std::min(count, 64 - used);
        std::memcpy(buffer_ + used, input, take);
        used += take;
        input += take;
        count -= take;
        // The block is still incomplete, so transforming it now would hash stale bytes behind the
        // new ones.
        if (used < 64)
            return;
        transform(buffer_);
    }
    // Full blocks are hashed straight from the input without passing through buffer_.
    for (; count >= 64; input += 64, count -= 64)
        transform(input);
    // Fewer than 64 bytes remain, and any earlier partial block has been used up, so they go to
    // the start of buffer_.
    std::memcpy(buffer_, input, count);
}

void Md5::finalize()
{
    if (finalized_)
        return;
    // The length is saved, low byte first, before padding, because update also adds the padding to
    // bitCount_.
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bitCount_ >> (8 * i));
    const size_t used = (bitCount_ / 8) % 64;
    // Padding runs to 56 bytes into a block, leaving 8 for the length. With 3 bytes used it is 53;
    // with 60 used it is 60, spilling into another block. It is at least 1, for the 0x80 marker,
    // and at most 64, the size of pad.
    const size_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t pad[64] = {0x80};
    update(pad, padding);
    update(length, 8);
    // Each state word is written low byte first, mirroring how transform reads words.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest_[i * 4 + j] = uint8_t(state_[i] >> (8 * j));
    std::memset(buffer_, 0, sizeof buffer_);
    bitCount_ = 0;
    // Set last, because the two update calls above would do nothing once it is true.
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
        // The high half of the byte comes first: 0xa7 becomes "a7".
        text[i * 2] = digits[digest_[i] >> 4];
        text[i * 2 + 1] = digits[digest_[i] & 15];
    }
    return text;
}

std::string Md5Hex(const void* bytes, size_t count)
{
    Md5 digest;
    digest.update(bytes, count);
    digest.finalize();
    return digest.hexdigest();
}

