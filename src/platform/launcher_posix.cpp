/*
 * Opens a target by spawning the opener program with it as the one argument, then leaves the child
 * to ReapWhenDone. Callers reach a launcher through ActiveLauncher, which prefers the installed
 * one over the system's.
 */
#include "platform/launcher.h"

#include "platform/process_start.h"

#include <glog/logging.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace platform
{
namespace
{

std::atomic<Launcher*> installedLauncher{nullptr};

} // namespace

bool ProgramLauncher::Open(const std::string& target)
{
    // The opener reads nothing from the client's input.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // The pointers borrow from program_ and target, which outlive the spawn call; the null pointer
    // ends the vector.
    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number instead of setting errno.
    if (error != 0)
    {
        LOG(ERROR) << "Could not start " << program_ << ": " << std::strerror(error);
        return false;
    }
    ReapWhenDone(child);
    return true;
}

Launcher& SystemLauncher()
{
    static ProgramLauncher launcher("xdg-open");
    return launcher;
}

Launcher& ActiveLauncher()
{
    // Loaded once, so the pointer tested is also the one dereferenced.
    Launcher* installed = installedLauncher.load();
    return installed != nullptr ? *installed : SystemLauncher();
}

void SetActiveLauncher(Launcher* launcher)
{
    installedLauncher.store(launcher);
}

} // namespace platform
