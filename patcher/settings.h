// The updater's start: refitter.ini, the patch server's address (a channel name or a literal address),
// the executable's own path, starting the client or the updater again, and the internal-error exit.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>

namespace refitter
{

struct RefitterSettings
{
    std::optional<std::string> serverAddress;
    bool checkCompatibility = false;
    bool checkAccess = true;
    int cowbell = 0;
    bool autostart = false;
};

// The keys of one section of an ini file, read as the Windows profile reader does: section and key names
// case-insensitive (keys are returned lower-case), blanks around names and values dropped, the first
// occurrence of a key kept, ";" comment lines, one pair of quotes around a value removed, values cut at
// 8191 characters.
std::map<std::string, std::string> ReadProfileSection(std::istream& in, const std::string& section);

// Reads refitter.ini from the folder (with its trailing "/"); false when there is no such file.
bool readSettings(const std::string& folder, RefitterSettings& settings);
// Applies the channel table ("public", "beta") or keeps a literal address; the public server without one.
void loadServerAddress(RefitterSettings& settings);
// "-autostart" anywhere in the command line.
bool HasAutostart(int argc, char** argv);

// The command line's arguments: each must hold "-autostart" (anywhere, as the client and the restart pass
// it), or ask for help ("-h", "--help").
struct CommandLine
{
    bool autostart = false;
    bool help = false;
    // The first argument that is neither, when there is one.
    std::optional<std::string> unknown;
};
CommandLine ParseCommandLine(int argc, char** argv);
// What the program does and its options, for --help and after an unknown option.
std::string UsageText(const std::string& program);

// Reads the executable's path once; later calls of getModulePath answer from it (the file may have been
// renamed to its ".old" name by then). Stops the program through internalErrorBox when it cannot.
void captureModulePath();
// 0 the full path, 1 the file name, 2 the folder with its trailing "/".
std::string getModulePath(int kind);

class Patcher;
enum class ExitAction;

// What the program does after its window closed: starts the client (only when it still has the digest the
// run checked) or the updater again; a failure stops the program through internalErrorBox.
void performExitAction(ExitAction action, const Patcher& patcher);

// Start "./Quorvane.exe" without arguments, or the updater again with "-autostart"; true when started.
bool launchClient();
bool restartSelf();

// "The updater encountered an internal error:" and the message on standard error (that text alone) and,
// once a box was set (a display is up), in a box titled "Patcher Internal Error"; exits with code 1.
[[noreturn]] void internalErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the error text in a modal box and returns when it is closed.
using ErrorBox = void (*)(const std::string& title, const std::string& text);
void SetErrorBox(ErrorBox box);
// The text internalErrorBox shows for the message and the system error number (0: none).
std::string InternalErrorText(const std::string& message, int systemError);

} // namespace refitter
