/*
 * File access for the updater, in two parts. The first opens, reads, writes and examines files
 * with plain system calls, and OpenRegularFile is the gate for the opens. The second keeps a
 * process-wide list of temporaries behind one mutex: CreateTemporary adds a path, RenameTemporary
 * or DiscardTemporary takes it off, and RemoveTemporaries deletes what is left and closes the list
 * to new entries.
 */
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace refitter
{
namespace
{

struct TemporaryRegistry
{
    std::mutex mutex;
    std::vector<std::string> paths;
    bool closed = false;
};

TemporaryRegistry& Registry()
{
    static TemporaryRegistry registry;
    return registry;
}

// The caller must hold the registry's mutex. Erasing one match is enough because CreateTemporary
// does not list a path twice.
void Forget(TemporaryRegistry& registry, const std::string& path)
{
    const auto found = std::find(registry.paths.begin(), registry.paths.end(), path);
    if (found != registry.paths.end())
        registry.paths.erase(found);
}

} // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode)
{
    // Without O_NONBLOCK, opening a named pipe would wait for its other end before the type could
    // be checked.
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat info;
    // Examines the opened descriptor and not the path, so the file cannot be swapped between check
    // and use.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    // The flag was only needed for the open; callers get a descriptor in ordinary blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::string& content)
{
    content.clear();
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            close(fd);
            // 0 is the end of the file, so an empty file succeeds with empty content. After a read
            // error content keeps the part read so far.
            return got == 0;
        }
        content.append(buffer, size_t(got));
    }
}

bool WriteAll(int fd, const char* bytes, size_t count)
{
    while (count > 0)
    {
        // write may take only part: of 100 bytes it may accept 60, and the next pass offers the
        // other 40.
        const ssize_t step = write(fd, bytes, count);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        bytes += step;
        count -= size_t(step);
    }
    return true;
}

FileStatus ExamineFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return {};
    return {static_cast<int64_t>(info.st_mtime), S_ISREG(info.st_mode)};
}

int CreateTemporary(const std::string& path)
{
    TemporaryRegistry& registry = Registry();
    // Created under the lock that RemoveTemporaries takes: nothing is created after it.
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.closed)
        return -1;
    // Creating a path again truncates the file but keeps its single entry and its place in the
    // order.
    const bool known = std::find(registry.paths.begin(), registry.paths.end(), path) != registry.paths.end();
    const int fd = OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (fd >= 0 && !known)
        registry.paths.push_back(path);
    return fd;
}

bool RenameTemporary(const std::string& path, const std::string& target)
{
    TemporaryRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Forgetting and renaming happen under one lock, so RemoveTemporaries runs wholly before or
    // after them. If it ran before, the file is gone, rename fails and the target stays untouched.
    Forget(registry, path);
    if (rename(path.c_str(), target.c_str()) == 0)
        return true;
    unlink(path.c_str());
    return false;
}

void DiscardTemporary(const std::string& path)
{
    TemporaryRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    Forget(registry, path);
    unlink(path.c_str());
}

std::vector<std::string> Temporaries()
{
    TemporaryRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.paths;
}

void RemoveTemporaries()
{
    TemporaryRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Set under the lock CreateTemporary takes, so a thread waiting there sees it and gets -1.
    registry.closed = true;
    for (const std::string& path : registry.paths)
        unlink(path.c_str());
    registry.paths.clear();
}

void AllowTemporaries()
{
    TemporaryRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.closed = false;
}

} // namespace refitter
