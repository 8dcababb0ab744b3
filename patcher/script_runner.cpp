/*
 * Queues delivered scripts by path, starts them one per call and remembers each child process
 * under its marker path. The output pointer must be set before a script is queued or run. Before
 * the runner is given up, releaseProcesses hands over the children that scriptRunning has not yet
 * reaped.
 */
#include "script_runner.h"

#include "files.h"

#include <platform/process_start.h>

#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace refitter
{

ScriptRunner::ScriptRunner()
{
    start = [](const std::string& path, std::string& error)
    {
        platform::ProcessOptions options;
        options.newSession = true;
        options.nullStreams = true;
        return platform::StartProcess("/bin/sh", {"sh", path}, options, error);
    };
}

void ScriptRunner::queueScript(const std::string& path, const std::string& md5)
{
    if (path.empty())
        return;
    const std::string log = path + ".log";
    std::string content;
    if (ReadRegularFile(log, content))
    {
        std::istringstream in(content);
        std::string word;
        in >> word;
        // An empty log yields an empty word, so it too is removed when md5 is not empty.
        if (word.substr(0, 32) != md5)
            unlink(log.c_str());
    }
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bat") == 0)
    {
        queue[path] = md5;
        output->onScriptQueued(path, queue);
    }
}

void ScriptRunner::runNextScript()
{
    if (queue.empty())
        return;
    const std::string path = queue.begin()->first;
    queue.erase(queue.begin());
    output->onScriptExecuting(path);
    const std::string marker = path + ".running";
    // Created before the start: a quick script could otherwise finish first and leave a marker
    // that nobody removes.
    const int fd = OpenRegularFile(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (fd >= 0)
        close(fd);
    std::string error;
    const pid_t child = start(path, error);
    if (child < 0)
    {
        output->onError("Failed to start " + path + ": " + error);
        return;
    }
    running_[marker] = child;
    output->onScriptSucceeded(path);
}

bool ScriptRunner::scriptRunning(const std::string& marker)
{
    const auto found = running_.find(marker);
    if (found == running_.end())
        return false;
    // waitpid gives 0 while the child runs; its id or an error both count as ended. The check for
    // a positive id matters because 0 would make waitpid wait on the whole process group.
    if (found->second > 0 && waitpid(found->second, nullptr, WNOHANG) == 0)
        return true;
    running_.erase(found);
    return false;
}

void ScriptRunner::releaseProcesses()
{
    for (const auto& [marker, child] : running_)
        if (child > 0)
            platform::ReapWhenDone(child);
    running_.clear();
}

} // namespace refitter
