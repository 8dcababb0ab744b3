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
    // The child's working folder; empty: the caller's.
    std::string workingFolder;
};

// The child's process id, or -1 with the reason in error (and errno). The caller reaps the child (ReapWhenDone).
pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const ProcessOptions& options, std::string& error);

// Waits for the child on a detached thread so that it leaves no zombie behind, whenever it ends.
void ReapWhenDone(pid_t child);

// Starts a program file of the installation and does not wait for it.
class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // Starts path with argv {path, arguments...} in the working folder. Only an absolute path naming an
    // existing regular file that the user may execute is started; anything else is refused. True when the
    // program started.
    virtual bool Start(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& workingFolder) = 0;
};

// Starts the file itself through StartProcess and reaps it.
ProgramStarter& SystemProgramStarter();

// The starter the client uses: the system's unless another was installed (tests install one that starts
// nothing). Install and remove on the main thread.
ProgramStarter& ActiveProgramStarter();
void SetActiveProgramStarter(ProgramStarter* starter); // nullptr: the system's again

} // namespace platform
