/*
 * Works out the user's folders from environment variables, and the program's own folder from the
 * name of the running file. ChooseClientFolders only computes; PublishClientFolders stores the
 * result in one process-wide object, which the getters hand out by reference. That object has no
 * lock, so it must be published before other threads read it.
 */
#include "services/client_folders.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace
{
ClientFolders publishedFolders;

// $variable/quorvane/ (the XDG rules ignore a relative value), else $HOME/homeFolder/quorvane/, else
// lastResort in the working folder.
std::string UserFolder(const char* variable, const char* homeFolder, const char* lastResort,
                       const char* (*environment)(const char*))
{
    const char* base = environment(variable);
    // "/cfg" gives "/cfg/quorvane/"; an unset, empty or relative value falls through to HOME.
    if (base != nullptr && base[0] == '/')
        return WithTrailingSlash(base) + "quorvane/";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] != '\0')
        return WithTrailingSlash(home) + homeFolder + "/quorvane/";
    return lastResort;
}

} // namespace

ClientFolders ChooseClientFolders(const std::string& dataRoot, const char* (*environment)(const char*))
{
    ClientFolders folders;
    folders.dataRoot = WithTrailingSlash(dataRoot);
    folders.settings = UserFolder("XDG_CONFIG_HOME", ".config", "quorvane-settings/", environment);
    // Built from settings, which therefore has to be filled first.
    folders.config = folders.settings + "config/";
    folders.cache = UserFolder("XDG_CACHE_HOME", ".cache", "quorvane-cache/", environment);
    return folders;
}

ClientFolders ChooseClientFolders(const std::string& dataRoot)
{
    return ChooseClientFolders(dataRoot, [](const char* name) -> const char* { return std::getenv(name); });
}

const ClientFolders& GetClientFolders()
{
    return publishedFolders;
}

void PublishClientFolders(const ClientFolders& folders)
{
    publishedFolders = folders;
}

const std::string& GetDataRoot()
{
    return publishedFolders.dataRoot;
}

const std::string& ConfigFolder()
{
    return publishedFolders.config;
}

std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string ProgramFolder()
{
    int32_t length = 0;
    const std::unique_ptr<char[]> folder = GetProgramDirectory(&length);
    // The length counts the closing separator, so "/usr/bin/" with length 9 is returned as the 8
    // characters "/usr/bin".
    if (folder == nullptr || length == 0)
        return std::string();
    // The root folder keeps its '/'.
    return length == 1 ? std::string(folder.get(), 1) : std::string(folder.get(), static_cast<std::size_t>(length - 1));
}

std::size_t ReadProgramName(char* buffer, std::size_t capacity)
{
    const ssize_t count = readlink("/proc/self/exe", buffer, capacity);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::unique_ptr<char[]> GetProgramDirectory(int32_t* length, ProgramNameReader read)
{
    if (length != nullptr)
        *length = 0;
    std::size_t capacity = kProgramNameFirstBuffer;
    for (;;)
    {
        // One more for the terminator.
        auto buffer = std::make_unique<char[]>(capacity + 1);
        const std::size_t count = read(buffer.get(), capacity);
        if (count == 0)
            return nullptr;
        // A completely filled buffer may hold a cut name, so a name of exactly 260 characters is
        // read again with room for 520.
        if (count < capacity)
        {
            std::size_t cut = count;
            // Stops just behind the last separator, or at 0 when there is none, which gives an
            // empty string rather than null.
            while (cut > 0 && buffer[cut - 1] != '/' && buffer[cut - 1] != '\\')
                --cut;
            buffer[cut] = '\0';
            if (length != nullptr)
                *length = static_cast<int32_t>(cut);
            return buffer;
        }
        // Doubling goes from 260 up to 16640, then 33280 is lowered to 32768; that size gets one
        // try, and this test ends the loop.
        if (capacity == kProgramNameLongestBuffer)
            return nullptr;
        capacity = std::min(capacity * 2, kProgramNameLongestBuffer);
    }
}
