// Downloading and installing what the patch server names: each file is written beside its target and
// renamed over it, ".gz" files are unpacked, ".tar" archives extracted, and ".old" copies of the client
// and of the updater itself are kept.
#pragma once

#include "patcher_output.h"

#include <cstdint>
#include <string>

namespace refitter
{

class ICommunication;

inline const std::string kClientName = "Quorvane.exe";
inline const std::string kClientOldName = "Quorvane.exe.old";

// What the driver and the install step share.
struct PatchState
{
    // The URLs to download, in byte order.
    DownloadQueueSet downloadQueue;
    // The first URL of the last md5list reply; a file's local path is its URL less as many characters.
    std::string baseAddress;
    // The name the updater itself is installed under.
    std::string exeName;
    uint64_t maxFileBytes = QV_PATCH_MAX_FILE_BYTES;
};

// Downloads and installs the first queued URL and takes it off the queue. Throws texts, "Restart" when the
// updater replaced itself, and PatcherInterrupted from the sink.
void processDownloadQueue(ICommunication& link, Output& output, PatchState& state);

// A path the updater may write: relative, not empty, no "." or ".." or empty segments, no backslashes or
// control characters.
bool IsSafeRelativePath(const std::string& path);
// Creates the folders that hold path, refusing (false) any that is not a real folder.
bool MakeConfinedParents(const std::string& path);

// Creates the folder and every folder along it; failures are ignored.
void makeDirectories(const std::string& path);
// Creates the folders that hold the file path.
void makeParentDirectories(const std::string& path);

// Unpacks path (".gz") into a temporary file beside the unpacked name and returns that temporary; the
// caller renames it. Throws "error unpacking <path>" for a damaged file and "Download too large: <name>"
// past the bound; nothing is left behind then.
std::string gunzipFile(const std::string& path, const std::string& unpacked, uint64_t maxBytes);
// Extracts the archive at path into the current directory, each file renamed into place, and deletes it.
void extractTar(const std::string& path, const std::string& name, uint64_t maxBytes);

// Gives the finished temporary file its mode and renames it over target. The mode is 0755 for the client,
// the updater and files that were executable before, 0644 otherwise. Throws "error renaming <temporary>".
void replaceFile(const std::string& temporary, const std::string& target, bool executable);

} // namespace refitter
