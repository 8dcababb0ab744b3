// The updater's crash handler: installed before anything else runs, it turns a fault or an abort into a
// text report (the signal and a backtrace) in refitter.dmp beside the executable (else in the temporary
// folder), the crash text on standard error, and exit code 1. It shows no window: a crashed process
// cannot be trusted to run a toolkit.
#pragma once

#include <string>

namespace refitter
{

struct CrashSettings
{
    char programName[257];
    char dumpFileName[257];
    char dumpText[1025];   // "%s" takes the program name
    char noDumpText[1025]; // likewise
    bool fullMemory;
};

// Publishes the one CrashSettings record ("Refitter", "refitter.dmp", the two texts) and installs the
// handlers; the dump goes to exeFolder (with its trailing "/"), else to the temporary folder. A second
// call aborts the process.
void installCrashHandler(const std::string& exeFolder);

// The record's dump name, with ".dmp" appended when it has no ".".
std::string DumpFileName(const std::string& name);

} // namespace refitter
