/*
 * Spawns programs by path and collects their exit status on detached threads, so callers never
 * wait. StartProcess turns the options into spawn attributes and file actions; the file starter
 * checks the path first, then starts the program and hands the child to ReapWhenDone. The starter
 * in use is the installed one, else the system's.
 */
#include "platform/process_start.h"

#include <glog/logging.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform
{

pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const ProcessOptions& options, std::string& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.nullStreams)
    {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (options.newSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The folder changes in the child before the program is executed, so a relative program path
    // would be looked up from the new folder.
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());

    // The arguments are passed as they are: the caller supplies argv[0] itself. The pointers
    // borrow from the strings, which must live until the spawn call returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int result = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
    {
        error = std::strerror(result);
        // Set from the result because the spawn call returns its error, and the cleanup and
        // strerror calls may have changed errno.
        errno = result;
        return -1;
    }
    return child;
}

void ReapWhenDone(pid_t child)
{
    // The child's id is captured by value, since the thread outlives this call.
    std::thread(
        [child]
        {
            int status = 0;
            // Retried only when a signal interrupts the wait; another error ends the thread. The
            // exit status is dropped.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
}

namespace
{

std::atomic<ProgramStarter*> installedStarter{nullptr};

// Nothing found through PATH or the working folder, and nothing that is not a program file.
bool IsExecutableFile(const std::string& path)
{
    struct stat status
    {
    };
    // The tests run in order: status is read only once stat has filled it, and the regular-file
    // test is needed because directories can pass X_OK too.
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

class FileProgramStarter final : public ProgramStarter
{
public:
    bool Start(const std::string& path, const std::vector<std::string>& arguments,
               const std::string& workingFolder) override
    {
        if (!IsExecutableFile(path))
            return false;
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Session and streams keep their defaults, so the child shares the caller's.
        ProcessOptions options;
        options.workingFolder = workingFolder;
        std::string error;
        const pid_t child = StartProcess(path, argv, options, error);
        if (child < 0)
        {
            LOG(ERROR) << "Could not start " << path << ": " << error;
            return false;
        }
        ReapWhenDone(child);
        return true;
    }
};

} // namespace

ProgramStarter& SystemProgramStarter()
{
    static FileProgramStarter starter;
    return starter;
}

ProgramStarter& ActiveProgramStarter()
{
    // One load serves both the test and the dereference, so a change in between cannot yield a
    // null reference.
    ProgramStarter* installed = installedStarter.load();
    return installed != nullptr ? *installed : SystemProgramStarter();
}

void SetActiveProgramStarter(ProgramStarter* starter)
{
    installedStarter.store(starter);
}

} // namespace platform
