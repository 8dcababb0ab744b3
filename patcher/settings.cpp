/*
 * Gathers what the updater needs to start and to hand over at its end. Settings come first:
 * readSettings changes just the fields the ini file names, then loadServerAddress turns a channel
 * name or a missing address into a host and port. The executable's path is cached on first use and
 * serves the restart. Failures that cannot be continued from go to internalErrorBox, which does
 * not return, so its callers have no error path after it.
 */
#include "settings.h"

#include "files.h"
#include "install.h"
#include "patcher.h"
#include "patcher_presenter.h"

#include <platform/process_start.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace refitter
{
namespace
{

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

// Empty until captureModulePath fills it; getModulePath takes emptiness as the sign that the path
// is still to be read.
std::string& ModulePath()
{
    static std::string path;
    return path;
}

struct Channel
{
    const char* name;
    const char* address; // the host and port the build was configured with
};

ErrorBox g_errorBox = nullptr;

// The order matters: loadServerAddress takes the first entry when the settings name no server.
const Channel kChannels[] = {
    {"public", QV_PATCH_HOST_PUBLIC ":30030"},
    {"beta", QV_PATCH_HOST_BETA ":30032"},
};

} // namespace

std::map<std::string, std::string> ReadProfileSection(std::istream& in, const std::string& section)
{
    std::map<std::string, std::string> keys;
    const std::string wanted = Lower(section);
    bool inSection = false;
    std::string line;
    while (std::getline(in, line))
    {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[')
        {
            const size_t close = text.find(']');
            // A header without "]" ends the current section and opens none. Text after the bracket
            // is ignored, so "[ Refitter ] x" still matches "refitter".
            inSection = close != std::string::npos && Lower(Trim(text.substr(1, close - 1))) == wanted;
            continue;
        }
        const size_t equals = text.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        const std::string key = Lower(Trim(text.substr(0, equals)));
        std::string value = Trim(text.substr(equals + 1));
        // The length check keeps a lone quote as it is, since the same character would count as
        // both ends. Blanks inside the quotes survive, because trimming came earlier: " a " in
        // quotes keeps its blanks.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() > 8191)
            value.resize(8191);
        // emplace leaves an existing key alone, which is what makes the first occurrence win.
        keys.emplace(key, value);
    }
    return keys;
}

bool readSettings(const std::string& folder, RefitterSettings& settings)
{
    const std::string path = folder + "refitter.ini";
    std::string content;
    // Something there that is not a regular file is taken as no settings file.
    if (!ReadRegularFile(path, content))
        return false;
    std::istringstream in(content);
    const std::map<std::string, std::string> keys = ReadProfileSection(in, "Refitter");
    // A missing key and an empty value look the same to the code below, so both leave the default
    // in place.
    const auto value = [&](const char* key)
    {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    };
    const std::string url = Trim(value("url"));
    if (!url.empty())
        settings.serverAddress = url;
    const std::string compatibility = value("check_compatibility");
    // Values are compared as written, unlike keys: "True" does not match and leaves the check off.
    if (compatibility == "1" || compatibility == "true")
        settings.checkCompatibility = true;
    const std::string access = value("check_access");
    if (access == "0" || access == "false")
        settings.checkAccess = false;
    if (value("cowbell") == "more")
        settings.cowbell = 1;
    return true;
}

void loadServerAddress(RefitterSettings& settings)
{
    const char* resource = kChannels[0].address;
    if (settings.serverAddress)
    {
        resource = nullptr;
        // The match is exact. "beta" becomes the beta host with port 30032, while "Beta" matches
        // nothing and is kept as a literal address.
        for (const Channel& channel : kChannels)
            if (*settings.serverAddress == channel.name)
            {
                resource = channel.address;
                break;
            }
        if (resource == nullptr)
            return; // a literal address
    }
    if (std::strlen(resource) == 0)
        internalErrorBox("Failed to load URL from resources.");
    settings.serverAddress = resource;
}

bool HasAutostart(int argc, char** argv)
{
    std::string commandLine;
    // Starts at 1 so that a program path containing the option's text does not count.
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(argv[i]) + " ";
    return commandLine.find("-autostart") != std::string::npos;
}

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine command;
    command.autostart = HasAutostart(argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help")
            command.help = true;
        else if (argument.find("-autostart") == std::string::npos && !command.unknown)
            command.unknown = argument;
    }
    return command;
}

std::string UsageText(const std::string& program)
{
    return "Usage: " + program +
           " [-autostart]\n"
           "Brings the Quorvane installation in the current directory up to date, then starts the game.\n"
           "It shows its window when a display is available, otherwise it runs on the console: Enter\n"
           "presses the main button (Begin Update, Retry, Launch Game), Ctrl-C the Cancel or Close button.\n"
           "\n"
           "  -autostart  begin the update at once\n"
           "  -h, --help  show this text and exit\n";
}

void captureModulePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink neither ends the text with a NUL nor reports truncation, so a completely filled
    // buffer is treated as a failure and the length is passed to assign.
    if (length <= 0 || size_t(length) >= buffer.size())
        internalErrorBox("Couldn't get executable name.");
    ModulePath().assign(buffer.data(), size_t(length));
}

std::string getModulePath(int kind)
{
    if (ModulePath().empty())
        captureModulePath();
    const std::string& path = ModulePath();
    // For "/opt/game/refitter" kind 1 gives "refitter" and kind 2 "/opt/game/". Without a slash
    // they give the whole path and an empty text.
    const size_t slash = path.find_last_of("/\\");
    if (kind == 1)
        return slash == std::string::npos ? path : path.substr(slash + 1);
    if (kind == 2)
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path;
}

bool launchClient()
{
    std::string error;
    // Relative to the current directory, not to the updater's own folder.
    const std::string client = "./" + kClientName;
    return platform::StartProcess(client, {client}, {}, error) > 0;
}

bool restartSelf()
{
    const std::string path = getModulePath(0);
    // Paths of 32755 characters or more are refused before any process is started.
    if (path.size() + 13 > 32767)
        return false;
    std::string error;
    return platform::StartProcess(path, {path, "-autostart"}, {}, error) > 0;
}

void SetErrorBox(ErrorBox box)
{
    g_errorBox = box;
}

void performExitAction(ExitAction action, const Patcher& patcher)
{
    // The error text names a system error only when the failing call set one.
    errno = 0;
    if (action == ExitAction::LaunchClient)
    {
        const bool confirmed = patcher.confirmed("./" + kClientName);
        // The confirmation can leave errno set even when it succeeds; cleared so that a later
        // failure is not given a stale reason.
        errno = 0;
        if (!confirmed || !launchClient())
            internalErrorBox("Failed to start the game.");
    }
    else if (action == ExitAction::RestartUpdater && !restartSelf())
        internalErrorBox("Failed to restart the patcher.");
}

std::string InternalErrorText(const std::string& message, int systemError)
{
    std::string text = "The updater encountered an internal error:\n" + message;
    if (systemError != 0)
        text += std::string("\nLast system error:\n") + std::strerror(systemError) + "\n";
    // Leaves room for the final newline: the result holds at most 16383 characters.
    if (text.size() > 16382)
        text.resize(16382);
    return text + "\n";
}

void internalErrorBox(const char* format, ...)
{
    // Saved before anything else, because the calls below may change errno.
    const int systemError = errno;
    char message[16384];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    const std::string text = InternalErrorText(message, systemError);
    // Written and flushed before the box, which blocks until it is closed.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (g_errorBox != nullptr)
        g_errorBox("Patcher Internal Error", text);
    // exit does not unwind the stack, so destructors of the callers' local objects do not run.
    std::exit(1);
}

} // namespace refitter
