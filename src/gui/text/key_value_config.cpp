/*
 * Reads a whole file into memory and scans it once by index, storing each pair through set.
 * Handling of a line stops at its line end and leaves that to the main loop to step over, so CR,
 * LF and CR LF all work. Parsing adds to the pairs already held.
 */
#include "gui/text/key_value_config.h"

#include <IFileSystem.h>
#include <IReadFile.h>

#include <vector>

namespace qvgui
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

std::optional<KeyValueConfig> KeyValueConfig::load(irr::io::IFileSystem* files, const irr::io::path& path)
{
    irr::io::IReadFile* file = files->createAndOpenFile(path);
    if (!file)
        return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(file->getSize() > 0 ? file->getSize() : 0));
    // The read may give fewer bytes than asked or a negative count; only the bytes it reports are
    // parsed, and a failed read leaves no pairs.
    const irr::s32 read = bytes.empty() ? 0 : file->read(bytes.data(), static_cast<irr::u32>(bytes.size()));
    file->drop();
    KeyValueConfig config;
    config.parse(std::string(bytes.data(), read > 0 ? static_cast<std::size_t>(read) : 0));
    return config;
}

void KeyValueConfig::parse(const std::string& text)
{
    std::size_t at = 0;
    const std::size_t end = text.size();
    const auto skipLine = [&]
    {
        while (at < end && !IsLineEnd(text[at]))
            ++at;
    };
    while (at < end)
    {
        const char c = text[at];
        if (IsBlank(c) || IsLineEnd(c))
        {
            ++at;
            continue;
        }
        if (c == '#')
        {
            skipLine();
            continue;
        }
        const std::size_t keyStart = at;
        // The key ends at its first blank, so "a b = 1" sets "a" and the loop below passes over
        // "b".
        while (at < end && !IsBlank(text[at]) && !IsLineEnd(text[at]) && text[at] != '=')
            ++at;
        const std::string key = text.substr(keyStart, at - keyStart);
        // Up to "=" on the same line; a line without one gives no pair.
        while (at < end && text[at] != '=' && !IsLineEnd(text[at]) && text[at] != '#')
            ++at;
        if (at >= end || text[at] != '=')
        {
            skipLine();
            continue;
        }
        ++at;
        while (at < end && IsBlank(text[at]))
            ++at;
        const std::size_t valueStart = at;
        // A value may hold "=" but not "#": "k = a=b  # note" gives "a=b" once the blanks before
        // "#" are trimmed.
        while (at < end && !IsLineEnd(text[at]) && text[at] != '#')
            ++at;
        std::size_t valueEnd = at;
        while (valueEnd > valueStart && IsBlank(text[valueEnd - 1]))
            --valueEnd;
        set(key, text.substr(valueStart, valueEnd - valueStart));
        if (at < end && text[at] == '#')
            skipLine();
    }
}

std::string KeyValueConfig::get(const std::string& key) const
{
    const auto found = Values.find(key);
    return found == Values.end() ? std::string() : found->second;
}

} // namespace qvgui
