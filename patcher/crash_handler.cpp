/*
 * Prepares the crash report while the process is healthy, so that little is left to do in the
 * signal handler. installCrashHandler fills the settings record, composes paths and messages into
 * the static g_plan and registers OnCrash. OnCrash tries the two paths in order, writes the report
 * to the first that opens and ends the process with exit code 1. The heap may be damaged by then,
 * which is why the handler works from fixed buffers.
 */
#include "crash_handler.h"

#include "files.h"

#include <platform/fatal_signals.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace refitter
{
namespace
{

// Null until the first installation, so it also serves as the mark that the handler is installed.
std::atomic<const CrashSettings*> g_published{nullptr};

// Everything the handler needs, composed at installation: it only opens, writes and exits.
struct CrashPlan
{
    // Index 0 is the executable's folder, 1 the temporary one. Static storage starts as zeros, so
    // a path that was not filled in is empty and OnCrash skips it.
    char dumpPaths[2][4096];
    char dumpMessages[2][2048]; // the crash text naming each dump path
    char noDumpMessage[2048];
};
CrashPlan g_plan;

// The program name goes through format first; path is added as an argument afterwards, so a "%" in
// a folder name is not read as a conversion.
void Compose(char* target, size_t size, const char* format, const char* programName, const char* path)
{
    char text[1200];
    std::snprintf(text, sizeof text, format, programName);
    if (path != nullptr)
        std::snprintf(target, size, "%s\nThe crash report is %s\n", text, path);
    else
        std::snprintf(target, size, "%s\n", text);
}

void OnCrash(int signalNumber)
{
    const CrashSettings* settings = g_published.load();
    for (int i = 0; i < 2; ++i)
    {
        if (g_plan.dumpPaths[i][0] == '\0')
            continue;
        // O_NOFOLLOW makes the open fail on a symbolic link at the path, and the loop moves on to
        // the next folder. A newly created report is accessible to its owner only.
        const int file =
            OpenRegularFile(g_plan.dumpPaths[i], O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        if (file < 0)
            continue;
        char header[400];
        // snprintf with these conversions does not allocate.
        std::snprintf(header, sizeof header, "%s crashed: signal %d (%s)\nBacktrace:\n",
                      settings != nullptr ? settings->programName : "", signalNumber, sigabbrev_np(signalNumber));
        platform::WriteSignalSafe(file, header);
        void* frames[64];
        // Writes straight to the descriptor; backtrace_symbols would allocate its result with
        // malloc.
        backtrace_symbols_fd(frames, backtrace(frames, 64), file);
        close(file);
        platform::WriteSignalSafe(STDERR_FILENO, g_plan.dumpMessages[i]);
        // _exit skips atexit handlers and static destructors, which could hang or fault again in a
        // damaged process.
        _exit(1);
    }
    platform::WriteSignalSafe(STDERR_FILENO, "DEBUG: Couldn't open dump file.\n");
    platform::WriteSignalSafe(STDERR_FILENO, g_plan.noDumpMessage);
    _exit(1);
}

} // namespace

std::string DumpFileName(const std::string& name)
{
    // Any dot counts as an extension: "refitter" becomes "refitter.dmp", while "refitter.txt"
    // stays as it is.
    return name.find('.') == std::string::npos ? name + ".dmp" : name;
}

void installCrashHandler(const std::string& exeFolder)
{
    // Static, because OnCrash reads the record through g_published long after this function has
    // returned.
    static CrashSettings record;
    const CrashSettings* expected = nullptr;
    // The exchange succeeds only from null, so of two calls, even on two threads, one goes on and
    // the other aborts.
    if (!g_published.compare_exchange_strong(expected, &record))
        std::abort();
    std::snprintf(record.programName, sizeof record.programName, "%s", "Refitter");
    std::snprintf(record.dumpFileName, sizeof record.dumpFileName, "%s", "refitter.dmp");
    std::snprintf(record.dumpText, sizeof record.dumpText, "%s",
                  "%s has crashed and cannot recover. Please help us improve the software by sending the crash "
                  "dump file to " QV_SUPPORT_EMAIL ".");
    std::snprintf(record.noDumpText, sizeof record.noDumpText, "%s",
                  "%s has crashed and cannot recover. To help us resolve the problem as quickly as possible, "
                  "please contact support with a description of the conditions under which this crash "
                  "occurred.");
    record.fullMemory = false;

    const std::string name = DumpFileName(record.dumpFileName);
    const char* temporary = std::getenv("TMPDIR");
    // A TMPDIR of "/var/tmp" gives "/var/tmp/"; unset or empty, it gives "/tmp/". exeFolder gets
    // no slash here and must bring its own.
    const std::string folders[2] = {exeFolder, std::string(temporary != nullptr && *temporary ? temporary : "/tmp") + "/"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string path = folders[i] + name;
        // A path that does not fit is not tried.
        if (path.size() < sizeof g_plan.dumpPaths[i])
            std::snprintf(g_plan.dumpPaths[i], sizeof g_plan.dumpPaths[i], "%s", path.c_str());
        Compose(g_plan.dumpMessages[i], sizeof g_plan.dumpMessages[i], record.dumpText, record.programName,
                g_plan.dumpPaths[i]);
    }
    Compose(g_plan.noDumpMessage, sizeof g_plan.noDumpMessage, record.noDumpText, record.programName, nullptr);
    // The first backtrace loads the unwinder; done here rather than inside the handler.
    void* frame[1];
    backtrace(frame, 1);
    // Comes last, so that OnCrash finds the plan complete.
    platform::InstallFatalSignalHandlers(OnCrash, OnCrash, 10);
}

} // namespace refitter
