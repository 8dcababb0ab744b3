// What the client remembers of files between runs: per file (by its path relative to a root folder) its size
// and modification time when last seen, and for the content database (md5.db) its MD5. The texture cache's
// list of converted sources (Textures_Generated.txt) keeps the same records without digests.
//
// Both files are text: a first line naming the file's kind and version, then one line per file,
// "<size> <time> <md5 or -> <path>". Every line that does not read whole is skipped: its file simply counts
// as unknown and is looked at again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileRecord
{
    uint64_t size = 0;
    // The modification time, in the file clock's ticks.
    int64_t time = 0;
    // 32 lower-case hexadecimal digits; empty where none is kept.
    std::string md5;

    bool SameStamp(const FileRecord& other) const { return size == other.size && time == other.time; }
    bool operator==(const FileRecord& other) const = default;
};
using FileRecords = std::map<std::string, FileRecord>;

inline constexpr std::string_view kContentDatabaseKind = "quorvane-md5db 1";
inline constexpr std::string_view kGeneratedTexturesKind = "quorvane-generated-textures 1";
// Larger files are not read (they start over empty).
inline constexpr uint64_t kMaxFileRecordsBytes = 64ull * 1024 * 1024;

// A path below its root: relative, '/'-separated, no empty, "." or ".." part, no control character.
bool IsPlainRelativePath(std::string_view path);

FileRecords ParseFileRecords(std::string_view text, std::string_view kind);
std::string FormatFileRecords(const FileRecords& records, std::string_view kind);
// Empty records when the file is missing, too large or of another kind.
FileRecords ReadFileRecords(const std::string& path, std::string_view kind);
// Written aside and renamed; the folder is made when missing. False when it could not be written.
bool WriteFileRecords(const std::string& path, const FileRecords& records, std::string_view kind);

// The size and time of a regular file; nothing when it is not one.
std::optional<FileRecord> StampFile(const std::string& path);

// The content scan: every regular file below the data folder with its stamp and MD5. A file whose stamp
// matches its previous record keeps that record's digest unread; the others are read and hashed. Files whose
// digest differs from their previous record are listed as changed (new files are not).
struct ContentScan
{
    FileRecords records;
    std::vector<std::string> changed;
};
ContentScan ScanDataFiles(const std::string& dataRoot, const FileRecords& previous);

// The MD5 of a file's content, read in pieces; empty when it cannot be read.
std::string Md5OfFile(const std::string& path);
