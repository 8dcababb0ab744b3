/*
 * Walks an archive front to back without seeking, one 512-byte header at a time, and passes
 * folders and files to the sink. File contents are pulled by the sink through a callback that
 * cannot read past the entry. Afterwards the loop skips the unread rest and the padding, which
 * puts the stream at the next header whatever the sink consumed.
 */
#include "tar_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace refitter
{
namespace
{

constexpr size_t kBlock = 512;

// Optional leading blanks, one or more octal digits, then only NULs or blanks to the field's end.
std::optional<uint64_t> ReadOctal(const char* field, size_t width)
{
    size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, ++digits)
    {
        // The next digit needs three free bits at the top; stopping once any of the highest four
        // is in use keeps the value from wrapping.
        if (value >> 60)
            return std::nullopt;
        value = value * 8 + uint64_t(field[i] - '0');
    }
    if (digits == 0)
        return std::nullopt;
    for (; i < width; ++i)
        if (field[i] != '\0' && field[i] != ' ')
            return std::nullopt;
    return value;
}

std::string FieldText(const char* field, size_t width)
{
    // A name that fills its field has no closing NUL, so the length is bounded by the width.
    return std::string(field, strnlen(field, width));
}

bool ChecksumMatches(const char* header)
{
    const std::optional<uint64_t> stored = ReadOctal(header + 148, 8);
    if (!stored)
        return false;
    uint64_t sum = 0;
    // The checksum is defined with its own eight bytes counted as blanks, and the bytes are summed
    // as unsigned.
    for (size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? uint8_t(' ') : uint8_t(header[i]);
    return sum == *stored;
}

bool ReadBlock(std::istream& in, char* block, bool& partial)
{
    in.read(block, kBlock);
    const std::streamsize got = in.gcount();
    // Tells a stream that ends between blocks, which is accepted, from one cut inside a block.
    partial = got > 0 && got < std::streamsize(kBlock);
    return got == std::streamsize(kBlock);
}

} // namespace

void ReadTar(std::istream& in, const std::string& archiveName, TarSink& sink)
{
    // Thrown as a std::string, so a handler for std::exception does not catch it.
    const std::string error = "error unpacking " + archiveName;
    char header[kBlock];
    int zeroBlocks = 0;
    for (;;)
    {
        bool partial = false;
        if (!ReadBlock(in, header, partial))
        {
            if (partial)
                throw error;
            return;
        }
        if (std::all_of(header, header + kBlock, [](char c) { return c == '\0'; }))
        {
            if (++zeroBlocks == 2)
                return;
            continue;
        }
        // Only two zero blocks in a row end the archive; a single one before a header is passed
        // over.
        zeroBlocks = 0;
        if (std::memcmp(header + 257, "ustar", 5) != 0 || !ChecksumMatches(header))
            throw error;
        const std::optional<uint64_t> size = ReadOctal(header + 124, 12);
        const std::optional<uint64_t> mtime = ReadOctal(header + 136, 12);
        if (!size || !mtime)
            throw error;

        TarEntry entry;
        const std::string prefix = FieldText(header + 345, 155);
        entry.name = FieldText(header, 100);
        // Prefix "data/maps" and name "a.bin" give "data/maps/a.bin".
        if (!prefix.empty())
            entry.name = prefix + "/" + entry.name;
        entry.type = header[156];
        entry.size = *size;
        entry.mtime = static_cast<int64_t>(*mtime);

        uint64_t left = entry.size;
        // Refers to this iteration's locals, so the sink must not keep it after file() returns.
        const auto read = [&](char* buffer, size_t count) -> size_t
        {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(count, left));
            if (want == 0)
                return 0;
            in.read(buffer, static_cast<std::streamsize>(want));
            if (in.gcount() != std::streamsize(want))
                throw error;
            left -= want;
            return want;
        };
        switch (entry.type)
        {
        case '5':
            sink.folder(entry);
            break;
        case '1': case '2': case '3': case '4': case '6': case '7':
        case 'x': case 'g': case 'L': case 'K':
            break; // links, devices, extended and long-name headers: nothing is created
        default:
            sink.file(entry, read);
            break;
        }
        // Whatever the sink left of the entry, and the padding to the next block.
        const uint64_t padded = left + (kBlock - entry.size % kBlock) % kBlock;
        char skip[kBlock];
        // With size 1300 and 1000 bytes read by the sink, 300 are left and the padding is 236, so
        // 536 are skipped in steps of 512 and 24. The outer remainder makes the padding 0, not
        // 512, for sizes that fill their blocks.
        for (uint64_t remaining = padded; remaining > 0;)
        {
            const size_t step = static_cast<size_t>(std::min<uint64_t>(remaining, kBlock));
            in.read(skip, static_cast<std::streamsize>(step));
            if (in.gcount() != std::streamsize(step))
                throw error;
            remaining -= step;
        }
    }
}

} // namespace refitter
