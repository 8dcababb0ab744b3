// Builds small ustar archives and gzip files for the install tests.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

// One 512-byte ustar header; the checksum is filled in unless a wrong one is asked for.
inline std::string TarHeader(const std::string& name, char type, size_t size, const std::string& prefix = "",
                             const char* magic = "ustar", bool badChecksum = false, const char* sizeField = nullptr)
{
    std::string header(512, '\0');
    // The name field holds 100 bytes and the prefix field 155; longer text is cut so that it can't
    // run into the next field.
    std::memcpy(&header[0], name.data(), std::min<size_t>(name.size(), 100));
    std::snprintf(&header[100], 8, "%07o", 0644);
    // Eleven octal digits and a zero byte fill the field: a size of 10 becomes 00000000012.
    std::snprintf(&header[124], 12, "%011zo", size);
    if (sizeField != nullptr)
        std::memcpy(&header[124], sizeField, std::strlen(sizeField));
    std::snprintf(&header[136], 12, "%011o", 1700000000);
    header[156] = type;
    std::memcpy(&header[257], magic, std::strlen(magic));
    std::memcpy(&header[345], prefix.data(), std::min<size_t>(prefix.size(), 155));
    // The checksum is defined with its own field counted as eight spaces, so it must be summed
    // after the other fields are in place.
    std::memset(&header[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header)
        sum += c;
    std::snprintf(&header[148], 8, "%06o", badChecksum ? sum + 1 : sum);
    return header;
}

inline std::string TarData(const std::string& data)
{
    // Pads to whole 512-byte blocks: 500 bytes get 12 more, while 512 or none get nothing.
    return data + std::string((512 - data.size() % 512) % 512, '\0');
}

inline std::string TarFile(const std::string& name, const std::string& data)
{
    return TarHeader(name, '0', data.size()) + TarData(data);
}

inline std::string TarEnd()
{
    // Two zero blocks mark the end of a tar archive.
    return std::string(1024, '\0');
}

inline std::string Gzip(const std::string& data)
{
    std::string out(compressBound(data.size()) + 64, '\0');
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // One call is enough because the output buffer was sized for the worst case, with 64 bytes to
    // spare for the gzip wrapper.
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
