// The client's entry point.

#include "app/client_main.h"
#include "core/startup.h"
#include "diagnostics/crash_dump.h"

int main(int argc, char** argv)
{
    // Before anything else: the background-loading section, the random seed and crash handling.
    RunStartupActions(ClientStartupHooks());
    return ClientMain(argc, argv);
}
