// Runs the ".bat" scripts a patch delivers into the folder "actions": each is started with the shell in a
// session of its own, with a ".running" marker beside it that the script removes when it is done.
#pragma once

#include "patcher_output.h"

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

namespace refitter
{

class ScriptRunner
{
public:
    ScriptRunner();

    // Drops a stale ".log" beside the file (one whose first word is not md5) and queues ".bat" files.
    void queueScript(const std::string& path, const std::string& md5);
    // Starts the first queued script.
    void runNextScript();
    size_t size() const { return queue.size(); }

    // True while the script of this marker may still be running: its process was started by this runner
    // and has not ended. Ended processes are reaped here.
    bool scriptRunning(const std::string& marker);
    // Leaves the processes still running to be reaped in the background.
    void releaseProcesses();

    Output* output = nullptr;
    ScriptQueueMap queue;
    // Starts the shell on a script; the process id, or -1 with the reason. Tests replace it.
    std::function<pid_t(const std::string& path, std::string& error)> start;

private:
    // Marker path to the process started for its script.
    std::map<std::string, pid_t> running_;
};

} // namespace refitter
