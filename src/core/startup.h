// The start-up actions that run before anything else in the process: the shared memory sections, the
// runtime's random seed and crash handling. Nothing runs them during static initialisation; the client's
// main calls RunStartupActions first thing, so libraries and test programs stay free of them.
#pragma once

#include "core/crash_handling.h"
#include "core/user_activity_stamp.h"

#include <string>

// What the client application supplies.
struct StartupHooks
{
    // Opens or creates the background loader's shared memory section.
    void (*OpenBackgroundLoadingMapping)() = nullptr;
    // Writes the profiler's and the process's crash dumps on a fault.
    CrashCallback CrashFilter = nullptr;
    // Handles aborts, failed checks and pure virtual calls.
    CrashCallback AbortHandler = nullptr;
};

// In order: the background-loading section, the user activity stamp (tests give a name of their own), the
// random seed, crash handling. Call once; a second call aborts the process (crash handling installed twice).
void RunStartupActions(const StartupHooks& hooks,
                       const std::string& activityStampName = UserActivityStamp::DefaultName());
