// Where the client finds its data and keeps its settings, log and caches; chosen once at start-up.
//
// On Linux the data folder is read-only, so what the client writes lives in the user's folders:
// settings under $XDG_CONFIG_HOME/quorvane (config/UserConfig.xml, config/dialogs.xml and quorvane.log),
// caches under $XDG_CACHE_HOME/quorvane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ClientFolders
{
    // Each ends in '/'.
    std::string dataRoot;
    std::string settings;
    std::string config;
    std::string cache;
};

// The folders for this user. environment looks a variable up (null when unset); dataRoot is already
// chosen (the "data" option, else the program's folder).
ClientFolders ChooseClientFolders(const std::string& dataRoot, const char* (*environment)(const char*));
// The same from the process's environment.
ClientFolders ChooseClientFolders(const std::string& dataRoot);

// The chosen folders; empty strings before start-up publishes them.
const ClientFolders& GetClientFolders();
void PublishClientFolders(const ClientFolders& folders);

// The data root, and the settings' config folder (the tutorial reads tutorial.xml there).
const std::string& GetDataRoot();
const std::string& ConfigFolder();

// The folder with a '/' at its end.
std::string WithTrailingSlash(std::string folder);

// The folder of the running program, without a trailing '/'; empty when the system does not tell.
std::string ProgramFolder();

// Copies at most `capacity` characters of the running program's file name into buffer (no terminator) and
// answers how many it copied: `capacity` when the name was cut, 0 when the system does not tell.
using ProgramNameReader = std::size_t (*)(char* buffer, std::size_t capacity);
// Reads the name from /proc/self/exe.
std::size_t ReadProgramName(char* buffer, std::size_t capacity);

// The folder of the running program with its closing separator (after the last '/' or '\'), zero-terminated;
// an empty string when the name has no separator. The buffer starts at 260 characters and doubles up to
// 32768; a name that does not fit, or none, gives null. length (may be null) gets the character count, 0 on
// failure.
inline constexpr std::size_t kProgramNameFirstBuffer = 260;
inline constexpr std::size_t kProgramNameLongestBuffer = 32768;
std::unique_ptr<char[]> GetProgramDirectory(int32_t* length, ProgramNameReader read = ReadProgramName);
