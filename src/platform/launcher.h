// Hands a web address or a document to the desktop's default application.
#pragma once

#include <string>

namespace platform
{

class Launcher
{
public:
    virtual ~Launcher() = default;
    // True when the opener was started; whether the application then shows the target is the desktop's
    // business and is not reported back.
    virtual bool Open(const std::string& target) = 0;
};

// Starts `program` with the target as its one argument, through an argument vector (never a shell, so
// nothing in the target is interpreted), and does not wait for it: a thread of its own reaps it.
class ProgramLauncher final : public Launcher
{
public:
    explicit ProgramLauncher(std::string program) : program_(std::move(program)) {}
    bool Open(const std::string& target) override;

private:
    std::string program_;
};

// The desktop's opener, xdg-open, found on PATH.
Launcher& SystemLauncher();

// The launcher the client opens addresses with: the system's unless another was installed (tests install
// one that starts nothing). Install and remove on the main thread while no address is being opened.
Launcher& ActiveLauncher();
void SetActiveLauncher(Launcher* launcher); // nullptr: the system's again

} // namespace platform
