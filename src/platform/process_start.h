// Starts a program through an argument vector (never a shell), by its path (no search of PATH), without
// waiting for it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform
{

struct ProcessOptions
{
    // The child leads a session of its own: no signal meant for ours reaches it.
    bool newSession = false;
    // Standard input, output and error on /dev/null.
    bool nullStreams = false;
};

// The child's process id, or -1 with the reason in error (and errno). The caller reaps the child (ReapWhenDone).
pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const ProcessOptions& options, std::string& error);

// Waits for the child on a detached thread so that it leaves no zombie behind, whenever it ends.
void ReapWhenDone(pid_t child);

} // namespace platform
