/*
 * Brings up process-wide state in a fixed order, skipping the mapping hook when it is null but
 * installing crash handling regardless.
 */
#include "core/startup.h"

#include <cstdlib>
#include <ctime>

void RunStartupActions(const StartupHooks& hooks, const std::string& activityStampName)
{
    if (hooks.OpenBackgroundLoadingMapping != nullptr)
        hooks.OpenBackgroundLoadingMapping();
    TheUserActivityStamp().Open(activityStampName);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InstallCrashHandling(hooks.CrashFilter, hooks.AbortHandler);
}
