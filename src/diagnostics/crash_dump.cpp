#include "diagnostics/crash_dump.h"

#include "services/client_folders.h"
#include "core/crash_handling.h"
#include "core/profiler.h"

#include "platform/fatal_signals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

// Everything below that runs in a signal handler calls only async-signal-safe functions and allocates
// nothing: the paths were composed at start-up and are copied with plain loops.
namespace
{

using platform::WriteSignalSafe;

constexpr std::size_t kPathCapacity = 4096;
constexpr int kMaxFrames = 128;
// How long a deadlock dump waits for the stuck thread to write its backtrace.
constexpr int kLoopTraceWaitMs = 2000;

// Beside the program, then the temporary folder; an empty path is no candidate.
char g_candidates[2][kPathCapacity];
char g_lastPath[kPathCapacity];

std::atomic<bool> g_loopThreadKnown{false};
std::atomic<pthread_t> g_loopThread{};
std::atomic<int> g_loopTraceFd{-1};
std::atomic<bool> g_loopTraceWritten{false};

void WriteNumber(int fd, unsigned value)
{
    char digits[16];
    std::size_t start = sizeof digits;
    do
    {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    WriteSignalSafe(fd, std::string_view(digits + start, sizeof digits - start));
}

void CopyPath(char (&target)[kPathCapacity], const char* source)
{
    std::size_t i = 0;
    for (; source[i] != '\0' && i + 1 < kPathCapacity; ++i)
        target[i] = source[i];
    target[i] = '\0';
}

void WriteBacktrace(int fd)
{
    void* frames[kMaxFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), fd);
}

// Opens a new dump at the first candidate that takes one. A file there that belongs to someone else (a
// name planted in a shared temporary folder) is not written into, nor is a link followed.
int OpenDumpFile(const char*& path)
{
    for (const char* candidate : g_candidates)
    {
        if (candidate[0] == '\0')
            continue;
        const int fd = open(candidate, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
        {
            path = candidate;
            return fd;
        }
        close(fd);
    }
    return -1;
}

void WriteCause(int fd, int signalNumber, int mode)
{
    WriteSignalSafe(fd, "Cause: ");
    if (signalNumber != 0)
    {
        WriteSignalSafe(fd, "signal ");
        WriteNumber(fd, static_cast<unsigned>(signalNumber));
        const char* abbreviation = sigabbrev_np(signalNumber);
        if (abbreviation != nullptr)
        {
            WriteSignalSafe(fd, " (SIG");
            WriteSignalSafe(fd, abbreviation);
            WriteSignalSafe(fd, ")");
        }
    }
    else if (mode == kCrashDumpDeadlock)
        WriteSignalSafe(fd, "deadlock: the game clock stood still");
    else
        WriteSignalSafe(fd, "dump requested");
    WriteSignalSafe(fd, "\n");
}

// On the main loop's thread, interrupted by the deadlock dump.
void WriteLoopThreadTrace(int)
{
    const int fd = g_loopTraceFd.load();
    if (fd >= 0)
        WriteBacktrace(fd);
    g_loopTraceWritten = true;
}

// A deadlock's interesting stack is the stuck thread's: it is asked to write its own.
void WriteLoopThreadBacktrace(int fd)
{
    if (!g_loopThreadKnown || pthread_equal(g_loopThread.load(), pthread_self()))
        return;
    WriteSignalSafe(fd, "Backtrace of the main loop's thread:\n");
    struct sigaction action = {};
    action.sa_handler = WriteLoopThreadTrace;
    sigemptyset(&action.sa_mask);
    const int traceSignal = SIGRTMIN;
    if (sigaction(traceSignal, &action, nullptr) != 0)
        return;
    g_loopTraceWritten = false;
    g_loopTraceFd = fd;
    if (pthread_kill(g_loopThread.load(), traceSignal) == 0)
    {
        const timespec step = {0, 10'000'000};
        for (int waited = 0; !g_loopTraceWritten && waited < kLoopTraceWaitMs; waited += 10)
            nanosleep(&step, nullptr);
    }
    if (!g_loopTraceWritten)
        WriteSignalSafe(fd, "(the thread did not answer)\n");
    g_loopTraceFd = -1;
}

} // namespace

void PrepareCrashDumps(const std::string& baseName, const std::string& programFolder,
                       const std::string& temporaryFolder)
{
    const char* extension = baseName.find('.') == std::string::npos ? ".dmp" : "";
    const std::string* folders[] = {&programFolder, &temporaryFolder};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const int length = std::snprintf(g_candidates[i], kPathCapacity, "%s/%s%s", folders[i]->c_str(),
                                         baseName.c_str(), extension);
        if (folders[i]->empty() || length < 0 || static_cast<std::size_t>(length) >= kPathCapacity)
            g_candidates[i][0] = '\0';
    }
    // The first backtrace loads the unwinder, which allocates: done now rather than in a handler.
    void* frames[4];
    backtrace(frames, 4);
}

void PrepareClientCrashDumps()
{
    const std::string programFolder = ProgramFolder();
    std::error_code error;
    std::string temporaryFolder = std::filesystem::temp_directory_path(error).string();
    if (error)
        temporaryFolder = "/tmp";
    CrashReportSettings settings;
    FillCrashReportSettings(settings);
    PrepareCrashDumps(settings.DumpBaseName, programFolder, temporaryFolder);
}

void NoteLoopThreadForDumps()
{
    g_loopThread = pthread_self();
    g_loopThreadKnown = true;
}

bool WriteCrashDump(int signalNumber, int mode)
{
    const char* path = nullptr;
    const int fd = OpenDumpFile(path);
    if (fd < 0)
        return false;
    const CrashReportSettings* settings = GetCrashReportSettings();
    WriteSignalSafe(fd, settings != nullptr ? settings->ApplicationName : "Quorvane");
    WriteSignalSafe(fd, " crash dump\n");
    WriteCause(fd, signalNumber, mode);
    WriteSignalSafe(fd, "Backtrace:\n");
    WriteBacktrace(fd);
    if (mode == kCrashDumpDeadlock)
        WriteLoopThreadBacktrace(fd);
    // Last: it reads the profiler's table, which the crash may have left half changed.
    profiler::WriteOpenTimersOnCrash(fd);
    WriteSignalSafe(fd, "\n");
    close(fd);
    CopyPath(g_lastPath, path);
    return true;
}

const char* LastCrashDumpPath()
{
    return g_lastPath;
}

void ReportCrashDump(bool written)
{
    const CrashReportSettings* settings = GetCrashReportSettings();
    if (settings != nullptr)
    {
        WriteSignalSafe(STDERR_FILENO, written ? settings->DumpWrittenMessage : settings->NoDumpMessage);
        WriteSignalSafe(STDERR_FILENO, "\n");
    }
    if (written)
    {
        WriteSignalSafe(STDERR_FILENO, g_lastPath);
        WriteSignalSafe(STDERR_FILENO, "\n");
    }
}

void CrashFilter(int signalNumber)
{
    ReportCrashDump(WriteCrashDump(signalNumber, kCrashDumpOrdinary));
}

void AbortHandler(int signalNumber)
{
    CrashFilter(signalNumber);
}

void RestoreDefaultCrashHandling()
{
    platform::RestoreDefaultSignalHandling();
}
