// Where the client finds its data and keeps its settings, log and caches; chosen once at start-up.
//
// On Linux the data folder is read-only, so what the client writes lives in the user's folders:
// settings under $XDG_CONFIG_HOME/quorvane (config/UserConfig.xml, config/dialogs.xml and quorvane.log),
// caches under $XDG_CACHE_HOME/quorvane.
#pragma once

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
