// "key = value" text files: one pair a line, "#" comments, blanks around keys and values dropped. A key
// given again replaces the earlier value.
#pragma once

#include <irrString.h>
#include <path.h>

#include <map>
#include <optional>
#include <string>

namespace irr::io
{
class IFileSystem;
}

namespace qvgui
{

class KeyValueConfig
{
public:
    // The pairs of the file, or nothing when it does not open.
    static std::optional<KeyValueConfig> load(irr::io::IFileSystem* files, const irr::io::path& path);
    void parse(const std::string& text);

    void set(const std::string& key, const std::string& value) { Values[key] = value; }
    // Empty when the key is absent.
    std::string get(const std::string& key) const;

private:
    std::map<std::string, std::string> Values;
};

} // namespace qvgui
