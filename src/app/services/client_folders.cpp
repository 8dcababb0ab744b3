/*
 * Works out the data, settings and cache folders and holds the published choice for the rest of
 * the program. Choosing only computes names and touches no disk; the getters return references
 * into one shared record, whose strings stay empty until PublishClientFolders has run. A later
 * publication overwrites that same record, so references handed out earlier show the new values.
 */
#include "app/services/client_folders.h"

#include <cstdlib>

namespace
{
ClientFolders publishedFolders;

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// $variable/quorvane/ (the XDG rules ignore a relative value), else $HOME/homeFolder/quorvane/, else
// lastResort in the working folder.
std::string UserFolder(const char* variable, const char* homeFolder, const char* lastResort,
                       const char* (*environment)(const char*))
{
    const char* base = environment(variable);
    if (base != nullptr && base[0] == '/')
        return WithSlash(base) + "quorvane/";
    const char* home = environment("HOME");
    if (home != nullptr && home[0] != '\0')
        return WithSlash(home) + homeFolder + "/quorvane/";
    return lastResort;
}

} // namespace

ClientFolders ChooseClientFolders(const std::string& dataRoot, const char* (*environment)(const char*))
{
    ClientFolders folders;
    folders.dataRoot = WithSlash(dataRoot);
    // With no XDG_CONFIG_HOME and HOME=/home/u the settings go to /home/u/.config/quorvane/, and
    // config below becomes /home/u/.config/quorvane/config/.
    folders.settings = UserFolder("XDG_CONFIG_HOME", ".config", "quorvane-settings/", environment);
    folders.config = folders.settings + "config/";
    folders.cache = UserFolder("XDG_CACHE_HOME", ".cache", "quorvane-cache/", environment);
    return folders;
}

ClientFolders ChooseClientFolders(const std::string& dataRoot)
{
    // std::getenv returns char*, so its address doesn't fit the parameter's type; the lambda
    // adapts it.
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
