/*
 * Checks how ScriptRunner queues batch files with their digests, starts one per call and tells
 * from a marker file whether a script is still at work. Most tests swap the start function for one
 * that only records paths; the last runs a real shell script. Queueing logs lines too, so tests
 * drain the output before they check what a start logs.
 */
#include "patcher_fixture.h"
#include "script_runner.h"

#include <gtest/gtest.h>

#include <thread>

using namespace refitter;

namespace
{

struct Runner
{
    Runner()
    {
        output.resetForRun();
        scripts.output = &output;
        // Follows the contract of the start function: a process number on success, or -1 with the
        // reason in error.
        scripts.start = [this](const std::string& path, std::string& error) -> pid_t
        {
            started.push_back(path);
            if (failStart)
            {
                error = "No such file or directory";
                return -1;
            }
            return 999999;
        };
    }
    ScratchInstall install;
    // Declared before scripts, which points to it, and so destroyed after it.
    PatcherOutput output;
    ScriptRunner scripts;
    std::vector<std::string> started;
    bool failStart = false;
};

} // namespace

TEST(ScriptRunner, QueuesBatchFilesAndDropsStaleLogs)
{
    struct Case
    {
        std::string path;
        std::string log; // "-" for none
        bool queued;
        bool logKept;
    };
    const std::string digest = "0123456789abcdef0123456789abcdef";
    // A log is kept when its text, after leading blanks, begins with the given digest; otherwise
    // it is deleted. That is decided apart from queueing: notes.txt is never queued, yet its log
    // goes or stays by the same rule. A bare ".bat" has no name before the ending and is not
    // queued.
    const std::vector<Case> cases = {
        {"actions/setup.bat", "-", true, false},
        {"actions/setup.bat", digest + " and more\n", true, true},
        {"actions/setup.bat", "  " + digest + "ffff", true, true}, // only the first 32 characters count
        {"actions/setup.bat", "other\n", true, false},
        {"actions/setup.bat", "", true, false},
        {".bat", "other", false, false},
        {"actions/notes.txt", "other", false, false},
        {"actions/notes.txt", digest, false, true},
        {"", "-", false, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.path + " / " + each.log);
        Runner r;
        // No log and an empty log are different cases: the empty one exists first and must be
        // deleted.
        if (each.log != "-")
            ScratchInstall::Put(each.path + ".log", each.log);
        r.scripts.queueScript(each.path, digest);
        EXPECT_EQ(r.scripts.size(), each.queued ? 1u : 0u);
        EXPECT_EQ(ScratchInstall::Exists(each.path + ".log"), each.logKept);
        if (each.queued)
        {
            EXPECT_EQ(r.scripts.queue.begin()->first, each.path); // "/" is kept
            EXPECT_EQ(DrainLines(r.output),
                      std::vector<std::string>{"Added \"" + each.path + "\" to script queue. 1 scripts queued."});
        }
    }
}

TEST(ScriptRunner, StartsScriptsInPathOrderWithMarkers)
{
    Runner r;
    ScratchInstall::Put("actions/b.bat", "");
    ScratchInstall::Put("actions/a.bat", "");
    // Queued in reverse, so the order of the starts below can only come from the sorted queue.
    r.scripts.queueScript("actions/b.bat", "1");
    r.scripts.queueScript("actions/a.bat", "2");
    r.scripts.queueScript("actions/a.bat", "3"); // queued again: one entry, the newer digest
    EXPECT_EQ(r.scripts.size(), 2u);
    EXPECT_EQ(r.scripts.queue.at("actions/a.bat"), "3");
    DrainLines(r.output);
    r.scripts.runNextScript();
    r.scripts.runNextScript();
    r.scripts.runNextScript(); // nothing left
    EXPECT_EQ(r.started, (std::vector<std::string>{"actions/a.bat", "actions/b.bat"}));
    // The fake start runs nothing that could delete the markers, so both are still there.
    EXPECT_TRUE(ScratchInstall::Exists("actions/a.bat.running"));
    EXPECT_TRUE(ScratchInstall::Exists("actions/b.bat.running"));
    EXPECT_EQ(DrainLines(r.output), (std::vector<std::string>{"Executing \"actions/a.bat\".", "Execution successful.",
                                                              "Executing \"actions/b.bat\".", "Execution successful."}));
}

TEST(ScriptRunner, FailedStartIsAnError)
{
    Runner r;
    r.failStart = true;
    r.scripts.queueScript("actions/a.bat", "1");
    DrainLines(r.output);
    r.scripts.runNextScript();
    EXPECT_EQ(DrainLines(r.output),
              (std::vector<std::string>{"Executing \"actions/a.bat\".",
                                        "Error: \"Failed to start actions/a.bat: No such file or directory\"."}));
    // A script that failed to start must not count as running, or a run would wait for it in vain.
    EXPECT_FALSE(r.scripts.scriptRunning("actions/a.bat.running"));
}

TEST(ScriptRunner, RealScriptRunsWithTheShellInItsOwnSession)
{
    ScratchInstall install;
    PatcherOutput output;
    ScriptRunner scripts;
    scripts.output = &output;
    // Field 6 of /proc/$$/stat is the session of the shell itself. The script then records what it
    // can read from standard input, and the sleep keeps it alive long enough to be seen running.
    ScratchInstall::Put("actions/s.bat", "cut -d' ' -f6 /proc/$$/stat > actions/sid\nread line; echo \"[$line]\" > actions/in\n"
                                         "sleep 0.2\nrm actions/s.bat.running\n");
    scripts.queueScript("actions/s.bat", "d");
    scripts.runNextScript();
    EXPECT_TRUE(scripts.scriptRunning("actions/s.bat.running"));
    // Waits up to 200 times 10 ms, about two seconds, so a script that hangs fails the test
    // instead of blocking it.
    for (int i = 0; i < 200 && scripts.scriptRunning("actions/s.bat.running"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(scripts.scriptRunning("actions/s.bat.running"));
    EXPECT_FALSE(ScratchInstall::Exists("actions/s.bat.running"));
    EXPECT_EQ(ReadFile("actions/in"), "[]\n"); // standard input is /dev/null
    // getsid(0) is the session of the test process. A script in a session of its own is not hit by
    // the hangup when the updater's terminal closes.
    EXPECT_NE(std::stoi(ReadFile("actions/sid")), getsid(0));
}
