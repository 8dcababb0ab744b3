// A streaming reader of POSIX ustar archives: headers are checked (checksum, "ustar", strict octal
// numbers), extended and long-name headers are skipped, and an entry cut short is an error.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace refitter
{

struct TarEntry
{
    std::string name; // prefix "/" name
    char type = '0';
    uint64_t size = 0;
    int64_t mtime = 0;
};

class TarSink
{
public:
    virtual ~TarSink() = default;
    virtual void folder(const TarEntry& entry) = 0;
    // read(buffer, count) gives the entry's next bytes (0 at its end); the sink need not read them all.
    virtual void file(const TarEntry& entry, const std::function<size_t(char*, size_t)>& read) = 0;
};

// Reads the archive to two zero blocks or its end. Throws the text "error unpacking " + archiveName when
// a header or an entry is damaged.
void ReadTar(std::istream& in, const std::string& archiveName, TarSink& sink);

} // namespace refitter
