/*
 * Stores file records as text and uses them to avoid hashing files that have not changed.
 * ReadFileRecords and WriteFileRecords handle the file on disk, while ParseFileRecords and
 * FormatFileRecords convert its text. ScanDataFiles stamps each file it finds and calls Md5OfFile
 * only where the previous record has no digest for the same stamp, so passing one scan's records
 * to the next is what saves the reading. Parsing, formatting and scanning share one path rule, so
 * that a written path can be read back.
 */
#include "services/file_records.h"

#include "core/file_replace.h"
#include "core/md5.h"

#include <glog/logging.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// Upper-case digits are refused because ScanDataFiles compares digests as text, where another
// spelling would count as a change.
bool IsHexDigest(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The next space-separated field of line, consumed.
std::string_view TakeField(std::string_view& line)
{
    // Without a space the whole rest becomes the field and line is left empty, so the next field
    // fails its own check.
    const size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return field;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value)
{
    // "0" passes but "007" does not; the end check below also refuses trailing characters, as in
    // "12x".
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<FileRecord> ParseLine(std::string_view line, std::string& path)
{
    FileRecord record;
    if (!ReadNumber(TakeField(line), record.size) || !ReadNumber(TakeField(line), record.time))
        return std::nullopt;
    const std::string_view md5 = TakeField(line);
    if (md5 != "-")
    {
        if (!IsHexDigest(md5))
            return std::nullopt;
        record.md5 = md5;
    }
    // The path is whatever remains after three fields, so it may contain spaces: "12 34 - a b.png"
    // gives "a b.png".
    if (!IsPlainRelativePath(line))
        return std::nullopt;
    path = line;
    return record;
}

} // namespace

bool IsPlainRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\')
            return false;
    size_t start = 0;
    // The bound includes path.size() so that a closing '/' is caught: for "a/" the second round
    // starts at 2 and finds an empty part.
    while (start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

FileRecords ParseFileRecords(std::string_view text, std::string_view kind)
{
    FileRecords records;
    const size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos || text.substr(0, firstEnd) != kind)
        return records;
    text.remove_prefix(firstEnd + 1);
    int skipped = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        // A last line without its end was cut short.
        if (end == std::string_view::npos)
        {
            ++skipped;
            break;
        }
        std::string path;
        // A path that occurs twice keeps its last line.
        if (std::optional<FileRecord> record = ParseLine(text.substr(0, end), path))
            records[path] = std::move(*record);
        else
            ++skipped;
        text.remove_prefix(end + 1);
    }
    if (skipped > 0)
        LOG(WARNING) << "Skipped " << skipped << " unreadable line(s) of a " << kind << " file";
    return records;
}

std::string FormatFileRecords(const FileRecords& records, std::string_view kind)
{
    std::string text(kind);
    text += '\n';
    for (const auto& [path, record] : records)
    {
        // A line break inside a path would split its record in two, so such a path is left out.
        if (!IsPlainRelativePath(path))
            continue;
        text += std::to_string(record.size) + ' ' + std::to_string(record.time) + ' ' +
                (record.md5.empty() ? std::string("-") : record.md5) + ' ' + path + '\n';
    }
    return text;
}

FileRecords ReadFileRecords(const std::string& path, std::string_view kind)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error)
        return {};
    if (size > kMaxFileRecordsBytes)
    {
        LOG(WARNING) << path << " is too large to be read; it starts over";
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return ParseFileRecords(content.str(), kind);
}

bool WriteFileRecords(const std::string& path, const FileRecords& records, std::string_view kind)
{
    std::error_code error;
    // The error is not looked at here; the result comes from ReplaceFileContent alone.
    fs::create_directories(fs::path(path).parent_path(), error);
    return ReplaceFileContent(path, FormatFileRecords(records, kind));
}

std::optional<FileRecord> StampFile(const std::string& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    FileRecord record;
    record.size = fs::file_size(path, error);
    // The file can vanish after the check above, so each query is tested by itself.
    if (error)
        return std::nullopt;
    record.time = static_cast<int64_t>(fs::last_write_time(path, error).time_since_epoch().count());
    if (error)
        return std::nullopt;
    return record;
}

std::string Md5OfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    Md5 digest;
    char buffer[64 * 1024];
    while (in)
    {
        in.read(buffer, sizeof buffer);
        // The last read usually falls short and ends the loop, yet its bytes belong to the
        // content, so they are added before the stream is tested again.
        digest.update(buffer, static_cast<size_t>(in.gcount()));
    }
    // Tells a read error from the normal end of the file, so that no digest of partial content is
    // returned.
    if (in.bad())
        return {};
    digest.finalize();
    return digest.hexdigest();
}

ContentScan ScanDataFiles(const std::string& dataRoot, const FileRecords& previous)
{
    ContentScan scan;
    std::error_code error;
    const fs::path root(dataRoot);
    // The error-code overloads keep the walk from throwing; an error ends it, and the records
    // gathered so far are still returned.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
    {
        const std::string path = it->path().lexically_relative(root).generic_string();
        if (!IsPlainRelativePath(path))
            continue;
        // Stamped before hashing: if the file is written in between, the record keeps the older
        // stamp and the next scan hashes the file again.
        std::optional<FileRecord> record = StampFile(it->path().string());
        if (!record)
            continue;
        const auto known = previous.find(path);
        if (known != previous.end() && known->second.SameStamp(*record) && !known->second.md5.empty())
            record->md5 = known->second.md5;
        else
            record->md5 = Md5OfFile(it->path().string());
        if (record->md5.empty())
            continue;
        // A file that was only touched is hashed again but not listed, since its digest stays the
        // same.
        if (known != previous.end() && !known->second.md5.empty() && known->second.md5 != record->md5)
            scan.changed.push_back(path);
        scan.records[path] = std::move(*record);
    }
    if (error)
        LOG(WARNING) << "The content scan of " << dataRoot << " stopped: " << error.message();
    return scan;
}
