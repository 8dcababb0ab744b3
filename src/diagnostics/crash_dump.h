// Crash dumps. On a fault, an abort or a deadlock the process writes a text file named after the program
// with ".dmp" beside the program (in the temporary folder when that folder is not writable) holding the
// cause, a backtrace of the thread that wrote it and the profiler's open timers. The handlers run inside
// signal handlers, so everything they need (the candidate paths, the backtrace's library) is prepared at
// start-up and the writing itself only opens, writes and closes.
#pragma once

#include <string>

// The second argument of WriteCrashDump.
enum CrashDumpMode : int
{
    // A crash, or a dump asked for by the debug command.
    kCrashDumpOrdinary = 0,
    // The deadlock detector found the game clock standing still.
    kCrashDumpDeadlock = 1,
};

// Sets the dump's file name and its two candidate folders and loads what the backtrace needs. Without a
// call, no dump can be written. The client's folders are beside the program and the temporary folder.
void PrepareCrashDumps(const std::string& baseName, const std::string& programFolder,
                       const std::string& temporaryFolder);
void PrepareClientCrashDumps();

// Writes the dump: the signal (0: none, the dump was asked for or the process deadlocked), the mode, a
// backtrace and the profiler's open timers; a deadlock dump adds the main loop's thread's backtrace. False
// when no file could be written. Safe in a signal handler.
bool WriteCrashDump(int signalNumber, int mode);

// From the main loop's thread: the thread whose backtrace a deadlock dump adds.
void NoteLoopThreadForDumps();

// The path of the last dump written, empty before one was.
const char* LastCrashDumpPath();

// The fault and abort handlers (failed checks, pure virtual calls and uncaught exceptions end in aborts):
// each writes the dump and then the crash settings record's message on the standard error stream; the
// process then dies of the signal.
void CrashFilter(int signalNumber);
void AbortHandler(int signalNumber);

// From the exit routine: faults and aborts from here on end the process without a dump or message.
void RestoreDefaultCrashHandling();

// Writes the crash settings record's message for a dump written (with its path) or not, to standard error.
void ReportCrashDump(bool written);
