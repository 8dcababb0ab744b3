// Refitter: brings the installation in the current directory up to date, then starts the client. Its
// window is a GTK one when a display opens, else the console.
#include "access_check.h"
#include "console_view.h"
#include "crash_handler.h"
#include "files.h"
#include "gtk/gtk_view.h"
#include "patcher.h"
#include "settings.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace refitter;

int main(int argc, char** argv)
{
    captureModulePath();
    installCrashHandler(getModulePath(2));
    const std::string program = getModulePath(1);
    // GTK takes its own options (--display and the like) out of the command line first.
    const bool display = OpenDisplay(argc, argv);
    const CommandLine command = ParseCommandLine(argc, argv);
    if (command.help)
    {
        std::cout << UsageText(program);
        return 0;
    }
    if (command.unknown)
    {
        std::cerr << program << ": unknown option \"" << *command.unknown << "\"\n\n" << UsageText(program);
        return 2;
    }

    RefitterSettings settings;
    readSettings(getModulePath(2), settings);
    loadServerAddress(settings);
    settings.autostart = command.autostart;
    if (settings.checkAccess)
    {
        FolderAccess access;
        checkInstallFolder(access, getModulePath(2));
    }
    if (settings.checkCompatibility && !checkCompatibility())
        return 0;

    PatcherOutput output;
    Patcher patcher;
    PatcherPresenter presenter(settings.cowbell != 0, []
                               {
                                   using namespace std::chrono;
                                   return duration<double>(steady_clock::now().time_since_epoch()).count();
                               });
    const std::string exeName = getModulePath(1);
    PatcherWindow window(output, presenter,
                         [&] { patcherThreadMain(patcher, output, exeName, *settings.serverAddress); });
    if (display)
        RunGtkWindow(window, settings.autostart);
    else
        ConsoleView(std::cout).run(window, settings.autostart, STDIN_FILENO);

    std::cout.flush();
    // Half-written files of the run go, also those of a run still going.
    RemoveTemporaries();
    if (window.terminated())
        std::cerr << program << ": ended by a termination request.\n";
    // A run still going when the window closed ends with the process, before anything it uses is freed.
    if (window.runGoing())
        _exit(0);
    performExitAction(window.exitAction(), patcher);
    return 0;
}
