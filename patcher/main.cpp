// Refitter: brings the installation in the current directory up to date, then starts the client.
#include "headless_run.h"
#include "settings.h"

#include <cerrno>
#include <iostream>

using namespace refitter;

int main(int argc, char** argv)
{
    captureModulePath();
    RefitterSettings settings;
    readSettings(getModulePath(2), settings);
    loadServerAddress(settings);
    settings.autostart = HasAutostart(argc, argv);
    if (!settings.autostart)
    {
        std::cerr << "Start refitter with -autostart to bring the installation up to date.\n";
        return 0;
    }

    PatcherOutput output;
    Patcher patcher;
    const int result = RunHeadless(patcher, output, getModulePath(1), *settings.serverAddress, std::cout);
    // The error text names a system error only when the failing call set one.
    errno = 0;
    if (result == ReadyToPlay)
    {
        const bool confirmed = patcher.confirmed("./" + kClientName);
        errno = 0;
        if (!confirmed || !launchClient())
            internalErrorBox("Failed to start the game.");
    }
    else if (result == RestartRequired)
    {
        if (!restartSelf())
            internalErrorBox("Failed to restart the patcher.");
    }
    return 0;
}
