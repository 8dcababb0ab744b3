// Files of the install folder as the updater touches them. Anything may stand at a path there: opens refuse
// what is not a regular file (a named pipe or a device would block the updater or feed it endless data).
// The temporaries a run writes beside their targets are registered, so that a run ended from outside leaves
// none behind.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace refitter
{

// open(2) that never blocks on a pipe or device and gives -1 (errno EINVAL) for anything but a regular
// file. Safe in a signal handler.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0644);
// The whole content of a regular file; false when it cannot be opened or read.
bool ReadRegularFile(const std::string& path, std::string& content);
// Writes every byte; false on a failure.
bool WriteAll(int fd, const char* bytes, size_t count);

struct FileStatus
{
    int64_t mtime = -1;  // seconds since 1970; -1 when the file could not be examined
    bool regular = true; // false only for something examined that is not a regular file
};
// stat(2), following links: a link to a regular file counts as one.
FileStatus ExamineFile(const std::string& path);

// Creates (truncating) the temporary file path for writing and registers it; -1 when it cannot be
// created, also once RemoveTemporaries has run.
int CreateTemporary(const std::string& path);
// Renames a registered temporary over target; on failure the temporary is deleted. Either way it is
// forgotten.
bool RenameTemporary(const std::string& path, const std::string& target);
// Deletes a temporary and forgets it.
void DiscardTemporary(const std::string& path);
// The registered temporaries, in the order they were created.
std::vector<std::string> Temporaries();
// Deletes every registered temporary. From then on no temporary can be created, so a run still going on
// another thread leaves nothing behind when the process ends. AllowTemporaries undoes that (tests).
void RemoveTemporaries();
void AllowTemporaries();

} // namespace refitter
