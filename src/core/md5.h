// MD5 (RFC 1321): the digest the patch server compares installed files by, and the client's content
// database (md5.db) records of its data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Md5
{
public:
    Md5();
    void update(const void* bytes, size_t count);
    // Pads, appends the length and produces the digest; does nothing once finalized.
    void finalize();
    // The 32 lower-case hexadecimal digits of a finalized digest; empty before finalize.
    std::string hexdigest() const;

private:
    void transform(const uint8_t block[64]);

    bool finalized_ = false;
    uint8_t buffer_[64] = {};
    uint64_t bitCount_ = 0;
    uint32_t state_[4];
    uint8_t digest_[16] = {};
};

// The 32 lower-case hexadecimal digits of the digest of the bytes.
std::string Md5Hex(const void* bytes, size_t count);
