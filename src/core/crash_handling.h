// Crash handling: the settings record that the crash filter, the abort handler and the dump-on-request
// chat command read, and its one-time installation with the process's fatal-signal handlers.
#pragma once

#include <cstdint>

struct CrashReportSettings
{
    char ApplicationName[256 + 1];
    char DumpBaseName[256 + 1];
    // Shown when a crash dump was written, and when none could be.
    char DumpWrittenMessage[1024 + 1];
    char NoDumpMessage[1024 + 1];
    uint8_t Flags;
};

// Called with the signal number, on the thread that crashed.
using CrashCallback = void (*)(int signalNumber);

// Fills the record: "Quorvane", "quorvane" and the two messages with the application name put in.
void FillCrashReportSettings(CrashReportSettings& settings);

// Publishes the record, fills it and routes fault signals to crashFilter and aborts (failed checks, pure
// virtual calls and uncaught exceptions included) to abortHandler. Either hook may be null. Installing a
// second time aborts the process.
void InstallCrashHandling(CrashCallback crashFilter, CrashCallback abortHandler);

// The installed record, or null before InstallCrashHandling.
const CrashReportSettings* GetCrashReportSettings();
