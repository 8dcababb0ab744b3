// The failures of a patch run. Protocol outcomes ("Restart", "Invalid Protocol in url:", "Error received:",
// download and install errors) are thrown as plain std::string texts; the driver turns both kinds into the
// run's result.
#pragma once

#include <stdexcept>
#include <string>

namespace refitter
{

class PatcherError : public std::exception
{
public:
    explicit PatcherError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// The user cancelled: thrown by the log sink at the next reported step.
class PatcherInterrupted : public PatcherError
{
public:
    PatcherInterrupted() : PatcherError("Interrupted") {}
};

// The patch server cannot be reached, its handshake failed or it stopped answering.
class ConnectionFailure : public PatcherError
{
public:
    ConnectionFailure() : PatcherError("Connection Failure") {}
};

// The text the updater throws when it has replaced its own executable.
inline const std::string kRestartText = "Restart";

} // namespace refitter
