/*
 * Keeps the process's one crash record in static storage and publishes it through an atomic
 * pointer that also marks whether installation has happened. InstallCrashHandling claims the
 * pointer, fills the record and registers the signal handlers, in that order; readers get the
 * record through GetCrashReportSettings.
 */
#include "core/crash_handling.h"

#include "core/deployment.h"

#include "platform/fatal_signals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

using deployment::SupportChat;
using deployment::SupportEmail;

// Long enough to write a large dump; a handler still running then has hung.
constexpr unsigned kCrashWatchdogSeconds = 120;

std::atomic<CrashReportSettings*> g_settings{nullptr};
CrashReportSettings g_record;

} // namespace

void FillCrashReportSettings(CrashReportSettings& settings)
{
    // Clears the flags and the unused tail of every buffer, so it has to come before the texts are
    // written.
    std::memset(&settings, 0, sizeof settings);
    std::snprintf(settings.ApplicationName, sizeof settings.ApplicationName, "%s", "Quorvane");
    std::snprintf(settings.DumpBaseName, sizeof settings.DumpBaseName, "%s", "quorvane");
    // Reads ApplicationName back from the record, so the name must already be in place. A text too
    // long for its buffer is cut and still terminated.
    std::snprintf(settings.DumpWrittenMessage, sizeof settings.DumpWrittenMessage,
                  "%s has crashed and cannot recover. A crash dump file was written. To help us resolve the "
                  "problem as quickly as possible, please send that file to %s or to %s, with a description "
                  "of the conditions under which this crash occurred. Show this file in Explorer now?",
                  settings.ApplicationName, SupportEmail, SupportChat);
    std::snprintf(
        settings.NoDumpMessage, sizeof settings.NoDumpMessage,
        "%s has crashed and cannot recover. To help us resolve the problem as quickly as possible, "
        "please contact support with a description of the conditions under which this crash occurred.",
        settings.ApplicationName);
    settings.Flags = 0;
}

void InstallCrashHandling(CrashCallback crashFilter, CrashCallback abortHandler)
{
    CrashReportSettings* expected = nullptr;
    // The exchange succeeds only while the pointer is null, so a second call aborts before it can
    // rewrite the record or replace the handlers.
    if (!g_settings.compare_exchange_strong(expected, &g_record))
        std::abort();
    FillCrashReportSettings(g_record);
    platform::InstallFatalSignalHandlers(crashFilter, abortHandler, kCrashWatchdogSeconds);
}

const CrashReportSettings* GetCrashReportSettings()
{
    return g_settings.load();
}
