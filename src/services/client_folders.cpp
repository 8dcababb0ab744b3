#include "services/client_folders.h"

#include <cstdlib>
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
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}
